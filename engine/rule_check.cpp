#include "engine/rule_check.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <utility>

#include "engine/compare_time.h"
#include "engine/rule_query.h"
#include "engine/sub_payment_names.h"
#include "engine/texts.h"
#include "support/payment_catalogue.h"
#include "velnor7/exception.h"
#include "velnor7/format.h"
#include "velnor7/numtext.h"

namespace velnor {
namespace {

std::string Quoted(const std::string& text) { return "«" + text + "»"; }

std::string TimeText(TDateTime time) { return FormatDateTime("hh:nn", time); }

// Money as the sale descriptions write it: "1.50р".
std::string MoneyText(long double value) { return Format("%1.2f", {value}) + "р"; }

// The sub-type the conflict test of Store compares, or nothing for a
// condition the matching cannot read (it reports such a rule sale by sale).
std::optional<Variant> ConflictKey(const SubTypeCondition& subType) {
  if (subType.kind() == SubTypeCondition::Kind::kUnreadable) return std::nullopt;
  return subType.Value();
}

// The sale parameters under which a rule's sub-type condition is met: the
// sub-type it names, or none.
Variant SaleParamsOf(const SubTypeCondition& subType) {
  if (subType.kind() != SubTypeCondition::Kind::kNamed) return Variant::Null();
  return Variant::ArrayOf({*subType.Element()});
}

// Which of two overlapping rules the matching chooses where both apply.
struct Winners {
  bool earlier = false;  // somewhere the earlier rule
  bool later = false;    // somewhere the later rule
};

class RuleChecker {
public:
  explicit RuleChecker(const CDiscountList& rules) : rules_(rules), host_(rules.Host()) {}

  std::vector<RuleFinding> Run() {
    payments_ = host_.paymentList ? host_.paymentList : host_.RequestPaymentList();
    fuels_ = host_.RequestFuelNames();
    if (fuels_.empty())
      throw Exception(Format("Host request %d answered no fuel grades", {kRequestFuelNames}));
    std::vector<bool> applicable(static_cast<size_t>(rules_.Count()));
    for (int i = 0; i < rules_.Count(); ++i) {
      const CDiscount& rule = *rules_.Get(i);
      applicable[static_cast<size_t>(i)] = CheckCanApply(i, rule);
      CheckSubType(i, rule);
      CheckRows(i, rule);
    }
    CheckOverlaps(applicable);
    std::stable_sort(findings_.begin(), findings_.end(),
                     [](const RuleFinding& a, const RuleFinding& b) { return a.rule < b.rule; });
    return std::move(findings_);
  }

private:
  void Add(FindingSeverity severity, int rule, std::string text) {
    findings_.push_back({severity, rule, std::move(text)});
  }

  bool PaymentListed(const CDiscount& rule) const {
    return rule.m_Payment >= 0 && rule.m_Payment < payments_->Count();
  }

  bool FuelSold(const std::string& fuel) const {
    return fuel == kAllText || std::find(fuels_.begin(), fuels_.end(), fuel) != fuels_.end();
  }

  // The errors of a rule that can never apply, and the note of a disabled
  // one. False when the rule can never apply or is disabled.
  bool CheckCanApply(int index, const CDiscount& rule) {
    bool can = true;
    if (rule.WindowIsEmpty()) {
      Add(FindingSeverity::kError, index,
          "период с " + TimeText(rule.m_BegTime) + " по " + TimeText(rule.m_EndTime) +
              " начинается там, где кончается: правило не действует");
      can = false;
    }
    if (!rule.HasWeekday() && !rule.m_DayList.HasTickedDay()) {
      Add(FindingSeverity::kError, index,
          "не отмечены ни дни недели, ни даты списка: правило не действует");
      can = false;
    }
    if (!PaymentListed(rule)) {
      Add(FindingSeverity::kError, index,
          Format("вида оплаты %d нет среди %d видов оплаты АЗС: правило не действует",
                 {rule.m_Payment, payments_->Count()}));
      can = false;
    }
    if (!FuelSold(rule.m_Gsm)) {
      Add(FindingSeverity::kError, index,
          "ГСМ " + Quoted(rule.m_Gsm) + " на АЗС не продаётся: правило не действует");
      can = false;
    }
    if (!rule.m_Enabled) {
      Add(FindingSeverity::kNote, index, "правило выключено");
      can = false;
    }
    return can;
  }

  void CheckSubType(int index, const CDiscount& rule) {
    const std::string* subType = rule.SubType().Name();
    if (!subType || !PaymentListed(rule)) return;
    const int32_t code = payments_->Code(rule.m_Payment);
    auto known = subTypes_.find(code);
    if (known == subTypes_.end())
      known = subTypes_.emplace(code, SubPaymentNames(host_, code, kRuleEditorSubPayments)).first;
    const auto& names = known->second;
    if (names && std::find(names->begin(), names->end(), *subType) != names->end()) return;
    Add(FindingSeverity::kNote, index,
        "подвида " + Quoted(*subType) + " нет у вида оплаты " +
            Quoted(WithoutAccelerator(payments_->Name(rule.m_Payment))));
  }

  // The lowest price a row of a rule for `fuel` is taken off.
  long double LowestPrice(const std::string& fuel) const {
    if (!host_.hostPrice) throw Exception("The host registered no price callback");
    if (fuel != kAllText) return rules_.FuelPrice(fuel);
    long double lowest = rules_.FuelPrice(fuels_.front());
    for (const std::string& sold : fuels_) lowest = std::min(lowest, rules_.FuelPrice(sold));
    return lowest;
  }

  void CheckRows(int index, const CDiscount& rule) {
    std::vector<long double> levels;
    for (const auto& row : rule.m_Items) {
      const std::string level = "порог " + FloatToStr(row->m_Level) + ": ";
      if (row->m_Type == dtPercent && row->m_Value < 0) {
        Add(FindingSeverity::kError, index,
            level + "скидка " + FloatToStr(row->m_Value) + "% меньше 0: цена растёт");
      } else if (row->m_Type == dtPercent && row->m_Value >= 100) {
        Add(FindingSeverity::kError, index,
            level + "скидка " + FloatToStr(row->m_Value) + "% не меньше 100%: цена доходит до 0");
      } else if (row->m_Type == dtMoney && row->m_Value < 0) {
        Add(FindingSeverity::kError, index,
            level + "скидка " + MoneyText(row->m_Value) + " меньше 0: цена растёт");
      } else if (row->m_Type == dtMoney && FuelSold(rule.m_Gsm)) {
        const long double price = LowestPrice(rule.m_Gsm);
        if (row->m_Value >= price)
          Add(FindingSeverity::kError, index,
              level + "скидка " + MoneyText(row->m_Value) + " не меньше цены " +
                  MoneyText(price) + ": цена доходит до 0");
      }
      if (std::count(levels.begin(), levels.end(), row->m_Level) == 1)
        Add(FindingSeverity::kError, index,
            level + "две строки, действует только последняя");
      levels.push_back(row->m_Level);
    }
  }

  // Pairs of applicable rules of one payment position, fuel and sub-type that
  // the conflict test finds overlapping.
  void CheckOverlaps(const std::vector<bool>& applicable) {
    overlapNoted_.assign(applicable.size(), false);
    decidedDays_.assign(applicable.size(), std::nullopt);
    const int year = DecodeDate(host_.Moment()).year;
    yearStart_ = EncodeDate(year, 1, 1);
    yearEnd_ = EncodeDate(year + 1, 1, 1);
    std::map<std::pair<int32_t, std::string>, std::vector<int>> groups;
    for (int i = 0; i < rules_.Count(); ++i) {
      if (applicable[static_cast<size_t>(i)])
        groups[{rules_.Get(i)->m_Payment, rules_.Get(i)->m_Gsm}].push_back(i);
    }
    for (const auto& [key, members] : groups) {
      for (size_t a = 0; a < members.size(); ++a) {
        for (size_t b = a + 1; b < members.size(); ++b) CheckPair(members[a], members[b]);
      }
    }
  }

  // The pair's warning goes to the rule that loses; a rule already warned of
  // is not warned again, so that of many alike rules each names the first.
  void CheckPair(int earlier, int later) {
    if (overlapNoted_[static_cast<size_t>(earlier)] && overlapNoted_[static_cast<size_t>(later)])
      return;
    const CDiscount& first = *rules_.Get(earlier);
    const CDiscount& second = *rules_.Get(later);
    const std::optional<Variant> firstKey = ConflictKey(first.SubType());
    const std::optional<Variant> secondKey = ConflictKey(second.SubType());
    if (!firstKey || !secondKey || !VarEquals(*firstKey, *secondKey) || !first.Overlaps(second))
      return;
    const Winners winners = WhereBothApply(earlier, later);
    if (!winners.earlier && !winners.later) return;
    const int loser = winners.later && !winners.earlier ? earlier : later;
    if (overlapNoted_[static_cast<size_t>(loser)]) return;
    overlapNoted_[static_cast<size_t>(loser)] = true;
    const std::string earlierText = IntToStr(earlier), laterText = IntToStr(later);
    const std::string where = ": там, где действуют оба, применяется правило ";
    if (winners.earlier && winners.later) {
      Add(FindingSeverity::kWarning, later,
          "пересекается с правилом " + earlierText + where + earlierText + ", а в даты списка правила " +
              laterText + " — правило " + laterText);
    } else if (winners.earlier) {
      Add(FindingSeverity::kWarning, later, "пересекается с правилом " + earlierText + where + earlierText);
    } else {
      Add(FindingSeverity::kWarning, earlier, "пересекается с правилом " + laterText + where + laterText);
    }
  }

  // The days of the year of the context's moment that a rule's day list
  // decides (in force, and a row for the day), in order; found once a rule.
  const std::vector<TDateTime>& DecidedDays(int index) {
    std::optional<std::vector<TDateTime>>& days = decidedDays_[static_cast<size_t>(index)];
    if (!days) {
      days.emplace();
      const CDayList& list = rules_.Get(index)->m_DayList;
      for (TDateTime day = yearStart_; list.m_Enabled && day < yearEnd_; day += 1) {
        if (list.MatchDate(day) != DayVerdict::kUndecided) days->push_back(day);
      }
    }
    return *days;
  }

  // The days on which the matching can judge two rules apart: each day either
  // day list decides, and of each weekday one day that neither decides (on
  // such days only the weekday and the time count).
  std::vector<TDateTime> CandidateDays(int earlier, int later) {
    const std::vector<TDateTime>& a = DecidedDays(earlier);
    const std::vector<TDateTime>& b = DecidedDays(later);
    std::vector<TDateTime> days;
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(days));
    const size_t decided = days.size();
    bool weekdays[8] = {};
    for (TDateTime day = yearStart_; day < yearEnd_ && days.size() < decided + 7; day += 1) {
      const int weekday = DayOfWeek(day);
      if (weekdays[weekday] || std::binary_search(days.begin(), days.begin() + decided, day)) continue;
      weekdays[weekday] = true;
      days.push_back(day);
    }
    return days;
  }

  // Asks the matching, at each minute either window begins (where any common
  // minute of two windows lies) on each candidate day, which rule it chooses
  // where both apply. Ties go to the earlier rule, as in the list.
  Winners WhereBothApply(int earlierIndex, int laterIndex) {
    const CDiscount& earlier = *rules_.Get(earlierIndex);
    const CDiscount& later = *rules_.Get(laterIndex);
    Winners winners;
    const Variant params = SaleParamsOf(earlier.SubType());
    const TDateTime times[] = {TimeOf(earlier.m_BegTime), TimeOf(later.m_BegTime)};
    for (const TDateTime day : CandidateDays(earlierIndex, laterIndex)) {
      for (const TDateTime time : times) {
        const TimeParts minute = DecodeTime(time);
        const RuleQuery query{earlier.m_Payment, day + EncodeTime(minute.hour, minute.minute, 0),
                              earlier.m_Gsm, params};
        int earlierScore = 0, laterScore = 0;
        if (!RuleApplies(earlier, query, earlierScore) || !RuleApplies(later, query, laterScore))
          continue;
        (laterScore > earlierScore ? winners.later : winners.earlier) = true;
        if (winners.earlier && winners.later) return winners;
      }
    }
    return winners;
  }

  const CDiscountList& rules_;
  const HostContext& host_;
  const HostPaymentList* payments_ = nullptr;
  std::vector<std::string> fuels_;
  std::map<int32_t, std::optional<std::vector<std::string>>> subTypes_;
  std::vector<RuleFinding> findings_;
  std::vector<bool> overlapNoted_;  // by rule: warned of an overlap
  std::vector<std::optional<std::vector<TDateTime>>> decidedDays_;  // by rule
  TDateTime yearStart_ = 0, yearEnd_ = 0;  // the year the overlaps are judged in
};

}  // namespace

std::vector<RuleFinding> CheckRules(const CDiscountList& rules) { return RuleChecker(rules).Run(); }

const std::string& SeverityText(FindingSeverity severity) {
  static const std::string kTexts[] = {"ошибка", "предупреждение", "замечание"};
  return kTexts[static_cast<size_t>(severity)];
}

std::string FindingsSummary(const std::vector<RuleFinding>& findings) {
  if (findings.empty()) return "Замечаний нет";
  const auto count = [&](FindingSeverity severity) {
    return static_cast<int64_t>(std::count_if(findings.begin(), findings.end(),
                                              [&](const RuleFinding& f) { return f.severity == severity; }));
  };
  return Format("ошибок: %d, предупреждений: %d, замечаний: %d",
                {count(FindingSeverity::kError), count(FindingSeverity::kWarning),
                 count(FindingSeverity::kNote)});
}

bool HasErrors(const std::vector<RuleFinding>& findings) {
  return std::any_of(findings.begin(), findings.end(),
                     [](const RuleFinding& f) { return f.severity == FindingSeverity::kError; });
}

}  // namespace velnor
