// Event handlers of the dialogs run guarded: a failure must not unwind
// through Qt's event loop. It is reported in the standard error box, as the
// user-interface framework reports a failed handler, and the dialog goes on.
#pragma once

#include <functional>

namespace velnor::ui {

void Guarded(const std::function<void()>& handler);

}  // namespace velnor::ui
