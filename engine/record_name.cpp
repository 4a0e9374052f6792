// SPDX-License-Identifier: MIT
#include "engine/record_name.h"

#include "engine/texts.h"
#include "velnor7/cp1251.h"
#include "velnor7/exception.h"
#include "velnor7/numtext.h"

namespace velnor {
namespace {

// Every parse failure of ParseRecordName ends here; the message carries the whole value name, not
// the remainder being read, so that the registry value in question can be found.
[[noreturn]] void Malformed(std::string_view name, const char* why) {
  throw Exception("Sale total record " + std::string(name) + " cannot be read: " + why);
}

// The text after the last "_" of `rest`, removed from it with that "_".
std::string TakeLast(std::string_view& rest, std::string_view name, const char* part) {
  // Parts are read from the right because the level, the text and the KA flag hold no "_". With no
  // "_" left, the part named by `part` is absent and parsing stops. Example: rest
  // "1_AI-92_5_x_True" gives "True" and leaves "1_AI-92_5_x".
  const size_t underscore = rest.rfind('_');
  if (underscore == std::string_view::npos) Malformed(name, part);
  std::string last(rest.substr(underscore + 1));
  rest = rest.substr(0, underscore);
  return last;
}

// The fuel that ends `rest` (sub-type and fuel), as the contract of
// ParseRecordName says.
size_t FuelStart(std::string_view rest, const std::vector<std::string>& hostFuels) {
  // Of the host fuels that end `rest` and start either at its beginning or just after a "_", the
  // smallest start wins, which is the longest such fuel. Example: rest "card_AI_95" with fuels
  // "95" (start 8) and "AI_95" (start 5) returns 5, so the sub-type is "card".
  size_t best = std::string_view::npos;
  for (const std::string& fuel : hostFuels) {
    if (fuel.empty() || fuel.size() > rest.size() || !rest.ends_with(fuel)) continue;
    const size_t start = rest.size() - fuel.size();
    // A fuel that matches only inside a word, such as "95" at the end of "x95", is not on a
    // boundary and is passed over.
    if (start > 0 && rest[start - 1] != '_') continue;
    if (best == std::string_view::npos || start < best) best = start;
  }
  if (best != std::string_view::npos) return best;
  // No host fuel fits, so the fuel is taken as the text after the last "_". A fuel holding "_"
  // that the host does not list is then split between sub-type and fuel.
  const size_t underscore = rest.rfind('_');
  return underscore == std::string_view::npos ? 0 : underscore + 1;
}

}  // namespace

RecordKey SaleRecordKey(const SaleRecord& sale) {
  RecordKey key;
  key.code = sale.code;
  // Null parameters mean no sub-type. Otherwise element 0 must be text, and the all-fuels text is
  // kept as an empty sub-type, so a sale naming it and one naming none add to the same record.
  if (!sale.params.IsNull()) {
    const Variant& subType = sale.params[0];
    if (!subType.IsString())
      throw Exception(std::string("The sale sub-type must be text, not ") + subType.TypeName());
    if (subType.StringRef() != kAllText) key.subType = subType.StringRef();
  }
  key.fuel = sale.fuel;
  key.level = sale.level;
  key.text = sale.text;
  key.ka = sale.ka;
  return key;
}

std::string RecordStem(const RecordKey& key) {
  // The stem ends with the "_" that comes before the value letter; an empty sub-type adds no part.
  // ParseRecordName mirrors this by giving an empty sub-type when the fuel starts right after the
  // code.
  std::string stem = std::string(kRecordPrefix) + IntToStr(key.code) + "_";
  if (!key.subType.empty()) stem += key.subType + "_";
  stem += key.fuel + "_" + FloatToStr(key.level) + "_" + key.text + "_" + (key.ka ? "True" : "False") + "_";
  return stem;
}

bool IsRecordName(std::string_view name) {
  // The length test rejects the bare prefix. Only names ending in the "A" letter count, so each
  // record is visited once although it has three values.
  return name.size() > kRecordPrefix.size() && name.starts_with(kRecordPrefix) &&
         name.back() == kSoldValue;
}

std::string RecordStemOf(std::string_view name) {
  // An empty name yields an empty stem instead of a size underflow in substr.
  return std::string(name.substr(0, name.empty() ? 0 : name.size() - 1));
}

RecordKey ParseRecordName(std::string_view name, const HostFuelNames& hostFuels) {
  if (!IsRecordName(name)) Malformed(name, "it is not the first value of a record");
  // The prefix and the final letter are cut off here; the "_" that must come before the letter is
  // checked and dropped next.
  std::string_view rest = name.substr(kRecordPrefix.size(), name.size() - kRecordPrefix.size() - 1);
  if (!rest.ends_with('_')) Malformed(name, "the final letter does not follow a \"_\"");
  rest.remove_suffix(1);

  RecordKey key;
  // Parts come off in the reverse of RecordStem's order: flag, text, level. A flag that is neither
  // of the two words rejects the name.
  const std::string flag = TakeLast(rest, name, "there is no KA flag");
  if (SameTextCp1251(flag, "True")) {
    key.ka = true;
  } else if (!SameTextCp1251(flag, "False")) {
    Malformed(name, "the KA flag is neither True nor False");
  }
  key.text = TakeLast(rest, name, "there is no discount description");
  const std::string level = TakeLast(rest, name, "there is no threshold");
  if (!TryStrToFloat(level, key.level)) Malformed(name, "the threshold is not a number");

  // The code is the text before the first "_", since an integer holds none. The int64_t result
  // must fit int32_t, so "3000000000" is rejected.
  const size_t codeEnd = rest.find('_');
  if (codeEnd == std::string_view::npos) Malformed(name, "there is no fuel grade");
  int64_t code = 0;
  if (!TryStrToInt(std::string(rest.substr(0, codeEnd)), code) || code < INT32_MIN || code > INT32_MAX)
    Malformed(name, "the payment code is not an integer");
  key.code = static_cast<int32_t>(code);
  rest = rest.substr(codeEnd + 1);

  // When what follows the code holds no "_", all of it is the fuel and the host is not asked for
  // its fuel names.
  const size_t fuelStart =
      rest.find('_') == std::string_view::npos ? 0 : FuelStart(rest, hostFuels());
  key.fuel = std::string(rest.substr(fuelStart));
  // The sub-type is everything before the "_" that comes before the fuel: "card_AI_95" with the
  // fuel at 5 gives "card".
  if (fuelStart > 0) key.subType = std::string(rest.substr(0, fuelStart - 1));
  return key;
}

}  // namespace velnor
