// SPDX-License-Identifier: MIT
// Choosing the best rule for a sale: payment position, sub-type, fuel grade,
// enabled flag, weekday, day list and daily window, scored so that the most
// specific rule wins.

#include <optional>
#include <string>

#include "engine/compare_time.h"
#include "engine/discount_list.h"
#include "engine/rule_query.h"
#include "engine/texts.h"
#include "platform/message_box.h"
#include "velnor7/exception.h"

namespace velnor {
namespace {

int PaymentPosition(const HostContext& host, int32_t code) {
  if (const std::optional<int> position = host.PaymentPosition(code)) return *position;
  throw Exception("Настроена скидка на несуществующий вид оплаты");
}

}  // namespace

bool CDiscount::MatchParams(const Variant& params, int& score) const {
  try {
    switch (SubType().Match(params)) {
      case SubTypeMatch::kNo: return false;
      case SubTypeMatch::kAny: score += kScoreWildcardParams; return true;
      case SubTypeMatch::kExact: score += kScoreExactParams; return true;
    }
    return false;
  } catch (const std::exception& e) {
    platform::ShowMessageBox(std::string("Ошибка проверки скидки : ") + e.what(), "");
    return true;
  }
}

bool CDiscount::MatchFuel(const std::string& fuel, int& score) const {
  if (m_Gsm == kAllText) {
    score += kScoreWildcardFuel;
    return true;
  }
  if (fuel == m_Gsm) {
    score += kScoreExactFuel;
    return true;
  }
  return false;
}

bool CDiscount::MatchTime(TDateTime moment, int& score) const {
  bool ok = false;
  if (m_Days & WeekdayBit(DayOfWeek(moment))) {
    ok = true;
    score += kScoreWeekday;
  }
  switch (m_DayList.MatchDate(moment)) {
    case DayVerdict::kApplies:
      ok = true;
      score += kScoreDayListOn;
      break;
    case DayVerdict::kExcluded:
      ok = false;
      break;
    case DayVerdict::kUndecided:
      break;
  }
  if (!ok) return false;
  const bool fromBegin = CompareTime(moment, m_BegTime) != TimeOrder::kEarlier;
  const bool untilEnd = CompareTime(moment, m_EndTime) != TimeOrder::kLater;
  switch (CompareTime(m_BegTime, m_EndTime)) {
    case TimeOrder::kEarlier:  // an ordinary window
      return fromBegin && untilEnd;
    case TimeOrder::kLater:  // the window crosses midnight
      return fromBegin || untilEnd;
    case TimeOrder::kSame:  // begins and ends in the same minute: never
      return false;
  }
  return false;
}

bool RuleApplies(const CDiscount& rule, const RuleQuery& query, int& score) {
  return rule.m_Payment == query.position && rule.MatchParams(query.params, score) &&
         rule.MatchFuel(query.fuel, score) && rule.m_Enabled &&
         rule.MatchTime(query.moment, score) && score > 0;
}

namespace {

// The scan of the whole list in list order; `best` holds the best rule so far
// when a test raises.
void ScanRules(const std::vector<std::unique_ptr<CDiscount>>& rules, const RuleQuery& query,
               const CDiscount*& best) {
  int bestScore = 0;
  // Rules live apart on the heap; asking for a rule a few steps ahead hides
  // most of the memory latency of a long list.
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < rules.size(); ++i) {
    if (i + kAhead < rules.size()) __builtin_prefetch(rules[i + kAhead].get());
    int score = 0;
    if (RuleApplies(*rules[i], query, score) && score > bestScore) {
      best = rules[i].get();
      bestScore = score;
    }
  }
}

}  // namespace

const CDiscount* CDiscountList::ChooseRule(int32_t paymentCode, const std::string& fuel,
                                           const Variant& params, Chooser chooser) const {
  const CDiscount* best = nullptr;
  try {
    const RuleQuery query{PaymentPosition(host_, paymentCode), host_.Moment(), fuel, params};
    if (chooser == Chooser::kScan || !Index().Find(query, best)) ScanRules(m_Discount, query, best);
  } catch (const std::exception& e) {
    platform::ShowMessageBox(std::string("Ошибка при получении размера скидки(m_param): ") + e.what(),
                             "");
  }
  return best;
}

const CDiscount* CDiscountList::FindRule(int32_t paymentCode, const std::string& fuel,
                                         const Variant& params) const {
  return ChooseRule(paymentCode, fuel, params, Chooser::kIndex);
}

const CDiscount* CDiscountList::FindRuleByScan(int32_t paymentCode, const std::string& fuel,
                                               const Variant& params) const {
  return ChooseRule(paymentCode, fuel, params, Chooser::kScan);
}

const RuleIndex& CDiscountList::Index() const {
  if (indexedVersion_ != version_) {
    index_.Build(m_Discount);
    indexedVersion_ = version_;
  }
  return index_;
}

const CDiscountItem* CDiscountList::FindItem(int32_t paymentCode, const std::string& fuel,
                                             long double quantity, const Variant& params) const {
  const CDiscount* rule = FindRule(paymentCode, fuel, params);
  return rule ? rule->FindRow(quantity) : nullptr;
}

}  // namespace velnor
