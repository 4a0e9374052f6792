// SPDX-License-Identifier: MIT
// Texts the engine shares with the dialogs (CP1251). Defined in a .cpp file so
// that code compiled without the CP1251 literal charset (the Qt dialogs) gets
// the same bytes.
#pragma once

#include <string>

namespace velnor {

// The wildcard of a rule's fuel grade and sub-type: "ВСЕ" ("all").
extern const std::string kAllText;

// The caption of the module's own message boxes: "Бонусы и скидки".
extern const std::string kBoxCaption;

// What CDiscount::ItemsFromStrings appends to a threshold line it takes no
// row from: " : Error" (unreadable) and " : Exists" (a level already there).
extern const std::string kErrorMark;
extern const std::string kExistsMark;

}  // namespace velnor
