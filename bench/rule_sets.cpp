// SPDX-License-Identifier: MIT
#include "bench/rule_sets.h"

#include <memory>

#include "engine/texts.h"
#include "velnor7/datetime.h"
#include "velnor7/numtext.h"

namespace velnor::bench {
namespace {

// Three rows from the first litre on: two percentages and a money row, so the
// queries meet every kind of row a station uses.
void AddRows(CDiscount& rule, int seed) {
  // For a non-negative seed the step is 1 to 4, so seed 6 gives 6 % 4 = 2 and a step of 3. The
  // rows are then 3% from 0, 4.5% from 10, and 0.75 money from 100.
  const long double step = 1 + seed % 4;
  rule.SetItem(dtPercent, 0, step);
  rule.SetItem(dtPercent, 10, step + 1.5L);
  rule.SetItem(dtMoney, 100, 0.75L);
}

std::unique_ptr<CDiscount> NewRule(int payment, std::string fuel, Variant params, TDateTime begin,
                                   TDateTime end, uint8_t days, int seed) {
  // Rules differ only in the arguments given. Each one is enabled and gets the same three-row
  // shape from AddRows and the default day list.
  auto rule = std::make_unique<CDiscount>();
  rule->m_Payment = payment;
  rule->m_Gsm = std::move(fuel);
  rule->m_Params = std::move(params);
  rule->m_BegTime = begin;
  rule->m_EndTime = end;
  rule->m_Days = days;
  rule->m_Enabled = true;
  AddRows(*rule, seed);
  FillDefaultDates(rule->m_DayList.m_Dates);
  return rule;
}

// Wraps the single name in a one-element variant array, which is the shape m_Params takes here.
Variant SubType(const std::string& name) { return Variant::ArrayOf({Variant(name)}); }

}  // namespace

const char* const kFuels[5] = {"АИ-92", "АИ-95", "АИ-98", "ДТ", "Газ"};

std::string ContractorName(int index) { return "Контрагент " + IntToStr(index); }

void AppendSpreadRules(CDiscountList& list, int count, bool allDay) {
  const TDateTime dayBegin = EncodeTime(0, 0, 0);
  const TDateTime dayEnd = EncodeTime(23, 59, 0);
  for (int i = 0; i < count; ++i) {
    // The payment moves fastest and the grade changes once every 14 rules. For example, i = 20
    // gives payment 6 and grade (20 / 14) % 6 = 1, so the fuel is "АИ-95". i = 75 gives payment 5
    // and grade 5, so the fuel is kAllText.
    const int payment = i % kPaymentTypes;
    const int grade = (i / kPaymentTypes) % 6;  // 5 = "ВСЕ"
    const std::string fuel = grade < 5 ? kFuels[grade] : kAllText;
    // Only positions 4 and kContractPayment name a contractor, and i % 50 cycles through 50
    // distinct names.
    const bool withSubTypes = payment == 4 || payment == kContractPayment;
    Variant params = SubType(withSubTypes ? ContractorName(i % 50) : kAllText);
    TDateTime begin = dayBegin, end = dayEnd;
    uint8_t days = 255;
    if (!allDay) {
      // The window ends eight hours after it begins, with the hour wrapped. i = 3 begins at 21:39
      // and ends at 5:39.
      begin = EncodeTime((i * 7) % 24, (i * 13) % 60, 0);
      end = EncodeTime((i * 7 + 8) % 24, (i * 13) % 60, 0);  // some cross midnight
      // Every fifth rule keeps 255. The others take 0x1F shifted by i % 3, so i = 7 gives 0x3E.
      days = static_cast<uint8_t>(i % 5 == 0 ? 255 : 0x1F << (i % 3));
    }
    list.Append(NewRule(payment, fuel, std::move(params), begin, end, days, i));
  }
}

void AppendContractRules(CDiscountList& list, int count) {
  const TDateTime begin = EncodeTime(0, 0, 0);
  const TDateTime end = EncodeTime(23, 59, 0);
  for (int i = 0; i < count; ++i) {
    // Contractor i / 5 takes all five grades in turn, so i = 12 is contractor 2 with "АИ-98".
    list.Append(NewRule(kContractPayment, kFuels[i % 5], SubType(ContractorName(i / 5)), begin, end,
                        255, i));
  }
}

}  // namespace velnor::bench
