// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/discount_list.h"
#include "temp_dir.h"

namespace velnor {
namespace {

using testing::TempDir;
using testing::WriteFileBytes;

// Three rules: the first two with the same rows, the third with the same
// levels and values but another type.
std::string ThreeRules() {
  std::string text = "[DISCOUNT_MAIN]\r\nDscCount=3\r\nVersion=2\r\n";
  const char* const types[] = {"1", "1", "2"};
  for (int i = 0; i < 3; ++i) {
    text += "[DISCOUNT_" + std::to_string(i) + "]\r\nDscCount=2\r\nDscGsm=A\r\n" +
            "DscLevel0=0\r\nDscValue0=1.5\r\nDscType0=" + types[i] + "\r\n" +
            "DscLevel1=10\r\nDscValue1=2\r\nDscType1=1\r\n";
  }
  return text;
}

const CDiscountItem* RowsOf(const CDiscountList& list, int rule) { return &list.Get(rule)->m_Items[0]; }

// A loaded list holds one array for rows alike; whatever changes one rule's
// rows leaves the rule it shared them with as it was.
TEST(ThresholdRowsTest, RulesLoadedWithRowsAlikeShareThemUntilOneChanges) {
  const struct {
    const char* name;
    std::function<void(CDiscount&)> change;
    bool copied;  // whether the changed rule got rows of its own
  } cases[] = {
      {"a known level set anew", [](CDiscount& r) { r.SetItem(dtMoney, 10, 7); }, true},
      {"a row added", [](CDiscount& r) { r.AddItem(dtPercent, 50, 3); }, true},
      {"rows sorted that move", [](CDiscount& r) { r.AddItem(dtPercent, 5, 3); r.SortItems(); }, true},
      {"rows already sorted", [](CDiscount& r) { r.SortItems(); }, false},
      {"rows read from text", [](CDiscount& r) {
         std::vector<std::string> lines = {"1 = 9%"};
         r.ItemsFromStrings(lines);
       }, true},
  };
  TempDir dir;
  const std::string file = (dir / "cnf.INI").string();
  WriteFileBytes(file, ThreeRules());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HostContext host;
    CDiscountList list(host);
    list.ReadFromFile(file);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(RowsOf(list, 0), RowsOf(list, 1));
    EXPECT_NE(RowsOf(list, 0), RowsOf(list, 2));

    c.change(*list.Get(1));
    EXPECT_EQ(RowsOf(list, 0) != RowsOf(list, 1), c.copied);
    const CDiscount& untouched = *list.Get(0);
    ASSERT_EQ(untouched.m_Items.size(), 2u);
    EXPECT_EQ(untouched.m_Items[0].m_Value, 1.5L);
    EXPECT_EQ(untouched.m_Items[1].m_Level, 10);
    EXPECT_EQ(untouched.m_Items[1].m_Value, 2);
    EXPECT_EQ(untouched.m_Items[1].m_Type, dtPercent);
  }
}

// Rows told apart only by the sign of a zero, or by a type, are not alike:
// each rule keeps what it was given, and the form handed back says so.
TEST(ThresholdRowsTest, RowsAlikeAreAlikeInEveryByte) {
  HostContext host;
  CDiscountList list(host);
  auto rows = [](long double level, uint8_t type) {
    return Variant::ArrayOf({Variant::ArrayOf({level, 5.0, int32_t{type}})});
  };
  auto rule = [](const Variant& rows) {
    return Variant::ArrayOf({int32_t{0}, "A", 0.0, 0.0, true, rows});
  };
  list.FromVariant(Variant::ArrayOf({rule(rows(0.0L, dtPercent)), rule(rows(-0.0L, dtPercent)),
                                     rule(rows(0.0L, dtMoney)), rule(rows(0.0L, dtPercent))}));
  ASSERT_EQ(list.Count(), 4);
  EXPECT_NE(RowsOf(list, 0), RowsOf(list, 1));
  EXPECT_NE(RowsOf(list, 0), RowsOf(list, 2));
  EXPECT_EQ(RowsOf(list, 0), RowsOf(list, 3));
  EXPECT_FALSE(std::signbit(list.Get(0)->m_Items[0].m_Level));
  EXPECT_TRUE(std::signbit(list.Get(1)->m_Items[0].m_Level));
  EXPECT_EQ(list.Get(2)->m_Items[0].m_Type, dtMoney);
}

}  // namespace
}  // namespace velnor
