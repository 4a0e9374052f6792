// SPDX-License-Identifier: MIT
// The threshold rows of a rule file as its sections write them. The loader
// merges rows of one level (the later row's value and type take the earlier
// row's place); tools that must see every written row read them here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ini_file.h"

namespace velnor {

// One row of a rule's section: the keys DscLevel<j>, DscValue<j>, DscType<j>,
// with the loader's defaults for missing keys (0, -1, 255).
struct WrittenRow {
  long double level = 0;
  long double value = -1;
  uint8_t type = 255;
};

// Rows 0 .. count-1 of a rule's section, in key order.
std::vector<WrittenRow> ReadWrittenRows(const platform::IniSection& section, int64_t count);

// The written rows of every rule of a rule file, by rule position, read as
// CDiscountList::ReadFromFile reads the file (creating and changing nothing).
// Empty for a file of an older installation (no "DISCOUNT_MAIN"): its import
// keeps the rows as written. Raises velnor::Exception for a missing or
// unreadable file and for counts beyond the loader's limits.
std::vector<std::vector<WrittenRow>> ReadRuleFileRows(const std::string& fileName);

}  // namespace velnor
