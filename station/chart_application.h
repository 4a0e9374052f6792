// SPDX-License-Identifier: MIT
// Qt's painter draws text only under a QGuiApplication. The commands that
// write a chart make one for the drawing on the offscreen platform, as no
// screen is needed, with a runtime directory Qt accepts (qt_runtime_dir.h),
// so that their output holds no warning of Qt's.
#pragma once

#include <functional>
#include <string>

namespace velnor::station {

// Runs `draw` under a QGuiApplication: the process's own, else one made for
// it. Raises HostError, naming `command`, when the process runs another
// kind of Qt application.
void DrawUnderGuiApplication(const std::string& command, const std::function<void()>& draw);

}  // namespace velnor::station
