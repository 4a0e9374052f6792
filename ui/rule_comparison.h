// TCompareDiscountForm: two rules side by side, parameter by parameter, a
// rule of the current list on the left and one of the new list on the right;
// rows that differ are pink. It only displays.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/discount_list.h"
#include "support/check_list.h"

class QFrame;
class QHideEvent;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QShowEvent;
class QWidget;

namespace velnor::ui {

class CheckListBinding;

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

private slots:
  void BitBtn1Click();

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
  // Whether the catalogue item of that name has sub-types by the table kind
  // of its code.
  bool HasSubPayments(const std::string& paymentName) const;

  void CreateControls();
  QWidget* CreateTitleStrip();
  QScrollArea* CreateScrollBox();
  QWidget* CreateBottomStrip();

  int32_t LeftIndex = 0;
  int32_t RightIndex = 0;
  CDiscountList& currentRules_;
  CDiscountList& newRules_;
  // The rows behind clb_days1 and clb_days2.
  CCheckList days1_;
  CCheckList days2_;
  std::unique_ptr<CheckListBinding> days1Binding_;
  std::unique_ptr<CheckListBinding> days2Binding_;

  QScrollArea* ScrollBox1;
  QFrame* P_Enable;
  QLabel* lb_Enable1;
  QLabel* lb_Enable2;
  QFrame* p_VidOpl;
  QLabel* lb_VidOpl1;
  QLabel* lb_VidOpl2;
  QLabel* lb_VidOpl_p01;
  QLabel* lb_VidOpl_p02;
  QFrame* p_vidGSM;
  QLabel* lb_VidGSM1;
  QLabel* lb_VidGSM2;
  QFrame* p_skidki;
  QPlainTextEdit* SkidkiMemo1;
  QPlainTextEdit* SkidkiMemo2;
  QFrame* p_week;
  QLabel* lb_AllWeek1;
  QLabel* lb_AllWeek2;
  QListWidget* clb_DayWeek1;
  QListWidget* clb_DayWeek2;
  QFrame* p_time;
  QLabel* lb_AllTime1;
  QLabel* lb_AllTime2;
  QLabel* lb_time1;
  QLabel* lb_time2;
  QFrame* p_days;
  QLabel* lb_days1;
  QLabel* lb_days2;
  QListWidget* clb_days1;
  QListWidget* clb_days2;
  QPushButton* BitBtn1;
};

}  // namespace velnor::ui
