// SPDX-License-Identifier: MIT
// The rows of one shift in the bonus table (BonusTable of the station database), read for
// printing after SaveBonusTable.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace velnor::station {

struct BonusRow {
  int64_t shift = 0;
  int64_t code = 0;
  std::string subType;  // UTF-8; empty when the table has no SubVidOpl
  std::string fuel;
  double threshold = 0;
  std::string name;
  int64_t ka = 0;
  double price = 0;  // currency
  double sold = 0;
  double bonus = 0;
  double money = 0;  // currency
};

struct ShiftRows {
  // The optional columns the table has.
  bool hasSubType = false;
  bool hasKa = false;
  bool hasMoney = false;
  std::vector<BonusRow> rows;  // in insertion order
};

// `database` is a station database location (see StationDatabase::Open).
ShiftRows ReadShiftRows(const std::string& database, int32_t shift);

// The table of close-shift: the field names as the header, currency with four
// decimals, other numbers in the general form.
void PrintShiftRows(const ShiftRows& shift, std::ostream& out);

// Money as the bonus table keeps it: four decimals.
std::string CurrencyText(double value, int decimals = 4);

}  // namespace velnor::station
