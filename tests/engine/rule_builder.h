// SPDX-License-Identifier: MIT
// Rules for the engine tests, filled field by field as the loaders and the
// rule editor fill them:
//
//   auto rule = MakeRule({.gsm = "ДТ", .begin = "22:00", .end = "06:00"});
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/discount.h"
#include "engine/texts.h"
#include "velnor7/format.h"
#include "velnor7/variant.h"

namespace velnor::testing {

// A time of day from "h:nn" or "h:nn:ss"; a malformed text is a test failure.
inline TDateTime Time(std::string_view text) {
  TDateTime value = 0;
  EXPECT_TRUE(TryStrToTime(text, value)) << "bad time in a test: " << text;
  return value;
}

// A one-element sub-type array, as the editor and the file loader store it.
inline Variant SubType(const std::string& name) { return Variant::ArrayOf({Variant(name)}); }

struct RuleFields {
  int32_t payment = 1;
  std::string gsm = "АИ-92";
  Variant params = SubType(kAllText);
  const char* begin = "08:00";
  const char* end = "12:00";
  uint8_t days = 255;
  bool enabled = true;
};

inline std::unique_ptr<CDiscount> MakeRule(const RuleFields& wanted) {
  auto rule = std::make_unique<CDiscount>();
  rule->m_Payment = wanted.payment;
  rule->m_Gsm = wanted.gsm;
  rule->m_Params = wanted.params;
  rule->m_BegTime = Time(wanted.begin);
  rule->m_EndTime = Time(wanted.end);
  rule->m_Days = wanted.days;
  rule->m_Enabled = wanted.enabled;
  return rule;
}

}  // namespace velnor::testing
