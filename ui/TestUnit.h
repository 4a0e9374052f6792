// TTestForm: tries the rules on an imagined sale at a chosen date and time.
// While it is shown the host context's test clock is set, so every rule
// matching in the module uses the chosen moment. One instance lives until the
// module is unloaded.
#pragma once

#include <QDialog>

#include "engine/discount_list.h"

namespace velnor::ui {

class TTestForm : public QDialog {
  Q_OBJECT

public:
  explicit TTestForm(QWidget* parent = nullptr);
  ~TTestForm() override;

  // The lists the radio buttons choose between; set before every showing
  // (the new rule list is replaced by every configuration call).
  void SetRuleLists(CDiscountList& currentRules, CDiscountList& newRules);

private:
  CDiscountList* currentRules_ = nullptr;
  CDiscountList* newRules_ = nullptr;
};

}  // namespace velnor::ui
