// SPDX-License-Identifier: MIT
// velnor-host pending [settle | keep NAME | drop NAME]: the sale totals of a
// final close still on their way to the bonus table (pending entries of the
// module's registry key), listed, settled without closing a shift, or
// decided by the operator when the table could not tell whether their row
// went in (a table without transfer identities).
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "station/command_arguments.h"
#include "station/command_scope.h"

namespace velnor::station {

struct PendingArgs {
  enum class Action { kList, kSettle, kKeep, kDrop };
  Action action = Action::kList;
  std::string name;  // keep, drop: the entry (CP1251)

  // Raises UsageError for an unknown action, a keep or drop without NAME and
  // a NAME after list or settle.
  static PendingArgs From(const CommandArguments& given);
};

// list: one line per entry (PrintPendingEntries). settle: settles them as a
// final close does first; 0 when none is left, else the ones left are
// listed and HostError names why. keep: the operator found the row missing
// from the table, so it is posted (then settled as above); drop: the row is
// in, so the entry is forgotten. Both are logged with the values decided.
// A NAME that is no pending entry, or one the table decides by itself,
// raises UsageError with nothing changed.
int Pending(const PendingArgs& args, CommandScope& scope);

// Each pending entry of the registry store at `registry`: its name, litres,
// discount litres and money as totals prints them, then its shift, how far
// its transfer got and its transfer identity ("-" for none). Nothing when the
// store does not exist.
void PrintPendingEntries(const std::filesystem::path& registry, const OutputOptions& output, std::ostream& out);

}  // namespace velnor::station
