// SPDX-License-Identifier: MIT
// A station's sales journal: the sales of a period as the cash desk's database
// exports them, one sale a line, in a CSV file (UTF-8, an optional byte order
// mark, lines ended by LF or CRLF). The first line names the columns, in any
// order; these eight must be there, further columns are passed over:
//
//   moment    the sale's local date and time, "2026-12-07 08:15:00"
//   code      the payment code (integer)
//   fuel      the fuel grade as the host names it ("А-92")
//   litres    the litres dispensed (not negative)
//   quantity  the threshold quantity the desk asked the queries with (not
//             negative)
//   amount    the money paid (not negative)
//   subtype   the payment sub-type (contractor, contract), empty for none
//   ka        the sale's KA mark: 0 or 1
//
// Fields are separated by commas; a field in double quotes may hold commas,
// and "" stands for one quote inside it. The text fields (fuel, subtype) are
// taken as written, blanks included (RFC 4180), and hold no control
// character (a byte below 0x20, or 0x7F); the other fields may carry blanks
// around them. Numbers use the decimal point; litres and quantity go up to
// what the engine counts (thousandths in 64 bits: 9223372036854775.807),
// amount up to what the money type holds (922337203685477.5807). Blank lines
// are passed over.
#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <vector>

#include "velnor7/datetime.h"

namespace velnor {

struct JournalSale {
  int line = 0;  // in the journal file, for messages (SalesJournal::Place)
  TDateTime moment = 0;
  int32_t code = 0;
  std::string fuel;  // CP1251
  long double litres = 0;
  long double quantity = 0;
  long double amount = 0;
  std::string subType;  // CP1251; empty: no sub-type
  bool ka = false;
};

struct SalesJournal {
  std::string name;  // as messages name the journal (CP1251)
  std::vector<JournalSale> sales;  // in file order

  // "NAME:LINE", where every message about one line of the journal begins.
  std::string Place(int line) const;
};

// The sales of a journal. A missing or unreadable file, a header without one
// of the columns and every malformed line raise velnor::Exception
// "NAME:LINE: what is wrong", for a bad field "NAME:LINE: column: what is
// wrong" (Russian, CP1251; the column as the header names it); `name` is the
// name the messages give the journal.
SalesJournal ParseSalesJournal(std::istream& in, const std::string& name);
SalesJournal ReadSalesJournal(const std::filesystem::path& file);

}  // namespace velnor
