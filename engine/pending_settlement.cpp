// SPDX-License-Identifier: MIT
#include "engine/pending_settlement.h"

#include <unordered_set>
#include <utility>

#include "engine/texts.h"
#include "platform/message_box.h"
#include "support/log.h"

namespace velnor {
namespace {

using Stage = PendingTransfer::Stage;

// The operator hears of totals the module must not guess about.
void ReportUndecided(const std::vector<std::string>& names) {
  // With nothing undecided, no log line and no box appear.
  if (names.empty()) return;
  std::string list;
  // Each name is put on a line of its own after the colon, so the box lists one entry per line.
  for (const std::string& name : names) list += "\r" + name;
  const std::string text =
      "Не удалось определить, перенесены ли итоги продаж в бонусную таблицу: в таблице уже была "
      "такая же строка. Итоги сохранены в реестре до проверки таблицы:" + list;
  WriteLog(LogLevel::kError, text);
  platform::ShowMessageBox(text, kBoxCaption, platform::MbButtons::Ok, platform::MbIcon::Warning);
}

// Identity decides only when the entry carries a transfer id and the table has the field that
// holds it. Otherwise the stage and a search for identical rows must decide.
bool DecidedByIdentity(const PendingTransfer& entry, BonusRows& rows) {
  return !entry.transferId.empty() && rows.HasTransferIds();
}

// Writes `changed` for each entry still stored as it was read, in one
// registry transaction; the entries that changed meanwhile (another process
// took them) are left out of `entries`.
void Claim(platform::RegistryKey& registry, std::vector<PendingEntry>& entries,
           const std::vector<PendingTransfer>& changed) {
  // `changed[i]`, and so `values[i]`, pairs with `entries[i]`, so both vectors must be the same
  // length. The values are encoded before the transaction so that the transaction body does no
  // encoding.
  std::vector<bool> won;
  std::vector<platform::RegistryValue> values;
  for (const PendingTransfer& entry : changed) values.push_back(EncodePending(entry));
  // This is a compare-and-write inside one transaction. An entry is overwritten only while its
  // stored value still equals the value this process read. If two processes race for one entry,
  // only one of them wins. Because `claims` grows with every claim, a claim followed by a release
  // never restores an earlier value.
  registry.Update([&](platform::RegistryValues& stored) {
    won.assign(entries.size(), false);
    for (size_t i = 0; i < entries.size(); ++i) {
      const auto now = stored.Read(entries[i].name);
      if (!now || *now != entries[i].stored) continue;
      stored.Write(entries[i].name, values[i]);
      won[i] = true;
    }
  });
  // The survivors carry the value just written, so a later Claim by this process (its release)
  // compares against its own write.
  std::vector<PendingEntry> claimed;
  for (size_t i = 0; i < entries.size(); ++i)
    if (won[i]) claimed.push_back({entries[i].name, changed[i], values[i]});
  entries = std::move(claimed);
}

}  // namespace

void SettlePending(platform::RegistryKey& registry, BonusRows& rows, Settlement& settlement,
                   TransferFailures& failures) {
  std::vector<std::string> undecided;
  for (const auto& [name, value] : registry.ReadAll()) {
    if (!IsPendingName(name)) continue;
    try {
      PendingTransfer entry = DecodePending(value, name);
      // Another live process's entry is skipped entirely: it is not posted, dropped, kept or
      // reported.
      if (ClaimedElsewhere(entry)) continue;
      enum { kPost, kDrop, kUndecided } decision = kPost;
      const char* why = "";
      // With identity, the row's presence alone decides, whatever the stage. If the row is absent,
      // the decision stays kPost.
      if (DecidedByIdentity(entry, rows)) {
        if (rows.HoldsTransfer(entry.transferId)) decision = kDrop;
      } else if (entry.stage == Stage::kPostingBesideIdenticalRow) {
        decision = kUndecided;
        why = "an identical row was in the bonus table before its transfer";
      } else if (entry.stage == Stage::kPostRaised && rows.HoldsRow(entry)) {
        decision = kUndecided;
        why = "its post failed and the bonus table holds an identical row";
      } else if (entry.stage == Stage::kPosting && rows.HoldsRow(entry)) {
        decision = kDrop;
      }
      if (decision == kDrop) {
        settlement.toDrop.push_back(name);
      } else if (decision == kUndecided) {
        undecided.push_back(name);
        failures.Kept(name, why);
      } else {
        // The value as read is kept; Claim later compares the registry against it.
        settlement.toPost.push_back({name, entry, value});
      }
    } catch (const std::exception& e) {
      failures.Kept(name, e.what());
    }
  }
  ReportUndecided(undecided);
}

void PostEntries(platform::RegistryKey& registry, BonusRows& rows, Settlement& settlement,
                 TransferFailures& failures) {
  // Each entry's stage for its post, learnt before the claim: with no
  // identity, whether the table already holds an identical row decides
  // whether finding one later proves the post.
  std::vector<PendingEntry> candidates;
  std::vector<PendingTransfer> staged;
  for (PendingEntry& pending : settlement.toPost) {
    PendingTransfer entry = pending.entry;
    try {
      if (DecidedByIdentity(entry, rows)) {
        entry.stage = Stage::kPosting;
      } else if (entry.stage != Stage::kPosting) {
        // A failed post whose row the table lacked is staged afresh too.
        entry.stage = rows.HoldsRow(entry) ? Stage::kPostingBesideIdenticalRow : Stage::kPosting;
      }
    } catch (const std::exception& e) {
      // An entry that cannot be searched is not claimed, so it stays in the registry exactly as
      // stored.
      failures.Kept(pending.name, std::string("the bonus table could not be searched: ") + e.what());
      continue;
    }
    // The claim names this process and bumps the counter, so the new value differs from every
    // earlier reading of the entry.
    entry.claimedBy = platform::CurrentProcess();
    ++entry.claims;
    candidates.push_back(std::move(pending));
    staged.push_back(std::move(entry));
  }
  Claim(registry, candidates, staged);
  // Entries lost to another process drop out here. They are neither posted nor released later.
  settlement.toPost = std::move(candidates);
  // A post that raised is marked so: without identity, the next call does
  // not take an identical row that another desk posts meanwhile for its own.
  std::vector<std::pair<std::string, platform::RegistryValue>> raised;
  for (PendingEntry& pending : settlement.toPost) {
    try {
      rows.Insert(pending.entry);
      // The drop waits for FinishSettlement, which deletes entries only after the table has
      // closed.
      settlement.toDrop.push_back(pending.name);
    } catch (const std::exception& e) {
      failures.Kept(pending.name, e.what());
      pending.entry.stage = Stage::kPostRaised;
      // `stored` follows the marked value, so the release in FinishSettlement compares against it.
      pending.stored = EncodePending(pending.entry);
      raised.emplace_back(pending.name, pending.stored);
    }
  }
  try {
    registry.WriteBatch(raised);
  } catch (const std::exception& e) {
    failures.Failed(std::string("failed posts could not be marked; the next call takes an identical row "
                                "for theirs: ") + e.what());
  }
}

void FinishSettlement(platform::RegistryKey& registry, const Settlement& settlement, bool closed,
                      TransferFailures& failures) {
  std::unordered_set<std::string> dropped;
  // Entries are deleted only after a successful close, when their rows are on disk.
  if (closed && !settlement.toDrop.empty()) {
    try {
      registry.DeleteBatch(settlement.toDrop);
      // Entries count as dropped only once the whole batch succeeds. After a failure they are all
      // released below, still pending.
      dropped.insert(settlement.toDrop.begin(), settlement.toDrop.end());
    } catch (const std::exception& e) {
      failures.Failed(std::string("the transferred totals could not be cleared from the registry; "
                                  "the next call settles them: ") + e.what());
    }
  }
  // The rest are free for any process again, as they were stored.
  std::vector<PendingEntry> release;
  std::vector<PendingTransfer> released;
  // Entries that were posted but not dropped, and failed posts, are all released.
  for (const PendingEntry& pending : settlement.toPost) {
    if (dropped.contains(pending.name)) continue;
    release.push_back(pending);
    released.push_back(pending.entry);
    // The counter is kept, so the released value still differs from the one read before the claim.
    released.back().claimedBy.reset();
  }
  if (release.empty()) return;
  try {
    Claim(registry, release, released);
  } catch (const std::exception& e) {
    // A failed release is only logged; it does not raise through `failures`.
    WriteLog(LogLevel::kError, std::string("pending entries stay claimed until this process ends: ") + e.what());
  }
}

void SettlePendingTransfers(platform::RegistryKey& registry, HostDataSet& dataSet, const FuelPrice& price) {
  TransferFailures failures;
  if (!dataSet.Active()) dataSet.Open();
  BonusRows rows(dataSet, price);
  Settlement settlement;
  // If SettlePending raises, posting is skipped. Whatever the settlement holds by then is still
  // finished below.
  try {
    SettlePending(registry, rows, settlement, failures);
    PostEntries(registry, rows, settlement, failures);
  } catch (const std::exception& e) {
    failures.Failed(std::string("the pending totals stay in the registry: ") + e.what());
  }
  bool closed = false;
  try {
    // Closing comes before FinishSettlement, so drops see the rows on disk.
    dataSet.Close();
    closed = true;
  } catch (const std::exception& e) {
    failures.Failed(std::string("the bonus table could not be closed; the totals stay pending: ") + e.what());
  }
  // This runs even after failures, so this process's claims are freed.
  FinishSettlement(registry, settlement, closed, failures);
  failures.RaiseIfAny("Settling pending totals");
}

}  // namespace velnor
