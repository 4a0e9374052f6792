// TfmItemConfig: the rule editor. Prepared by the main dialog for a rule
// position in a rule list (or -1 for a new rule), then shown modally; "OK"
// builds a new rule from the controls and stores it in the list. A rule of
// the current rule list is only shown.
#pragma once

#include <QDialog>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>

#include "engine/discount_list.h"
#include "support/check_list.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;

namespace velnor {
class CPayment;
struct CPaymentItem;
}

namespace velnor::ui {

class CheckListBinding;

class TfmItemConfig : public QDialog {
  Q_OBJECT

public:
  // `currentRules` is the configuration in force: its rules open in view mode.
  explicit TfmItemConfig(CDiscountList& currentRules, QWidget* parent = nullptr);
  ~TfmItemConfig() override;

  // Raises velnor::Exception when the host has not given its payment types
  // (no Init yet), when its fuel name request fails, or when the rule cannot
  // be shown (a sub-type condition that is no array, a time that is no time).
  void PrepareEdit(int ruleIndex, CDiscountList& ruleList);

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private slots:
  // Fills the sub-payment choice of a payment type with sub-types. A failure
  // of the host or the database is shown in a box with its own text and
  // leaves only "ВСЕ".
  void PaymentCBChange();
  void AllTimeCBClick();
  void cbEveryDayClick();
  void cbHolidayClick();
  void SkidkiMemoChange();
  void btnAddDateClick();
  void btnDelDateClick();
  void SaveBtnClick();
  void CancelBtnClick();

private:
  void CreatePaymentControls();
  void CreateThresholdControls();
  void CreateTimeControls();
  void CreateDayListControls();
  void CreateButtons();
  void WireEvents();

  HostContext& Host() const { return currentRules_.Host(); }
  void LoadRuleToControls();
  // PaymentCBChange without its guard.
  void FillSubPayments();
  // Request 26, or the database when the host has none or is not asked.
  QStringList SubPaymentNames(const CPaymentItem& item) const;
  // The rule the controls describe; the threshold lines are rewritten in
  // normal form or marked on the way.
  std::unique_ptr<CDiscount> RuleFromControls();
  // The module's payment catalogue; raises before the host's Init.
  const CPayment& Catalogue() const;
  const CPaymentItem& PaymentItemOf(const QString& name) const;
  int32_t PaymentPositionOf(int32_t code) const;

  CDiscountList& currentRules_;

  int RuleIndex = -1;
  CDiscountList* RuleList = nullptr;
  bool Modified = false;

  // The special days being edited, shown in CheckListBox1.
  CCheckList dates_;
  std::unique_ptr<CheckListBinding> datesBinding_;

  QFrame* Panel1 = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QComboBox* PaymentCB = nullptr;
  QComboBox* Param0CB = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QComboBox* GSMCB = nullptr;
  QLabel* Label8 = nullptr;
  QPlainTextEdit* SkidkiMemo = nullptr;
  QCheckBox* EnabledCB = nullptr;
  QFrame* Bevel3 = nullptr;
  QGroupBox* GroupBox3 = nullptr;
  QCheckBox* AllTimeCB = nullptr;
  QLabel* Label1 = nullptr;
  QTimeEdit* BegTime1 = nullptr;
  QLabel* Label4 = nullptr;
  QTimeEdit* EndTime1 = nullptr;
  QCheckBox* cbEveryDay = nullptr;
  QCheckBox* cbPN = nullptr;
  QCheckBox* cbVT = nullptr;
  QCheckBox* cbSR = nullptr;
  QCheckBox* cbCH = nullptr;
  QCheckBox* cbPT = nullptr;
  QCheckBox* cbSB = nullptr;
  QCheckBox* cbVS = nullptr;
  QCheckBox* cbHoliday = nullptr;
  QListWidget* CheckListBox1 = nullptr;
  QPushButton* btnDelDate = nullptr;
  QSpinBox* seDay = nullptr;
  QComboBox* cmMonth = nullptr;
  QPushButton* btnAddDate = nullptr;
  QPushButton* SaveBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  // The day boxes by the calendar's day-of-week number less one (Sunday
  // first), the numbering of the rules' weekday bits (WeekdayBit).
  std::array<QCheckBox*, 7> dayBoxes_{};
};

}  // namespace velnor::ui
