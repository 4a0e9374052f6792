// SPDX-License-Identifier: MIT
// Where a helper window of a dialog goes so that it leaves in sight the part
// of the dialog it points into.
#pragma once

#include <QRect>
#include <QSize>

namespace velnor::ui {

// The frame rectangle for a window of frame size `window` beside `dialog`
// (its frame), clear of `keepClear` (the part of the dialog the window points
// into), inside `screen` (the available area of the dialog's screen); all in
// screen coordinates. The places, in this order: below the dialog, at its
// left edge; right of it, then left of it, at its top; over the dialog left
// of `keepClear`, from the dialog's left edge and `keepClear`'s top. The
// first place the window fits whole in wins; a window that fits in none is
// shrunk into the place that leaves most of it. Only a `keepClear` that
// leaves no room anywhere on the screen is covered.
QRect PlaceClearOf(const QRect& dialog, const QRect& keepClear, QSize window, const QRect& screen);

}  // namespace velnor::ui
