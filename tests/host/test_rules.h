// SPDX-License-Identifier: MIT
// Discount rules for the tests, in the two forms a host hands them over: the
// rule Variant of Init with LoadFile false, and the text of a rule file
// (cnf.INI, NewBonus.ini) that Init with LoadFile true reads.
//
//   TestRule rule{.payment = 2, .fuel = "A92", .rows = {{100, 5, kPercent}}};
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "velnor7/variant.h"

namespace velnor::hosttest {

// Row types of a threshold row.
inline constexpr int32_t kLitre = 0;
inline constexpr int32_t kPercent = 1;
inline constexpr int32_t kMoney = 2;

// Weekday bits of a rule: Monday 0x01 ... Sunday 0x40; 255 every day.
inline constexpr int32_t kEveryDay = 255;
// The bit of a weekday numbered 1 = Sunday ... 7 = Saturday.
int32_t WeekdayBit(int dayOfWeek);

struct TestRow {
  long double level = 0;
  long double value = 0;
  int32_t type = kPercent;
};

struct TestDate {
  int day = 1;
  int month = 1;
  bool checked = true;
};

struct TestRule {
  int32_t payment = 0;  // position in the host payment list
  std::string fuel = "ВСЕ";
  int beginHour = 0, beginMinute = 0;
  int endHour = 23, endMinute = 59;
  bool enabled = true;
  std::vector<TestRow> rows;
  int32_t days = kEveryDay;
  bool dayListEnabled = false;
  std::vector<TestDate> dates;
  // The sub-type condition; nullopt means any (Null in the Variant, "ВСЕ" in
  // the file).
  std::optional<std::string> subType;
};

// The rule Variant: one nine-element array per rule.
Variant RulesVariant(const std::vector<TestRule>& rules);

// A current-format rule file; `extraMainKeys` are further lines of
// "DISCOUNT_MAIN" (such as "IsUpdate=1").
std::string RuleFileText(const std::vector<TestRule>& rules, const std::string& extraMainKeys = "");

}  // namespace velnor::hosttest
