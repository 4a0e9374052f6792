// SPDX-License-Identifier: MIT
// The dialogs' fonts. The forms were laid out for Windows faces ("Tahoma",
// "Courier New"); where a face is not installed, the closest installed face
// with similar metrics stands in, so that texts fit the fixed geometry.
#pragma once

#include <QFont>

namespace velnor::ui {

// `family` as named by the form ("Tahoma", "Courier New"), or its stand-in:
// Tahoma -> Liberation Sans, then DejaVu Sans; Courier New -> Liberation
// Mono, then DejaVu Sans Mono. Sizes are in pixels, as the forms give them.
QFont DialogFont(const char* family, int pixelSize, bool bold);

// The forms' own font: Tahoma 8 pt, 11 px on the 96 dpi screen they were
// laid out for.
QFont FormFont();

}  // namespace velnor::ui
