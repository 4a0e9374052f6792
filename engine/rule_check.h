// SPDX-License-Identifier: MIT
// The rule check: what an operator should know about a rule list before it
// goes into force. It finds rules that can never apply, rules that another
// rule hides, and threshold rows whose result is plainly wrong, against the
// host's own data, and asks the engine's own matching wherever a rule's
// applying is in question.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/discount_list.h"

namespace velnor {

enum class FindingSeverity : uint8_t {
  kError,    // the rule can never apply (also: others always take its place), or a row gives a wrong price
  kWarning,  // another rule takes the rule's place somewhere both apply
  kNote,     // worth a look, harmless as it stands
};

struct RuleFinding {
  FindingSeverity severity;
  // The rule's "№" in the main configuration dialog, which shows a list in
  // the order CDiscountList::Sort leaves it.
  int rule;
  std::string text;  // Russian, CP1251, without the rule's number
};

// The findings for the rules of `rules`, numbered by their positions, which
// are their "№" in a list the dialog shows (and the module will match in,
// once it is saved). Ordered by number, a rule's own in the order of the
// tests below. Host data comes through rules.Host(): the payment list of
// request 57 (the context's, else asked for), the fuel grades of request 22,
// the sub-types as the rule editor offers them (request 26, the host database
// standing in when the host answers Null) and the base prices.
//
// - error: a window that begins and ends in the same minute; no weekday and
//   no day of an enabled day list ticked; a payment position outside the host
//   payment list, or one whose code an earlier position of the list has too
//   (the matching looks for a code's rules at its first position only); a
//   fuel grade the host does not sell;
// - note: a disabled rule; a sub-type the host does not list for the rule's
//   payment type;
// - of enabled rules of one payment position, fuel and sub-type (as the
//   conflict test of Store compares them), those whose place the matching
//   gives to another where both apply (FindRuleLosses: minute by minute, the
//   end minute of a window inside, as for a sale): error "никогда не
//   применяется: её перекрывает скидка N" when the matching never chooses
//   the rule; otherwise a warning per rule chosen instead, naming it and
//   the minutes and days where it is chosen;
// - error: a percentage row below 0 or of 100 and more; a money row below 0,
//   or not below the lowest price of the rule's fuel, so that the price would
//   reach 0; two rows of one level (only the later one ever applies).
//
// The lowest price of a fuel is its base price, HostPrice(fuel, 0): a rule's
// row is always taken off that price (GetPrice). The prices per payment code
// and the own prices belong to the own-price payment kinds, which no rule
// reaches, so they do not count. For "ВСЕ" it is the lowest base price of the
// fuels the host sells.
//
// Rules that cannot apply are left out of the overlap test, and so are rules
// whose sub-type condition the matching cannot read (SubTypeCondition): the
// matching reports those sale by sale. The context's test clock is set while
// the matching is asked and restored afterwards.
// Raises velnor::Exception when host data cannot be had: no request or price
// callback, no payment list, no fuel grade from request 22, a failing request
// or database. One thread at a time, as every use of the list.
std::vector<RuleFinding> CheckRules(const CDiscountList& rules);

// The findings for a rule file as the module would use it: its rules in file
// order, the order the module loads and matches them in, numbered as the
// dialog shows the file (sorted), and, beyond CheckRules, as an error every
// set of rows of one rule that the file writes with one level (the loader
// merges them into one row with the value of the last). Reads the file as
// CDiscountList::ReadFromFile does and raises as it does.
std::vector<RuleFinding> CheckRuleFile(const std::string& fileName, HostContext& host);

// "ошибка", "предупреждение", "замечание" (CP1251).
const std::string& SeverityText(FindingSeverity severity);

// The counts of findings by severity, "ошибок: 1, предупреждений: 0,
// замечаний: 2", or "Замечаний нет" when there is none (CP1251).
std::string FindingsSummary(const std::vector<RuleFinding>& findings);

// Whether some finding is an error.
bool HasErrors(const std::vector<RuleFinding>& findings);

}  // namespace velnor
