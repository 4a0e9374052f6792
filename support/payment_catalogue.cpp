// SPDX-License-Identifier: MIT
#include "support/payment_catalogue.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/message_box.h"
#include "support/host_context.h"
#include "velnor7/exception.h"
#include "velnor7/format.h"
#include "velnor7/velnor7.h"

namespace velnor {

namespace {

// Shown first in the message box, followed by the exception's text or "unknown failure"; the
// trailing CR LF puts that text on its own line.
const char kReloadFailedText[] = "Ошибка загрузки видов оплаты с сервера\r\n";

}  // namespace

std::string WithoutAccelerator(std::string name) {
  if (!name.empty() && name.front() == '&') name.erase(0, 1);
  return name;
}

PaymentKind TableKind(int32_t code) {
  if (code < 0) return pkNoDiscount;
  // A non-negative code mod 100 is 0..99. For example, 104 has base 4 and gets
  // pkRulesWithSubtypes, while 114 has base 14, which is past the 14-entry table, and gets
  // pkNoDiscount.
  const auto base = static_cast<size_t>(code % 100);
  return base < PaymentKindTable.size() ? PaymentKindTable[base] : pkNoDiscount;
}

CPayment::CPayment(HostContext& context) : context_(context) {
  HostPaymentList* list = context.RequestPaymentList();
  // Stored before the items are taken, so that the later PaymentList calls in RebuildFromHost and
  // FillRuleNames find this list.
  context.paymentList = list;
  const int count = list->Count();
  for (int i = 0; i < count; ++i) {
    const int32_t code = list->Code(i);
    m_Items.push_back(CPaymentItem{code, TableKind(code), list->Name(i)});
  }
}

void CPayment::ReloadFromHost() {
  if (context_.hostRequest == nullptr || context_.officeMode) return;
  try {
    RebuildFromHost();
  } catch (const std::exception& e) {
    platform::ShowMessageBox(kReloadFailedText + std::string(e.what()), "");
  } catch (...) {
    platform::ShowMessageBox(kReloadFailedText + std::string("unknown failure"), "");
  }
}

// The old items go only once both answers have arrived; a failure after that
// leaves the items taken so far.
void CPayment::RebuildFromHost() {
  // The two answers are parallel arrays indexed by entry, and codes still come from the host
  // payment list by the same index.
  const Variant names = context_.Request(kRequestPaymentNames, 0);
  const Variant kinds = context_.Request(kRequestPaymentKinds, 0);
  m_Items.clear();
  // In 64 bits: the answers' arrays may end at the largest int.
  const int64_t last = std::min(names.HighBound(), kinds.HighBound());
  // With the high bounds 5 and 3, last is 3 and four items are built. An empty answer (high bound
  // -1) leaves the catalogue empty.
  for (int i = 0; i <= last; ++i) {
    // Read inside the loop, after the clear, so a missing list raises with no items left.
    const HostPaymentList& list = PaymentList();
    if (i >= list.Count()) {
      // With a list of 3 entries and last 3, this reports "3 entries for 4", and items 0..2 stay.
      throw Exception(Format("The host payment list has %d entries for %d payment names and kinds",
                             {list.Count(), last + 1}));
    }
    CPaymentItem item;
    item.m_Code = list.Code(i);
    item.m_Name = WithoutAccelerator(names[i].ToString());
    // The kind is the host's answer narrowed to 8 bits, not TableKind of the code, so the two can
    // differ.
    item.m_Kind = static_cast<uint8_t>(kinds[i].ToInt32());
    m_Items.push_back(std::move(item));
  }
}

// The scan does not stop at the first match, so a later duplicate code wins. An empty catalogue
// yields m_DefaultItem.
const CPaymentItem& CPayment::FindByCode(int32_t code) const {
  const CPaymentItem* found = &m_DefaultItem;
  for (const CPaymentItem& item : m_Items) {
    if (item.m_Code == code) found = &item;
  }
  return *found;
}

const CPaymentItem& CPayment::FindByName(const std::string& name) const {
  // Like FindByCode, this keeps the last match and gives nullptr when none matches.
  const auto lastNamed = [this](const std::string& wanted) {
    const CPaymentItem* found = nullptr;
    for (const CPaymentItem& item : m_Items) {
      if (item.m_Name == wanted) found = &item;
    }
    return found;
  };
  const CPaymentItem* found = lastNamed(name);
  // The dialogs ask with the host payment list's caption, which may carry the
  // leading "&" that the items' names were given without.
  if (!found && !name.empty() && name.front() == '&') found = lastNamed(WithoutAccelerator(name));
  return found ? *found : m_DefaultItem;
}

void CPayment::FillRuleNames(std::vector<std::string>& names) const {
  names.clear();
  const HostPaymentList& list = PaymentList();
  const int count = list.Count();
  for (int i = 0; i < count; ++i) {
    const PaymentKind kind = TableKind(list.Code(i));
    if (kind == pkRules || kind == pkRulesWithSubtypes) names.push_back(list.Name(i));
  }
}

const HostPaymentList& CPayment::PaymentList() const {
  if (context_.paymentList == nullptr) throw Exception("No host payment list");
  return *context_.paymentList;
}

}  // namespace velnor
