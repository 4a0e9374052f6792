// SPDX-License-Identifier: MIT
// What the engine hands to the sale-record writer for a finished sale: the
// record's key (code, sub-type, fuel, level, description, KA flag) and the
// amounts to add.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "velnor7/variant.h"

namespace velnor {

struct SaleRecord {
  int32_t code = 0;
  Variant params;
  std::string fuel;
  long double level = 0;
  long double volume = 0;
  long double discountLitres = 0;
  long double amount = 0;
  std::string text;
  bool ka = false;
};

using SaleRecorder = std::function<void(const SaleRecord&)>;

}  // namespace velnor
