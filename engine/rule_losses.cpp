// SPDX-License-Identifier: MIT
#include "engine/rule_losses.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/rule_query.h"
#include "platform/message_box.h"

namespace velnor {
namespace {

// The sale parameters under which a sub-type condition is met: the sub-type
// it names, or none.
Variant SaleParamsOf(const SubTypeCondition& subType) {
  if (subType.kind() != SubTypeCondition::Kind::kNamed) return Variant::Null();
  return Variant::ArrayOf({*subType.Element()});
}

// While it lives, a context without a payment list holds `payments`, as Init
// would give it one, so that the matching finds payment positions.
class PaymentListScope {
public:
  PaymentListScope(HostContext& host, HostPaymentList& payments)
      : host_(host), given_(!host.paymentList) {
    if (given_) host_.paymentList = &payments;
  }
  ~PaymentListScope() {
    if (given_) host_.paymentList = nullptr;
  }
  PaymentListScope(const PaymentListScope&) = delete;
  PaymentListScope& operator=(const PaymentListScope&) = delete;

private:
  HostContext& host_;
  bool given_;
};

// Within so many years from any year on, every day and month falls on every
// weekday, 29 February too (leap days of 28 years).
constexpr int kYearsOfAllWeekdays = 28;

// The date of `day`.`month` in `year`, if that year has it.
std::optional<TDateTime> DateIn(int year, int month, int day) {
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  const TDateTime date = EncodeDate(year, month, 1) + (day - 1);
  if (DecodeDate(date).month != month) return std::nullopt;
  return date;
}

class LossFinder {
public:
  LossFinder(const CDiscountList& rules, HostPaymentList& payments)
      : rules_(rules), host_(rules.Host()), payments_(payments) {
    for (int i = 0; i < rules.Count(); ++i) positions_[rules.Get(i)] = i;
  }

  std::vector<RuleLoss> Run(const std::vector<bool>& judged) {
    std::map<std::pair<int32_t, std::string>, std::vector<std::vector<int>>> groups;
    for (int i = 0; i < rules_.Count(); ++i) {
      if (!judged[static_cast<size_t>(i)]) continue;
      const CDiscount& rule = *rules_.Get(i);
      auto& conditions = groups[{rule.m_Payment, rule.m_Gsm}];
      auto same = std::find_if(conditions.begin(), conditions.end(), [&](const std::vector<int>& alike) {
        return VarEquals(rules_.Get(alike.front())->SubType().Value(), rule.SubType().Value());
      });
      if (same == conditions.end()) {
        conditions.push_back({i});
      } else {
        same->push_back(i);
      }
    }
    for (const auto& [key, conditions] : groups) {
      for (const std::vector<int>& alike : conditions) {
        if (alike.size() > 1) Judge(alike);
      }
    }
    std::sort(losses_.begin(), losses_.end(), [](const RuleLoss& a, const RuleLoss& b) {
      return std::pair(a.loser, a.winner) < std::pair(b.loser, b.winner);
    });
    return std::move(losses_);
  }

private:
  // The days from the context's date on: each day and month one of the
  // rules' day lists decides, on each weekday it falls on in the years to
  // come (the first date of each); then of each weekday the first day no list
  // decides.
  std::vector<JudgedDay> Days(const std::vector<int>& alike) const {
    std::set<std::pair<int, int>> decided;  // (month, day)
    for (const int index : alike) {
      const CDayList& list = rules_.Get(index)->m_DayList;
      if (!list.m_Enabled) continue;
      for (const CDate& date : list.m_Dates) decided.insert({date.m_Month, date.m_Day});
    }
    const DateParts today = DecodeDate(from_);
    std::vector<JudgedDay> days;
    for (const auto& [month, day] : decided) {
      bool weekdays[8] = {};
      for (int year = today.year; year <= today.year + kYearsOfAllWeekdays; ++year) {
        const std::optional<TDateTime> date = DateIn(year, month, day);
        if (!date || *date < from_ || weekdays[DayOfWeek(*date)]) continue;
        weekdays[DayOfWeek(*date)] = true;
        days.push_back({*date, true});
      }
    }
    bool weekdays[8] = {};
    const TDateTime last = from_ + 366 * kYearsOfAllWeekdays;  // lists may decide every day
    for (TDateTime day = from_; day <= last && std::count(weekdays + 1, weekdays + 8, true) < 7;
         day += 1) {
      const DateParts parts = DecodeDate(day);
      if (weekdays[DayOfWeek(day)] || decided.count({parts.month, parts.day})) continue;
      weekdays[DayOfWeek(day)] = true;
      days.push_back({day, false});
    }
    std::sort(days.begin(), days.end(),
              [](const JudgedDay& a, const JudgedDay& b) { return a.date < b.date; });
    return days;
  }

  // The first minutes of the stretches of a day in which no window of the
  // rules begins or ends: the matching answers alike at every minute of one.
  std::vector<int> StretchStarts(const std::vector<int>& alike) const {
    std::set<int> starts{0};
    const auto minuteOf = [](TDateTime time) {
      const TimeParts parts = DecodeTime(time);
      return parts.hour * 60 + parts.minute;
    };
    for (const int index : alike) {
      const CDiscount& rule = *rules_.Get(index);
      starts.insert(minuteOf(rule.m_BegTime));
      starts.insert((minuteOf(rule.m_EndTime) + 1) % kMinutesPerDay);
    }
    return {starts.begin(), starts.end()};
  }

  // Asks the matching about rules of one payment position, fuel and sub-type
  // condition, at the first minute of each stretch, for all its minutes.
  void Judge(const std::vector<int>& alike) {
    const CDiscount& first = *rules_.Get(alike.front());
    const Variant params = SaleParamsOf(first.SubType());
    const int32_t code = payments_.Code(first.m_Payment);
    const std::vector<JudgedDay> days = Days(alike);
    std::vector<int> stretches = StretchStarts(alike);
    stretches.push_back(kMinutesPerDay);
    std::map<int, int64_t> applied, lost;  // by rule: minutes it applies, minutes another is chosen
    std::map<std::pair<int, int>, std::map<size_t, DayMinutes>> taken;  // (loser, winner) -> day -> minutes
    TestClockScope clock(host_);
    PaymentListScope paymentList(host_, payments_);
    const platform::RecordingMessageBoxer unshown;
    std::vector<int> applying;
    for (size_t d = 0; d < days.size(); ++d) {
      for (size_t stretch = 0; stretch + 1 < stretches.size(); ++stretch) {
        const int minute = stretches[stretch], minutes = stretches[stretch + 1] - minute;
        const TDateTime moment = days[d].date + EncodeTime(minute / 60, minute % 60, 0);
        const RuleQuery query{first.m_Payment, moment, first.m_Gsm, params};
        applying.clear();
        for (const int index : alike) {
          int score = 0;
          if (RuleApplies(*rules_.Get(index), query, score)) applying.push_back(index);
        }
        for (const int index : applying) applied[index] += minutes;
        if (applying.size() < 2) continue;
        clock.Set(moment);
        const auto chosen = positions_.find(rules_.FindRule(code, first.m_Gsm, params));
        if (chosen == positions_.end()) continue;
        const int winner = chosen->second;
        for (const int index : applying) {
          if (index == winner) continue;
          lost[index] += minutes;
          DayMinutes& lostMinutes = taken[{index, winner}][d];
          for (int m = minute; m < minute + minutes; ++m) lostMinutes.set(static_cast<size_t>(m));
        }
      }
    }
    for (const auto& [pair, byDay] : taken) {
      RuleLoss loss{pair.first, pair.second, lost[pair.first] == applied[pair.first], {}};
      for (const auto& day : byDay) {
        const auto& minutes = day.second;
        auto same = std::find_if(loss.where.begin(), loss.where.end(),
                                 [&](const auto& place) { return place.first == minutes; });
        if (same == loss.where.end()) {
          loss.where.push_back({minutes, {days[day.first]}});
        } else {
          same->second.push_back(days[day.first]);
        }
      }
      losses_.push_back(std::move(loss));
    }
  }

  const CDiscountList& rules_;
  HostContext& host_;
  HostPaymentList& payments_;
  std::unordered_map<const CDiscount*, int> positions_;  // of every rule of the list
  const TDateTime from_ = DateOf(host_.Moment());  // the first day judged
  std::vector<RuleLoss> losses_;
};

}  // namespace

std::vector<RuleLoss> FindRuleLosses(const CDiscountList& rules, HostPaymentList& payments,
                                     const std::vector<bool>& judged) {
  return LossFinder(rules, payments).Run(judged);
}

}  // namespace velnor
