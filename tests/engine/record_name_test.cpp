// SPDX-License-Identifier: MIT
// Sale total record names read back into their keys, from the right end,
// with the host's fuel names deciding where a fuel holding "_" begins.

#include "engine/record_name.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "velnor7/exception.h"

namespace velnor {
namespace {

using ::testing::HasSubstr;

// name is a full record name, hostFuels is what the host's fuel list would return, and key is the
// key the name must give.
struct NameCase {
  const char* what;
  const char* name;
  std::vector<std::string> hostFuels;
  RecordKey key;
};

// Lets gtest show each case by its description.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.what; }

class RecordNameTest : public ::testing::TestWithParam<NameCase> {};

// The host is asked for its fuels at most once, and only when the name leaves the fuel's start in
// doubt. Rebuilding the name from the parsed key must give the same text, so parsing and writing
// stay inverse.
TEST_P(RecordNameTest, ReadsTheKeyAndWritesTheSameName) {
  const NameCase& c = GetParam();
  int asked = 0;
  // The callback counts the calls so that the test can see when the host was asked.
  const RecordKey key = ParseRecordName(c.name, [&] {
    ++asked;
    return c.hostFuels;
  });
  EXPECT_LE(asked, 1);
  if (c.key.subType.empty() && c.key.fuel.find('_') == std::string::npos) {
    EXPECT_EQ(asked, 0) << "the host is asked only for a name holding another \"_\"";
  }
  EXPECT_EQ(key.code, c.key.code);
  EXPECT_EQ(key.subType, c.key.subType);
  EXPECT_EQ(key.fuel, c.key.fuel);
  EXPECT_EQ(key.level, c.key.level);
  EXPECT_EQ(key.text, c.key.text);
  EXPECT_EQ(key.ka, c.key.ka);
  EXPECT_EQ(RecordStem(key) + "A", c.name);
  EXPECT_EQ(RecordStemOf(c.name), RecordStem(key));
}

// Keys list code, sub-type, fuel, level, description and ka. Where host fuels end the text, the
// longest one that starts right after a "_" is taken; otherwise the fuel is the text after the
// last "_", and the rest is the sub-type.
INSTANTIATE_TEST_SUITE_P(
    Names, RecordNameTest,
    ::testing::Values(
        NameCase{"sub-type and description", "BS_4_Alfa_A92_100_5.0%_True_A", {},
                 {4, "Alfa", "A92", 100, "5.0%", true}},
        NameCase{"no sub-type, empty description", "BS_0_A92_0__False_A", {"A92"},
                 {0, "", "A92", 0, "", false}},
        NameCase{"negative code, fractional level", "BS_-5_ДТ_1.5_2.00р_False_A", {},
                 {-5, "", "ДТ", 1.5L, "2.00р", false}},
        NameCase{"empty fuel with a sub-type", "BS_3_Beta__0__False_A", {},
                 {3, "Beta", "", 0, "", false}},
        NameCase{"host fuel with _", "BS_4_А_92_0__False_A", {"А_92", "А-95"},
                 {4, "", "А_92", 0, "", false}},
        NameCase{"sub-type with _", "BS_4_a_b_c_А-92_0__False_A", {"А-92"},
                 {4, "a_b_c", "А-92", 0, "", false}},
        NameCase{"longest host fuel wins", "BS_4_x_А_92_3_1.0л_True_A", {"92", "А_92"},
                 {4, "x", "А_92", 3, "1.0л", true}},
        NameCase{"a fuel must start after a _", "BS_4_xА-92_0__False_A", {"А-92"},
                 {4, "", "xА-92", 0, "", false}},
        NameCase{"unknown fuel: text after the last _", "BS_4_x_Б_1_0__False_A", {"А-92"},
                 {4, "x_Б", "1", 0, "", false}}));

// Each malformed name must raise an Exception whose message holds the whole name; the host lists
// no fuels.
TEST(RecordName, NamesOutsideTheGrammarRaiseNamingTheValue) {
  const char* names[] = {
      "BS_x_A92_0__False_A",     // code
      "BS_4_A92_abc__False_A",   // threshold
      "BS_4_A92_0__Maybe_A",     // KA flag
      "BS_4_A92_0__FalseA",      // no "_" before the final letter
      "BS_A92_0__False_A",       // no fuel after the code
      "BS_9999999999_A_0__False_A",  // code beyond 32 bits
      "BS_4_A92_0__False_B",     // not the first value of a record
  };
  for (const char* name : names) {
    SCOPED_TRACE(name);
    try {
      ParseRecordName(name, [] { return std::vector<std::string>(); });
      // Reached only when parsing does not throw.
      ADD_FAILURE() << "parsed";
    } catch (const Exception& e) {
      EXPECT_THAT(e.what(), HasSubstr(name));
    }
  }
}

// The stem ends in "_", ready for the value letter. The wildcard sub-type is left out of it, and a
// non-text sub-type raises.
TEST(RecordName, ASaleNamesItsSubTypeUnlessItIsTheWildcard) {
  SaleRecord sale;
  sale.code = 4;
  sale.fuel = "A92";
  sale.params = Variant::ArrayOf({"ВСЕ"});
  EXPECT_EQ(RecordStem(SaleRecordKey(sale)), "BS_4_A92_0__False_");
  sale.params = Variant::ArrayOf({"Alfa"});
  EXPECT_EQ(RecordStem(SaleRecordKey(sale)), "BS_4_Alfa_A92_0__False_");
  sale.params = Variant::ArrayOf({12});
  EXPECT_THROW(SaleRecordKey(sale), Exception);
}

}  // namespace
}  // namespace velnor
