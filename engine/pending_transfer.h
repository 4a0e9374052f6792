// SPDX-License-Identifier: MIT
// A sale total on its way to the bonus table. A final transfer moves each
// record out of the live totals into a pending entry in one registry
// transaction, posts its row, then drops the entry; an entry still there at
// the start of a transfer was interrupted and is settled first. Entry names
// begin "BT_", which the record grammar passes over, so record readers
// (older modules too) never see them as totals.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/record_name.h"
#include "platform/process_identity.h"
#include "platform/registry.h"

namespace velnor {

struct PendingTransfer {
  int32_t shift = 0;
  RecordKey key;
  double sold = 0;
  double discountLitres = 0;
  double money = 0;
  // How far the transfer got, and so how the entry is settled when it has
  // no transfer identity.
  enum class Stage : uint8_t {
    // Moved out of the records; no row was posted yet.
    kMoved = 0,
    // The table held no identical row before the post: finding one proves it.
    kPosting = 1,
    // An identical row was there before the post: the table cannot tell.
    kPostingBesideIdenticalRow = 2,
    // The post raised, so its row most likely never went in; but a desk
    // beside this one may have posted an identical row since, so finding one
    // proves nothing.
    kPostRaised = 3,
    // The operator found the row missing from the table: post it.
    kKept = 4,
  };
  Stage stage = Stage::kMoved;
  // 32 hex digits that the posted row carries in the table's TransferId
  // field; empty when the table had no such field when the record moved
  // (or the entry is of the format before identities).
  std::string transferId;
  // The process that claimed the entry to post it; an entry claimed by
  // another process that still runs is that process's to settle.
  std::optional<platform::ProcessIdentity> claimedBy;
  // How many times the entry was claimed: an entry claimed and freed again
  // never reads as it did before, so a process that read it before cannot
  // claim it on that old reading.
  uint32_t claims = 0;
};

bool IsPendingName(std::string_view name);

// The entry's name; `attempt` > 1 gives the alternatives used when an
// earlier entry of the same shift and record is still kept.
std::string PendingName(const PendingTransfer& entry, int attempt = 1);

// Encodes in the current format; decodes that and the format before
// identities and claims.
platform::RegistryValue EncodePending(const PendingTransfer& entry);
// Raises velnor::Exception naming the entry when it is not one that
// EncodePending wrote.
PendingTransfer DecodePending(const platform::RegistryValue& value, std::string_view name);

// Whether another process that still runs has claimed the entry: it is that
// process's to settle.
bool ClaimedElsewhere(const PendingTransfer& entry);

// How far the transfer got, for the operator: "moved", "posting", ...
const char* StageText(PendingTransfer::Stage stage);

}  // namespace velnor
