// SPDX-License-Identifier: MIT
// The settling of pending entries (engine/pending_transfer.h): an entry left
// by an interrupted transfer is looked up in the bonus table and dropped when
// its row is in, posted when it is not, and kept for the operator when the
// table cannot tell; a final transfer's fresh entries are posted the same
// way. An entry whose row carries its transfer identity is decided by that
// alone; an entry without one by its stage and rows alike to its own.
//
// Exactly one process posts an entry: before posting, a process claims it
// in one registry transaction, which succeeds only while the entry is still
// as the process read it; an entry claimed by another process that still
// runs is left to it. Claims are freed once the table is closed.
#pragma once

#include <string>
#include <vector>

#include "engine/bonus_rows.h"
#include "engine/pending_transfer.h"
#include "engine/transfer_failures.h"
#include "platform/registry.h"
#include "velnor7/host_objects.h"

namespace velnor {

// An entry with the value it was read or written as.
struct PendingEntry {
  std::string name;
  PendingTransfer entry;
  platform::RegistryValue stored;
};

// What a transfer does with the pending entries: rows to post, and entries
// whose rows are in the table, dropped once the table has them on disk.
struct Settlement {
  std::vector<PendingEntry> toPost;
  std::vector<std::string> toDrop;
};

// Decides the entries under `registry`, filling `settlement`. Entries kept
// undecided are added to `failures` and shown to the operator in one box.
void SettlePending(platform::RegistryKey& registry, BonusRows& rows, Settlement& settlement,
                   TransferFailures& failures);

// Claims and posts the entries to post, adding the posted ones to `toDrop`.
// An entry without identity learns first whether the table already holds an
// identical row; one that cannot be checked or claimed waits, unposted, for
// the next call.
void PostEntries(platform::RegistryKey& registry, BonusRows& rows, Settlement& settlement,
                 TransferFailures& failures);

// After the table is closed (`closed`) or failed to close: drops the entries
// whose rows are in when it closed, and frees this process's claims of the
// others.
void FinishSettlement(platform::RegistryKey& registry, const Settlement& settlement, bool closed,
                      TransferFailures& failures);

// The settling of a final transfer alone, with no shift closed: settles the
// entries, closes `dataSet` and finishes. Raises what it could not do as
// TransferFailures does.
void SettlePendingTransfers(platform::RegistryKey& registry, HostDataSet& dataSet, const FuelPrice& price);

}  // namespace velnor
