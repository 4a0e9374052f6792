// SPDX-License-Identifier: MIT
// TTestForm: tries the rules on an imagined sale at a chosen date and time.
// While it is shown the host context's test clock is set, so every rule
// matching in the module uses the chosen moment. One instance lives until the
// module is unloaded.
#pragma once

#include <QDialog>
#include <optional>

#include "engine/discount_list.h"

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QHideEvent;
class QLabel;
class QRadioButton;
class QShowEvent;
class QTimeEdit;

namespace velnor {
class CPayment;
}  // namespace velnor

namespace velnor::ui {

class TTestForm : public QDialog {
  Q_OBJECT

public:
  explicit TTestForm(QWidget* parent = nullptr);
  ~TTestForm() override;

  // The lists the radio buttons choose between; set before every showing
  // (the new rule list is replaced by every configuration call).
  void SetRuleLists(CDiscountList& currentRules, CDiscountList& newRules);

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private slots:
  // The sub-type choice follows the chosen payment type; then the sale is
  // calculated again.
  void OfferSubTypes();
  // The calculation, shared by every control that changes the test sale.
  void Recalculate();

private:
  void CreateControls();
  void ConnectCalculation();
  // Every showing: the test clock set, the pickers at the current moment,
  // the payment and fuel lists filled afresh; nothing calculated.
  void StartTest();
  // Every closing: the test clock cleared.
  void EndTest();
  // The calculation itself; failures reach the handler that ran it.
  void Calculate();
  HostContext& Host() const;
  const CPayment& Catalogue() const;
  void ShowResult(const CDiscountItem* row);

  CDiscountList* currentRules_ = nullptr;
  CDiscountList* newRules_ = nullptr;
  // The test clock of this showing, set while the dialog is shown.
  std::optional<TestClockScope> testClock_;

  QRadioButton* currentRulesRadio_;
  QRadioButton* newRulesRadio_;
  QTimeEdit* timePicker_;
  QDateEdit* datePicker_;
  QComboBox* paymentCombo_;
  QComboBox* subTypeCombo_;
  QComboBox* fuelCombo_;
  QDoubleSpinBox* litresSpin_;
  QLabel* resultKindText_;   // "Скидка: " or "Бонус: "
  QLabel* resultValueText_;  // the discount or bonus, or "нет"
};

}  // namespace velnor::ui
