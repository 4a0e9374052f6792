// SPDX-License-Identifier: MIT
#include "engine/texts.h"

namespace velnor {

// Strings built at startup: a static initializer in another file may run before them.
const std::string kAllText = "ВСЕ";
const std::string kBoxCaption = "Бонусы и скидки";
const std::string kErrorMark = " : Error";
const std::string kExistsMark = " : Exists";

}  // namespace velnor
