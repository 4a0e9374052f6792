// SPDX-License-Identifier: MIT
// The Qt configuration dialogs as the module's dialog factory. Without a
// QApplication of the host's, one is created for the dialog when a display is
// available, with Qt's Russian translation installed (a host's application
// keeps its own translators); without a display the dialog fails to show,
// saying why. While the factory lives, the module's message boxes are Qt
// boxes when the host runs a QApplication (and while the dialogs are shown);
// otherwise they take the console form.
#pragma once

#include <memory>

#include "host/config_dialogs.h"

namespace velnor {

// At most one lives at a time (Qt's application-end hook reaches it).
std::unique_ptr<DialogFactory> NewQtDialogFactory();

// Whether Qt can reach a display: QT_QPA_PLATFORM, DISPLAY or WAYLAND_DISPLAY
// is set (and not empty).
bool DisplayAvailable();

}  // namespace velnor
