// SPDX-License-Identifier: MIT
// TCompareDiscountForm: two rules side by side, parameter by parameter, a
// rule of the current list on the left and one of the new list on the right;
// rows that differ are pink. It only displays.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/discount_list.h"
#include "ui/rule_comparison_column.h"

class QHideEvent;
class QScrollArea;
class QShowEvent;
class QWidget;

namespace velnor::ui {

class TCompareDiscountForm : public QDialog {
  Q_OBJECT

public:
  TCompareDiscountForm(CDiscountList& currentRules, CDiscountList& newRules,
                       QWidget* parent = nullptr);
  ~TCompareDiscountForm() override;

  // Fills every row for the rule at `left` in the current list and the rule
  // at `right` in the new list. The caller then shows the dialog modally.
  void ShowRules(int left, int right);

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  // Fills the rows in the order of their steps; a failure stops the filling
  // there and goes to the log, the rows filled so far stay.
  void FillComparison();
  void FillActivity(const CDiscount& left, const CDiscount& right);
  void FillPayment(const CDiscount& left, const CDiscount& right);
  void FillFuel(const CDiscount& left, const CDiscount& right);
  void FillTime(const CDiscount& left, const CDiscount& right);
  void FillWeekdays(const CDiscount& left, const CDiscount& right);
  void FillCalendarDays(const CDiscount& left, const CDiscount& right);
  void FillThresholds(const CDiscount& left, const CDiscount& right);
  // The display name of the host payment list entry at a rule's position.
  std::string PaymentName(int32_t position) const;
  // Whether the catalogue item of that name has sub-types by the kind of its
  // base code.
  bool ShowsSubPayment(const std::string& paymentName) const;

  void CreateControls();
  QWidget* CreateTitleStrip();
  QScrollArea* CreateScrollBox();
  QWidget* CreateBottomStrip();

  CDiscountList& currentRules_;
  CDiscountList& newRules_;
  int32_t leftIndex_ = 0;   // in the current list
  int32_t rightIndex_ = 0;  // in the new list
  ComparisonPanels panels_;
  std::unique_ptr<RuleColumn> left_;
  std::unique_ptr<RuleColumn> right_;
};

}  // namespace velnor::ui
