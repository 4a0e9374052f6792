// SPDX-License-Identifier: MIT
#include "office/office_report.h"

namespace velnor::office {

namespace {

// The closed shifts' rows within the days $1 and $2.
constexpr const char* kClosedRows =
    " FROM BonusTable WHERE TransferId IS NOT NULL"
    " AND ($1::date IS NULL OR Closed >= $1::date) AND ($2::date IS NULL OR Closed < $2::date + 1)";

// Sums of the rows: count, litres and bonus litres to the millilitre, money,
// kopecks.
constexpr const char* kSums =
    "count(*), round(coalesce(sum(ProdanoL), 0)::numeric, 3)::text,"
    " round(coalesce(sum(BonusL), 0)::numeric, 3)::text,"
    " coalesce(sum(Summa), 0)::text, round(coalesce(sum(Summa), 0) * 100)::bigint";

// The five sums start at column `sums`. MakeReport passes 3 for grouped rows, after station,
// payment and fuel, and 0 for the total.
ReportLine LineOf(const sql::Row& row, size_t sums) {
  ReportLine line;
  line.rows = std::get<int64_t>(row.at(sums));
  line.litres = std::get<std::string>(row.at(sums + 1));
  line.bonusLitres = std::get<std::string>(row.at(sums + 2));
  line.money = std::get<std::string>(row.at(sums + 3));
  line.kopecks = std::get<int64_t>(row.at(sums + 4));
  return line;
}

// An absent day becomes SQL NULL, and kClosedRows treats a NULL bound as no bound.
sql::Value DayOf(const std::optional<std::string>& day) {
  if (!day) return std::monostate();
  return *day;
}

}  // namespace

// Only rows with a TransferId count. A `to` of day D keeps rows closed before D + 1, so day D
// counts whole.
Report MakeReport(OfficeDatabase& office, const std::optional<std::string>& from,
                  const std::optional<std::string>& to) {
  office.RequireTables();
  postgres::Connection& at = office.Connection();
  const std::vector<sql::Value> days = {DayOf(from), DayOf(to)};
  Report report;
  // Rows are grouped and ordered by station, payment and fuel; a NULL VidOpl counts as 0 and a
  // NULL GSM as an empty fuel.
  for (const sql::Row& row :
       at.Query(std::string("SELECT StationCode, coalesce(VidOpl, 0)::bigint, coalesce(GSM, ''), ") + kSums +
                    kClosedRows + " GROUP BY 1, 2, 3 ORDER BY 1, 2, 3",
                days, "cannot sum the closed shifts")
           .rows) {
    ReportLine line = LineOf(row, 3);
    line.station = std::get<std::string>(row.at(0));
    line.payment = std::get<int64_t>(row.at(1));
    line.fuel = std::get<std::string>(row.at(2));
    report.lines.push_back(std::move(line));
  }
  // The total comes from its own query with the same filter, so its litres are rounded once, not
  // summed from the lines' rounded figures.
  report.total =
      LineOf(at.Query(std::string("SELECT ") + kSums + kClosedRows, days, "cannot sum the closed shifts").rows.at(0), 0);
  return report;
}

}  // namespace velnor::office
