// SPDX-License-Identifier: MIT
#include "host/test_rules.h"

#include "velnor7/datetime.h"
#include "velnor7/numtext.h"

namespace velnor::hosttest {
namespace {

// Written as DscParams0 when a rule has no sub-type.
const char kAll[] = "ВСЕ";

// Builds one rule as nine elements: payment, fuel, begin and end time, enabled, the rows as
// [level, value, type] arrays, weekday bits, the day list and the sub-type (Null for any).
Variant RuleVariant(const TestRule& rule) {
  Variant rows = Variant::Array(0, static_cast<int>(rule.rows.size()) - 1);
  for (size_t j = 0; j < rule.rows.size(); ++j) {
    const TestRow& row = rule.rows[j];
    rows[static_cast<int>(j)] = Variant::ArrayOf({row.level, row.value, row.type});
  }
  // Element 0 of the day list is its enabled flag and the dates follow from index 1, so two dates
  // give bounds 0 to 2.
  Variant dayList = Variant::Array(0, static_cast<int>(rule.dates.size()));
  dayList[0] = Variant(rule.dayListEnabled);
  for (size_t i = 0; i < rule.dates.size(); ++i) {
    const TestDate& date = rule.dates[i];
    dayList[static_cast<int>(i) + 1] = Variant::ArrayOf(
        {static_cast<uint16_t>(date.day), static_cast<uint16_t>(date.month), date.checked});
  }
  return Variant::ArrayOf({
      rule.payment,
      rule.fuel,
      Variant::FromDate(EncodeTime(rule.beginHour, rule.beginMinute, 0)),
      Variant::FromDate(EncodeTime(rule.endHour, rule.endMinute, 0)),
      rule.enabled,
      rows,
      rule.days,
      dayList,
      rule.subType ? Variant::ArrayOf({*rule.subType}) : Variant::Null(),
  });
}

std::string Line(const std::string& key, const std::string& value) { return key + "=" + value + "\r\n"; }

// Pads to two digits: 5 gives "05", and 12 stays "12".
std::string TwoDigits(int value) { return (value < 10 ? "0" : "") + IntToStr(value); }

// The hour is unpadded, the minute padded and the seconds zero: 9 and 5 give "9:05:00".
std::string Time(int hour, int minute) { return IntToStr(hour) + ":" + TwoDigits(minute) + ":00"; }

// Writes one rule's keys in section DISCOUNT_<index>, with lines ended by CRLF and rows numbered
// from 0 as DscLevel0, DscValue0, DscType0. A DISCOUNT_<index>_Days section of DD.MM=1 or 0 lines
// is written only when the rule has dates.
std::string RuleSections(const TestRule& rule, int index) {
  const std::string section = "DISCOUNT_" + IntToStr(index);
  std::string text = "[" + section + "]\r\n";
  text += Line("DscCount", IntToStr(static_cast<int64_t>(rule.rows.size())));
  text += Line("DscPayment", IntToStr(rule.payment));
  text += Line("DscGsm", rule.fuel);
  text += Line("DscParams0", rule.subType.value_or(kAll));
  text += Line("DscBegTime", Time(rule.beginHour, rule.beginMinute));
  text += Line("DscEndTime", Time(rule.endHour, rule.endMinute));
  text += Line("DscDays", IntToStr(rule.days));
  text += Line("DscEnabled", rule.enabled ? "1" : "0");
  for (size_t j = 0; j < rule.rows.size(); ++j) {
    const std::string n = IntToStr(static_cast<int64_t>(j));
    text += Line("DscLevel" + n, FloatToStr(rule.rows[j].level));
    text += Line("DscValue" + n, FloatToStr(rule.rows[j].value));
    text += Line("DscType" + n, IntToStr(rule.rows[j].type));
  }
  text += Line("DayListEnabled", rule.dayListEnabled ? "1" : "0");
  if (!rule.dates.empty()) {
    text += "[" + section + "_Days]\r\n";
    for (const TestDate& date : rule.dates)
      text += Line(TwoDigits(date.day) + "." + TwoDigits(date.month), date.checked ? "1" : "0");
  }
  return text;
}

}  // namespace

// Sunday (1) takes the top bit 0x40; Monday (2) to Saturday (7) shift up from bit 0, so Monday
// gives 0x01 and Saturday 0x20.
int32_t WeekdayBit(int dayOfWeek) { return dayOfWeek == 1 ? 0x40 : 1 << (dayOfWeek - 2); }

Variant RulesVariant(const std::vector<TestRule>& rules) {
  Variant array = Variant::Array(0, static_cast<int>(rules.size()) - 1);
  for (size_t i = 0; i < rules.size(); ++i) array[static_cast<int>(i)] = RuleVariant(rules[i]);
  return array;
}

std::string RuleFileText(const std::vector<TestRule>& rules, const std::string& extraMainKeys) {
  std::string text = "[DISCOUNT_MAIN]\r\n";
  text += Line("DscCount", IntToStr(static_cast<int64_t>(rules.size())));
  text += Line("Version", "2");
  // Appended as given, so each extra line must carry its own CRLF.
  text += extraMainKeys;
  for (size_t i = 0; i < rules.size(); ++i) text += RuleSections(rules[i], static_cast<int>(i));
  return text;
}

}  // namespace velnor::hosttest
