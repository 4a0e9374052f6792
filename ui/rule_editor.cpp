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
#include <QTextDocument>
#include <QTime>
#include <QTimeEdit>
#include <exception>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/compare_time.h"
#include "engine/sub_payment_names.h"
#include "engine/texts.h"
#include "platform/message_box.h"
#include "support/payment_catalogue.h"
#include "ui/check_list_binding.h"
#include "ui/fonts.h"
#include "ui/guarded.h"
#include "ui/qt_text.h"
#include "velnor7/datetime.h"
#include "velnor7/exception.h"

namespace velnor::ui {
namespace {

using platform::MbButtons;
using platform::MbIcon;

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

platform::MbResult Say(const char* text, const char* caption, MbButtons buttons = MbButtons::Ok,
                       MbIcon icon = MbIcon::None, unsigned flags = platform::kMbNone) {
  return platform::ShowMessageBox(ToModuleText(Text(text)), ToModuleText(Text(caption)), buttons,
                                  icon, flags);
}

template <class Widget>
Widget* Place(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* widget = new Widget(parent);
  widget->setObjectName(QLatin1String(name));
  widget->setGeometry(left, top, width, height);
  return widget;
}

template <class Widget>
Widget* Place(QWidget* parent, const char* name, const char* caption, int left, int top, int width,
              int height) {
  Widget* widget = Place<Widget>(parent, name, left, top, width, height);
  widget->setText(Text(caption));
  return widget;
}

QGroupBox* PlaceGroup(QWidget* parent, const char* name, const char* caption, int left, int top,
                      int width, int height) {
  QGroupBox* group = Place<QGroupBox>(parent, name, left, top, width, height);
  group->setTitle(Text(caption));
  return group;
}

// A label that takes the size of its caption, as the form's auto-sized labels do.
QLabel* PlaceLabel(QWidget* parent, const char* name, const char* caption, int left, int top) {
  auto* label = new QLabel(Text(caption), parent);
  label->setObjectName(QLatin1String(name));
  label->move(left, top);
  label->adjustSize();
  return label;
}

QTimeEdit* PlaceTimePicker(QWidget* parent, const char* name, int left, int top) {
  QTimeEdit* picker = Place<QTimeEdit>(parent, name, left, top, 65, 21);
  picker->setDisplayFormat(QStringLiteral("HH:mm"));
  return picker;
}

// The item equal to `text` (letter case ignored) is chosen; a text the list
// does not offer is appended and chosen, so that a stored value stays visible.
void SelectOrAppend(QComboBox& combo, const QString& text) {
  int index = combo.findText(text, Qt::MatchFixedString);
  if (index < 0) {
    combo.addItem(text);
    index = combo.count() - 1;
  }
  combo.setCurrentIndex(index);
}

void FillCombo(QComboBox& combo, const std::vector<std::string>& names) {
  combo.clear();
  for (const std::string& name : names) combo.addItem(FromModuleText(name));
}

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
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  std::vector<std::string> lines;
  if (text.isEmpty()) return lines;
  QStringList parts = text.split(QLatin1Char('\n'));
  if (parts.size() > 1 && parts.back().isEmpty()) parts.removeLast();
  for (const QString& part : parts) lines.push_back(ToModuleText(part));
  return lines;
}

void SetMemoLines(QPlainTextEdit& memo, const std::vector<std::string>& lines) {
  QStringList texts;
  for (const std::string& line : lines) texts << FromModuleText(line);
  memo.setPlainText(texts.join(QLatin1Char('\n')));
}

bool IsAllDay(const CDiscount& rule) {
  return rule.m_BegTime == EncodeTime(0, 0, 0) &&
         (rule.m_EndTime == EncodeTime(23, 59, 0) || rule.m_EndTime == EncodeTime(23, 59, 59));
}

void SetBackground(QWidget& widget, QPalette::ColorRole role) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Base, QApplication::palette().color(role));
  widget.setPalette(palette);
}

}  // namespace

TfmItemConfig::TfmItemConfig(CDiscountList& currentRules, QWidget* parent)
    : QDialog(parent), currentRules_(currentRules) {
  setObjectName(QStringLiteral("fmItemConfig"));
  setWindowTitle(Text("Настройка бонусов и скидок"));
  setFont(FormFont());
  setFixedSize(384, 404);
  Panel1 = Place<QFrame>(this, "Panel1", 0, 0, 384, 361);
  CreatePaymentControls();
  CreateThresholdControls();
  CreateTimeControls();
  CreateDayListControls();
  CreateButtons();
  datesBinding_ = std::make_unique<CheckListBinding>(dates_, *CheckListBox1);
  WireEvents();
}

TfmItemConfig::~TfmItemConfig() = default;

void TfmItemConfig::CreatePaymentControls() {
  GroupBox1 = PlaceGroup(Panel1, "GroupBox1", "Вид оплаты", 8, 8, 161, 81);
  PaymentCB = Place<QComboBox>(GroupBox1, "PaymentCB", 8, 16, 145, 21);
  Param0CB = Place<QComboBox>(GroupBox1, "Param0CB", 8, 44, 145, 21);
  Param0CB->hide();
  GroupBox2 = PlaceGroup(Panel1, "GroupBox2", "ГСМ", 8, 98, 161, 47);
  GSMCB = Place<QComboBox>(GroupBox2, "GSMCB", 8, 16, 145, 21);
}

void TfmItemConfig::CreateThresholdControls() {
  Label8 = PlaceLabel(Panel1, "Label8", "Пороговые скидки и бонусы:", 16, 166);
  SkidkiMemo = Place<QPlainTextEdit>(Panel1, "SkidkiMemo", 16, 185, 145, 137);
  SkidkiMemo->setToolTip(Text("Здесь указываются скидки задаваемые в процентах для каждого \n"
                              "вида оплаты, например:\n"
                              "1.00 = 5%\n"
                              "10.00 = 10%\n"
                              "означает, что начиная с 1го литра действует скидка в 5%,\n"
                              "а если заказано больше 10, то скидка - 10 %!"));
  EnabledCB = Place<QCheckBox>(Panel1, "EnabledCB", "Вкл.", 16, 328, 89, 17);
  Bevel3 = Place<QFrame>(Panel1, "Bevel3", 8, 352, 369, 2);
  Bevel3->setFrameShape(QFrame::HLine);
  Bevel3->setFrameShadow(QFrame::Sunken);
}

void TfmItemConfig::CreateTimeControls() {
  GroupBox3 = PlaceGroup(Panel1, "GroupBox3", "Время действия", 176, 8, 201, 337);
  AllTimeCB = Place<QCheckBox>(GroupBox3, "AllTimeCB", "Круглосуточно", 8, 16, 153, 17);
  Label1 = PlaceLabel(GroupBox3, "Label1", "с", 16, 42);
  BegTime1 = PlaceTimePicker(GroupBox3, "BegTime1", 32, 40);
  Label4 = PlaceLabel(GroupBox3, "Label4", "по", 110, 42);
  EndTime1 = PlaceTimePicker(GroupBox3, "EndTime1", 128, 40);
  cbEveryDay = Place<QCheckBox>(GroupBox3, "cbEveryDay", "Ежедневно", 8, 72, 97, 17);
  cbPN = Place<QCheckBox>(GroupBox3, "cbPN", "ПН", 16, 96, 36, 17);
  cbVT = Place<QCheckBox>(GroupBox3, "cbVT", "ВТ", 54, 96, 36, 17);
  cbSR = Place<QCheckBox>(GroupBox3, "cbSR", "СР", 92, 96, 36, 17);
  cbCH = Place<QCheckBox>(GroupBox3, "cbCH", "ЧТ", 16, 120, 36, 17);
  cbPT = Place<QCheckBox>(GroupBox3, "cbPT", "ПТ", 54, 120, 36, 17);
  cbSB = Place<QCheckBox>(GroupBox3, "cbSB", "СБ", 92, 120, 36, 17);
  cbVS = Place<QCheckBox>(GroupBox3, "cbVS", "ВС", 130, 120, 36, 17);
  dayBoxes_ = {cbVS, cbPN, cbVT, cbSR, cbCH, cbPT, cbSB};
}

void TfmItemConfig::CreateDayListControls() {
  cbHoliday =
      Place<QCheckBox>(GroupBox3, "cbHoliday", "Список включения/выключения", 8, 149, 185, 17);
  CheckListBox1 = Place<QListWidget>(GroupBox3, "CheckListBox1", 16, 168, 121, 137);
  btnDelDate = Place<QPushButton>(GroupBox3, "btnDelDate", "Удалить", 139, 284, 57, 21);
  seDay = Place<QSpinBox>(GroupBox3, "seDay", 16, 308, 41, 22);
  seDay->setRange(1, 31);
  cmMonth = Place<QComboBox>(GroupBox3, "cmMonth", 56, 308, 81, 21);
  cmMonth->setEditable(true);
  cmMonth->setInsertPolicy(QComboBox::NoInsert);
  for (int month = 1; month <= 12; ++month) cmMonth->addItem(FromModuleText(MonthNames[month]));
  btnAddDate = Place<QPushButton>(GroupBox3, "btnAddDate", "Добавить", 139, 308, 57, 21);
}

void TfmItemConfig::CreateButtons() {
  SaveBtn = Place<QPushButton>(this, "SaveBtn", "OK", 205, 367, 83, 25);
  SaveBtn->setDefault(true);
  CancelBtn = Place<QPushButton>(this, "CancelBtn", "Отмена", 294, 367, 83, 25);
}

// Check boxes run their handlers on every change of state, also one made from
// code; the combo boxes only when the operator chooses, since the handlers
// refill them.
void TfmItemConfig::WireEvents() {
  connect(PaymentCB, &QComboBox::activated, this, &TfmItemConfig::PaymentCBChange);
  for (QComboBox* combo : {Param0CB, GSMCB})
    connect(combo, &QComboBox::activated, this, &TfmItemConfig::SkidkiMemoChange);
  for (QTimeEdit* picker : {BegTime1, EndTime1})
    connect(picker, &QTimeEdit::timeChanged, this, &TfmItemConfig::SkidkiMemoChange);
  connect(SkidkiMemo, &QPlainTextEdit::textChanged, this, &TfmItemConfig::SkidkiMemoChange);
  for (QCheckBox* box : dayBoxes_)
    connect(box, &QCheckBox::toggled, this, &TfmItemConfig::SkidkiMemoChange);
  connect(EnabledCB, &QCheckBox::toggled, this, &TfmItemConfig::SkidkiMemoChange);
  // A click on a row, and a tick changed by mouse or keyboard.
  connect(CheckListBox1, &QListWidget::itemClicked, this, &TfmItemConfig::SkidkiMemoChange);
  connect(CheckListBox1, &QListWidget::itemChanged, this, &TfmItemConfig::SkidkiMemoChange);
  connect(AllTimeCB, &QCheckBox::toggled, this, &TfmItemConfig::AllTimeCBClick);
  connect(cbEveryDay, &QCheckBox::toggled, this, &TfmItemConfig::cbEveryDayClick);
  connect(cbHoliday, &QCheckBox::toggled, this, &TfmItemConfig::cbHolidayClick);
  connect(btnAddDate, &QPushButton::clicked, this, &TfmItemConfig::btnAddDateClick);
  connect(btnDelDate, &QPushButton::clicked, this, &TfmItemConfig::btnDelDateClick);
  connect(SaveBtn, &QPushButton::clicked, this, &TfmItemConfig::SaveBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TfmItemConfig::CancelBtnClick);
}

void TfmItemConfig::PrepareEdit(int ruleIndex, CDiscountList& ruleList) {
  RuleIndex = ruleIndex;
  RuleList = &ruleList;
  std::vector<std::string> names;
  Catalogue().FillRuleNames(names);
  FillCombo(*PaymentCB, names);
  RuleList->FillFuelNames(names);
  FillCombo(*GSMCB, names);
  cmMonth->setCurrentIndex(0);
  seDay->setValue(1);
  if (RuleIndex < 0) {
    PaymentCB->setCurrentIndex(0);
    PaymentCBChange();
    AllTimeCB->setChecked(true);
    AllTimeCBClick();
    GSMCB->setCurrentIndex(0);
    EnabledCB->setChecked(true);
    SkidkiMemo->clear();
    datesBinding_->ClearDates();
    FillDefaultDates(dates_.m_Rows);
    datesBinding_->Load();
    cbEveryDay->setChecked(true);
    cbHoliday->setChecked(false);
    cbEveryDayClick();
    cbHolidayClick();
  } else {
    LoadRuleToControls();
  }
  const bool editable = RuleList != &currentRules_;
  Panel1->setEnabled(editable);
  SaveBtn->setEnabled(editable);
  Modified = false;
}

void TfmItemConfig::LoadRuleToControls() {
  CDiscount& rule = *RuleList->Get(RuleIndex);
  const HostPaymentList* payments = Host().paymentList;
  int payment = -1;
  if (payments != nullptr && rule.m_Payment >= 0 && rule.m_Payment < payments->Count()) {
    payment = PaymentCB->findText(FromModuleText(payments->Name(rule.m_Payment)),
                                  Qt::MatchFixedString);
  }
  PaymentCB->setCurrentIndex(payment);
  PaymentCBChange();
  if (!Param0CB->isHidden()) {
    if (rule.m_Params.IsNull()) rule.m_Params = Variant::ArrayOf({Variant(kAllText)});
    SelectOrAppend(*Param0CB, FromModuleText(rule.m_Params[0].ToString()));
  }
  SelectOrAppend(*GSMCB, FromModuleText(rule.m_Gsm));

  const bool allDay = IsAllDay(rule);
  AllTimeCB->setChecked(allDay);
  BegTime1->setTime(allDay ? QTime(0, 0) : TimeOfDay(rule.m_BegTime));
  EndTime1->setTime(allDay ? QTime(0, 0) : TimeOfDay(rule.m_EndTime));

  const bool everyDay = rule.m_Days == kAllWeekdays;
  cbEveryDay->setChecked(everyDay);
  for (size_t i = 0; i < dayBoxes_.size(); ++i) {
    const uint8_t bit = WeekdayBit(static_cast<int>(i) + 1);
    dayBoxes_[i]->setChecked(!everyDay && (rule.m_Days & bit) == bit);
  }
  EnabledCB->setChecked(rule.m_Enabled);

  std::vector<std::string> lines;
  rule.ItemsToStrings(lines);
  SetMemoLines(*SkidkiMemo, lines);

  rule.m_DayList.ToCheckList(dates_);
  datesBinding_->Load();
  cbHoliday->setChecked(rule.m_DayList.m_Enabled);

  AllTimeCBClick();
  cbEveryDayClick();
  cbHolidayClick();
}

void TfmItemConfig::PaymentCBChange() {
  Guarded([this] { FillSubPayments(); });
}

void TfmItemConfig::FillSubPayments() {
  const CPaymentItem& item = PaymentItemOf(PaymentCB->currentText());
  Param0CB->setVisible(item.m_Kind == pkRulesWithSubtypes);
  if (Param0CB->isHidden()) return;
  Param0CB->clear();
  Param0CB->addItem(FromModuleText(kAllText));
  Param0CB->addItems(SubPaymentNames(item));
  Param0CB->setCurrentIndex(0);
}

QStringList TfmItemConfig::SubPaymentNames(const CPaymentItem& item) const {
  const HostContext& host = Host();
  Variant names;
  if (host.hostRequest && !host.officeMode) {
    names = host.Request(kRequestSubTypes, item.m_Code);
    if (names.IsNull()) {
      names = LoadSubPaymentNames(item.m_Code);
      if (names.HighBound() < names.LowBound()) {
        Say("Удален или неправильно настроен вид оплаты для выбранной скидки!", "",
            MbButtons::Ok, MbIcon::None, platform::kMbTopMost);
        return {};
      }
    }
  } else {
    names = LoadSubPaymentNames(item.m_Code);
  }
  QStringList texts;
  if (!names.IsArray()) return texts;
  for (int i = names.LowBound(); i <= names.HighBound(); ++i)
    texts << FromModuleText(names[i].ToString());
  return texts;
}

void TfmItemConfig::AllTimeCBClick() {
  SkidkiMemoChange();
  const bool window = !AllTimeCB->isChecked();
  for (QWidget* control : std::initializer_list<QWidget*>{BegTime1, EndTime1, Label1, Label4})
    control->setEnabled(window);
  for (QTimeEdit* picker : {BegTime1, EndTime1})
    SetBackground(*picker, window ? QPalette::Base : QPalette::Button);
}

void TfmItemConfig::cbEveryDayClick() {
  for (QCheckBox* box : dayBoxes_) box->setEnabled(!cbEveryDay->isChecked());
  SkidkiMemoChange();
}

void TfmItemConfig::cbHolidayClick() {
  const bool inForce = cbHoliday->isChecked();
  for (QWidget* control :
       std::initializer_list<QWidget*>{CheckListBox1, btnDelDate, btnAddDate, cmMonth, seDay})
    control->setEnabled(inForce);
  SkidkiMemoChange();
}

void TfmItemConfig::SkidkiMemoChange() { Modified = true; }

void TfmItemConfig::btnAddDateClick() {
  // The month combo box is editable: a typed text that names no month would
  // make a date without a month, which no day of a year can match.
  const int month = cmMonth->findText(cmMonth->currentText(), Qt::MatchFixedString);
  if (month < 0) {
    Say("Выберите месяц из списка.", "Бонусы и скидки");
    return;
  }
  Guarded([&] { datesBinding_->AddDate(seDay->value(), month + 1); });
}

void TfmItemConfig::btnDelDateClick() {
  const QList<QListWidgetItem*> selected = CheckListBox1->selectedItems();
  if (selected.isEmpty()) return;
  Guarded([&] { datesBinding_->RemoveRow(CheckListBox1->row(selected.front())); });
}

void TfmItemConfig::SaveBtnClick() {
  try {
    std::unique_ptr<CDiscount> rule = RuleFromControls();
    switch (RuleList->Store(rule, RuleIndex)) {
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

std::unique_ptr<CDiscount> TfmItemConfig::RuleFromControls() {
  if (RuleList == nullptr) throw Exception("Rule editor: no rule list prepared");
  auto rule = std::make_unique<CDiscount>();
  rule->m_Gsm = ToModuleText(GSMCB->currentText());
  rule->m_Params = Variant::ArrayOf(
      {Variant(Param0CB->isHidden() ? kAllText : ToModuleText(Param0CB->currentText()))});
  rule->m_Payment = PaymentPositionOf(PaymentItemOf(PaymentCB->currentText()).m_Code);
  if (AllTimeCB->isChecked()) {
    rule->m_BegTime = EncodeTime(0, 0, 0);
    rule->m_EndTime = EncodeTime(23, 59, 59);
  } else {
    rule->m_BegTime = TimeValue(BegTime1->time());
    rule->m_EndTime = TimeValue(EndTime1->time());
  }
  rule->m_Days = 0;
  if (cbEveryDay->isChecked()) {
    rule->m_Days = kAllWeekdays;
  } else {
    for (size_t i = 0; i < dayBoxes_.size(); ++i) {
      if (dayBoxes_[i]->isChecked()) rule->m_Days |= WeekdayBit(static_cast<int>(i) + 1);
    }
  }
  rule->m_Enabled = EnabledCB->isChecked();
  std::vector<std::string> lines = MemoLines(*SkidkiMemo);
  rule->ItemsFromStrings(lines);
  SetMemoLines(*SkidkiMemo, lines);
  datesBinding_->Read();
  rule->m_DayList.FromCheckList(dates_);
  rule->m_DayList.m_Enabled = cbHoliday->isChecked();
  return rule;
}

void TfmItemConfig::CancelBtnClick() {
  if (Modified) {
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
  if (payments == nullptr) return 0;
  for (int i = 0; i < payments->Count(); ++i) {
    if (payments->Code(i) == code) return i;
  }
  return 0;
}

void TfmItemConfig::showEvent(QShowEvent* event) {
  if (const QScreen* desktop = screen())
    move(desktop->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  QDialog::showEvent(event);
}

// Esc is the "Отмена" button, with its question; the window's close button
// closes without one.
void TfmItemConfig::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    CancelBtn->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace velnor::ui
