// SPDX-License-Identifier: MIT
// The name of a sale total record: three registry values under the module
// registry key
//   BS_<code>[_<sub-type>]_<fuel>_<level>_<text>_<True|False>_<A|B|C>
// ("A" litres sold, "B" discount litres, "C" money). The level, the text and
// the KA flag never hold "_", so a name is read from its right end; a "_" in
// the sub-type or the fuel is resolved with the host's fuel names. The module
// writes the records, the transfer reads them into the bonus table, and
// velnor-host lists them; all of them take the grammar from here.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sale_record.h"

namespace velnor {

// The module registry key: the sale total records and the transfer's
// pending entries live under it.
inline constexpr char kModuleRegistryKey[] = "SOFTWARE\\Kestrelsoft\\AZS";

// How every record value name begins.
inline constexpr std::string_view kRecordPrefix = "BS_";

// The letters that end a record's three value names.
inline constexpr char kSoldValue = 'A';            // litres sold
inline constexpr char kDiscountLitresValue = 'B';  // discount litres
inline constexpr char kMoneyValue = 'C';           // money
inline constexpr char kRecordValues[] = {kSoldValue, kDiscountLitresValue, kMoneyValue};

struct RecordKey {
  int32_t code = 0;
  std::string subType;  // empty: the sale named none (or "ВСЕ")
  std::string fuel;
  long double level = 0;
  std::string text;
  bool ka = false;
  bool operator==(const RecordKey&) const = default;
};

// The record a sale adds to. Raises when the sale parameters are neither
// Null nor an array, or their element 0 is not text.
RecordKey SaleRecordKey(const SaleRecord& sale);

// The value names without their final letter.
std::string RecordStem(const RecordKey& key);

// Whether `name` is the first value of a record, the one readers start
// from: "BS_" first and "A" last.
bool IsRecordName(std::string_view name);

// The stem of a record's value name: the name without its final letter.
std::string RecordStemOf(std::string_view name);

// The host's fuel names (request 22), asked only for a name whose sub-type
// and fuel hold a "_" between them; a caller may cache the answer.
using HostFuelNames = std::function<std::vector<std::string>()>;

// The key of the record whose "A" value is `name`. The fuel is the longest
// of the host's fuel names that ends what follows the code (the whole of
// it, or after a "_"), else the text after the last "_"; what precedes it
// is the sub-type. Raises velnor::Exception naming the value when the name
// does not follow the grammar.
RecordKey ParseRecordName(std::string_view name, const HostFuelNames& hostFuels);

}  // namespace velnor
