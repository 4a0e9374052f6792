// SPDX-License-Identifier: MIT
// Entry layout (REG_BINARY, little-endian): the tag "VPT2", shift and code
// as int32, KA and the stage as one byte each, the level and the three
// totals as doubles, then sub-type, fuel, text and transfer identity, each an
// uint32 length and its bytes, then the claim: its process id as int32 (0:
// none), start ticks as uint64 and the number of claims as uint32. "VPT1"
// entries end after the text.

#include "engine/pending_transfer.h"

#include <cstring>

#include "velnor7/exception.h"
#include "velnor7/numtext.h"

namespace velnor {
namespace {

constexpr std::string_view kPrefix = "BT_";
constexpr std::string_view kTag = "VPT2";
constexpr std::string_view kTagBeforeIdentities = "VPT1";

// Copies the value's bytes in the host's order; the layout's little-endian order rests on that.
template <typename T>
void Put(std::string& out, T value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Text is a uint32 byte count followed by the bytes, with no terminator.
void PutText(std::string& out, const std::string& text) {
  Put(out, static_cast<uint32_t>(text.size()));
  out += text;
}

// Reads the value front to back. Any read past the end, or any bytes left over, makes the entry
// unreadable.
class Reader {
public:
  Reader(std::string_view data, std::string_view name) : data_(data), name_(name) {}

  template <typename T>
  T Get() {
    T value;
    // memcpy is used because fields sit at unaligned offsets in the data.
    std::memcpy(&value, Take(sizeof value).data(), sizeof value);
    return value;
  }

  // An oversized length fails in Take before any string is built.
  std::string GetText() { return std::string(Take(Get<uint32_t>())); }

  std::string_view Take(size_t size) {
    if (size > data_.size()) Fail();
    std::string_view part = data_.substr(0, size);
    data_.remove_prefix(size);
    return part;
  }

  // Trailing bytes reject the value just as a short one does.
  void Finish() const {
    if (!data_.empty()) Fail();
  }

  [[noreturn]] void Fail() const {
    throw Exception("Transfer-pending entry " + std::string(name_) + " cannot be read");
  }

private:
  std::string_view data_;
  std::string_view name_;
};

}  // namespace

bool IsPendingName(std::string_view name) { return name.starts_with(kPrefix); }

// For example, shift 12 at attempt 3 gives "BT_12_", then the stem without its record prefix, then
// "P3". Attempt 1 ends in "P".
std::string PendingName(const PendingTransfer& entry, int attempt) {
  const std::string stem = RecordStem(entry.key);  // "BS_..._"
  std::string name =
      std::string(kPrefix) + IntToStr(entry.shift) + "_" + stem.substr(kRecordPrefix.size()) + "P";
  if (attempt > 1) name += IntToStr(attempt);
  return name;
}

// The field order must match DecodePending step for step.
platform::RegistryValue EncodePending(const PendingTransfer& entry) {
  std::string data(kTag);
  Put(data, entry.shift);
  Put(data, entry.key.code);
  Put(data, static_cast<uint8_t>(entry.key.ka));
  Put(data, static_cast<uint8_t>(entry.stage));
  Put(data, static_cast<double>(entry.key.level));
  Put(data, entry.sold);
  Put(data, entry.discountLitres);
  Put(data, entry.money);
  PutText(data, entry.key.subType);
  PutText(data, entry.key.fuel);
  PutText(data, entry.key.text);
  PutText(data, entry.transferId);
  // An unclaimed entry is written with a default ProcessIdentity; the decoder treats pid 0 as no
  // claim.
  const platform::ProcessIdentity claim = entry.claimedBy.value_or(platform::ProcessIdentity{});
  Put(data, claim.pid);
  Put(data, claim.startTicks);
  Put(data, entry.claims);
  return {platform::kRegBinary, data};
}

PendingTransfer DecodePending(const platform::RegistryValue& value, std::string_view name) {
  Reader in(value.data, name);
  if (value.type != platform::kRegBinary) in.Fail();
  const std::string_view tag = in.Take(kTag.size());
  // Both tags share the layout up to the text fields.
  if (tag != kTag && tag != kTagBeforeIdentities) in.Fail();
  PendingTransfer entry;
  entry.shift = in.Get<int32_t>();
  entry.key.code = in.Get<int32_t>();
  entry.key.ka = in.Get<uint8_t>() != 0;
  const auto stage = in.Get<uint8_t>();
  // Stages past kKept, the last enumerator, are rejected.
  if (stage > static_cast<uint8_t>(PendingTransfer::Stage::kKept)) in.Fail();
  entry.stage = static_cast<PendingTransfer::Stage>(stage);
  entry.key.level = in.Get<double>();
  entry.sold = in.Get<double>();
  entry.discountLitres = in.Get<double>();
  entry.money = in.Get<double>();
  entry.key.subType = in.GetText();
  entry.key.fuel = in.GetText();
  entry.key.text = in.GetText();
  // A VPT1 entry keeps an empty transferId, no claim and a claims count of 0.
  if (tag == kTag) {
    entry.transferId = in.GetText();
    platform::ProcessIdentity claim;
    claim.pid = in.Get<int32_t>();
    claim.startTicks = in.Get<uint64_t>();
    if (claim.pid != 0) entry.claimedBy = claim;
    entry.claims = in.Get<uint32_t>();
  }
  in.Finish();
  return entry;
}

// A claim by this process, or by a process no longer running, does not hold the entry back.
bool ClaimedElsewhere(const PendingTransfer& entry) {
  return entry.claimedBy && *entry.claimedBy != platform::CurrentProcess() &&
         platform::IsRunning(*entry.claimedBy);
}

const char* StageText(PendingTransfer::Stage stage) {
  using Stage = PendingTransfer::Stage;
  switch (stage) {
    case Stage::kMoved: return "moved";
    case Stage::kPosting: return "posting";
    case Stage::kPostingBesideIdenticalRow: return "posting beside an identical row";
    case Stage::kPostRaised: return "post failed";
    case Stage::kKept: return "kept by the operator";
  }
  // This covers a stage value outside the enumerators.
  return "unknown";
}

}  // namespace velnor
