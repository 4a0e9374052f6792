// SPDX-License-Identifier: MIT
// What the sale queries and the sale record say about a sale besides its
// figures: the payment code, the export form it needs, the fuel and the
// sub-type ("CODE FUEL ... [--sub S] [--wide]").
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "station/command_arguments.h"
#include "velnor7/variant.h"

namespace velnor::station {

struct SaleTerms {
  int32_t code = 0;
  bool wide = false;  // the Integer-code export; else the Byte-code one
  std::string fuel;   // CP1251
  std::optional<std::string> subType;  // CP1251

  // CODE and FUEL are the first two positional arguments.
  static SaleTerms From(const CommandArguments& given);

  // The sale parameters Variant of the exports: Null, [S], or [S, True]
  // (["", True] without a sub-type) for an unrounded price.
  Variant Params(bool unrounded = false) const;
  // The fuel as the exports take it.
  const char* Fuel() const { return ExportText(fuel); }
};

}  // namespace velnor::station
