// SPDX-License-Identifier: MIT
#include "ui/rule_editor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTime>
#include <QTimeEdit>
#include <exception>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "engine/compare_time.h"
#include "engine/sub_payment_names.h"
#include "engine/texts.h"
#include "platform/message_box.h"
#include "support/payment_catalogue.h"
#include "ui/check_list_binding.h"
#include "chart/fonts.h"
#include "ui/form_builder.h"
#include "ui/guarded.h"
#include "chart/qt_text.h"
#include "ui/time_box.h"
#include "velnor7/datetime.h"
#include "velnor7/exception.h"

namespace velnor::ui {
namespace {

using platform::MbButtons;
using platform::MbIcon;

// Treats the literal as UTF-8.
QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// Converts the text and caption to module text before showing the platform message box, and
// returns the button pressed.
platform::MbResult Say(const char* text, const char* caption, MbButtons buttons = MbButtons::Ok,
                       MbIcon icon = MbIcon::None, unsigned flags = platform::kMbNone) {
  return platform::ShowMessageBox(ToModuleText(Text(text)), ToModuleText(Text(caption)), buttons,
                                  icon, flags);
}

// The TimeBox is 65 × 21 and shows hours and minutes only.
QTimeEdit* PlaceTimePicker(QWidget* parent, const char* name, QPoint topLeft) {
  auto* picker = Place<TimeBox>(parent, name, {topLeft, QSize(65, 21)});
  picker->setDisplayFormat(QStringLiteral("HH:mm"));
  return picker;
}

// The item equal to `text` (letter case ignored) is chosen; a text the list
// does not offer is appended and chosen, so that a stored value stays visible.
void SelectOrAppend(QComboBox& combo, const QString& text) {
  // MatchFixedString compares case-insensitively, so a stored value that differs only in letter
  // case selects the existing item instead of adding a new one.
  int index = combo.findText(text, Qt::MatchFixedString);
  if (index < 0) {
    combo.addItem(text);
    index = combo.count() - 1;
  }
  combo.setCurrentIndex(index);
}

void FillCombo(QComboBox& combo, const std::vector<std::string>& names) {
  // The combo is cleared first, so filling it again on every PrepareEdit does not duplicate items.
  combo.clear();
  for (const std::string& name : names) combo.addItem(FromModuleText(name));
}

// TimeOfDay and TimeValue convert between TDateTime and QTime through DecodeTime and EncodeTime,
// keeping milliseconds.
QTime TimeOfDay(TDateTime value) {
  const TimeParts time = DecodeTime(value);
  return QTime(time.hour, time.minute, time.second, time.msec);
}

TDateTime TimeValue(const QTime& time) {
  return EncodeTime(time.hour(), time.minute(), time.second(), time.msec());
}

// The memo's lines as a memo control counts them: none when it is empty, and
// a closing line break opens no further line.
std::vector<std::string> MemoLines(const QPlainTextEdit& memo) {
  // Raw text keeps the characters as typed (a no-break space stays one).
  QString text = memo.document()->toRawText();
  // Unicode paragraph and line separators become '\n' before the text is split.
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  std::vector<std::string> lines;
  if (text.isEmpty()) return lines;
  QStringList parts = text.split(QLatin1Char('\n'));
  // Example: "a\nb\n" splits into "a", "b", "" and keeps 2 lines. "\n" alone gives one empty line,
  // and an empty text has already returned none.
  if (parts.size() > 1 && parts.back().isEmpty()) parts.removeLast();
  for (const QString& part : parts) lines.push_back(ToModuleText(part));
  return lines;
}

// The length of the mark ItemsFromStrings leaves at the end of a threshold
// line it takes no row from (kErrorMark, kExistsMark); 0 for any other line.
qsizetype MarkLength(const std::string& line) {
  // Only these two marks are checked, and the length of the first one that ends the line is
  // returned.
  for (const std::string* mark : {&kErrorMark, &kExistsMark}) {
    if (line.ends_with(*mark)) return static_cast<qsizetype>(mark->size());
  }
  return 0;
}

// The 0-based numbers of the memo's marked lines.
std::vector<int> MarkedLines(const QPlainTextEdit& memo) {
  const std::vector<std::string> lines = MemoLines(memo);
  std::vector<int> marked;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (MarkLength(lines[i]) > 0) marked.push_back(static_cast<int>(i));
  }
  return marked;
}

// The operator's text of a marked line, numbered from 1 as the operator
// counts lines.
QString NumberedLine(const QPlainTextEdit& memo, int line) {
  QString text = memo.document()->findBlockByNumber(line).text();
  text.chop(MarkLength(ToModuleText(text)));
  return QStringLiteral("%1: %2").arg(line + 1).arg(text);
}

// Joins the lines with '\n'. RuleFromControls uses this to write back the lines after
// ItemsFromStrings has marked them.
void SetMemoLines(QPlainTextEdit& memo, const std::vector<std::string>& lines) {
  QStringList texts;
  for (const std::string& line : lines) texts << FromModuleText(line);
  memo.setPlainText(texts.join(QLatin1Char('\n')));
}

// An input's background in the application's colour of `role`.
void SetFieldBackground(QWidget& widget, QPalette::ColorRole role) {
  // Only the Base role of this widget's own palette changes. The disabled time pickers take the
  // Button colour.
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Base, QApplication::palette().color(role));
  widget.setPalette(palette);
}

}  // namespace

// Construction order: the panel holds the input groups, CreateTimeControls returns the group box
// the day list goes into, and the binding needs datesView_. WireEvents comes last, so setting up
// the controls marks nothing as modified.
TfmItemConfig::TfmItemConfig(CDiscountList& currentRules, QWidget* parent)
    : QDialog(parent), currentRules_(currentRules) {
  setObjectName(QStringLiteral("fmItemConfig"));
  setWindowTitle(QStringLiteral("Настройка бонусов и скидок"));
  setFont(FormFont());
  // Fixed-size dialog: the input panel is 361 high, with the buttons below it.
  setFixedSize(384, 404);
  inputsPanel_ = Place<QFrame>(this, "Panel1", {0, 0, 384, 361});
  CreatePaymentControls();
  CreateThresholdControls();
  CreateDayListControls(CreateTimeControls());
  CreateButtons();
  KeepControlsOffGroupFrames(this);
  datesBinding_ = std::make_unique<CheckListBinding>(dates_, *datesView_);
  WireEvents();
}

TfmItemConfig::~TfmItemConfig() = default;

void TfmItemConfig::CreatePaymentControls() {
  auto* payment = Place<QGroupBox>(inputsPanel_, "GroupBox1", QStringLiteral("Вид оплаты"),
                                   {8, 8, 161, 81});
  paymentCombo_ = Place<QComboBox>(payment, "PaymentCB", {8, 16, 145, 21});
  subPaymentCombo_ = Place<QComboBox>(payment, "Param0CB", {8, 44, 145, 21});
  // Starts hidden; FillSubPayments shows it only for a payment type that has sub-types.
  subPaymentCombo_->hide();
  auto* fuel = Place<QGroupBox>(inputsPanel_, "GroupBox2", QStringLiteral("ГСМ"), {8, 98, 161, 47});
  fuelCombo_ = Place<QComboBox>(fuel, "GSMCB", {8, 16, 145, 21});
}

void TfmItemConfig::CreateThresholdControls() {
  PlaceLabel(inputsPanel_, "Label8", QStringLiteral("Пороговые скидки и бонусы:"), {16, 166});
  thresholdEdit_ = Place<QPlainTextEdit>(inputsPanel_, "SkidkiMemo", {16, 185, 145, 137});
  // Tab moves on, as in the form's other controls: a tab character would
  // make the line unreadable.
  thresholdEdit_->setTabChangesFocus(true);
  thresholdEdit_->setToolTip(
      QStringLiteral("Здесь указываются скидки задаваемые в процентах для каждого \n"
                     "вида оплаты, например:\n"
                     "1.00 = 5%\n"
                     "10.00 = 10%\n"
                     "означает, что начиная с 1го литра действует скидка в 5%,\n"
                     "а если заказано больше 10, то скидка - 10 %!"));
  enabledCheck_ =
      Place<QCheckBox>(inputsPanel_, "EnabledCB", QStringLiteral("Вкл."), {16, 328, 89, 17});
  auto* line = Place<QFrame>(inputsPanel_, "Bevel3", {8, 352, 369, 2});
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
}

QWidget* TfmItemConfig::CreateTimeControls() {
  auto* time = Place<QGroupBox>(inputsPanel_, "GroupBox3", QStringLiteral("Время действия"),
                                {176, 8, 201, 337});
  allDayCheck_ =
      Place<QCheckBox>(time, "AllTimeCB", QStringLiteral("Круглосуточно"), {8, 16, 153, 17});
  beginLabel_ = PlaceLabel(time, "Label1", QStringLiteral("с"), {16, 42});
  beginTime_ = PlaceTimePicker(time, "BegTime1", {32, 40});
  endLabel_ = PlaceLabel(time, "Label4", QStringLiteral("по"), {110, 42});
  endTime_ = PlaceTimePicker(time, "EndTime1", {128, 40});
  everyDayCheck_ =
      Place<QCheckBox>(time, "cbEveryDay", QStringLiteral("Ежедневно"), {8, 72, 97, 17});
  const auto weekday = [time](const char* name, const QString& caption, QPoint topLeft) {
    return Place<QCheckBox>(time, name, caption, {topLeft, QSize(36, 17)});
  };
  QCheckBox* monday = weekday("cbPN", QStringLiteral("ПН"), {16, 96});
  QCheckBox* tuesday = weekday("cbVT", QStringLiteral("ВТ"), {54, 96});
  QCheckBox* wednesday = weekday("cbSR", QStringLiteral("СР"), {92, 96});
  QCheckBox* thursday = weekday("cbCH", QStringLiteral("ЧТ"), {16, 120});
  QCheckBox* friday = weekday("cbPT", QStringLiteral("ПТ"), {54, 120});
  QCheckBox* saturday = weekday("cbSB", QStringLiteral("СБ"), {92, 120});
  QCheckBox* sunday = weekday("cbVS", QStringLiteral("ВС"), {130, 120});
  // Sunday comes first, so index i holds calendar day i + 1 and WeekdayBit(i + 1). Example: Monday
  // at index 1 uses WeekdayBit(2).
  weekdayChecks_ = {sunday, monday, tuesday, wednesday, thursday, friday, saturday};
  return time;
}

void TfmItemConfig::CreateDayListControls(QWidget* time) {
  dayListCheck_ = Place<QCheckBox>(time, "cbHoliday", QStringLiteral("Список включения/выключения"),
                                   {8, 149, 185, 17});
  datesView_ = Place<QListWidget>(time, "CheckListBox1", {16, 168, 121, 137});
  deleteDateButton_ =
      Place<QPushButton>(time, "btnDelDate", QStringLiteral("Удалить"), {139, 284, 57, 21});
  daySpin_ = Place<QSpinBox>(time, "seDay", {16, 308, 41, 22});
  // The range 1 to 31 does not depend on the chosen month.
  daySpin_->setRange(1, 31);
  monthCombo_ = Place<QComboBox>(time, "cmMonth", {56, 308, 81, 21});
  // The month combo is editable but typed text is never inserted as an item. AddDate rejects text
  // that matches no month.
  monthCombo_->setEditable(true);
  monthCombo_->setInsertPolicy(QComboBox::NoInsert);
  // MonthNames is read from index 1 to 12, so combo index 0 is month 1.
  for (int month = 1; month <= 12; ++month) monthCombo_->addItem(FromModuleText(MonthNames[month]));
  addDateButton_ =
      Place<QPushButton>(time, "btnAddDate", QStringLiteral("Добавить"), {139, 308, 57, 21});
}

void TfmItemConfig::CreateButtons() {
  okButton_ = Place<QPushButton>(this, "SaveBtn", QStringLiteral("OK"), {205, 367, 83, 25});
  // Enter presses OK.
  okButton_->setDefault(true);
  cancelButton_ =
      Place<QPushButton>(this, "CancelBtn", QStringLiteral("Отмена"), {294, 367, 83, 25});
}

// Check boxes run their handlers on every change of state, also one made from
// code; the combo boxes only when the operator chooses, since the handlers
// refill them.
void TfmItemConfig::WireEvents() {
  // activated fires only on the operator's choice. setCurrentIndex in PrepareEdit does not refill
  // the sub-types, so PrepareEdit and LoadRuleToControls call OfferSubPayments themselves.
  connect(paymentCombo_, &QComboBox::activated, this, &TfmItemConfig::OfferSubPayments);
  for (QComboBox* combo : {subPaymentCombo_, fuelCombo_})
    connect(combo, &QComboBox::activated, this, &TfmItemConfig::MarkModified);
  for (QTimeEdit* picker : {beginTime_, endTime_})
    connect(picker, &QTimeEdit::timeChanged, this, &TfmItemConfig::MarkModified);
  connect(thresholdEdit_, &QPlainTextEdit::textChanged, this, &TfmItemConfig::MarkModified);
  for (QCheckBox* box : weekdayChecks_)
    connect(box, &QCheckBox::toggled, this, &TfmItemConfig::MarkModified);
  connect(enabledCheck_, &QCheckBox::toggled, this, &TfmItemConfig::MarkModified);
  // A click on a row, and a tick changed by mouse or keyboard.
  connect(datesView_, &QListWidget::itemClicked, this, &TfmItemConfig::MarkModified);
  connect(datesView_, &QListWidget::itemChanged, this, &TfmItemConfig::MarkModified);
  // These handlers also call MarkModified, so changes made from code in PrepareEdit set modified_.
  // PrepareEdit resets it at the end.
  connect(allDayCheck_, &QCheckBox::toggled, this, &TfmItemConfig::EnableTimeWindow);
  connect(everyDayCheck_, &QCheckBox::toggled, this, &TfmItemConfig::EnableWeekdays);
  connect(dayListCheck_, &QCheckBox::toggled, this, &TfmItemConfig::EnableDayList);
  connect(addDateButton_, &QPushButton::clicked, this, &TfmItemConfig::AddDate);
  connect(deleteDateButton_, &QPushButton::clicked, this, &TfmItemConfig::DeleteSelectedDate);
  connect(okButton_, &QPushButton::clicked, this, &TfmItemConfig::StoreRule);
  connect(cancelButton_, &QPushButton::clicked, this, &TfmItemConfig::CancelEditing);
}

// A negative ruleIndex starts a new rule. Any other index loads that rule of ruleList. The payment
// and fuel combos are refilled each time.
void TfmItemConfig::PrepareEdit(int ruleIndex, CDiscountList& ruleList) {
  ruleIndex_ = ruleIndex;
  ruleList_ = &ruleList;
  std::vector<std::string> names;
  Catalogue().FillRuleNames(names);
  FillCombo(*paymentCombo_, names);
  ruleList_->FillFuelNames(names);
  FillCombo(*fuelCombo_, names);
  // The inputs for adding a date start at day 1 of the first month.
  monthCombo_->setCurrentIndex(0);
  daySpin_->setValue(1);
  if (ruleIndex_ < 0) {
    paymentCombo_->setCurrentIndex(0);
    OfferSubPayments();
    // The inputs hidden behind the all-day and every-day boxes start from the
    // whole day and every weekday, not from the rule edited before.
    beginTime_->setTime(QTime(0, 0));
    endTime_->setTime(QTime(23, 59));
    for (QCheckBox* box : weekdayChecks_) box->setChecked(true);
    // setChecked emits no toggled when the state does not change, so EnableTimeWindow,
    // EnableWeekdays and EnableDayList are called explicitly.
    allDayCheck_->setChecked(true);
    EnableTimeWindow();
    fuelCombo_->setCurrentIndex(0);
    enabledCheck_->setChecked(true);
    thresholdEdit_->clear();
    // The old rows are cleared and the default dates filled into dates_, and then Load shows them
    // in the list.
    datesBinding_->ClearDates();
    FillDefaultDates(dates_.m_Rows);
    datesBinding_->Load();
    everyDayCheck_->setChecked(true);
    dayListCheck_->setChecked(false);
    EnableWeekdays();
    EnableDayList();
  } else {
    LoadRuleToControls();
  }
  // A rule of the current list is shown read-only: the inputs and OK are disabled, and only Cancel
  // stays usable.
  const bool editable = ruleList_ != &currentRules_;
  inputsPanel_->setEnabled(editable);
  okButton_->setEnabled(editable);
  // Reset last, because the handlers triggered above have already set it.
  modified_ = false;
}

void TfmItemConfig::LoadRuleToControls() {
  CDiscount& rule = *ruleList_->Get(ruleIndex_);
  const HostPaymentList* payments = Host().paymentList;
  int payment = -1;
  // Without a host list, or with the rule's position outside it, `payment` stays -1 and the combo
  // shows no selection.
  if (payments != nullptr && rule.m_Payment >= 0 && rule.m_Payment < payments->Count()) {
    payment = paymentCombo_->findText(FromModuleText(payments->Name(rule.m_Payment)),
                                      Qt::MatchFixedString);
  }
  paymentCombo_->setCurrentIndex(payment);
  // Refills and shows or hides the sub-type combo for the payment just selected, before the rule's
  // sub-type is selected in it.
  OfferSubPayments();
  if (!subPaymentCombo_->isHidden()) {
    // This writes into the rule in the list itself, not only into the controls: Null parameters
    // become a one-element array holding the all-text.
    if (rule.m_Params.IsNull()) rule.m_Params = Variant::ArrayOf({Variant(kAllText)});
    // A condition without element 0 (an array the host gave other bounds)
    // offers no sub-type to select.
    if (const Variant* element = rule.SubType().Element()) {
      SelectOrAppend(*subPaymentCombo_, FromModuleText(element->ToString()));
    } else {
      subPaymentCombo_->setCurrentIndex(-1);
    }
  }
  SelectOrAppend(*fuelCombo_, FromModuleText(rule.m_Gsm));

  const bool allDay = IsAllDay(rule.m_BegTime, rule.m_EndTime);
  allDayCheck_->setChecked(allDay);
  // All-day shows both pickers at 00:00, and they are disabled by EnableTimeWindow below.
  beginTime_->setTime(allDay ? QTime(0, 0) : TimeOfDay(rule.m_BegTime));
  endTime_->setTime(allDay ? QTime(0, 0) : TimeOfDay(rule.m_EndTime));

  const bool everyDay = rule.m_Days == kAllWeekdays;
  everyDayCheck_->setChecked(everyDay);
  for (size_t i = 0; i < weekdayChecks_.size(); ++i) {
    const uint8_t bit = WeekdayBit(static_cast<int>(i) + 1);
    // A rule valid every day leaves all seven boxes unticked.
    weekdayChecks_[i]->setChecked(!everyDay && (rule.m_Days & bit) == bit);
  }
  enabledCheck_->setChecked(rule.m_Enabled);

  std::vector<std::string> lines;
  rule.ItemsToStrings(lines);
  SetMemoLines(*thresholdEdit_, lines);

  rule.m_DayList.ToCheckList(dates_);
  datesBinding_->Load();
  dayListCheck_->setChecked(rule.m_DayList.m_Enabled);

  // Called explicitly, because setChecked with an unchanged state emits no toggled signal.
  EnableTimeWindow();
  EnableWeekdays();
  EnableDayList();
}

void TfmItemConfig::OfferSubPayments() {
  Guarded([this] { FillSubPayments(); });
}

void TfmItemConfig::FillSubPayments() {
  // PaymentItemOf throws when the host has given no catalogue.
  const CPaymentItem& item = PaymentItemOf(paymentCombo_->currentText());
  subPaymentCombo_->setVisible(HasSubPayments(item, kRuleEditorSubPayments.kind));
  // When hidden, the combo keeps its old items and no sub-type names are looked up.
  if (subPaymentCombo_->isHidden()) return;
  subPaymentCombo_->clear();
  // The all-text item is always index 0 and is selected at the end, even when the names could not
  // be read.
  subPaymentCombo_->addItem(FromModuleText(kAllText));
  const std::optional<std::vector<std::string>> names =
      SubPaymentNames(Host(), item.m_Code, kRuleEditorSubPayments);
  if (names) {
    for (const std::string& name : *names) subPaymentCombo_->addItem(FromModuleText(name));
  } else {
    Say("Удален или неправильно настроен вид оплаты для выбранной скидки!", "", MbButtons::Ok,
        MbIcon::None, platform::kMbTopMost);
  }
  subPaymentCombo_->setCurrentIndex(0);
}

void TfmItemConfig::EnableTimeWindow() {
  MarkModified();
  // The pickers and their labels are usable only when the rule is not all-day.
  const bool window = !allDayCheck_->isChecked();
  for (QWidget* control :
       std::initializer_list<QWidget*>{beginTime_, endTime_, beginLabel_, endLabel_})
    control->setEnabled(window);
  // Disabled pickers take the Button background, and enabled ones the normal Base background.
  for (QTimeEdit* picker : {beginTime_, endTime_})
    SetFieldBackground(*picker, window ? QPalette::Base : QPalette::Button);
}

void TfmItemConfig::EnableWeekdays() {
  for (QCheckBox* box : weekdayChecks_) box->setEnabled(!everyDayCheck_->isChecked());
  MarkModified();
}

void TfmItemConfig::EnableDayList() {
  const bool inForce = dayListCheck_->isChecked();
  for (QWidget* control : std::initializer_list<QWidget*>{
           datesView_, deleteDateButton_, addDateButton_, monthCombo_, daySpin_})
    control->setEnabled(inForce);
  MarkModified();
}

void TfmItemConfig::MarkModified() { modified_ = true; }

void TfmItemConfig::AddDate() {
  // The month combo box is editable: a typed text that names no month would
  // make a date without a month, which no day of a year can match.
  const int month = monthCombo_->findText(monthCombo_->currentText(), Qt::MatchFixedString);
  if (month < 0) {
    Say("Выберите месяц из списка.", "Бонусы и скидки");
    return;
  }
  Guarded([&] { datesBinding_->AddDate(daySpin_->value(), month + 1); });
}

void TfmItemConfig::DeleteSelectedDate() {
  const QList<QListWidgetItem*> selected = datesView_->selectedItems();
  // With nothing selected the button does nothing.
  if (selected.isEmpty()) return;
  // Only the first selected row is removed.
  Guarded([&] { datesBinding_->RemoveRow(datesView_->row(selected.front())); });
}

void TfmItemConfig::StoreRule() {
  try {
    // RuleFromControls comes first. Its ItemsFromStrings marks the lines it cannot take, and
    // SetMemoLines writes them back into the memo, where RefuseMarkedLines finds them. Swapping
    // the two calls would find no marks.
    std::unique_ptr<CDiscount> rule = RuleFromControls();
    if (RefuseMarkedLines()) return;
    // Stored: the binding's dates are cleared and the dialog accepts. Conflict: a warning is shown
    // and the dialog stays open. Store failure: the dialog stays open without a message.
    switch (ruleList_->Store(rule, ruleIndex_)) {
      case CDiscountList::kStored:
        datesBinding_->ClearDates();
        accept();
        break;
      case CDiscountList::kConflict:
        Say("Пересечение временных интервалов.", "Error", MbButtons::Ok, MbIcon::Warning);
        break;
      case CDiscountList::kStoreFailed:
        break;
    }
  } catch (const std::exception&) {
    Say("Ошибка при конвертировании данных", "Ошибка", MbButtons::Ok, MbIcon::Error);
  }
}

bool TfmItemConfig::RefuseMarkedLines() {
  const std::vector<int> marked = MarkedLines(*thresholdEdit_);
  if (marked.empty()) return false;
  QStringList text;
  // The heading and closing sentence use the singular for one marked line and the plural for
  // several.
  text << (marked.size() == 1 ? QStringLiteral("Не удалось прочитать строку порогов:")
                              : QStringLiteral("Не удалось прочитать строки порогов:"));
  for (int line : marked) text << NumberedLine(*thresholdEdit_, line);
  text << (marked.size() == 1
               ? QStringLiteral("Исправьте или удалите её: правило не сохранено.")
               : QStringLiteral("Исправьте или удалите их: правило не сохранено."));
  platform::ShowMessageBox(ToModuleText(text.join(QLatin1Char('\n'))), kBoxCaption,
                           MbButtons::Ok, MbIcon::Warning);
  // Selects the whole first marked line, from the start of its block to its end, and gives the
  // memo focus so the operator can correct it.
  QTextCursor cursor(thresholdEdit_->document()->findBlockByNumber(marked.front()));
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  thresholdEdit_->setTextCursor(cursor);
  thresholdEdit_->setFocus(Qt::OtherFocusReason);
  return true;
}

std::unique_ptr<CDiscount> TfmItemConfig::RuleFromControls() {
  // PrepareEdit must be called before a rule can be read from the controls.
  if (ruleList_ == nullptr) throw Exception("Rule editor: no rule list prepared");
  auto rule = std::make_unique<CDiscount>();
  rule->m_Gsm = ToModuleText(fuelCombo_->currentText());
  // Parameters are always a one-element array. A hidden sub-type combo stores the all-text.
  rule->m_Params = Variant::ArrayOf({Variant(
      subPaymentCombo_->isHidden() ? kAllText : ToModuleText(subPaymentCombo_->currentText()))});
  // The payment is stored as a position in the host list, found from the catalogue item's code.
  rule->m_Payment = PaymentPositionOf(PaymentItemOf(paymentCombo_->currentText()).m_Code);
  if (allDayCheck_->isChecked()) {
    rule->m_BegTime = EncodeTime(0, 0, 0);
    // All-day is stored as 00:00:00 to 23:59:59.
    rule->m_EndTime = EncodeTime(23, 59, 59);
  } else {
    rule->m_BegTime = TimeValue(beginTime_->time());
    rule->m_EndTime = TimeValue(endTime_->time());
  }
  // Every day stores kAllWeekdays. Otherwise the ticked boxes' bits are ORed together, and with no
  // box ticked the value stays 0.
  rule->m_Days = 0;
  if (everyDayCheck_->isChecked()) {
    rule->m_Days = kAllWeekdays;
  } else {
    for (size_t i = 0; i < weekdayChecks_.size(); ++i) {
      if (weekdayChecks_[i]->isChecked()) rule->m_Days |= WeekdayBit(static_cast<int>(i) + 1);
    }
  }
  rule->m_Enabled = enabledCheck_->isChecked();
  std::vector<std::string> lines = MemoLines(*thresholdEdit_);
  rule->ItemsFromStrings(lines);
  SetMemoLines(*thresholdEdit_, lines);
  // Read copies the list widget's rows and ticks into dates_ before FromCheckList converts them.
  datesBinding_->Read();
  rule->m_DayList.FromCheckList(dates_);
  rule->m_DayList.m_Enabled = dayListCheck_->isChecked();
  return rule;
}

void TfmItemConfig::CancelEditing() {
  // An unmodified dialog closes without a question. After a confirmed cancel the binding's dates
  // are cleared, and answering No keeps the dialog open.
  if (modified_) {
    if (Say("Отменить изменения?", "Бонусы и скидки", MbButtons::YesNo, MbIcon::Warning) !=
        platform::MbResult::Yes)
      return;
    datesBinding_->ClearDates();
  }
  reject();
}

const CPayment& TfmItemConfig::Catalogue() const {
  if (Host().catalogue == nullptr)
    throw Exception("Rule editor: the host has not given its payment types (no Init yet)");
  return *Host().catalogue;
}

const CPaymentItem& TfmItemConfig::PaymentItemOf(const QString& name) const {
  return Catalogue().FindByName(ToModuleText(name));
}

// The first host payment list entry with the code; 0 when none has it.
int32_t TfmItemConfig::PaymentPositionOf(int32_t code) const {
  const HostPaymentList* payments = Host().paymentList;
  // With no host list, or no entry with this code, position 0 is used.
  if (payments == nullptr) return 0;
  for (int i = 0; i < payments->Count(); ++i) {
    if (payments->Code(i) == code) return i;
  }
  return 0;
}

void TfmItemConfig::showEvent(QShowEvent* event) {
  // Centres the dialog on the available area of its screen before the base class shows it.
  if (const QScreen* desktop = screen())
    move(desktop->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  QDialog::showEvent(event);
}

// Esc is the "Отмена" button, with its question; the window's close button
// closes without one.
void TfmItemConfig::keyPressEvent(QKeyEvent* event) {
  // Only a bare Esc is redirected. Esc with a modifier goes to QDialog's own handling.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    cancelButton_->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace velnor::ui
