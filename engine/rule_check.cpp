// SPDX-License-Identifier: MIT
#include "engine/rule_check.h"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include "engine/rule_file_rows.h"
#include "engine/rule_losses.h"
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

// Splits a minute of the day into hours and minutes: 1330 gives 22:10.
std::string MinuteText(int minute) { return TimeText(EncodeTime(minute / 60, minute % 60, 0)); }

// "a", "a и b", "a, b и c".
std::string Listed(const std::vector<std::string>& items) {
  // Items are joined with ", " except the last, which follows " и "; an empty list gives an empty
  // string.
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " и " : ", ";
    text += items[i];
  }
  return text;
}

// The minutes as runs, "06:00 и 22:00", "12:00–14:00"; a run through
// midnight reads "22:00–06:00".
std::string MinutesText(const DayMinutes& minutes) {
  // Consecutive ticked minutes merge into [first, last] runs: ticks 720 through 840 form one run,
  // 12:00–14:00.
  std::vector<std::pair<int, int>> runs;
  for (int m = 0; m < kMinutesPerDay; ++m) {
    if (!minutes[static_cast<size_t>(m)]) continue;
    if (!runs.empty() && runs.back().second == m - 1) {
      runs.back().second = m;
    } else {
      runs.push_back({m, m});
    }
  }
  // A run from 00:00 and one ending at 23:59 are one stretch across midnight. The last run takes
  // the first run's end, so runs 0–360 and 1320–1439 read 22:00–06:00. A single whole-day run is
  // left as it is.
  if (runs.size() > 1 && runs.front().first == 0 && runs.back().second == kMinutesPerDay - 1) {
    runs.back().second = runs.front().second;
    runs.erase(runs.begin());
  }
  std::vector<std::string> texts;
  for (const auto& [first, last] : runs)
    texts.push_back(first == last ? MinuteText(first) : MinuteText(first) + "–" + MinuteText(last));
  return Listed(texts);
}

// "ежедневно", "пн, ср", then the dates a day list decides: "пн; 23.02" for a
// day and month judged on every weekday, the dates themselves where it was
// judged on some ("08.03.2027").
std::string DaysText(const std::vector<JudgedDay>& days) {
  // The weekday index is read as 1 for Sunday through 7 for Saturday, the way kNames[weekday - 1]
  // names it; index 0 of weekdays stays unused.
  static const char* const kNames[] = {"вс", "пн", "вт", "ср", "чт", "пт", "сб"};
  constexpr size_t kDatesShown = 3;
  bool weekdays[8] = {};
  std::map<std::pair<int, int>, std::vector<TDateTime>> listed;  // (month, day) -> dates
  for (const JudgedDay& day : days) {
    // Days judged on the weekday ticks only mark their weekday. Days the day list decided are
    // grouped by month and day, across years.
    if (!day.listed) {
      weekdays[DayOfWeek(day.date)] = true;
      continue;
    }
    const DateParts parts = DecodeDate(day.date);
    listed[{parts.month, parts.day}].push_back(day.date);
  }
  std::vector<std::pair<TDateTime, std::string>> dates;  // in date order
  for (const auto& [dayOfYear, onDates] : listed) {
    // Seven dates of one month and day means it was judged on every weekday, so it is shown once,
    // without the year.
    if (onDates.size() == 7) {
      dates.push_back({onDates.front(), FormatDateTime("dd.mm", onDates.front())});
      continue;
    }
    for (const TDateTime date : onDates) dates.push_back({date, FormatDateTime("dd.mm.yyyy", date)});
  }
  // Sorting by date puts the short and the full dates in one order. Only the first three are shown
  // and the rest are counted: five dates give three and "ещё 2".
  std::sort(dates.begin(), dates.end());
  std::vector<std::string> shown;
  for (size_t i = 0; i < dates.size() && i < kDatesShown; ++i) shown.push_back(dates[i].second);
  if (dates.size() > kDatesShown)
    shown.push_back(Format("ещё %d", {static_cast<int64_t>(dates.size() - kDatesShown)}));
  std::vector<std::string> names;
  // Names run from Monday to Sunday; all seven ticked collapse to "ежедневно".
  for (const int weekday : {2, 3, 4, 5, 6, 7, 1}) {
    if (weekdays[weekday]) names.push_back(kNames[weekday - 1]);
  }
  std::string text = names.size() == 7 ? "ежедневно" : Listed(names);
  // Dates follow the weekday names after "; ", or stand alone when no weekday is ticked.
  if (!shown.empty()) text += (text.empty() ? "" : "; ") + Listed(shown);
  return text;
}

// "06:00 и 22:00 (ежедневно)", places of other minutes after "; ".
std::string WhereText(const RuleLoss& loss) {
  // Each entry of loss.where pairs a set of minutes with the days on which it holds. The entries
  // are joined with "; ".
  std::string text;
  for (const auto& [minutes, days] : loss.where)
    text += (text.empty() ? "" : "; ") + MinutesText(minutes) + " (" + DaysText(days) + ")";
  return text;
}

// The rows of one rule that a file writes with one level, by level in file
// order: the loader keeps one row there, with the value of the last.
std::vector<std::vector<size_t>> RowsOfOneLevel(const std::vector<WrittenRow>& rows) {
  // Each row not yet taken collects every later row of equal level and marks them taken, so a
  // group is reported once, from its first row. Single rows are dropped. Levels 5, 10, 5, 5 give
  // one group {0, 2, 3}.
  std::vector<std::vector<size_t>> alike;
  std::vector<bool> taken(rows.size());
  for (size_t j = 0; j < rows.size(); ++j) {
    if (taken[j]) continue;
    std::vector<size_t> same{j};
    for (size_t k = j + 1; k < rows.size(); ++k) {
      if (rows[k].level == rows[j].level) {
        same.push_back(k);
        taken[k] = true;
      }
    }
    if (same.size() > 1) alike.push_back(std::move(same));
  }
  return alike;
}

class RuleChecker {
public:
  // `numbers`: the "№" of each rule by position; `writtenRows`: the rows of
  // each rule as its file writes them (none for a list not read from a file).
  RuleChecker(const CDiscountList& rules, std::vector<int> numbers,
              std::vector<std::vector<WrittenRow>> writtenRows)
      : rules_(rules), host_(rules.Host()), numbers_(std::move(numbers)),
        writtenRows_(std::move(writtenRows)) {}

  // Host data is fetched once, before any rule is judged. At least one fuel grade is needed,
  // because LowestPrice for the all-fuels text starts from the first grade.
  std::vector<RuleFinding> Run() {
    payments_ = host_.paymentList ? host_.paymentList : host_.RequestPaymentList();
    fuels_ = host_.RequestFuelNames();
    if (fuels_.empty())
      throw Exception(Format("Host request %d answered no fuel grades", {kRequestFuelNames}));
    std::vector<bool> judged(static_cast<size_t>(rules_.Count()));
    for (int i = 0; i < rules_.Count(); ++i) {
      const CDiscount& rule = *rules_.Get(i);
      // A rule joins the overlap test only if it can apply and its sub-type condition is readable.
      // Every other check still runs for every rule, so that all its findings appear.
      judged[static_cast<size_t>(i)] =
          CheckCanApply(i, rule) && rule.SubType().kind() != SubTypeCondition::Kind::kUnreadable;
      CheckSubType(i, rule);
      CheckRows(i, rule);
      // writtenRows_ is empty for CheckRules, so the file-row check runs only for CheckRuleFile.
      if (static_cast<size_t>(i) < writtenRows_.size()) CheckWrittenRows(i);
    }
    CheckLosses(judged);
    // The stable sort by number keeps each rule's findings in the order the checks added them,
    // although CheckLosses adds its findings after all the per-rule checks.
    std::stable_sort(findings_.begin(), findings_.end(),
                     [](const RuleFinding& a, const RuleFinding& b) { return a.rule < b.rule; });
    return std::move(findings_);
  }

private:
  void Add(FindingSeverity severity, int index, std::string text) {
    findings_.push_back({severity, Number(index), std::move(text)});
  }

  // Findings carry the dialog number, not the position. For CheckRuleFile the two differ, because
  // the dialog shows the sorted list.
  int Number(int index) const { return numbers_[static_cast<size_t>(index)]; }

  bool PaymentListed(const CDiscount& rule) const {
    // This guards every use of payments_->Code and Name with the rule's position.
    return rule.m_Payment >= 0 && rule.m_Payment < payments_->Count();
  }

  // The first position of the payment list with the code of the rule's.
  int FirstPositionOfCode(const CDiscount& rule) const {
    // Precondition: PaymentListed(rule). The loop then stops at rule.m_Payment at the latest,
    // since that position holds the code. With codes [1, 3, 3], position 2 gives 1.
    const int32_t code = payments_->Code(rule.m_Payment);
    int first = 0;
    while (payments_->Code(first) != code) ++first;
    return first;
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
    } else if (const int first = FirstPositionOfCode(rule); first != rule.m_Payment) {
      Add(FindingSeverity::kError, index,
          Format("у вида оплаты %d тот же код %d, что у вида оплаты %d, а скидку по коду ищут у "
                 "первого из них: правило не действует",
                 {rule.m_Payment, payments_->Code(rule.m_Payment), first}));
      can = false;
    }
    if (!FuelSold(rule.m_Gsm)) {
      Add(FindingSeverity::kError, index,
          "ГСМ " + Quoted(rule.m_Gsm) + " на АЗС не продаётся: правило не действует");
      can = false;
    }
    // A disabled rule gets a note rather than an error, yet is still left out of the overlap test.
    if (!rule.m_Enabled) {
      Add(FindingSeverity::kNote, index, "правило выключено");
      can = false;
    }
    return can;
  }

  void CheckSubType(int index, const CDiscount& rule) {
    const std::string* subType = rule.SubType().Name();
    // Rules without a named sub-type are skipped, and so are rules with an unlisted payment, which
    // already have an error.
    if (!subType || !PaymentListed(rule)) return;
    const int32_t code = payments_->Code(rule.m_Payment);
    auto known = subTypes_.find(code);
    // Sub-type names are fetched once per payment code and kept in subTypes_, a nullopt answer
    // included; nullopt is reported like a name that is not listed.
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
    // The price callback is tested first, so its absence raises. For the all-fuels text the
    // minimum is taken over every fuel the host sells.
    if (!host_.hostPrice) throw Exception("The host registered no price callback");
    if (fuel != kAllText) return rules_.FuelPrice(fuel);
    long double lowest = rules_.FuelPrice(fuels_.front());
    for (const std::string& sold : fuels_) lowest = std::min(lowest, rules_.FuelPrice(sold));
    return lowest;
  }

  void CheckRows(int index, const CDiscount& rule) {
    std::vector<long double> levels;
    for (const CDiscountItem& row : rule.m_Items) {
      const std::string level = "порог " + FloatToStr(row.m_Level) + ": ";
      // The branches exclude one another, so a row gets at most one value finding. The
      // money-against-price test runs only for a fuel the host sells, so no price is asked for a
      // fuel it does not.
      if (row.m_Type == dtPercent && row.m_Value < 0) {
        Add(FindingSeverity::kError, index,
            level + "скидка " + FloatToStr(row.m_Value) + "% меньше 0: цена растёт");
      } else if (row.m_Type == dtPercent && row.m_Value >= 100) {
        Add(FindingSeverity::kError, index,
            level + "скидка " + FloatToStr(row.m_Value) + "% не меньше 100%: цена доходит до 0");
      } else if (row.m_Type == dtMoney && row.m_Value < 0) {
        Add(FindingSeverity::kError, index,
            level + "скидка " + MoneyText(row.m_Value) + " меньше 0: цена растёт");
      } else if (row.m_Type == dtMoney && FuelSold(rule.m_Gsm)) {
        const long double price = LowestPrice(rule.m_Gsm);
        if (row.m_Value >= price)
          Add(FindingSeverity::kError, index,
              level + "скидка " + MoneyText(row.m_Value) + " не меньше цены " +
                  MoneyText(price) + ": цена доходит до 0");
      }
      // A count of exactly 1 earlier equal level reports the second row of a level once. A third
      // row sees a count of 2 and adds nothing more.
      if (std::count(levels.begin(), levels.end(), row.m_Level) == 1)
        Add(FindingSeverity::kError, index,
            level + "две строки, действует только последняя");
      levels.push_back(row.m_Level);
    }
  }

  void CheckWrittenRows(int index) {
    const std::vector<WrittenRow>& rows = writtenRows_[static_cast<size_t>(index)];
    for (const std::vector<size_t>& alike : RowsOfOneLevel(rows)) {
      std::vector<std::string> numbers;
      // Row numbers are the file indices from 0, as in the DscLevel<n> keys. The last row of the
      // group is the one whose value the loader keeps.
      for (const size_t j : alike) numbers.push_back(IntToStr(static_cast<int64_t>(j)));
      Add(FindingSeverity::kError, index,
          "порог " + FloatToStr(rows[alike.front()].level) + ": строки " + Listed(numbers) +
              " файла одного порога: модуль оставляет одну строку со значением строки " +
              numbers.back());
    }
  }

  // A rule the matching never chooses gets one error naming the rules chosen
  // instead; one chosen somewhere gets a warning per rule chosen elsewhere.
  void CheckLosses(const std::vector<bool>& judged) {
    const std::vector<RuleLoss> losses = FindRuleLosses(rules_, *payments_, judged);
    for (auto loss = losses.begin(); loss != losses.end();) {
      // Adjacent entries with the same loser form one group. The group's first entry decides,
      // through whole, between one error naming every winner and one warning per winner.
      const auto end = std::find_if(loss, losses.end(),
                                    [&](const RuleLoss& other) { return other.loser != loss->loser; });
      if (loss->whole) {
        std::vector<std::string> winners;
        for (auto each = loss; each != end; ++each) winners.push_back(IntToStr(Number(each->winner)));
        Add(FindingSeverity::kError, loss->loser,
            winners.size() == 1 ? "никогда не применяется: её перекрывает скидка " + winners.front()
                                : "никогда не применяется: её перекрывают скидки " + Listed(winners));
      } else {
        for (auto each = loss; each != end; ++each) {
          const std::string winner = IntToStr(Number(each->winner));
          Add(FindingSeverity::kWarning, each->loser,
              "пересекается со скидкой " + winner + " в " + WhereText(*each) +
                  ": там применяется скидка " + winner);
        }
      }
      // Continues at the first entry of the next loser.
      loss = end;
    }
  }

  const CDiscountList& rules_;
  const HostContext& host_;
  const std::vector<int> numbers_;
  const std::vector<std::vector<WrittenRow>> writtenRows_;
  HostPaymentList* payments_ = nullptr;
  std::vector<std::string> fuels_;
  std::map<int32_t, std::optional<std::vector<std::string>>> subTypes_;
  std::vector<RuleFinding> findings_;
};

// The "№" the main configuration dialog gives each rule of a rule file, by
// file position: the dialog shows a list in the order Sort leaves it.
std::vector<int> DialogNumbers(const std::string& fileName, HostContext& host) {
  // The file is read a second time into a separate list, which is then sorted. Mapping each loaded
  // rule object to its sorted position gives the number per file position. The at() lookup raises
  // if Sort leaves other objects in the list. Sorted [r2, r0, r1] gives numbers [1, 2, 0] for file
  // positions 0, 1, 2.
  CDiscountList shown(host);
  shown.ReadFromFile(fileName);
  std::vector<const CDiscount*> loaded;
  for (const auto& rule : shown.Rules()) loaded.push_back(rule.get());
  shown.Sort();
  std::unordered_map<const CDiscount*, int> numbers;
  for (int i = 0; i < shown.Count(); ++i) numbers[shown.Get(i)] = i;
  std::vector<int> byFilePosition;
  for (const CDiscount* rule : loaded) byFilePosition.push_back(numbers.at(rule));
  return byFilePosition;
}

// For a list in memory, the position is already the dialog number.
std::vector<int> Positions(const CDiscountList& rules) {
  std::vector<int> positions(static_cast<size_t>(rules.Count()));
  for (int i = 0; i < rules.Count(); ++i) positions[static_cast<size_t>(i)] = i;
  return positions;
}

}  // namespace

std::vector<RuleFinding> CheckRules(const CDiscountList& rules) {
  return RuleChecker(rules, Positions(rules), {}).Run();
}

std::vector<RuleFinding> CheckRuleFile(const std::string& fileName, HostContext& host) {
  CDiscountList rules(host);
  rules.ReadFromFile(fileName);
  // The rules are read here in file order for checking, again inside DialogNumbers for numbering,
  // and raw by ReadRuleFileRows before the loader merges rows of one level.
  return RuleChecker(rules, DialogNumbers(fileName, host), ReadRuleFileRows(fileName)).Run();
}

const std::string& SeverityText(FindingSeverity severity) {
  // The array is indexed by the enum value, so its order must follow FindingSeverity: error,
  // warning, note.
  static const std::string kTexts[] = {"ошибка", "предупреждение", "замечание"};
  return kTexts[static_cast<size_t>(severity)];
}

std::string FindingsSummary(const std::vector<RuleFinding>& findings) {
  if (findings.empty()) return "Замечаний нет";
  // Each severity is counted with its own pass over the findings.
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
