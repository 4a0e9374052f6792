// SPDX-License-Identifier: MIT
#include "station/pending_commands.h"

#include <memory>

#include "engine/bonus_rows.h"
#include "engine/pending_settlement.h"
#include "engine/pending_transfer.h"
#include "platform/registry.h"
#include "station/bonus_dataset.h"
#include "station/errors.h"
#include "station/host_callbacks.h"
#include "support/log.h"
#include "velnor7/cp1251.h"
#include "velnor7/exception.h"
#include "velnor7/numtext.h"

namespace velnor::station {

namespace {

using Stage = PendingTransfer::Stage;

// Opens the store afresh on each call; Settle calls it twice, once to settle and once to read what
// is left.
std::unique_ptr<platform::RegistryKey> OpenModuleKey(const std::filesystem::path& registry) {
  return platform::OpenSqliteRegistry(registry)->OpenKey(kModuleRegistryKey);
}

// A line reads the name, three numbers in the output format, then for instance "shift 12, <stage
// text>, transfer -" when the entry has no transfer identity.
std::string EntryLine(const std::string& name, const PendingTransfer& entry, const OutputOptions& output) {
  std::string line = Cp1251ToUtf8(name) + ' ' + output.Number(entry.sold) + ' ' +
                     output.Number(entry.discountLitres) + ' ' + output.Number(entry.money) + " shift " +
                     IntToStr(entry.shift) + ", " + StageText(entry.stage) + ", transfer " +
                     (entry.transferId.empty() ? "-" : entry.transferId);
  // The pid is read only after ClaimedElsewhere has reported a claim by another process.
  if (ClaimedElsewhere(entry)) line += ", being transferred by process " + IntToStr(entry.claimedBy->pid);
  return line;
}

// Why settling left an entry, for the operator.
std::string LeftBecause(const PendingTransfer& entry) {
  // The claim is checked first, since a claimed entry is left whatever its stage.
  if (ClaimedElsewhere(entry)) return "another process is transferring it";
  // Without a transfer identity, these are two of the stages Decide accepts, so the message sends
  // the operator to keep or drop.
  if (entry.transferId.empty() &&
      (entry.stage == Stage::kPostingBesideIdenticalRow || entry.stage == Stage::kPostRaised))
    return "the bonus table cannot tell whether its row is in: check the table, then pending keep or drop it";
  return "its row could not be posted or looked up";
}

// Settles as a final close does first; lists what is left.
int Settle(CommandScope& scope) {
  const Session& session = *scope.session;
  BonusTableDataSet bonusTable(session.Database());
  std::string failure;
  // A settlement failure is kept, not thrown, so whatever is left is still listed; its text is
  // appended to the final HostError.
  try {
    SettlePendingTransfers(*OpenModuleKey(session.Paths().registry), bonusTable,
                           HostPriceOf(&StationCallbacks::PriceProc));
  } catch (const std::exception& e) {
    failure = Cp1251ToUtf8(e.what());
  }
  size_t left = 0;
  // The store is read after settling, so the listing shows only what settlement did not remove.
  for (const auto& [name, value] : OpenModuleKey(session.Paths().registry)->ReadAll()) {
    if (!IsPendingName(name)) continue;
    ++left;
    // An entry that cannot be decoded is still counted and shown with its decode error, so the
    // count matches the printed lines.
    try {
      const PendingTransfer entry = DecodePending(value, name);
      scope.out << EntryLine(name, entry, scope.output) << ": " << LeftBecause(entry) << '\n';
    } catch (const Exception& e) {
      scope.out << Cp1251ToUtf8(name) << ": " << Cp1251ToUtf8(e.what()) << '\n';
    }
  }
  if (left == 0) {
    scope.out << "no pending totals left\n";
    return 0;
  }
  // For example, two entries left and a settlement error "x" give "2 pending totals are left: x";
  // with one left the singular is used.
  throw HostError(IntToStr(static_cast<int64_t>(left)) + (left == 1 ? " pending total is" : " pending totals are") +
                  " left" + (failure.empty() ? "" : ": " + failure));
}

// The operator's decision on an entry the table could not decide, in one
// registry transaction; raises with nothing changed when NAME is no such
// entry.
void Decide(const PendingArgs& args, CommandScope& scope) {
  // shown is the UTF-8 form used in messages, while the registry is read and written with the
  // CP1251 name itself.
  const std::string shown = Cp1251ToUtf8(args.name);
  const bool keep = args.action == PendingArgs::Action::kKeep;
  PendingTransfer decided;
  OpenModuleKey(scope.session->Paths().registry)->Update([&](platform::RegistryValues& values) {
    // A name that is not a pending name is treated as absent without a read, so keep and drop
    // cannot touch the key's other values.
    const auto value = IsPendingName(args.name) ? values.Read(args.name) : std::nullopt;
    if (!value) throw UsageError("there is no pending total " + shown + " (velnor-host pending lists them)");
    try {
      decided = DecodePending(*value, args.name);
    } catch (const Exception& e) {
      throw UsageError(Cp1251ToUtf8(e.what()));
    }
    // Every refusal below throws before any Write or Delete, so a refused decision changes nothing
    // in the store.
    if (ClaimedElsewhere(decided))
      throw HostError(shown + " is being transferred by process " + IntToStr(decided.claimedBy->pid) +
                      "; try again when it has ended");
    // An entry with a transfer identity is decided against the bonus table during settle, so the
    // operator's decision is refused.
    if (!decided.transferId.empty())
      throw UsageError(shown + " carries a transfer identity, by which the bonus table decides it:"
                               " run velnor-host pending settle");
    // kKept is accepted as well, so an entry already kept can be kept again or dropped.
    if (decided.stage != Stage::kPostingBesideIdenticalRow && decided.stage != Stage::kPostRaised &&
        decided.stage != Stage::kKept)
      throw UsageError(shown + " is " + StageText(decided.stage) +
                       ", which settling decides by itself: run velnor-host pending settle");
    if (keep) {
      // Keeping clears any claim and marks the entry kKept, ready for the settle that Pending runs
      // next.
      decided.stage = Stage::kKept;
      decided.claimedBy.reset();
      values.Write(args.name, EncodePending(decided));
    } else {
      values.Delete(args.name);
    }
  });
  // The log is written only after the transaction succeeds. decided still holds the values read
  // inside it, even for drop, where the entry itself is gone.
  StartLog(".LOG");
  WriteLog(LogLevel::kWarning,
           "pending " + std::string(keep ? "keep " : "drop ") + args.name + ": shift " + IntToStr(decided.shift) +
               ", litres " + FloatToStr(decided.sold) + ", discount litres " + FloatToStr(decided.discountLitres) +
               ", money " + FloatToStr(decided.money) +
               (keep ? ": not in the bonus table by the operator's check, to be posted"
                     : ": in the bonus table by the operator's check, forgotten"));
  scope.out << (keep ? "kept, to be posted: " : "dropped: ") << shown << '\n';
}

}  // namespace

PendingArgs PendingArgs::From(const CommandArguments& given) {
  PendingArgs args;
  // With no arguments the action stays kList.
  if (given.Count() == 0) return args;
  const std::string& action = given.Positional(0);
  if (action == "settle") {
    args.action = Action::kSettle;
  } else if (action == "keep") {
    args.action = Action::kKeep;
  } else if (action == "drop") {
    args.action = Action::kDrop;
  } else {
    throw UsageError("pending: unknown action '" + action + "' (settle, keep NAME or drop NAME)");
  }
  const bool named = args.action != Action::kSettle;
  // keep and drop need exactly two arguments (the action and NAME), settle exactly one. So "keep"
  // alone or "settle X" raises.
  if (named != (given.Count() == 2))
    throw UsageError(named ? "pending " + action + " needs the NAME of a pending total"
                           : "pending settle takes no NAME");
  if (named) args.name = given.Text(1);
  return args;
}

int Pending(const PendingArgs& args, CommandScope& scope) {
  switch (args.action) {
    case PendingArgs::Action::kList:
      PrintPendingEntries(scope.session->Paths().registry, scope.output, scope.out);
      return 0;
    case PendingArgs::Action::kSettle:
      return Settle(scope);
    case PendingArgs::Action::kKeep:
      Decide(args, scope);
      // keep settles at once so the kept entry is posted and the result reflects what is still
      // left; drop only removes the entry.
      return Settle(scope);
    case PendingArgs::Action::kDrop:
      Decide(args, scope);
      return 0;
  }
  // Reached only for a value outside the enum.
  return 0;
}

void PrintPendingEntries(const std::filesystem::path& registry, const OutputOptions& output, std::ostream& out) {
  // Checked before opening, so a station without a registry store lists nothing.
  if (!std::filesystem::exists(registry)) return;
  for (const auto& [name, value] : OpenModuleKey(registry)->ReadAll()) {
    if (!IsPendingName(name)) continue;
    try {
      // A decode error is printed in the entry's place, so one bad entry does not hide the rest.
      out << EntryLine(name, DecodePending(value, name), output) << '\n';
    } catch (const Exception& e) {
      out << Cp1251ToUtf8(name) << ": " << Cp1251ToUtf8(e.what()) << '\n';
    }
  }
}

}  // namespace velnor::station
