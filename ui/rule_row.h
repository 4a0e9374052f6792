// SPDX-License-Identifier: MIT
// The texts of one rule's row in the main configuration dialog's lists.
#pragma once

#include <QStringList>

#include "engine/discount.h"
#include "support/host_context.h"

namespace velnor::ui {

// "№" (the position, from 0), "Вид оплаты" (the name of the host payment list
// entry at m_Payment; empty when there is no such entry), "ГСМ", "Период"
// ("с hh:nn по hh:nn") and "Примечание" (the sub-payment; empty when there is
// none).
QStringList RuleRowTexts(const CDiscount& rule, int position, const HostContext& host);

}  // namespace velnor::ui
