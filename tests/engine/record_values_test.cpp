// SPDX-License-Identifier: MIT
// The sale total records among a key's values, as the transfer and
// velnor-host read them: in the order their "A" values were created, each
// total none when its value is missing or malformed, the "B" and "C" values
// found without regard to case, and other names passed over.
#include "engine/record_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/record_name.h"

namespace velnor {
namespace {

using platform::RegistryValue;

// The stem of a record and its three totals, read from its A, B and C values; an absent or
// unreadable total is nullopt.
struct Total {
  std::string stem;
  std::optional<double> sold, discountLitres, money;
  bool operator==(const Total&) const = default;
};

// Prints an absent total as "-".
void PrintTo(const Total& t, std::ostream* out) {
  const auto text = [](const std::optional<double>& v) { return v ? std::to_string(*v) : "-"; };
  *out << t.stem << " " << text(t.sold) << " " << text(t.discountLitres) << " " << text(t.money);
}

struct RecordsCase {
  const char* what;
  std::vector<std::pair<std::string, RegistryValue>> written;  // in this order
  std::vector<Total> records;
};

void PrintTo(const RecordsCase& c, std::ostream* out) { *out << c.what; }

// Writes a total in the form the reader accepts.
RegistryValue Number(double value) { return TotalValue(value); }

class StoredRecordsTest : public ::testing::TestWithParam<RecordsCase> {};

// Writes the values into an empty in-memory key in the given order, then reads them all back and
// groups them into records.
TEST_P(StoredRecordsTest, ListsTheRecordsOfTheKey) {
  const auto store = platform::NewMemoryRegistry();
  const auto key = store->OpenKey(kModuleRegistryKey);
  // Order matters: records follow the order in which their A values were created.
  for (const auto& [name, value] : GetParam().written) key->Write(name, value);
  std::vector<Total> read;
  for (const StoredRecord& r : StoredRecords(key->ReadAll()))
    read.push_back({r.stem, r.sold, r.discountLitres, r.money});
  EXPECT_EQ(read, GetParam().records);
}

// A B or C value is joined to a record only when that record has an A value, wherever it was
// written. Values of the wrong type leave their total empty, and the record's stem is taken from
// the A value's name. Names that lack the exact "BS_" prefix or the upper-case final "A" start no
// record.
INSTANTIATE_TEST_SUITE_P(
    Keys, StoredRecordsTest,
    ::testing::Values(
        RecordsCase{"three values give the record's totals",
                    {{"BS_4_A92_0__False_A", Number(10)},
                     {"BS_4_A92_0__False_B", Number(0.3)},
                     {"BS_4_A92_0__False_C", Number(485)}},
                    {{"BS_4_A92_0__False_", 10, 0.3, 485}}},
        RecordsCase{"records in the order of their A values",
                    {{"BS_1_ДТ_0__False_B", Number(1)},
                     {"BS_2_ДТ_0__False_A", Number(20)},
                     {"BS_1_ДТ_0__False_A", Number(10)},
                     {"BS_2_ДТ_0__False_C", Number(200)}},
                    {{"BS_2_ДТ_0__False_", 20, std::nullopt, 200},
                     {"BS_1_ДТ_0__False_", 10, 1, std::nullopt}}},
        RecordsCase{"a value of another type or size is none",
                    {{"BS_0_ДТ_0__False_A", {platform::kRegSz, "10"}},
                     {"BS_0_ДТ_0__False_B", {platform::kRegBinary, "1234"}},
                     {"BS_0_ДТ_0__False_C", Number(5)}},
                    {{"BS_0_ДТ_0__False_", std::nullopt, std::nullopt, 5}}},
        RecordsCase{"B and C found whatever the case of their names",
                    {{"BS_0_ДТ_0_2.0л_True_A", Number(1)},
                     {"bs_0_дт_0_2.0Л_true_b", Number(2)},
                     {"Bs_0_Дт_0_2.0л_TRUE_c", Number(3)}},
                    {{"BS_0_ДТ_0_2.0л_True_", 1, 2, 3}}},
        RecordsCase{"names outside the grammar passed over",
                    {{"BT_7_4_ДТ_0__False_P", Number(1)},
                     {"BS_4_ДТ_0__False_B", Number(2)},
                     {"bs_5_ДТ_0__False_A", Number(3)},
                     {"BS_6_ДТ_0__False_a", Number(4)},
                     {"Count", Number(5)}},
                    {}}));

}  // namespace
}  // namespace velnor
