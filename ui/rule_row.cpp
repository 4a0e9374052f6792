// SPDX-License-Identifier: MIT
#include "ui/rule_row.h"

#include "chart/qt_text.h"
#include "velnor7/format.h"
#include "velnor7/host_objects.h"

namespace velnor::ui {
namespace {

QString PaymentName(int32_t position, const HostContext& host) {
  const HostPaymentList* payments = host.paymentList;
  if (payments == nullptr || position < 0 || position >= payments->Count()) return {};
  return FromModuleText(payments->Name(position));
}

QString Period(const CDiscount& rule) {
  return QStringLiteral("с %1 по %2")
      .arg(FromModuleText(FormatDateTime("hh:nn", rule.m_BegTime)),
           FromModuleText(FormatDateTime("hh:nn", rule.m_EndTime)));
}

// Element 0 of the sub-type condition as text (["ВСЕ"] shows "ВСЕ"); empty
// for Null and for a condition without element 0.
QString SubPayment(const CDiscount& rule) {
  const Variant* element = rule.SubType().Element();
  return element ? FromModuleText(element->ToString()) : QString();
}

}  // namespace

QStringList RuleRowTexts(const CDiscount& rule, int position, const HostContext& host) {
  return {QString::number(position), PaymentName(rule.m_Payment, host),
          FromModuleText(rule.m_Gsm), Period(rule), SubPayment(rule)};
}

}  // namespace velnor::ui
