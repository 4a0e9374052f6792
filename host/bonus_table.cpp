// SPDX-License-Identifier: MIT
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

#include "engine/bonus_rows.h"
#include "engine/pending_settlement.h"
#include "engine/record_name.h"
#include "engine/record_values.h"
#include "host/module_api.h"
#include "host/sale_records.h"
#include "platform/process_identity.h"
#include "platform/random_id.h"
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

// One registry transaction: every readable record leaves the live totals;
// one with litres sold becomes a pending entry, claimed by this process and,
// when `identities`, given a fresh transfer identity. Failures of single
// records are added to `failures` only once the transaction has committed.
std::vector<PendingEntry> MoveToPending(platform::RegistryKey& registry, int32_t shift,
                                        const HostFuelNames& hostFuels, bool identities,
                                        TransferFailures& failures) {
  std::vector<PendingEntry> moved;
  TransferFailures unreadable;
  registry.Update([&](platform::RegistryValues& values) {
    moved.clear();
    unreadable = {};
    const KeyValues before(values);
    std::unordered_set<std::string> written;  // pending names, folded
    for (const LiveRecord& record : ReadRecords(before, hostFuels, unreadable)) {
      for (const char letter : kRecordValues) values.Delete(record.stem + letter);
      if (!(record.totals.sold > 0)) continue;
      const PendingTransfer entry{shift,
                                  record.key,
                                  record.totals.sold,
                                  record.totals.discountLitres,
                                  record.totals.money,
                                  PendingTransfer::Stage::kMoved,
                                  identities ? platform::RandomId128() : std::string(),
                                  platform::CurrentProcess()};
      std::string name = PendingName(entry);
      for (int attempt = 2; before.Holds(name) || written.contains(UpperCp1251(name)); ++attempt)
        name = PendingName(entry, attempt);
      written.insert(UpperCp1251(name));
      moved.push_back({name, entry, EncodePending(entry)});
      values.Write(name, moved.back().stored);
    }
  });
  failures.Add(unreadable);
  return moved;
}

void TransferReport(ModuleState& state, platform::RegistryKey& registry, BonusRows& rows, int32_t shift,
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
      // The answer is negated as a Variant: only True (or -1) selects merging.
      const bool merge = !VarNot(state.context.Request(kRequestMergeBonus, 0)).ToBool();
      rows.Report(record.key, record.totals, shift, merge);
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
  BonusRows rows(*dataSet, HostPriceOf(state.context.hostPrice));
  Settlement settlement;
  if (state.registryKey) {
    platform::RegistryKey& registry = *state.registryKey;
    const HostFuelNames hostFuels = CachedHostFuels(state);
    try {
      SettlePending(registry, rows, settlement, failures);
      if (final) {
        const auto moved = MoveToPending(registry, shift, hostFuels, rows.HasTransferIds(), failures);
        settlement.toPost.insert(settlement.toPost.end(), moved.begin(), moved.end());
      }
      PostEntries(registry, rows, settlement, failures);
      if (!final) TransferReport(state, registry, rows, shift, hostFuels, failures);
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
  if (state.registryKey) FinishSettlement(*state.registryKey, settlement, closed, failures);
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
