// SPDX-License-Identifier: MIT
#include "station/chart_application.h"

#include <QGuiApplication>
#include <memory>

#include "station/errors.h"
#include "station/qt_runtime_dir.h"

namespace velnor::station {

void DrawUnderGuiApplication(const std::string& command, const std::function<void()>& draw) {
  // Declared before the application, so the runtime directory outlives it and is destroyed last.
  const QtRuntimeDir runtimeDir;
  std::unique_ptr<QGuiApplication> application;
  if (!QCoreApplication::instance()) {
    // Static because QGuiApplication keeps using argc and argv for its whole lifetime.
    static int argc = 3;
    static char name[] = "velnor-host", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    application = std::make_unique<QGuiApplication>(argc, argv);
  } else if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    throw HostError(command + ": the chart needs a Qt GUI application, and this process runs another");
  }
  // A QGuiApplication made here is destroyed on return, after draw.
  draw();
}

}  // namespace velnor::station
