// SPDX-License-Identifier: MIT
// Writes the seeds of the fuzz targets whose input is binary, from the forms
// the module itself writes:
//
//   fuzz_write_seeds SOURCE_DIR
//
// - seeds/rule_variant/: the Variant form (variant_encoding.h) of each rule
//   file among seeds/rule_file/ that reads, and of an empty list;
// - seeds/registry_values/: module registry keys holding sale total records
//   and pending entries of every stage, with and without identities and
//   claims, for a final and an intermediate transfer.

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/discount_list.h"
#include "engine/pending_transfer.h"
#include "engine/record_name.h"
#include "engine/record_values.h"
#include "fuzz_station.h"
#include "variant_encoding.h"
#include "velnor7/exception.h"

namespace fs = std::filesystem;

namespace {

using Values = std::vector<std::pair<std::string, velnor::platform::RegistryValue>>;

// Prints each path it writes, so a run lists the seeds it made.
void Write(const fs::path& file, const std::string& bytes) {
  velnor::fuzzing::WriteFile(file.string(), bytes);
  std::printf("%s\n", file.c_str());
}

void WriteRuleVariants(const fs::path& source) {
  velnor::fuzzing::Station station;
  const fs::path out = source / "fuzz/seeds/rule_variant";
  fs::create_directories(out);
  for (const fs::directory_entry& entry : fs::directory_iterator(source / "fuzz/seeds/rule_file")) {
    velnor::CDiscountList rules(station.host);
    try {
      rules.ReadFromFile(entry.path().string());
    } catch (const velnor::Exception&) {
      continue;
    }
    Write(out / entry.path().stem().concat(".bin"), velnor::fuzzing::EncodeVariant(rules.ToVariant()));
  }
  velnor::CDiscountList empty(station.host);
  Write(out / "empty.bin", velnor::fuzzing::EncodeVariant(empty.ToVariant()));
}

// Lays out a key as one byte, 1 for a final and 0 for an intermediate transfer, then for each
// value its name length byte, name, type byte, data length byte and data.
std::string Key(bool final, const Values& values) {
  std::string bytes(1, final ? '\1' : '\0');
  for (const auto& [name, value] : values) {
    bytes += static_cast<char>(name.size());
    bytes += name;
    bytes += static_cast<char>(value.type);
    bytes += static_cast<char>(value.data.size());
    bytes += value.data;
  }
  return bytes;
}

// A record is three values under its RecordStem: sold, discount litres and money, each as a
// TotalValue.
void AddRecord(Values& values, const velnor::RecordKey& key, double sold, double litres, double money) {
  const std::string stem = velnor::RecordStem(key);
  values.emplace_back(stem + velnor::kSoldValue, velnor::TotalValue(sold));
  values.emplace_back(stem + velnor::kDiscountLitresValue, velnor::TotalValue(litres));
  values.emplace_back(stem + velnor::kMoneyValue, velnor::TotalValue(money));
}

void WriteRegistryKeys(const fs::path& source) {
  using velnor::PendingTransfer;
  const fs::path out = source / "fuzz/seeds/registry_values";
  fs::create_directories(out);
  // These two keys are reused below for the pending entries.
  const velnor::RecordKey cash{0, "", velnor::fuzzing::kFuels[0], 0, "1.5%", false};
  const velnor::RecordKey statement{4, velnor::fuzzing::kSubTypes[1], velnor::fuzzing::kFuels[3], 10, "2", true};

  Values records;
  AddRecord(records, cash, 30.5, 0, 45.75);
  AddRecord(records, statement, 120, 2.5, 300);
  // A third record whose totals are all zero.
  AddRecord(records, {8, "", velnor::fuzzing::kFuels[2], 100, "3", false}, 0, 0, 0);
  // The same records go out as a final and as an intermediate key, differing only in the first
  // byte.
  Write(out / "records-final", Key(true, records));
  Write(out / "records-report", Key(false, records));

  Values pending;
  const PendingTransfer::Stage stages[] = {PendingTransfer::Stage::kMoved, PendingTransfer::Stage::kPosting,
                                           PendingTransfer::Stage::kPostingBesideIdenticalRow,
                                           PendingTransfer::Stage::kPostRaised, PendingTransfer::Stage::kKept};
  int n = 0;
  // One entry per stage, five in all: even n takes the cash key and a transfer id, odd n the
  // statement key without one, only n = 3 is claimed by a process identity, and sold, money and
  // claims grow with n so that no two entries match.
  for (const PendingTransfer::Stage stage : stages) {
    PendingTransfer entry;
    entry.shift = 3;
    entry.key = n % 2 ? statement : cash;
    entry.sold = 10.0 + n;
    entry.discountLitres = 0.5;
    entry.money = 20.0 + n;
    entry.stage = stage;
    if (n % 2 == 0) entry.transferId = "0123456789abcdef0123456789abcdef";
    if (n == 3) entry.claimedBy = velnor::platform::ProcessIdentity{1, 1};
    entry.claims = static_cast<uint32_t>(n);
    // Each entry is stored under its PendingName with its EncodePending bytes as the value.
    pending.emplace_back(velnor::PendingName(entry), velnor::EncodePending(entry));
    ++n;
  }
  Write(out / "pending", Key(true, pending));
  // The records followed by the pending entries, in one final key.
  Values both = records;
  both.insert(both.end(), pending.begin(), pending.end());
  Write(out / "records-and-pending", Key(true, both));
}

}  // namespace

// Exits with 2 unless given exactly the source directory; the rule variants are written before the
// registry keys.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_write_seeds SOURCE_DIR\n");
    return 2;
  }
  WriteRuleVariants(argv[1]);
  WriteRegistryKeys(argv[1]);
  return 0;
}
