#include "ui/guarded.h"

#include <exception>

#include "platform/message_box.h"

namespace velnor::ui {

void Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    platform::ShowMessageBox(e.what(), "Velnor7", platform::MbButtons::Ok, platform::MbIcon::Error);
  } catch (...) {
    platform::ShowMessageBox("Unknown failure", "Velnor7", platform::MbButtons::Ok,
                             platform::MbIcon::Error);
  }
}

}  // namespace velnor::ui
