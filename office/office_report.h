// SPDX-License-Identifier: MIT
// The office's report of closed shifts: the rows final closes wrote at the
// stations (those with a transfer identity; a close that is not final
// reports the same sales again), summed per station, payment type and fuel,
// within the days the rows were written. Sums are the server's: litres to
// the millilitre, money exactly as its NUMERIC column holds it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "office/office_database.h"

namespace velnor::office {

struct ReportLine {
  std::string station;  // empty in the total line
  int64_t payment = 0;  // the payment type's code
  std::string fuel;
  int64_t rows = 0;
  std::string litres;       // sums as the server writes them
  std::string bonusLitres;
  std::string money;
  int64_t kopecks = 0;      // the money rounded to kopecks, for charts
};

struct Report {
  std::vector<ReportLine> lines;  // by station, payment type and fuel
  ReportLine total;
};

// Days are "YYYY-MM-DD", both included, in the office session's time zone;
// none: no bound. Raises for a day the server cannot read.
Report MakeReport(OfficeDatabase& office, const std::optional<std::string>& from,
                  const std::optional<std::string>& to);

}  // namespace velnor::office
