// SPDX-License-Identifier: MIT
#include "ui/guarded.h"

#include <QString>
#include <exception>

#include "engine/texts.h"
#include "platform/message_box.h"
#include "chart/qt_text.h"

namespace velnor::ui {

void Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    platform::ShowMessageBox(e.what(), kBoxCaption, platform::MbButtons::Ok,
                             platform::MbIcon::Error);
  } catch (...) {
    // Anything else thrown carries no text, so a fixed message is converted to module text.
    platform::ShowMessageBox(ToModuleText(QStringLiteral("Неизвестная ошибка")), kBoxCaption,
                             platform::MbButtons::Ok, platform::MbIcon::Error);
  }
}

}  // namespace velnor::ui
