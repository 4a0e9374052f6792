// TfmConfig: the main configuration dialog. The rules in force (left, read
// only) beside the configuration being prepared (right, editable), rows
// without an identical counterpart in red; create, edit, delete, compare,
// load, save, test, and finally write the new configuration to FileName.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

#include "engine/discount_list.h"

namespace velnor::ui {

class TfmItemConfig;
class TCompareDiscountForm;
class TTestForm;

class TfmConfig : public QDialog {
  Q_OBJECT

public:
  // The editor and the comparison dialog belong to the same configuration
  // call; `testForm` gives the module's one discount test dialog, created on
  // first use.
  TfmConfig(CDiscountList& currentRules, CDiscountList& newRules, TfmItemConfig& editor,
            TCompareDiscountForm& compare, std::function<TTestForm&()> testForm,
            QWidget* parent = nullptr);
  ~TfmConfig() override;

  // The file the "Записать" command writes (CP1251 module text).
  std::string FileName;

private:
  CDiscountList& currentRules_;
  CDiscountList& newRules_;
};

}  // namespace velnor::ui
