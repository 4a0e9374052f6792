// SPDX-License-Identifier: MIT
// The exports of Velnor7.so, opened with dlopen and called as a host calls
// them: Init from a rule file, the per-sale queries with 10 to 100,000 rules in
// two mixes, the durable sale record and the end-of-shift bonus table transfer.
//
// Mixes: "spread" puts the rules over the 14 payment positions and the grades
// and asks for cash (code 0, no sub-type); "contract" puts them all on the
// contract payment (2,000 contractors x 5 grades at 10,000 rules) and asks
// for one contractor. Every rule applies at any moment (00:00-23:59, every
// weekday), so the work of a query does not depend on the clock.
//
// The module's files live in a temporary directory on the ordinary disk:
// cnf.INI in the Windows directory ($VELNOR_WINDIR) and the registry store
// ($VELNOR_REGISTRY, SQLite with WAL and synchronous=FULL), so every sale
// record is a durable commit.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_host.h"
#include "bench/bench_main.h"
#include "bench/rule_sets.h"
#include "engine/record_name.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "station/bonus_dataset.h"
#include "station/station_database.h"
#include "support/host_context.h"
#include "tests/host/memory_dataset.h"
#include "tests/temp_dir.h"
#include "velnor7/module_loader.h"
#include "velnor7/numtext.h"

namespace velnor::bench {
namespace {

constexpr int kRuleCounts[] = {10, 100, 1000, 10000, 100000};

enum class Mix { kSpread, kContract };

const char* MixName(Mix mix) { return mix == Mix::kSpread ? "spread" : "contract"; }

// One sale's query arguments for a mix and rule count.
struct Sale {
  uint8_t code;
  std::string fuel;
  Variant params;  // Null: no sub-type
  const Variant* Params() const { return params.IsNull() ? nullptr : &params; }
};

Sale SaleFor(Mix mix, int count) {
  if (mix == Mix::kSpread) return {0, kFuels[0], Variant::Null()};
  const int contractors = std::max(1, count / 5);
  return {kContractPayment, kFuels[3], Variant::ArrayOf({Variant(ContractorName(contractors / 2))})};
}

// The station directory, the module bound by path and the rules in force.
class Station {
public:
  // The station, set up on first use.
  static Station& Get() {
    if (!current_) current_.reset(new Station);
    return *current_;
  }
  // Unloads the module and removes the directory. Called before main returns:
  // the module is closed while the process is whole, as a host closes it.
  static void Close() { current_.reset(); }

  const Velnor7Api& Module() const { return module_->Api(); }
  const std::filesystem::path& RegistryFile() const { return registry_; }

  // Writes `count` rules of `mix` to cnf.INI and starts the module on it,
  // unless those rules are already in force.
  void UseRules(Mix mix, int count) {
    if (rulesInForce_ == std::make_pair(mix, count)) return;
    HostContext host;
    CDiscountList rules(host);
    if (mix == Mix::kSpread) {
      AppendSpreadRules(rules, count, true);
    } else {
      AppendContractRules(rules, count);
    }
    rules.SaveToFile(platform::ModuleTextFromPath(windows_ / "cnf.INI"));
    Variant handedBack;
    Module().Init(1, &handedBack, 0, HostPriceProc, HostRequestProc);
    if (handedBack.HighBound() + 1 != count)
      throw Exception("Init loaded " + IntToStr(handedBack.HighBound() + 1) + " of " + IntToStr(count) +
                      " rules");
    rulesInForce_ = {mix, count};
  }

private:
  Station() : windows_(dir_ / "windows"), registry_(dir_ / "registry.db") {
    std::filesystem::create_directory(windows_);
    setenv("VELNOR_WINDIR", windows_.c_str(), 1);
    setenv("VELNOR_REGISTRY", registry_.c_str(), 1);
    setenv("VELNOR_DB_AZS", (dir_ / "azs.db").c_str(), 1);
    module_ = std::make_unique<Velnor7Module>(VELNOR_MODULE_PATH);
  }

  testing::TempDir dir_;
  std::filesystem::path windows_, registry_;
  std::unique_ptr<Velnor7Module> module_;
  std::pair<Mix, int> rulesInForce_{Mix::kSpread, -1};
  inline static std::unique_ptr<Station> current_;
};

// Runs `body` with its failure reported as the benchmark's error.
void Guarded(benchmark::State& state, const std::function<void()>& body) {
  try {
    body();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

using Query = std::function<long double(const Velnor7Api&, const Sale&)>;

void RunQuery(benchmark::State& state, Mix mix, int count, const Query& query) {
  Guarded(state, [&] {
    Station& station = Station::Get();
    station.UseRules(mix, count);
    const Sale sale = SaleFor(mix, count);
    const Velnor7Api& module = station.Module();
    // A query that found no rule would measure the wrong road.
    if (module.GetDiscountEx(sale.code, 0, sale.fuel.c_str(), 25, sale.Params()) <= 0)
      throw Exception("the benchmark sale matches no rule");
    for (auto _ : state) benchmark::DoNotOptimize(query(module, sale));
  });
}

// Init with LoadFile set: cnf.INI of `count` spread rules (three rows and the
// default day list each) read into the current rule list and handed back as
// the Rules Variant.
void InitFromFile(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Guarded(state, [&] {
    Station& station = Station::Get();
    station.UseRules(Mix::kSpread, count);
    for (auto _ : state) {
      Variant handedBack;
      station.Module().Init(1, &handedBack, 0, HostPriceProc, HostRequestProc);
      if (handedBack.HighBound() + 1 != count) throw Exception("Init handed back the wrong rules");
    }
  });
}

void RegisterInit() {
  benchmark::RegisterBenchmark("Init/spread", InitFromFile)
      ->ArgName("rules")
      ->Arg(100)
      ->Arg(1000)
      ->Arg(10000)
      ->Arg(100000)
      ->Unit(benchmark::kMillisecond);
}

void RegisterQueries() {
  const std::pair<const char*, Query> queries[] = {
      {"GetDiscountEx",
       [](const Velnor7Api& m, const Sale& s) { return m.GetDiscountEx(s.code, 0, s.fuel.c_str(), 25, s.Params()); }},
      {"GetDscPriceEx",
       [](const Velnor7Api& m, const Sale& s) { return m.GetDscPriceEx(s.code, 0, s.fuel.c_str(), 25, s.Params()); }},
      {"GetLitreEx2", [](const Velnor7Api& m, const Sale& s) {
         return m.GetLitreEx2(s.code, 0, s.fuel.c_str(), 1000, 20, s.Params());
       }}};
  // Grouped by rule set, so the module is started once per set.
  for (Mix mix : {Mix::kSpread, Mix::kContract}) {
    for (int count : kRuleCounts) {
      for (const auto& [name, query] : queries) {
        const std::string title = std::string(name) + "/" + MixName(mix) + "/rules:" + IntToStr(count);
        benchmark::RegisterBenchmark(title.c_str(), RunQuery, mix, count, query)
            ->Unit(benchmark::kMicrosecond);
      }
    }
  }
}

// Per-call times of a benchmark that times its calls itself; reported as the
// median and the 90th percentile in milliseconds.
class CallTimes {
public:
  template <class Body>
  void Time(benchmark::State& state, const Body& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    seconds_.push_back(elapsed.count());
  }
  void Report(benchmark::State& state) {
    if (seconds_.empty()) return;
    std::sort(seconds_.begin(), seconds_.end());
    state.counters["median_ms"] = seconds_[seconds_.size() / 2] * 1e3;
    state.counters["p90_ms"] = seconds_[seconds_.size() * 9 / 10] * 1e3;
  }

private:
  std::vector<double> seconds_;
};

// Empties the module's registry key through a connection of our own.
void ClearSaleTotals(platform::RegistryKey& key) {
  for (const std::string& name : key.ValueNames()) key.Delete(name);
}

// A sale of the spread mix's 100 rules each call: code 0, the grade and the
// litres rotating, so a dozen records grow side by side as in a shift.
void SaveDscInfoEx2Durable(benchmark::State& state) {
  CallTimes times;
  Guarded(state, [&] {
    Station& station = Station::Get();
    station.UseRules(Mix::kSpread, 100);
    const Velnor7Api& module = station.Module();
    long sale = 0;
    for (auto _ : state) {
      const char* fuel = kFuels[sale % 5];
      const long double volume = 5 + 10 * (sale % 3);
      times.Time(state, [&] { module.SaveDscInfoEx2(0, fuel, 0, volume, volume, volume * 48.5L, 0, nullptr); });
      ++sale;
    }
    auto key = platform::OpenSqliteRegistry(station.RegistryFile())->OpenKey(kModuleRegistryKey);
    if (key->ValueNames().empty()) throw Exception("no sale total was written");
    ClearSaleTotals(*key);
  });
  times.Report(state);
}

// The floor under a durable sale record: the same three upserts of 8-byte
// values in one BEGIN IMMEDIATE transaction, straight through SQLite on a
// table shaped as the registry's values, with the registry's journal mode,
// synchronous setting and busy timeout, the statement prepared once. Names
// rotate over a dozen records as in SaveDscInfoEx2/durable.
void BareSqliteDurable(benchmark::State& state) {
  CallTimes times;
  Guarded(state, [&] {
    const std::filesystem::path file = Station::Get().RegistryFile().parent_path() / "bare.db";
    sqlite3* db = nullptr;
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(nullptr, sqlite3_close);
    const auto check = [&db](int rc) {
      if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) throw Exception(sqlite3_errmsg(db));
    };
    check(sqlite3_open(file.c_str(), &db));
    closer.reset(db);
    sqlite3_busy_timeout(db, 5000);
    check(sqlite3_exec(db,
                       "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                       "CREATE TABLE IF NOT EXISTS bare_values(id INTEGER PRIMARY KEY, key_id INTEGER NOT NULL,"
                       " name BLOB NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key_id, name));",
                       nullptr, nullptr, nullptr));
    sqlite3_stmt* upsert = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO bare_values(key_id, name, type, data) VALUES(1, ?, 3, ?)"
                             " ON CONFLICT(key_id, name) DO UPDATE SET type = excluded.type, data = excluded.data",
                             -1, &upsert, nullptr));
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> finalizer(upsert, sqlite3_finalize);
    long sale = 0;
    for (auto _ : state) {
      const std::string stem = "BS_0_" + std::string(kFuels[sale % 5]) + "_" + IntToStr(sale % 3) + "_";
      const double total = static_cast<double>(sale);
      times.Time(state, [&] {
        check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
        for (const char* suffix : {"A", "B", "C"}) {
          const std::string name = stem + suffix;
          check(sqlite3_bind_blob(upsert, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT));
          check(sqlite3_bind_blob(upsert, 2, &total, sizeof total, SQLITE_TRANSIENT));
          check(sqlite3_step(upsert));
          check(sqlite3_reset(upsert));
        }
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
      });
      ++sale;
    }
  });
  times.Report(state);
}

// 1,000 sale total records (3,000 values) written in one transaction, named
// as the module names them: BS_<code>_<grade>_<level>_<text>_<KA>_<A|B|C>.
void WriteSaleTotals(platform::RegistryKey& key) {
  std::vector<std::pair<std::string, platform::RegistryValue>> values;
  for (int i = 0; i < 1000; ++i) {
    const std::string stem = "BS_0_" + std::string(kFuels[i % 5]) + "_" + IntToStr((i / 5) % 20 * 10) + "_" +
                             IntToStr(i / 100 + 1) + ".0%_False_";
    const double totals[] = {100.0 + i, 3.0, 4850.0};
    for (int k = 0; k < 3; ++k) {
      platform::RegistryValue value;
      value.data.assign(reinterpret_cast<const char*>(&totals[k]), sizeof(double));
      values.emplace_back(stem + static_cast<char>('A' + k), value);
    }
  }
  key.WriteBatch(values);
}

// The bonus tables SaveBonusTable fills: the tests' in-memory dataset, or the
// station's own (velnor-host's BonusTableDataSet over azs.db, made by the
// station's SQLite schema), emptied before each call.
enum class Table { kMemory, kStation };

// The station's azs.db, created on first use.
std::filesystem::path StationDatabase(const Station& station) {
  const std::filesystem::path file = station.RegistryFile().parent_path() / "azs.db";
  if (!std::filesystem::exists(file)) station::StationDatabase::Open(file.string(), /*create=*/true)->CreateSchema();
  return file;
}

// The rows a call left in `table`; the station's table is then emptied.
size_t TakeRows(Table kind, HostDataSet& table, const std::filesystem::path& database) {
  if (kind == Table::kMemory) return static_cast<hosttest::MemoryDataSet&>(table).Rows().size();
  const auto db = station::StationDatabase::Open(database.string());
  const auto rows = std::get<int64_t>(db->Query("SELECT count(*) FROM BonusTable", {}, "cannot count the rows").at(0).at(0));
  db->RunScript("DELETE FROM BonusTable", "cannot empty the bonus table");
  return static_cast<size_t>(rows);
}

// SaveBonusTable over 1,000 records into an empty bonus table. A final
// transfer also deletes the records, so they are written again (untimed)
// before each call.
void SaveBonusTable(benchmark::State& state, Table kind) {
  const bool final = state.range(0) != 0;
  CallTimes times;
  Guarded(state, [&] {
    Station& station = Station::Get();
    station.UseRules(Mix::kSpread, 100);
    const std::filesystem::path database = kind == Table::kStation ? StationDatabase(station) : "";
    auto key = platform::OpenSqliteRegistry(station.RegistryFile())->OpenKey(kModuleRegistryKey);
    ClearSaleTotals(*key);
    WriteSaleTotals(*key);
    for (auto _ : state) {
      if (final && key->ValueNames().empty()) WriteSaleTotals(*key);
      std::unique_ptr<HostDataSet> table;
      if (kind == Table::kMemory) {
        table = std::make_unique<hosttest::MemoryDataSet>(hosttest::MemoryDataSet::BonusColumns());
      } else {
        table = std::make_unique<station::BonusTableDataSet>(database);
      }
      times.Time(state, [&] { station.Module().SaveBonusTable(table.get(), 7, final ? 1 : 0); });
      table->Close();
      const size_t rows = TakeRows(kind, *table, database);
      if (rows != 1000) throw Exception("the bonus table got " + IntToStr(static_cast<int64_t>(rows)) + " rows");
    }
    ClearSaleTotals(*key);
  });
  times.Report(state);
}

void RegisterRecords() {
  benchmark::RegisterBenchmark("SaveDscInfoEx2/durable", SaveDscInfoEx2Durable)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->MinTime(2.0);
  benchmark::RegisterBenchmark("SaveDscInfoEx2/bare-sqlite-floor", BareSqliteDurable)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->MinTime(2.0);
  for (const auto& [title, kind] : {std::pair{"SaveBonusTable/records:1000", Table::kMemory},
                                     std::pair{"SaveBonusTable/station-azs.db/records:1000", Table::kStation}}) {
    benchmark::RegisterBenchmark(title, SaveBonusTable, kind)
        ->ArgName("final")
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
  }
}

}  // namespace
}  // namespace velnor::bench

int main(int argc, char** argv) {
  if (!velnor::bench::InitializeBenchmarks(argc, argv)) return 1;
  velnor::bench::RegisterInit();
  velnor::bench::RegisterQueries();
  velnor::bench::RegisterRecords();
  benchmark::RunSpecifiedBenchmarks();
  velnor::bench::Station::Close();
  benchmark::Shutdown();
  return 0;
}
