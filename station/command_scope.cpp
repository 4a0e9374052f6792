// SPDX-License-Identifier: MIT
#include "station/command_scope.h"

#include "velnor7/numtext.h"

namespace velnor::station {

std::string OutputOptions::Number(long double value) const {
  // FloatToStr gets 21 significant digits under --exact, else 15.
  return FloatToStr(value, exact ? 21 : 15);
}

std::unique_ptr<OperatorContext> HostData(const CommandScope& scope) {
  // With a session, the scope's station directory is not used.
  if (scope.session) return std::make_unique<OperatorContext>(*scope.session);
  return std::make_unique<OperatorContext>(scope.station);
}

}  // namespace velnor::station
