#include "ui/rule_row.h"

#include "ui/qt_text.h"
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

QString SubPayment(const Variant& params) {
  if (!params.IsArray() || params.LowBound() > 0 || params.HighBound() < 0) return {};
  return FromModuleText(params[0].ToString());
}

}  // namespace

QStringList RuleRowTexts(const CDiscount& rule, int position, const HostContext& host) {
  return {QString::number(position), PaymentName(rule.m_Payment, host),
          FromModuleText(rule.m_Gsm), Period(rule), SubPayment(rule.m_Params)};
}

}  // namespace velnor::ui
