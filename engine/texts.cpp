#include "engine/texts.h"

namespace velnor {

const std::string kAllText = "ВСЕ";

}  // namespace velnor
