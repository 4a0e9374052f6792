// The Qt configuration dialogs behind the module's dialog factory. Without a
// QApplication of the host's, one is created for the dialog when a display is
// available; without a display the dialog fails to show, saying why.
#pragma once

#include "host/config_dialogs.h"

namespace velnor::ui {

// Installs the Qt dialog factory for the module's configuration calls, and
// the Qt message boxes when the host runs a QApplication.
void InstallQtUi();

// Whether Qt can reach a display: QT_QPA_PLATFORM, DISPLAY or WAYLAND_DISPLAY
// is set (and not empty).
bool DisplayAvailable();

}  // namespace velnor::ui
