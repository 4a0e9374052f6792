// SPDX-License-Identifier: MIT
// Sale total records: per payment code, sub-type, fuel grade, threshold
// level, discount description and KA flag, three REG_BINARY doubles under the
// module registry key (names in engine/record_name.h, values in
// engine/record_values.h).
#pragma once

#include <string>

#include "engine/record_values.h"
#include "engine/sale_record.h"
#include "platform/registry.h"

namespace velnor {

struct ModuleState;

// The totals of the record named `stem` (its names without the final
// letter); all 0 unless all three values are stored.
SaleTotals ReadSaleTotals(platform::RegistryValues& values, const std::string& stem);

// The module registry key; raises saying why when the module has none (Init
// without the rule file, or a store that could not be opened).
platform::RegistryKey& RegistryKeyOf(const ModuleState& state);

// Adds one sale to its record: the read of the old totals and the write of
// the new ones are one registry transaction, so sales recorded at once by
// several processes all count. Raises, writing nothing, when the module has
// no registry key, when an amount or a new total is not a finite number, or
// when the record's name would not read back as this sale's key.
void RecordSale(ModuleState& state, const SaleRecord& sale);

}  // namespace velnor
