// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/discount.h"

namespace velnor {
namespace {

// A plain copy of one rule row. The defaulted == compares level, value and type exactly, so every
// expectation below needs the long double values to match bit for bit.
struct Row {
  long double level, value;
  uint8_t type;
  bool operator==(const Row&) const = default;
};

// Lets gtest print Rows in failure messages. The type goes through int because a uint8_t would be
// streamed as a character.
std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << "(" << static_cast<double>(row.level) << ", " << static_cast<double>(row.value) << ", "
             << int{row.type} << ")";
}

// Keeps the rule's own item order, so comparisons with Rows check order as well as content.
std::vector<Row> Rows(const CDiscount& rule) {
  std::vector<Row> rows;
  for (const CDiscountItem& item : rule.m_Items) rows.push_back({item.m_Level, item.m_Value, item.m_Type});
  return rows;
}

// AddItem takes the type first, then level and value, which is not the field order of Row. Rows
// are added in list order, with no sorting.
std::unique_ptr<CDiscount> RuleWith(const std::vector<Row>& rows) {
  auto rule = std::make_unique<CDiscount>();
  for (const Row& row : rows) rule->AddItem(row.type, row.level, row.value);
  return rule;
}

// --- ItemsToStrings --------------------------------------------------------

TEST(ItemsToStrings, OneLinePerRowInRowOrder) {
  // Every number is printed with two decimals, so 0.125 comes out as 0.13 and 2.675 as 2.68.
  // Levels and values of 1000 or more get a \xA0 byte between groups of three digits.
  const auto rule = RuleWith({
      {10, 1.5L, dtMoney},
      {1, 5, dtPercent},
      {100, 2, dtLitre},
      {0, 0.125L, 7},  // an unknown type reads like dtLitre
      {1000, 3, dtPercent},
      {1234567.891L, 12.345L, dtMoney},
      {0.5L, 2.675L, 255},
  });
  // The stray first line shows that ItemsToStrings replaces the vector's contents rather than
  // appending to it.
  std::vector<std::string> lines = {"left over"};
  rule->ItemsToStrings(lines);
  const std::vector<std::string> expected = {
      "10.00 = 1.50p.",  // Latin p
      "1.00 = 5.00%",
      "100.00 = 2.00",
      "0.00 = 0.13",
      "1\xA0" "000.00 = 3.00%",
      "1\xA0" "234\xA0" "567.89 = 12.35p.",
      "0.50 = 2.68",
  };
  EXPECT_EQ(lines, expected);
}

TEST(ItemsToStrings, NoRowsNoLines) {
  // A default-constructed rule has no rows, so the given line is cleared and nothing is written.
  const CDiscount rule;
  std::vector<std::string> lines = {"1.00 = 5.00%"};
  rule.ItemsToStrings(lines);
  EXPECT_TRUE(lines.empty());
}

// --- ItemsFromStrings ------------------------------------------------------

TEST(ItemsFromStrings, EachLineGivesARowOrAMark) {
  // Each case starts from a rule holding one row at level 77. It must vanish in every case,
  // because the comparison below counts it as an unexpected row.
  const struct {
    std::vector<std::string> lines;  // the last one is the line under test
    std::optional<Row> row;          // the row it adds
    std::string after;               // its text afterwards
  } cases[] = {
      {{"1.00 = 5%"}, Row{1, 5, dtPercent}, "1.00 = 5.00%"},
      {{"10 = 1.5р"}, Row{10, 1.5L, dtMoney}, "10.00 = 1.50р."},    // Cyrillic р
      {{"10 = 1.5p."}, Row{10, 1.5L, dtMoney}, "10.00 = 1.50р."},   // Latin p
      {{"100=2"}, Row{100, 2, dtLitre}, "100.00 = 2.00"},
      {{"5%"}, std::nullopt, "5% : Error"},
      {{""}, std::nullopt, " : Error"},
      {{"1,5 = 3%"}, std::nullopt, "1,5 = 3% : Error"},
      {{"1 = 5%", "1.00 = 10%"}, std::nullopt, "1.00 = 10% : Exists"},
      {{"2 = 5% off"}, Row{2, 5, dtPercent}, "2.00 = 5.00%"},
      {{"2 = 5% upr"}, std::nullopt, "2 = 5% upr : Error"},
      {{"1.00 = 5% : Error"}, Row{1, 5, dtPercent}, "1.00 = 5.00%"},
      {{"3.00 = 1.00р. : Exists"}, Row{3, 1, dtMoney}, "3.00 = 1.00р."},
      {{" 1e1 = 2.5E0 %"}, Row{10, 2.5L, dtPercent}, "10.00 = 2.50%"},
      {{"-1 = 5%"}, Row{-1, 5, dtPercent}, "-1.00 = 5.00%"},
      {{"= 5%"}, std::nullopt, "= 5% : Error"},
      {{"5 = %"}, std::nullopt, "5 = % : Error"},
      {{"p 5 = 3"}, std::nullopt, "p 5 = 3 : Error"},  // the unit mark lies before "="
      {{"5 = 3 = 2"}, std::nullopt, "5 = 3 = 2 : Error"},
      {{"1.5.0 = 3%"}, std::nullopt, "1.5.0 = 3% : Error"},
  };
  for (const auto& c : cases) {
    const auto rule = RuleWith({{77, 7, dtLitre}});  // rows of before are replaced
    std::vector<std::string> lines = c.lines;
    rule->ItemsFromStrings(lines);
    const std::vector<Row> rows = Rows(*rule);
    // For a two-line case the first line's row is skipped. For {"1 = 5%", "1.00 = 10%"} only row
    // (1, 5, %) remains, so added is empty and the second line ends with " : Exists".
    std::vector<Row> added(rows.begin() + (c.lines.size() > 1 ? 1 : 0), rows.end());
    EXPECT_EQ(added, c.row ? std::vector<Row>{*c.row} : std::vector<Row>{}) << c.lines.back();
    EXPECT_EQ(lines.back(), c.after) << c.lines.back();
  }
}

TEST(ItemsFromStrings, RowsKeepTheOrderOfTheirLines) {
  CDiscount rule;
  // A bad line does not stop the reading. "50 = 2" repeats level 50 and is refused even though its
  // type differs, so duplicates are judged by level alone.
  std::vector<std::string> lines = {"50 = 10%", "bad", "0 = 1р", "10 = 5%", "50 = 2"};
  rule.ItemsFromStrings(lines);
  EXPECT_EQ(Rows(rule), (std::vector<Row>{{50, 10, dtPercent}, {0, 1, dtMoney}, {10, 5, dtPercent}}));
  EXPECT_EQ(lines, (std::vector<std::string>{"50.00 = 10.00%", "bad : Error", "0.00 = 1.00р.",
                                             "10.00 = 5.00%", "50 = 2 : Exists"}));
}

TEST(ItemsFromStrings, NoLinesNoRows) {
  // An empty list of lines still clears the rule's existing row.
  const auto rule = RuleWith({{1, 5, dtPercent}});
  std::vector<std::string> lines;
  rule->ItemsFromStrings(lines);
  EXPECT_TRUE(rule->m_Items.empty());
  EXPECT_TRUE(lines.empty());
}

// The editor shows ItemsToStrings' lines and reads them back unchanged when
// the operator saves: every row, also a level of 1000 or more with its digit
// groups, must survive the round trip.
TEST(ThresholdText, LinesWrittenReadBackAsTheSameRows) {
  // These include level 0, a fractional level, levels that need one or two digit groups, and one
  // row of each type.
  const std::vector<Row> rows = {
      {0, 5, dtPercent},          {1000, 7.5L, dtPercent}, {2500.25L, 1250, dtMoney},
      {1234567.5L, 0.5L, dtLitre}, {999.99L, 3, dtMoney},
  };
  const auto original = RuleWith(rows);
  std::vector<std::string> lines;
  // Each line is written with \xA0 between digit groups. Reading it back must accept that byte, or
  // the rows of 1000 and more would be marked as errors.
  original->ItemsToStrings(lines);
  CDiscount copy;
  copy.ItemsFromStrings(lines);
  EXPECT_EQ(Rows(copy), rows);
  const std::vector<std::string> normalised = {
      "0.00 = 5.00%", "1\xA0" "000.00 = 7.50%", "2\xA0" "500.25 = 1\xA0" "250.00р.",
      "1\xA0" "234\xA0" "567.50 = 0.50", "999.99 = 3.00р.",
  };
  EXPECT_EQ(lines, normalised);
}

// Only a single space or a single \xA0 between groups of exactly three digits is accepted. Groups
// of two or four digits, two blanks or a comma make the line an error.
TEST(ThresholdText, DigitGroupsAreReadWithEitherBlank) {
  const std::string error = " : Error";
  const struct {
    std::string line;
    std::optional<Row> row;
    std::string after;
  } cases[] = {
      {"1\xA0" "000 = 3%", Row{1000, 3, dtPercent}, "1\xA0" "000.00 = 3.00%"},
      {"1 000 = 3%", Row{1000, 3, dtPercent}, "1\xA0" "000.00 = 3.00%"},
      {"12 345.5 = 1 000р", Row{12345.5L, 1000, dtMoney}, "12\xA0" "345.50 = 1\xA0" "000.00р."},
      {"1 000 000 = 2", Row{1000000, 2, dtLitre}, "1\xA0" "000\xA0" "000.00 = 2.00"},
      {"10 00 = 3%", std::nullopt, "10 00 = 3%" + error},  // a group of two digits
      {"1 0000 = 3%", std::nullopt, "1 0000 = 3%" + error},
      {"1  000 = 3%", std::nullopt, "1  000 = 3%" + error},
      {"1,000 = 3%", std::nullopt, "1,000 = 3%" + error},
      {"1,5 = 3%", std::nullopt, "1,5 = 3%" + error},
  };
  for (const auto& c : cases) {
    // Each line is read into a fresh, empty rule, so a refused line leaves no rows at all.
    CDiscount rule;
    std::vector<std::string> lines = {c.line};
    rule.ItemsFromStrings(lines);
    EXPECT_EQ(Rows(rule), c.row ? std::vector<Row>{*c.row} : std::vector<Row>{}) << c.line;
    EXPECT_EQ(lines[0], c.after);
  }
}

}  // namespace
}  // namespace velnor
