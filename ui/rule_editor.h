// SPDX-License-Identifier: MIT
// TfmItemConfig: the rule editor. Prepared by the main dialog for a rule
// position in a rule list (or -1 for a new rule), then shown modally; "OK"
// builds a new rule from the controls and stores it in the list. A rule of
// the current rule list is only shown.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <memory>

#include "engine/discount_list.h"
#include "support/check_list.h"

class QCheckBox;
class QComboBox;
class QFrame;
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
  void OfferSubPayments();
  // The time window inputs are enabled unless the rule runs all day.
  void EnableTimeWindow();
  // The weekday boxes are enabled unless the rule runs every day.
  void EnableWeekdays();
  // The special day inputs are enabled while the day list is in force.
  void EnableDayList();
  void MarkModified();
  void AddDate();
  void DeleteSelectedDate();
  // "OK": stores the rule the controls describe and closes, unless a
  // threshold line is marked or the list refuses the rule.
  void StoreRule();
  // "Отмена": asks when there are changes, then closes.
  void CancelEditing();

private:
  void CreatePaymentControls();
  void CreateThresholdControls();
  // The time group, which also holds the day list.
  QWidget* CreateTimeControls();
  void CreateDayListControls(QWidget* timeGroup);
  void CreateButtons();
  void WireEvents();

  HostContext& Host() const { return currentRules_.Host(); }
  void LoadRuleToControls();
  // OfferSubPayments without its guard.
  void FillSubPayments();
  // The rule the controls describe; the threshold lines are rewritten in
  // normal form or marked on the way.
  std::unique_ptr<CDiscount> RuleFromControls();
  // After RuleFromControls: when a threshold line is marked (unreadable, or a
  // level already there), says which (the marks stay in the memo, the first
  // such line is selected) and returns true, so that nothing is stored and
  // the operator's line does not vanish; false when every line gave a row.
  bool RefuseMarkedLines();
  // The module's payment catalogue; raises before the host's Init.
  const CPayment& Catalogue() const;
  const CPaymentItem& PaymentItemOf(const QString& name) const;
  int32_t PaymentPositionOf(int32_t code) const;

  CDiscountList& currentRules_;

  // Position of the edited rule in ruleList_; -1 for a new rule.
  int ruleIndex_ = -1;
  // The list the rule belongs to or will be added to.
  CDiscountList* ruleList_ = nullptr;
  // An input changed since the editor was prepared.
  bool modified_ = false;

  // The special days being edited, shown in datesView_.
  CCheckList dates_;
  std::unique_ptr<CheckListBinding> datesBinding_;

  // Every input; disabled while a rule in force is only shown.
  QFrame* inputsPanel_ = nullptr;
  QComboBox* paymentCombo_ = nullptr;
  QComboBox* subPaymentCombo_ = nullptr;
  QComboBox* fuelCombo_ = nullptr;
  QPlainTextEdit* thresholdEdit_ = nullptr;
  QCheckBox* enabledCheck_ = nullptr;
  QCheckBox* allDayCheck_ = nullptr;
  QLabel* beginLabel_ = nullptr;
  QTimeEdit* beginTime_ = nullptr;
  QLabel* endLabel_ = nullptr;
  QTimeEdit* endTime_ = nullptr;
  QCheckBox* everyDayCheck_ = nullptr;
  // The weekday boxes by the calendar's day-of-week number less one (Sunday
  // first), the numbering of the rules' weekday bits (WeekdayBit).
  std::array<QCheckBox*, 7> weekdayChecks_{};
  QCheckBox* dayListCheck_ = nullptr;
  QListWidget* datesView_ = nullptr;
  QPushButton* deleteDateButton_ = nullptr;
  QSpinBox* daySpin_ = nullptr;
  QComboBox* monthCombo_ = nullptr;
  QPushButton* addDateButton_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
};

}  // namespace velnor::ui
