#include "engine/rule_losses.h"

#include <algorithm>
#include <map>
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

class LossFinder {
public:
  LossFinder(const CDiscountList& rules, HostPaymentList& payments)
      : rules_(rules), host_(rules.Host()), payments_(payments) {
    for (int i = 0; i < rules.Count(); ++i) positions_[rules.Get(i)] = i;
    const int year = DecodeDate(host_.Moment()).year;
    yearStart_ = EncodeDate(year, 1, 1);
    yearEnd_ = EncodeDate(year + 1, 1, 1);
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
  // Each day one of the rules' day lists decides, then of each weekday the
  // first day none decides.
  std::vector<JudgedDay> Days(const std::vector<int>& alike) const {
    std::set<TDateTime> decided;
    for (const int index : alike) {
      const CDayList& list = rules_.Get(index)->m_DayList;
      for (TDateTime day = yearStart_; list.m_Enabled && day < yearEnd_; day += 1) {
        if (list.MatchDate(day) != DayVerdict::kUndecided) decided.insert(day);
      }
    }
    std::vector<JudgedDay> days;
    for (const TDateTime day : decided) days.push_back({day, true});
    bool weekdays[8] = {};
    for (TDateTime day = yearStart_; day < yearEnd_; day += 1) {
      const int weekday = DayOfWeek(day);
      if (weekdays[weekday] || decided.count(day)) continue;
      weekdays[weekday] = true;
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
      for (const auto& [d, minutes] : byDay) {
        auto same = std::find_if(loss.where.begin(), loss.where.end(),
                                 [&](const auto& place) { return place.first == minutes; });
        if (same == loss.where.end()) {
          loss.where.push_back({minutes, {days[d]}});
        } else {
          same->second.push_back(days[d]);
        }
      }
      losses_.push_back(std::move(loss));
    }
  }

  const CDiscountList& rules_;
  HostContext& host_;
  HostPaymentList& payments_;
  std::unordered_map<const CDiscount*, int> positions_;  // of every rule of the list
  TDateTime yearStart_ = 0, yearEnd_ = 0;  // the year the losses are judged in
  std::vector<RuleLoss> losses_;
};

}  // namespace

std::vector<RuleLoss> FindRuleLosses(const CDiscountList& rules, HostPaymentList& payments,
                                     const std::vector<bool>& judged) {
  return LossFinder(rules, payments).Run(judged);
}

}  // namespace velnor
