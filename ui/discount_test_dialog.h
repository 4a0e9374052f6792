// TTestForm: tries the rules on an imagined sale at a chosen date and time.
// While it is shown the host context's test clock is set, so every rule
// matching in the module uses the chosen moment. One instance lives until the
// module is unloaded.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "engine/discount_list.h"

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QFrame;
class QHideEvent;
class QLabel;
class QPushButton;
class QRadioButton;
class QShowEvent;
class QTimeEdit;

namespace velnor {
class CPayment;
struct CPaymentItem;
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
  void FormShow();
  void FormClose();
  void PaymentCBChange();
  // The calculation, shared by every control that changes the test sale.
  void RxSpinEdit1Change();
  void BitBtn1Click();

private:
  void CreateControls();
  void ConnectCalculation();
  // The calculation itself; failures reach the handler that ran it.
  void Calculate();
  HostContext& Host() const;
  const CPayment& Catalogue() const;
  // The sub-type names of a payment type: from the host (request 26) unless
  // office mode is on or the host registered no request callback, else from
  // the host's database.
  std::vector<std::string> SubTypeNames(const CPaymentItem& item) const;
  void ShowResult(const CDiscountItem* row);

  CDiscountList* currentRules_ = nullptr;
  CDiscountList* newRules_ = nullptr;
  // The context whose test clock this showing set, cleared on closing.
  HostContext* shownHost_ = nullptr;

  QFrame* Panel1;
  QLabel* Label4;
  QRadioButton* rb_AZS;
  QRadioButton* rb_Office;
  QLabel* Label5;
  QTimeEdit* DateTimePicker2;
  QDateEdit* DateTimePicker1;
  QLabel* Label1;
  QComboBox* PaymentCB;
  QComboBox* Param0CB;
  QLabel* Label2;
  QComboBox* ComboBox1;
  QLabel* Label3;
  QDoubleSpinBox* RxSpinEdit1;
  QLabel* StaticText1;
  QLabel* StaticText2;
  QFrame* Bevel1;
  QPushButton* BitBtn1;
};

}  // namespace velnor::ui
