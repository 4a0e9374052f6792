// SPDX-License-Identifier: MIT
// The one conversion between the module's CP1251 text and Qt's QString.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace velnor::ui {

QString FromModuleText(std::string_view cp1251);
// Characters without a CP1251 form become "?".
std::string ToModuleText(const QString& text);

}  // namespace velnor::ui
