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
  kError,    // the rule can never apply, or a row gives a wrong price
  kWarning,  // another rule takes the rule's place where both could apply
  kNote,     // worth a look, harmless as it stands
};

struct RuleFinding {
  FindingSeverity severity;
  // The rule's position in the list: the "№" the main configuration dialog
  // shows for it (the dialog shows a list in its sorted order).
  int rule;
  std::string text;  // Russian, CP1251, without the rule's number
};

// The findings for the rules of `rules`, in rule order (a rule's own in the
// order of the tests below). Host data comes through rules.Host(): the payment
// list of request 57 (the context's, else asked for), the fuel grades of
// request 22, the sub-types as the rule editor offers them (request 26, the
// host database standing in when the host answers Null) and the base prices.
//
// - error: a window that begins and ends in the same minute; no weekday and
//   no day of an enabled day list ticked; a payment position outside the host
//   payment list; a fuel grade the host does not sell;
// - note: a disabled rule; a sub-type the host does not list for the rule's
//   payment type;
// - warning: two enabled rules of one payment position, fuel and sub-type
//   that overlap (as the rule list's conflict test of Store finds them); the
//   engine's matching is asked, at every minute either window begins, on
//   each day of the year of the context's moment that either day list
//   decides and on one other day of each weekday, which rule it chooses where
//   both apply, and the finding goes to the rule that loses (or, when each wins
//   somewhere, to the later one) and names the winner; a rule gets one such
//   warning, for the first rule in list order it is found to lose to;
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
// matching reports those sale by sale. The matching may show its own boxes (a
// sub-type comparison that fails) as for a sale.
// Raises velnor::Exception when host data cannot be had: no request or price
// callback, no payment list, no fuel grade from request 22, a failing request
// or database. One thread at a time, as every use of the list.
std::vector<RuleFinding> CheckRules(const CDiscountList& rules);

// "ошибка", "предупреждение", "замечание" (CP1251).
const std::string& SeverityText(FindingSeverity severity);

// The counts of findings by severity, "ошибок: 1, предупреждений: 0,
// замечаний: 2", or "Замечаний нет" when there is none (CP1251).
std::string FindingsSummary(const std::vector<RuleFinding>& findings);

// Whether some finding is an error.
bool HasErrors(const std::vector<RuleFinding>& findings);

}  // namespace velnor
