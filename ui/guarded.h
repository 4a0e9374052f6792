// SPDX-License-Identifier: MIT
// Event handlers of the dialogs run guarded: a failure must not unwind
// through Qt's event loop. It is reported in an error box captioned as the
// module's other boxes ("Бонусы и скидки"), with the exception's text (CP1251)
// or "Неизвестная ошибка" for a throw of anything else, and the dialog goes on.
#pragma once

#include <functional>

namespace velnor::ui {

void Guarded(const std::function<void()>& handler);

}  // namespace velnor::ui
