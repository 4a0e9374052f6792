// SPDX-License-Identifier: MIT
// The sales forecast: 100,000 sales of a week replayed under two lists of
// 10,000 rules each (the rules in force with varying windows and weekdays,
// the new ones all day), from sales in memory and from a journal file read
// first, as `velnor-host forecast` does. Target: under 2 s for the whole.

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_host.h"
#include "bench/bench_main.h"
#include "bench/rule_sets.h"
#include "engine/forecast.h"
#include "engine/sales_journal.h"
#include "platform/message_box.h"
#include "support/payment_catalogue.h"
#include "tests/temp_dir.h"
#include "velnor7/cp1251.h"
#include "velnor7/format.h"
#include "velnor7/numtext.h"

namespace velnor::bench {
namespace {

constexpr int kSales = 100000;
constexpr int kRules = 10000;

// Sales spread over the week from Monday 2026-12-07, every payment type and
// grade, 5 to 64 litres; the statement and contract sales name one of the
// rules' contractors.
std::vector<JournalSale> WeekOfSales() {
  std::vector<JournalSale> sales(kSales);
  const TDateTime monday = EncodeDate(2026, 12, 7);
  for (int i = 0; i < kSales; ++i) {
    JournalSale& sale = sales[static_cast<size_t>(i)];
    sale.line = i + 2;
    sale.moment = monday + 7.0 * i / kSales;
    sale.code = i % kPaymentTypes;
    sale.fuel = kFuels[(i / kPaymentTypes) % 5];
    sale.litres = sale.quantity = 5 + (i * 37) % 60;
    sale.amount = sale.litres * kBasePrice;
    if (sale.code == 4 || sale.code == kContractPayment) sale.subType = ContractorName(i % 50);
  }
  return sales;
}

// The journal file of the same sales.
std::string JournalText(const std::vector<JournalSale>& sales) {
  std::string text = "moment,code,fuel,litres,quantity,amount,subtype,ka\n";
  for (const JournalSale& sale : sales) {
    text += FormatDateTime("yyyy-mm-dd hh:nn:ss", sale.moment) + "," + IntToStr(sale.code) + "," +
            Cp1251ToUtf8(sale.fuel) + "," + FloatToStr(sale.litres) + "," +
            FloatToStr(sale.quantity) + "," + FloatToStr(sale.amount) + ",\"" +
            Cp1251ToUtf8(sale.subType) + "\",0\n";
  }
  return text;
}

// A host of 14 payment types with its catalogue, and the two rule lists.
struct Station {
  Station() {
    host.hostPrice = HostPriceProc;
    host.hostRequest = HostRequestProc;
    catalogue = std::make_unique<CPayment>(host);
    host.catalogue = catalogue.get();
    catalogue->ReloadFromHost();
    AppendSpreadRules(current, kRules, false);
    AppendSpreadRules(fresh, kRules, true);
  }

  platform::RecordingMessageBoxer boxes;
  HostContext host;
  std::unique_ptr<CPayment> catalogue;
  CDiscountList current{host};
  CDiscountList fresh{host};
};

void Report(benchmark::State& state, const Forecast& forecast) {
  if (forecast.total.sales != kSales) state.SkipWithError("not every sale was replayed");
  state.counters["discount_now_rub"] = static_cast<double>(forecast.total.discountNow) / 100;
  state.counters["discount_new_rub"] = static_cast<double>(forecast.total.discountNew) / 100;
  state.SetItemsProcessed(state.iterations() * kSales);
}

void ForecastOfSales(benchmark::State& state) {
  Station station;
  const SalesJournal journal{"week.csv", WeekOfSales()};
  Forecast forecast;
  for (auto _ : state) {
    forecast = MakeForecast(journal, station.current, station.fresh);
    benchmark::DoNotOptimize(forecast.total);
  }
  Report(state, forecast);
}

void ForecastOfJournalFile(benchmark::State& state) {
  Station station;
  testing::TempDir dir;
  const auto file = dir.Path() / "week.csv";
  std::ofstream(file, std::ios::binary) << JournalText(WeekOfSales());
  Forecast forecast;
  for (auto _ : state) {
    forecast = MakeForecast(ReadSalesJournal(file), station.current, station.fresh);
    benchmark::DoNotOptimize(forecast.total);
  }
  Report(state, forecast);
}

BENCHMARK(ForecastOfSales)
    ->Name("Forecast/100000 sales/10000 rules")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ForecastOfJournalFile)
    ->Name("Forecast/journal file of 100000 sales/10000 rules")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velnor::bench

int main(int argc, char** argv) { return velnor::bench::RunBenchmarks(argc, argv); }
