// TfmItemConfig: the rule editor. Prepared by the main dialog for a rule
// position in a rule list (or -1 for a new rule), then shown modally; "OK"
// builds a new rule from the controls and stores it in the list. A rule of
// the current rule list is only shown.
#pragma once

#include <QDialog>

#include "engine/discount_list.h"

namespace velnor::ui {

class TfmItemConfig : public QDialog {
  Q_OBJECT

public:
  // `currentRules` is the configuration in force: its rules open in view mode.
  explicit TfmItemConfig(CDiscountList& currentRules, QWidget* parent = nullptr);
  ~TfmItemConfig() override;

  void PrepareEdit(int ruleIndex, CDiscountList& ruleList);

private:
  CDiscountList& currentRules_;
};

}  // namespace velnor::ui
