// SPDX-License-Identifier: MIT
// The sub-types of a payment type (contractors, contracts) that a rule may
// name, and where the dialogs that offer them get their names. The rule
// editor and the discount test differ in two points, so each keeps a policy
// of its own over the one lookup.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "velnor7/variant.h"

namespace velnor {

struct CPaymentItem;
struct HostContext;

// An array 0..n-1 of the names for a payment code of base 4 (contractors not
// deleted) or base 8 (contracts), as the host database keeps them, in the
// database's order; an empty array for other codes or when there are none.
// Database failures raise.
Variant LoadSubPaymentNames(int32_t code);

// Which kind says that a payment type has sub-types.
enum class SubPaymentKind {
  kReported,  // the kind the host reported for the payment type (request 24)
  kBaseCode,  // the fixed kind of its base code (PaymentKindTable)
};

// What stands in when the host, asked for the names, answers Null.
enum class HostWithoutNames {
  kNoNames,   // nothing: the host has spoken
  kDatabase,  // the host database's names
};

struct SubPaymentPolicy {
  SubPaymentKind kind;
  HostWithoutNames hostWithoutNames;
};

// The rule editor: the kind the host reported, and the database's names when
// the host has none.
inline constexpr SubPaymentPolicy kRuleEditorSubPayments{SubPaymentKind::kReported,
                                                         HostWithoutNames::kDatabase};
// The discount test: the base code's kind, and the host's answer as it is.
inline constexpr SubPaymentPolicy kDiscountTestSubPayments{SubPaymentKind::kBaseCode,
                                                           HostWithoutNames::kNoNames};

// Whether the payment type of `item` has sub-types by that kind.
bool HasSubPayments(const CPaymentItem& item, SubPaymentKind kind);

// The sub-type names of payment code `code` (CP1251 text, in the source's
// order). The host answers (request 26) when it registered its request
// callback and office mode is off; otherwise the host database does. An
// answer that is no array gives no names. std::nullopt when the host answered
// Null and the database, standing in, has no names either: the payment type
// is deleted or set up wrongly at the station. Failures of the host request
// or of the database raise.
std::optional<std::vector<std::string>> SubPaymentNames(const HostContext& host, int32_t code,
                                                        const SubPaymentPolicy& policy);

}  // namespace velnor
