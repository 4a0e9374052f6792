// Sale total records: per payment code, sub-type, fuel grade, threshold
// level, discount description and KA flag, three REG_BINARY doubles under the
// module registry key — "A" litres sold, "B" discount litres, "C" money —
// named BS_<code>[_<sub-type>]_<fuel>_<level>_<text>_<True|False>_<A|B|C>.
#pragma once

#include <optional>
#include <string>

#include "engine/sale_record.h"
#include "platform/registry.h"

namespace velnor {

struct ModuleState;

struct SaleTotals {
  long double sold = 0;
  long double discountLitres = 0;
  long double money = 0;
};

// The record's value name without its final letter. Raises when the sale
// parameters are neither Null nor an array, or their element 0 is not text.
std::string SaleRecordStem(int32_t code, const Variant& params, const std::string& fuel,
                           long double level, const std::string& text, bool ka);

// A record value as stored: an 8-byte little-endian double of type
// REG_BINARY; anything else is no value.
std::optional<double> ReadTotalValue(platform::RegistryKey& key, const std::string& name);
platform::RegistryValue TotalValue(double value);

// The record's three totals; all 0 unless all three are stored.
SaleTotals ReadSaleTotals(platform::RegistryKey& key, int32_t code, const Variant& params,
                          const std::string& fuel, long double level, const std::string& text,
                          bool ka);

// Adds one sale to its record: the three values are written in one atomic
// batch. Raises when the module has no registry key (Init without the rule
// file, or a store that could not be opened).
void RecordSale(ModuleState& state, const SaleRecord& sale);

}  // namespace velnor
