// SPDX-License-Identifier: MIT
// The sales journal of the forecast on arbitrary bytes: the input is read as
// a journal CSV (ParseSalesJournal) and, when it reads, replayed under two
// small fixed rule lists of the fuzz station (MakeForecast) and shown as the
// forecast's table shows it. A bad journal or replay may only raise
// velnor::Exception naming its place; a crash, a sanitizer report, another
// exception or totals that do not add up are findings.

#include <cstdint>
#include <sstream>
#include <string>

#include "engine/discount_list.h"
#include "engine/forecast.h"
#include "engine/sales_journal.h"
#include "fuzz_station.h"
#include "velnor7/exception.h"

namespace {

using velnor::fuzzing::Fail;

// The rules in force: cash "А-92" by percentage with thresholds, statements
// of one contractor at a money discount by night, bonus litres for "ДТ" by
// contract. The new configuration adds a weekday rule for every fuel.
constexpr char kCurrentRules[] =
    "[DISCOUNT_MAIN]\nDscCount=3\nVersion=2\n"
    "[DISCOUNT_0]\nDscCount=2\nDscPayment=0\nDscGsm=\xC0-92\nDscParams0=\xC2\xD1\xC5\n"
    "DscBegTime=0:00:00\nDscEndTime=23:59:00\nDscDays=255\nDscEnabled=1\n"
    "DscLevel0=0\nDscValue0=1.5\nDscType0=1\nDscLevel1=20\nDscValue1=3\nDscType1=1\n"
    "[DISCOUNT_1]\nDscCount=1\nDscPayment=4\nDscGsm=*\n"
    "DscParams0=\xCE\xCE\xCE \xC0\xEB\xFC\xF4\xE0\n"
    "DscBegTime=22:00:00\nDscEndTime=6:00:00\nDscDays=255\nDscEnabled=1\n"
    "DscLevel0=0\nDscValue0=0.8\nDscType0=0\n"
    "[DISCOUNT_2]\nDscCount=1\nDscPayment=8\nDscGsm=\xC4\xD2\nDscParams0=\xC2\xD1\xC5\n"
    "DscBegTime=0:00:00\nDscEndTime=23:59:00\nDscDays=255\nDscEnabled=1\n"
    "DscLevel0=100\nDscValue0=2\nDscType0=2\n";
constexpr char kNewRule[] =
    "[DISCOUNT_3]\nDscCount=2\nDscPayment=3\nDscGsm=*\nDscParams0=\xC2\xD1\xC5\n"
    "DscBegTime=7:00:00\nDscEndTime=19:00:00\nDscDays=62\nDscEnabled=1\n"
    "DscLevel0=0\nDscValue0=2.5\nDscType0=1\nDscLevel1=1000\nDscValue1=1.2\nDscType1=0\n";

std::string WithRuleCount(std::string rules, int count) {
  const std::string from = "DscCount=3";
  rules.replace(rules.find(from), from.size(), "DscCount=" + std::to_string(count));
  return rules;
}

struct Replay {
  Replay() : current(station.host), fresh(station.host) {
    velnor::fuzzing::WriteFile(station.File("current.ini"), kCurrentRules);
    velnor::fuzzing::WriteFile(station.File("new.ini"), WithRuleCount(kCurrentRules, 4) + kNewRule);
    current.ReadFromFile(station.File("current.ini"));
    fresh.ReadFromFile(station.File("new.ini"));
    if (current.Count() != 3 || fresh.Count() != 4) Fail("sales_journal", "the fixed rule lists do not load");
  }
  velnor::fuzzing::Station station;
  velnor::CDiscountList current;
  velnor::CDiscountList fresh;
};

void Check(bool holds, const char* what) {
  if (!holds) Fail("sales_journal", what);
}

bool SameFigures(const velnor::ForecastFigures& a, const velnor::ForecastFigures& b) {
  return a.sales == b.sales && a.millilitres == b.millilitres && a.baseMoney == b.baseMoney &&
         a.discountNow == b.discountNow && a.discountNew == b.discountNew;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Replay replay;
  velnor::SalesJournal journal;
  try {
    std::istringstream in(std::string(velnor::fuzzing::Text(data, size)));
    journal = velnor::ParseSalesJournal(in, "journal.csv");
  } catch (const velnor::Exception&) {
    return 0;  // a clear error is the answer to a bad journal
  }
  for (const velnor::JournalSale& sale : journal.sales)
    Check(sale.litres >= 0 && sale.quantity >= 0 && sale.amount >= 0, "a negative number was read");

  velnor::Forecast forecast;
  try {
    forecast = velnor::MakeForecast(journal, replay.current, replay.fresh);
  } catch (const velnor::Exception& e) {
    Check(std::string(e.what()).starts_with("journal.csv:"), "a replay error does not name its place");
    return 0;
  }
  // The rows and the rows per payment type both add up to the total, and the
  // total counts every sale.
  velnor::ForecastFigures byRow, byPayment;
  for (const velnor::ForecastRow& row : forecast.rows) {
    byRow.Add(row.figures);
    velnor::ForecastCells(row);
  }
  for (const velnor::ForecastRow& row : forecast.payments) byPayment.Add(row.figures);
  Check(SameFigures(byRow, forecast.total), "the rows do not add up to the total");
  Check(SameFigures(byPayment, forecast.total), "the payment types do not add up to the total");
  Check(forecast.total.sales == static_cast<int64_t>(journal.sales.size()), "a sale is missing from the total");
  velnor::ForecastTotalCells(forecast.total);
  return 0;
}
