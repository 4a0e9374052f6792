// SPDX-License-Identifier: MIT
// The payment type catalogue: the module's copy of the host's payment types
// (code, display name, payment kind), built once by Init and refreshed from the
// host on every Init. Queries look a sale's payment code up here and branch on
// the item's kind; the dialogs look names up and list the rule payment types.
// All text is CP1251.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velnor {

struct HostContext;
class HostPaymentList;

// How a sale paid with a payment type is discounted. The host may report other
// values (request 24); each query says what it does with them.
enum PaymentKind : uint8_t {
  pkRules = 0,              // from the rule list; no sub-types
  pkOwnPrice = 1,           // from the host's own price for the payment type
  pkNoDiscount = 2,         // never discounted
  pkRulesWithSubtypes = 3,  // from the rule list; rules may name a sub-type
};

// The fixed kind of each base code 0..13 (a code's base code is code mod 100).
inline constexpr std::array<PaymentKind, 14> PaymentKindTable = {
    pkRules,              // 0  cash
    pkOwnPrice,           // 1  payment terminal
    pkRules,              // 2  goods cards
    pkRules,              // 3  cashless transfer
    pkRulesWithSubtypes,  // 4  statement
    pkNoDiscount,         // 5  measuring can
    pkOwnPrice,           // 6
    pkNoDiscount,         // 7  self-service
    pkRulesWithSubtypes,  // 8  contract
    pkRules,              // 9  coupons
    pkOwnPrice,           // 10 discount cards
    pkNoDiscount,         // 11 overflows
    pkOwnPrice,           // 12
    pkNoDiscount,         // 13 not used
};

// The PaymentKindTable kind of a code's base code. Codes the table does not
// cover (negative codes, base codes 14..99) are never discounted.
PaymentKind TableKind(int32_t code);

// A host payment type's caption without the host's leading "&" (one
// character only): the name the operator reads.
std::string WithoutAccelerator(std::string name);

// One payment type of the host.
struct CPaymentItem {
  int32_t m_Code = 0;
  uint8_t m_Kind = pkNoDiscount;
  std::string m_Name;
};

// The catalogue. It reads the host's payment list and request callback through
// the HostContext it was created with, which must outlive it. Lookups never
// fail: what no item matches yields m_DefaultItem (code 0, "???", kind 2, so
// an unknown payment type is never discounted). References returned by the
// lookups stay valid until the next ReloadFromHost.
class CPayment {
public:
  // Asks the host for its payment list (request 57), stores it in the context
  // and takes one item per entry with the kind of PaymentKindTable. Failures
  // raise; the context's payment list is then unchanged.
  explicit CPayment(HostContext& context);
  CPayment(const CPayment&) = delete;
  CPayment& operator=(const CPayment&) = delete;

  // Rebuilds the items from the host's names (request 23) and kinds (request
  // 24), codes still coming from the host payment list; a leading "&" of a
  // name is dropped. Does nothing without a request callback or in office
  // mode. Never raises: a failure is shown in a message box and the catalogue
  // keeps what it held at that moment (the old items when a request failed,
  // the items taken so far when an entry failed).
  void ReloadFromHost();

  int Count() const { return static_cast<int>(m_Items.size()); }
  // The last item with that code.
  const CPaymentItem& FindByCode(int32_t code) const;
  // The last item with exactly that name (case-sensitive). A name with the
  // host's leading "&" that no item has is looked up without it, so the host
  // payment list's captions find their items.
  const CPaymentItem& FindByName(const std::string& name) const;
  // Replaces `names` with the names of the host payment list entries whose
  // table kind is pkRules or pkRulesWithSubtypes, in host order. It classifies
  // by PaymentKindTable, not by the kinds the host reported.
  void FillRuleNames(std::vector<std::string>& names) const;

  const CPaymentItem& DefaultItem() const { return m_DefaultItem; }
  const std::vector<CPaymentItem>& Items() const { return m_Items; }

private:
  // The host payment list of the context; raises when there is none.
  const HostPaymentList& PaymentList() const;
  void RebuildFromHost();

  HostContext& context_;
  CPaymentItem m_DefaultItem{0, pkNoDiscount, "???"};
  std::vector<CPaymentItem> m_Items;
};

}  // namespace velnor
