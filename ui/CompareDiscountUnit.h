// TCompareDiscountForm: two rules side by side, parameter by parameter, a
// rule of the current list on the left and one of the new list on the right;
// rows that differ are pink. It only displays.
#pragma once

#include <QDialog>

#include "engine/discount_list.h"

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

private:
  CDiscountList& currentRules_;
  CDiscountList& newRules_;
};

}  // namespace velnor::ui
