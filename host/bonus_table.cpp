// The end-of-shift transfer of the sale totals into the host's bonus table.
// Every total reaches the table exactly once: a final transfer moves the
// records into transfer-pending entries in one registry transaction before it
// posts a row, and drops the entries in one batch once their rows are posted
// and the table is closed (a host may put a posted row on disk only then); an
// entry left by an interrupted transfer is settled first. What cannot be
// transferred stays in the registry and is reported in one exception at the
// end, after the other records and the staged configuration are done.

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/record_name.h"
#include "engine/record_values.h"
#include "host/bonus_table_writer.h"
#include "host/module_api.h"
#include "host/pending_transfer.h"
#include "host/sale_records.h"
#include "host/transfer_failures.h"
#include "platform/message_box.h"
#include "support/log.h"
#include "velnor7/cp1251.h"
#include "velnor7/exception.h"

namespace velnor {
namespace {

// A live record as read in one registry transaction.
struct LiveRecord {
  std::string stem;  // its value names without the final letter
  RecordKey key;
  SaleTotals totals;
};

// The key's values as read at once, with their names as the registry finds
// them (case-insensitively).
class KeyValues {
public:
  explicit KeyValues(platform::RegistryValues& values) : all_(values.ReadAll()) {
    for (const auto& [name, value] : all_) names_.insert(UpperCp1251(name));
  }
  const std::vector<std::pair<std::string, platform::RegistryValue>>& All() const { return all_; }
  bool Holds(const std::string& name) const { return names_.contains(UpperCp1251(name)); }

private:
  std::vector<std::pair<std::string, platform::RegistryValue>> all_;
  std::unordered_set<std::string> names_;  // folded
};

// A total as the transfer takes it: stored, and a finite number.
double Transferable(const std::optional<double>& total, const std::string& name) {
  if (!total) throw Exception("the value " + name + " is missing or malformed");
  if (!std::isfinite(*total)) throw Exception("the value " + name + " is not a finite number");
  return *total;
}

// The records under the key; one that cannot be read is reported and left.
std::vector<LiveRecord> ReadRecords(const KeyValues& values, const HostFuelNames& hostFuels,
                                    TransferFailures& failures) {
  std::vector<LiveRecord> records;
  for (const StoredRecord& stored : StoredRecords(values.All())) {
    const std::string name = stored.stem + kSoldValue;
    try {
      records.push_back({stored.stem, ParseRecordName(name, hostFuels),
                         {Transferable(stored.sold, name),
                          Transferable(stored.discountLitres, stored.stem + kDiscountLitresValue),
                          Transferable(stored.money, stored.stem + kMoneyValue)}});
    } catch (const std::exception& e) {
      failures.Kept(name, e.what());
    }
  }
  return records;
}

// The operator hears of totals the module must not guess about.
void ReportUndecided(const std::vector<std::string>& names) {
  if (names.empty()) return;
  std::string list;
  for (const std::string& name : names) list += "\r" + name;
  const std::string text =
      "Не удалось определить, перенесены ли итоги продаж в бонусную таблицу: в таблице уже была "
      "такая же строка. Итоги сохранены в реестре до проверки таблицы:" + list;
  WriteLog(LogLevel::kError, text);
  platform::ShowMessageBox(text, "Бонусы и скидки", platform::MbButtons::Ok, platform::MbIcon::Warning);
}

// Pending entries by name, in the order of the registry.
using Entries = std::vector<std::pair<std::string, PendingTransfer>>;

// What a transfer does with the pending entries: rows to post, and entries
// whose rows are in the table, dropped once the table has them on disk.
struct Settlement {
  Entries toPost;
  std::vector<std::string> toDrop;
};

// Entries left by an interrupted transfer: one whose row was never posted is
// posted; one whose post may have happened is dropped when the table holds
// its row and posted otherwise; one whose post raised is posted again unless
// the table holds an identical row, which may be another desk's: then it is
// kept and reported, never guessed.
void SettlePending(platform::RegistryKey& registry, BonusTableWriter& writer, Settlement& settlement,
                   TransferFailures& failures) {
  using Stage = PendingTransfer::Stage;
  std::vector<std::string> undecided;
  for (const std::string& name : registry.ValueNames()) {
    if (!IsPendingName(name)) continue;
    try {
      const auto value = registry.Read(name);
      if (!value) continue;  // settled by another process meanwhile
      PendingTransfer entry = DecodePending(*value, name);
      if (entry.stage == Stage::kPostingBesideIdenticalRow) {
        undecided.push_back(name);
        failures.Kept(name, "an identical row was in the bonus table before its transfer");
      } else if (entry.stage == Stage::kPostRaised && writer.HoldsRow(entry)) {
        undecided.push_back(name);
        failures.Kept(name, "its post failed and the bonus table holds an identical row");
      } else if (entry.stage == Stage::kPosting && writer.HoldsRow(entry)) {
        settlement.toDrop.push_back(name);
      } else {
        // With no identical row now, a failed post is staged afresh, as a
        // moved record is, before it is posted again.
        if (entry.stage == Stage::kPostRaised) entry.stage = Stage::kMoved;
        settlement.toPost.emplace_back(name, entry);
      }
    } catch (const std::exception& e) {
      failures.Kept(name, e.what());
    }
  }
  ReportUndecided(undecided);
}

// One registry transaction: every readable record leaves the live totals;
// one with litres sold becomes a pending entry. Failures of single records
// are added to `failures` only once the transaction has committed.
Entries MoveToPending(platform::RegistryKey& registry, int32_t shift, const HostFuelNames& hostFuels,
                      TransferFailures& failures) {
  Entries moved;
  TransferFailures unreadable;
  registry.Update([&](platform::RegistryValues& values) {
    moved.clear();
    unreadable = {};
    const KeyValues before(values);
    std::unordered_set<std::string> written;  // pending names, folded
    for (const LiveRecord& record : ReadRecords(before, hostFuels, unreadable)) {
      for (const char letter : kRecordValues) values.Delete(record.stem + letter);
      if (!(record.totals.sold > 0)) continue;
      PendingTransfer entry{shift, record.key, record.totals.sold, record.totals.discountLitres,
                            record.totals.money};
      std::string name = PendingName(entry);
      for (int attempt = 2; before.Holds(name) || written.contains(UpperCp1251(name)); ++attempt)
        name = PendingName(entry, attempt);
      written.insert(UpperCp1251(name));
      moved.emplace_back(name, entry);
      values.Write(moved.back().first, EncodePending(entry));
    }
  });
  failures.Add(unreadable);
  return moved;
}

// Posts the entries' rows and adds the posted ones to `toDrop`. Each entry
// not yet staged learns first, in one registry batch before any post,
// whether the table already holds an identical row; one that cannot be
// checked waits, unposted, for the next call.
void PostEntries(platform::RegistryKey& registry, BonusTableWriter& writer, Settlement& settlement,
                 TransferFailures& failures) {
  using Stage = PendingTransfer::Stage;
  std::vector<std::pair<std::string, platform::RegistryValue>> stages;
  for (auto& [name, entry] : settlement.toPost) {
    if (entry.stage != Stage::kMoved) continue;
    try {
      entry.stage = writer.HoldsRow(entry) ? Stage::kPostingBesideIdenticalRow : Stage::kPosting;
      stages.emplace_back(name, EncodePending(entry));
    } catch (const std::exception& e) {
      failures.Kept(name, std::string("the bonus table could not be searched: ") + e.what());
    }
  }
  registry.WriteBatch(stages);
  // A post that raised is marked so: the next call does not take an
  // identical row that another desk posts meanwhile for its own.
  std::vector<std::pair<std::string, platform::RegistryValue>> raised;
  for (const auto& [name, entry] : settlement.toPost) {
    if (entry.stage == Stage::kMoved) continue;
    try {
      writer.Insert(entry);
      settlement.toDrop.push_back(name);
    } catch (const std::exception& e) {
      failures.Kept(name, e.what());
      PendingTransfer failed = entry;
      failed.stage = Stage::kPostRaised;
      raised.emplace_back(name, EncodePending(failed));
    }
  }
  try {
    registry.WriteBatch(raised);
  } catch (const std::exception& e) {
    failures.Failed(std::string("failed posts could not be marked; the next call takes an identical row "
                                "for theirs: ") + e.what());
  }
}

void TransferReport(platform::RegistryKey& registry, BonusTableWriter& writer, int32_t shift,
                    const HostFuelNames& hostFuels, TransferFailures& failures) {
  std::vector<LiveRecord> records;
  TransferFailures unreadable;
  // Read in one transaction, so no record is seen half-way through a sale.
  registry.Update([&](platform::RegistryValues& values) {
    unreadable = {};
    records = ReadRecords(KeyValues(values), hostFuels, unreadable);
  });
  failures.Add(unreadable);
  for (const LiveRecord& record : records) {
    if (!(record.totals.sold > 0)) continue;
    try {
      writer.Report(record.key, record.totals, shift);
    } catch (const std::exception& e) {
      failures.Kept(record.stem + kSoldValue, e.what());
    }
  }
}

// The host's fuel names resolve a "_" in record names: asked once, at the
// first name that needs them. Without them a name reads as it would with
// no "_" in its sub-type or fuel.
HostFuelNames CachedHostFuels(const ModuleState& state) {
  auto cache = std::make_shared<std::optional<std::vector<std::string>>>();
  return [&state, cache] {
    if (!*cache) {
      try {
        *cache = state.context.RequestFuelNames();
      } catch (const std::exception&) {
        *cache = std::vector<std::string>();
      }
    }
    return **cache;
  };
}

}  // namespace

void TransferBonusTable(ModuleState& state, HostDataSet* dataSet, int32_t shift, bool final) {
  if (!dataSet) throw Exception("SaveBonusTable: no bonus table dataset was passed");
  if (!dataSet->Active()) dataSet->Open();
  TransferFailures failures;
  BonusTableWriter writer(state, *dataSet);
  Settlement settlement;
  if (state.registryKey) {
    platform::RegistryKey& registry = *state.registryKey;
    const HostFuelNames hostFuels = CachedHostFuels(state);
    try {
      SettlePending(registry, writer, settlement, failures);
      if (final) {
        const Entries moved = MoveToPending(registry, shift, hostFuels, failures);
        settlement.toPost.insert(settlement.toPost.end(), moved.begin(), moved.end());
      }
      PostEntries(registry, writer, settlement, failures);
      if (!final) TransferReport(registry, writer, shift, hostFuels, failures);
    } catch (const std::exception& e) {
      failures.Failed(std::string("the sale totals stay in the registry: ") + e.what());
    }
  } else if (!state.registryError.empty()) {
    failures.Failed("the sale totals could not be read: the registry store could not be opened: " +
                    state.registryError);
  }
  // A host may keep a posted row on disk only once its dataset is closed, so
  // the entries leave the registry after the close: a close that fails
  // leaves them for the next call to settle. A call that is not final opens
  // the table again for the host.
  bool closed = false;
  if (final || !settlement.toDrop.empty()) {
    try {
      dataSet->Close();
      closed = true;
      if (!final) dataSet->Open();
    } catch (const std::exception& e) {
      failures.Failed(std::string("the bonus table could not be closed; the transferred totals stay "
                                  "pending until the next call settles them: ") + e.what());
    }
  }
  if (closed && !settlement.toDrop.empty()) {
    try {
      state.registryKey->DeleteBatch(settlement.toDrop);
    } catch (const std::exception& e) {
      failures.Failed(std::string("the transferred totals could not be cleared from the registry; "
                                  "the next call settles them: ") + e.what());
    }
  }
  if (final) {
    try {
      ApplyStagedConfiguration(state);
    } catch (const std::exception& e) {
      failures.Failed(std::string("the staged configuration was not applied: ") + e.what());
    }
  }
  failures.RaiseIfAny();
}

}  // namespace velnor
