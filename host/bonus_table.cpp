// The end-of-shift transfer of the sale totals into the host's bonus table.
// Every total reaches the table exactly once: a final transfer moves the
// records into transfer-pending entries in one registry transaction before it
// posts a row, and drops an entry only once its row is posted; an entry left
// by an interrupted transfer is settled before anything else. What cannot be
// transferred stays in the registry and is reported in one exception at the
// end, after the other records and the staged configuration are done.

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/module_api.h"
#include "host/pending_transfer.h"
#include "host/record_name.h"
#include "host/sale_records.h"
#include "platform/message_box.h"
#include "support/log.h"
#include "velnor7/exception.h"
#include "velnor7/numtext.h"

namespace velnor {
namespace {

// What a transfer could not do, raised as one exception when it ends.
class TransferFailures {
public:
  // A record or pending entry whose totals stay in the registry.
  void Kept(const std::string& what, const std::string& why) {
    ++kept_;
    problems_.push_back(what + ": " + why);
  }
  // A failure that is not one record's (the registry store, the staged rules).
  void Failed(const std::string& why) { problems_.push_back(why); }
  void Add(const TransferFailures& other) {
    kept_ += other.kept_;
    problems_.insert(problems_.end(), other.problems_.begin(), other.problems_.end());
  }

  void RaiseIfAny() const {
    if (problems_.empty()) return;
    constexpr size_t kShown = 3;
    std::string message = "SaveBonusTable: ";
    if (kept_ > 0)
      message += IntToStr(kept_) +
                 (kept_ == 1 ? " sale total was not transferred; it stays"
                             : " sale totals were not transferred; they stay") +
                 " in the registry for a later call: ";
    for (size_t i = 0; i < problems_.size() && i < kShown; ++i)
      message += (i ? "; " : "") + problems_[i];
    if (problems_.size() > kShown) message += "; and " + IntToStr(problems_.size() - kShown) + " more";
    throw Exception(message);
  }

private:
  int kept_ = 0;
  std::vector<std::string> problems_;
};

// A live record as read in one registry transaction.
struct LiveRecord {
  std::string name;  // of its "A" value
  RecordKey key;
  SaleTotals totals;
};

double ReadTotal(platform::RegistryValues& values, const std::string& name) {
  const auto value = ReadTotalValue(values, name);
  if (!value) throw Exception("the value " + name + " is missing or malformed");
  if (!std::isfinite(*value)) throw Exception("the value " + name + " is not a finite number");
  return *value;
}

// The records under the key; one that cannot be read is reported and left.
std::vector<LiveRecord> ReadRecords(platform::RegistryValues& values,
                                    const HostFuelNames& hostFuels,
                                    TransferFailures& failures) {
  std::vector<LiveRecord> records;
  for (const std::string& name : values.ValueNames()) {
    if (!IsRecordName(name)) continue;
    const std::string stem = name.substr(0, name.size() - 1);
    try {
      records.push_back({name, ParseRecordName(name, hostFuels),
                         {ReadTotal(values, name), ReadTotal(values, stem + "B"),
                          ReadTotal(values, stem + "C")}});
    } catch (const std::exception& e) {
      failures.Kept(name, e.what());
    }
  }
  return records;
}

class BonusTableWriter {
public:
  BonusTableWriter(ModuleState& state, HostDataSet& dataSet) : state_(state), dataSet_(dataSet) {}

  // A non-final transfer of one record; false when the record is left alone.
  bool Report(const RecordKey& key, const SaleTotals& totals, int32_t shift) {
    // The answer is negated as a Variant: only True (or -1) selects merging.
    const Variant answer = state_.context.Request(kRequestMergeBonus, 0);
    const bool merge = !VarNot(answer).ToBool();
    const bool hasKa = dataSet_.FindField("KA") != nullptr;
    if (!merge) {
      if (hasKa && key.ka) return false;
      Insert(key, totals, shift);
      return true;
    }
    if (hasKa && LocateRow(key, shift)) {
      AddTo(totals);
    } else {
      Insert(key, totals, shift);
    }
    return true;
  }

  void Insert(const PendingTransfer& entry) {
    Insert(entry.key, {entry.sold, entry.discountLitres, entry.money}, entry.shift);
  }

  // Whether the table holds a row with the entry's key fields and amounts.
  bool HoldsRow(const PendingTransfer& entry) {
    std::string fields = "SmenaNum;VidOpl;";
    std::vector<Variant> values{entry.shift, entry.key.code};
    if (dataSet_.FindField("SubVidOpl")) {
      fields += "SubVidOpl;";
      values.emplace_back(entry.key.subType);
    }
    fields += "GSM;Porog;NameBonus;";
    values.insert(values.end(), {Variant(entry.key.fuel), Variant(static_cast<double>(entry.key.level)),
                                 Variant(entry.key.text)});
    if (dataSet_.FindField("KA")) {
      fields += "KA;";
      values.emplace_back(entry.key.ka ? 1 : 0);
    }
    fields += "ProdanoL;BonusL";
    values.insert(values.end(), {Variant(entry.sold), Variant(entry.discountLitres)});
    Variant keys = Variant::Array(0, static_cast<int>(values.size()) - 1);
    for (size_t i = 0; i < values.size(); ++i) keys[static_cast<int>(i)] = values[i];
    return dataSet_.Locate(fields, keys);
  }

private:
  bool LocateRow(const RecordKey& key, int32_t shift) {
    return dataSet_.FindField("SubVidOpl")
               ? dataSet_.Locate("SmenaNum;VidOpl;SubVidOpl;GSM;Porog;NameBonus",
                                 Variant::ArrayOf({shift, key.code, key.subType, key.fuel,
                                                   static_cast<double>(key.level), key.text}))
               : dataSet_.Locate("SmenaNum;VidOpl;GSM;Porog;NameBonus",
                                 Variant::ArrayOf({shift, key.code, key.fuel,
                                                   static_cast<double>(key.level), key.text}));
  }

  void Insert(const RecordKey& key, const SaleTotals& totals, int32_t shift) {
    const THostPrice hostPrice = state_.context.hostPrice;
    if (!hostPrice) throw Exception("HostPrice callback is not registered");
    // The price is asked before the row is opened, so a failing host leaves
    // no half-filled row behind.
    const Currency price =
        Currency::FromDouble(hostPrice(key.fuel.empty() ? nullptr : key.fuel.c_str(), 0));
    dataSet_.Insert();
    dataSet_.FieldByName("SmenaNum").SetAsInteger(shift);
    dataSet_.FieldByName("VidOpl").SetAsInteger(key.code);
    if (HostField* field = dataSet_.FindField("SubVidOpl")) field->SetAsString(key.subType);
    dataSet_.FieldByName("GSM").SetAsString(key.fuel);
    dataSet_.FieldByName("Porog").SetAsFloat(static_cast<double>(key.level));
    dataSet_.FieldByName("NameBonus").SetAsString(key.text);
    if (HostField* field = dataSet_.FindField("KA")) field->SetAsInteger(key.ka ? 1 : 0);
    dataSet_.FieldByName("Price").SetAsCurrency(price);
    dataSet_.FieldByName("ProdanoL").SetAsFloat(totals.sold);
    dataSet_.FieldByName("BonusL").SetAsFloat(totals.discountLitres);
    if (HostField* field = dataSet_.FindField("Summa"))
      field->SetAsCurrency(Currency::FromDouble(totals.money));
    dataSet_.Post();
  }

  void AddTo(const SaleTotals& totals) {
    dataSet_.Edit();
    HostField& sold = dataSet_.FieldByName("ProdanoL");
    sold.SetAsFloat(sold.AsFloat() + totals.sold);
    HostField& bonus = dataSet_.FieldByName("BonusL");
    bonus.SetAsFloat(bonus.AsFloat() + totals.discountLitres);
    if (HostField* money = dataSet_.FindField("Summa"))
      money->SetAsCurrency(money->AsCurrency() + Currency::FromDouble(totals.money));
    dataSet_.Post();
  }

  ModuleState& state_;
  HostDataSet& dataSet_;
};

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

// Entries left by an interrupted transfer: one whose row was never posted is
// posted; one whose post may have happened is dropped when the table holds
// its row and posted otherwise.
void SettlePending(platform::RegistryKey& registry, BonusTableWriter& writer,
                   TransferFailures& failures) {
  using Stage = PendingTransfer::Stage;
  std::vector<std::string> undecided;
  for (const std::string& name : registry.ValueNames()) {
    if (!IsPendingName(name)) continue;
    try {
      const auto value = registry.Read(name);
      if (!value) continue;  // settled by another process meanwhile
      const PendingTransfer entry = DecodePending(*value, name);
      if (entry.stage == Stage::kPostingBesideIdenticalRow) {
        undecided.push_back(name);
        failures.Kept(name, "an identical row was in the bonus table before its transfer");
        continue;
      }
      if (entry.stage == Stage::kMoved || !writer.HoldsRow(entry)) writer.Insert(entry);
      registry.Delete(name);
    } catch (const std::exception& e) {
      failures.Kept(name, e.what());
    }
  }
  ReportUndecided(undecided);
}

// The moved records, by pending entry name, in the order of the registry.
using MovedRecords = std::vector<std::pair<std::string, PendingTransfer>>;

// One registry transaction: every readable record leaves the live totals;
// one with litres sold becomes a pending entry. Failures of single records
// are added to `failures` only once the transaction has committed.
MovedRecords MoveToPending(platform::RegistryKey& registry, int32_t shift,
                           const HostFuelNames& hostFuels, TransferFailures& failures) {
  MovedRecords moved;
  TransferFailures unreadable;
  registry.Update([&](platform::RegistryValues& values) {
    moved.clear();
    unreadable = {};
    for (const LiveRecord& record : ReadRecords(values, hostFuels, unreadable)) {
      const std::string stem = record.name.substr(0, record.name.size() - 1);
      for (const char* suffix : {"A", "B", "C"}) values.Delete(stem + suffix);
      if (!(record.totals.sold > 0)) continue;
      PendingTransfer entry{shift, record.key, record.totals.sold, record.totals.discountLitres,
                            record.totals.money};
      int attempt = 1;
      while (values.Read(PendingName(entry, attempt))) ++attempt;
      moved.emplace_back(PendingName(entry, attempt), entry);
      values.Write(moved.back().first, EncodePending(entry));
    }
  });
  failures.Add(unreadable);
  return moved;
}

void TransferFinal(platform::RegistryKey& registry, BonusTableWriter& writer, int32_t shift,
                   const HostFuelNames& hostFuels, TransferFailures& failures) {
  using Stage = PendingTransfer::Stage;
  MovedRecords moved = MoveToPending(registry, shift, hostFuels, failures);
  // Each entry learns, before its post, whether the table already holds an
  // identical row; one that cannot be checked waits, unposted, for the next call.
  std::vector<std::pair<std::string, platform::RegistryValue>> stages;
  for (auto& [name, entry] : moved) {
    try {
      entry.stage = writer.HoldsRow(entry) ? Stage::kPostingBesideIdenticalRow : Stage::kPosting;
      stages.emplace_back(name, EncodePending(entry));
    } catch (const std::exception& e) {
      failures.Kept(name, std::string("the bonus table could not be searched: ") + e.what());
    }
  }
  registry.WriteBatch(stages);
  std::vector<std::string> posted;
  for (const auto& [name, entry] : moved) {
    if (entry.stage == Stage::kMoved) continue;
    try {
      writer.Insert(entry);
      posted.push_back(name);
    } catch (const std::exception& e) {
      failures.Kept(name, e.what());
    }
  }
  try {
    registry.DeleteBatch(posted);
  } catch (const std::exception& e) {
    failures.Failed(std::string("the transferred totals could not be cleared from the registry; "
                                "the next call settles them: ") + e.what());
  }
}

void TransferReport(platform::RegistryKey& registry, BonusTableWriter& writer, int32_t shift,
                    const HostFuelNames& hostFuels, TransferFailures& failures) {
  std::vector<LiveRecord> records;
  TransferFailures unreadable;
  // Read in one transaction, so no record is seen half-way through a sale.
  registry.Update([&](platform::RegistryValues& values) {
    unreadable = {};
    records = ReadRecords(values, hostFuels, unreadable);
  });
  failures.Add(unreadable);
  for (const LiveRecord& record : records) {
    if (!(record.totals.sold > 0)) continue;
    try {
      writer.Report(record.key, record.totals, shift);
    } catch (const std::exception& e) {
      failures.Kept(record.name, e.what());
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
  if (state.registryKey) {
    platform::RegistryKey& registry = *state.registryKey;
    const HostFuelNames hostFuels = CachedHostFuels(state);
    try {
      SettlePending(registry, writer, failures);
      if (final) {
        TransferFinal(registry, writer, shift, hostFuels, failures);
      } else {
        TransferReport(registry, writer, shift, hostFuels, failures);
      }
    } catch (const std::exception& e) {
      failures.Failed(std::string("the sale totals stay in the registry: ") + e.what());
    }
  } else if (!state.registryError.empty()) {
    failures.Failed("the sale totals could not be read: the registry store could not be opened: " +
                    state.registryError);
  }
  if (final) {
    try {
      dataSet->Close();
    } catch (const std::exception& e) {
      failures.Failed(std::string("the bonus table could not be closed: ") + e.what());
    }
    try {
      ApplyStagedConfiguration(state);
    } catch (const std::exception& e) {
      failures.Failed(std::string("the staged configuration was not applied: ") + e.what());
    }
  }
  failures.RaiseIfAny();
}

}  // namespace velnor
