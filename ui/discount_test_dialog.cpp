// SPDX-License-Identifier: MIT
#include "ui/discount_test_dialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHideEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <string>
#include <vector>

#include "engine/sub_payment_names.h"
#include "engine/texts.h"
#include "support/payment_catalogue.h"
#include "chart/fonts.h"
#include "ui/form_builder.h"
#include "ui/guarded.h"
#include "chart/qt_text.h"
#include "ui/time_box.h"
#include "velnor7/exception.h"
#include "velnor7/format.h"

namespace velnor::ui {
namespace {

// Colour of both result texts.
const QColor kRed(255, 0, 0);
// Settings key under which the dialog's position is saved on every hiding and restored on the next
// showing.
const char* const kPositionKey = "TTestForm/Position";

// The operator may type into the box, but NoInsert keeps typed text out of the item list.
// Calculate and OfferSubTypes read currentText(), so a typed name is looked up as it stands.
QComboBox* PlaceCombo(QWidget* parent, const char* name, const QRect& geometry) {
  auto* combo = Place<QComboBox>(parent, name, geometry);
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  return combo;
}

QLabel* PlaceCaption(QWidget* parent, const char* name, const QString& caption, QPoint topLeft) {
  QLabel* label = PlaceLabel(parent, name, caption, topLeft);
  label->setAlignment(Qt::AlignRight);
  return label;
}

// A sunken red panel for the result; the requested horizontal alignment is combined with vertical
// centring, so callers pass only the horizontal part.
QLabel* PlaceResultText(QWidget* parent, const char* name, const QString& text,
                        const QRect& geometry, Qt::Alignment alignment) {
  auto* label = Place<QLabel>(parent, name, text, geometry);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setAlignment(alignment | Qt::AlignVCenter);
  label->setFont(DialogFont("Tahoma", 16, false));
  SetTextColour(label, kRed);
  return label;
}

// Only the date part is encoded here; Calculate joins it to the time part with DateOf and TimeOf.
TDateTime ToDateTime(const QDate& date) { return EncodeDate(date.year(), date.month(), date.day()); }

TDateTime ToDateTime(const QTime& time) {
  return EncodeTime(time.hour(), time.minute(), time.second(), time.msec());
}

// The reverse conversions, used to set the pickers to the host clock's current moment.
QDate ToQDate(TDateTime value) {
  const DateParts parts = DecodeDate(value);
  return QDate(parts.year, parts.month, parts.day);
}

QTime ToQTime(TDateTime value) {
  const TimeParts parts = DecodeTime(value);
  return QTime(parts.hour, parts.minute, parts.second, parts.msec);
}

}  // namespace

// The payment box goes to OfferSubTypes rather than Recalculate, because a new payment type can
// change the sub-type list before the sale is calculated again.
TTestForm::TTestForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TestForm");
  setWindowTitle(QStringLiteral("Тест скидок"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setFont(FormFont());
  setFixedSize(282, 364);
  CreateControls();
  ConnectCalculation();
  connect(paymentCombo_, &QComboBox::currentTextChanged, this, &TTestForm::OfferSubTypes);
}

TTestForm::~TTestForm() = default;

// Host() throws until both pointers are set. Calculate dereferences whichever one the radio
// buttons choose.
void TTestForm::SetRuleLists(CDiscountList& currentRules, CDiscountList& newRules) {
  currentRules_ = &currentRules;
  newRules_ = &newRules;
}

void TTestForm::CreateControls() {
  auto* choice = Place<QFrame>(this, "Panel1", {0, 0, 282, 65});
  choice->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  PlaceHeading(choice, "Label4", QStringLiteral("Производить тест скидок:"), {2, 2, 278, 16});
  currentRulesRadio_ = Place<QRadioButton>(choice, "rb_AZS", QStringLiteral("Установленных на АЗС"),
                                           {8, 20, 265, 17});
  // The two radio buttons share one frame, so Qt keeps them mutually exclusive; the current rules
  // are chosen at first.
  currentRulesRadio_->setChecked(true);
  newRulesRadio_ = Place<QRadioButton>(choice, "rb_Office",
                                       QStringLiteral("Новых  (настроенных/созданных)"),
                                       {8, 39, 265, 17});

  PlaceLabel(this, "Label5", QStringLiteral("Дата и время для рассчета скидки"), {8, 80});
  timePicker_ = Place<TimeBox>(this, "DateTimePicker2", {8, 99, 113, 21});
  timePicker_->setDisplayFormat("H:mm:ss");
  datePicker_ = Place<QDateEdit>(this, "DateTimePicker1", {129, 99, 145, 21});
  datePicker_->setDisplayFormat("dd.MM.yyyy");
  datePicker_->setCalendarPopup(true);

  PlaceCaption(this, "Label1", QStringLiteral("Вид оплаты:"), {58, 148});
  paymentCombo_ = PlaceCombo(this, "PaymentCB", {129, 144, 145, 21});
  subTypeCombo_ = PlaceCombo(this, "Param0CB", {129, 176, 145, 21});
  PlaceCaption(this, "Label2", QStringLiteral("Вид топлива:"), {54, 212});
  fuelCombo_ = PlaceCombo(this, "ComboBox1", {129, 208, 145, 21});
  PlaceCaption(this, "Label3", QStringLiteral("Литры:"), {83, 244});

  litresSpin_ = Place<QDoubleSpinBox>(this, "RxSpinEdit1", {129, 241, 145, 21});
  litresSpin_->setLocale(QLocale::c());  // the module writes numbers with "."
  litresSpin_->setDecimals(2);
  // Litres from 0 to 10000 with two decimals; the value reaches FindItem as long double.
  litresSpin_->setRange(0.0, 10000.0);

  resultKindText_ = PlaceResultText(this, "StaticText1", QStringLiteral("Скидка: "),
                                    {8, 293, 121, 24}, Qt::AlignRight);
  // Placeholder until the first calculation; showing the dialog does not calculate.
  resultValueText_ = PlaceResultText(this, "StaticText2", QStringLiteral("??? %"),
                                     {136, 293, 137, 24}, Qt::AlignLeft);

  auto* line = Place<QFrame>(this, "Bevel1", {1, 323, 280, 2});
  line->setFrameStyle(QFrame::HLine | QFrame::Sunken);

  auto* exit = Place<QPushButton>(this, "BitBtn1", QStringLiteral("Выход"), {177, 331, 97, 25});
  exit->setAutoDefault(false);  // Enter in the fields must not close the dialog
  connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

// Radio buttons use clicked, which fires only on the operator's action, so switching lists
// recalculates once.
void TTestForm::ConnectCalculation() {
  connect(currentRulesRadio_, &QRadioButton::clicked, this, &TTestForm::Recalculate);
  connect(newRulesRadio_, &QRadioButton::clicked, this, &TTestForm::Recalculate);
  connect(timePicker_, &QTimeEdit::timeChanged, this, &TTestForm::Recalculate);
  connect(datePicker_, &QDateEdit::dateChanged, this, &TTestForm::Recalculate);
  connect(subTypeCombo_, &QComboBox::currentTextChanged, this, &TTestForm::Recalculate);
  connect(fuelCombo_, &QComboBox::currentTextChanged, this, &TTestForm::Recalculate);
  connect(litresSpin_, &QDoubleSpinBox::valueChanged, this, &TTestForm::Recalculate);
}

void TTestForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events, such as a restore from the window system, are skipped. The position
  // is then restored, and the test started, only when the program shows the dialog.
  if (event->spontaneous()) return;
  const QSettings settings("Velnor7", "Velnor7");
  if (settings.contains(kPositionKey)) move(settings.value(kPositionKey).toPoint());
  StartTest();
}

void TTestForm::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  // Same filter as showEvent, so the test clock is cleared only on a real closing and not when the
  // window system hides the dialog.
  if (event->spontaneous()) return;
  QSettings("Velnor7", "Velnor7").setValue(kPositionKey, pos());
  EndTest();
}

void TTestForm::StartTest() {
  Guarded([this] {
    HostContext& host = Host();
    // The test clock is created before the pickers are set, and stays in force until EndTest
    // resets it.
    testClock_.emplace(host);

    // Programmatic changes run no handler: the result keeps its texts until
    // the operator changes something.
    const QSignalBlocker blockTime(timePicker_);
    const QSignalBlocker blockDate(datePicker_);
    const QSignalBlocker blockPayment(paymentCombo_);
    const QSignalBlocker blockFuel(fuelCombo_);
    // The blockers live to the end of the lambda. Every change below, including both
    // setCurrentIndex(0) calls, therefore runs neither Recalculate nor OfferSubTypes.
    const TDateTime now = host.clock->Now();
    timePicker_->setTime(ToQTime(now));
    datePicker_->setDate(ToQDate(now));

    std::vector<std::string> names;
    Catalogue().FillRuleNames(names);
    paymentCombo_->clear();
    for (const std::string& name : names) paymentCombo_->addItem(FromModuleText(name));
    // Fuel names always come from the current list, even when the new list is chosen for the test.
    currentRules_->FillFuelNames(names);
    fuelCombo_->clear();
    for (const std::string& name : names) fuelCombo_->addItem(FromModuleText(name));
    // The sub-type box stays hidden until the operator changes the payment type, because
    // OfferSubTypes is blocked here.
    subTypeCombo_->hide();
    paymentCombo_->setCurrentIndex(0);
    fuelCombo_->setCurrentIndex(0);
  });
}

void TTestForm::EndTest() { testClock_.reset(); }

void TTestForm::OfferSubTypes() {
  Guarded([this] {
    const CPaymentItem& item = Catalogue().FindByName(ToModuleText(paymentCombo_->currentText()));
    const bool hasSubTypes = HasSubPayments(item, kDiscountTestSubPayments.kind);
    subTypeCombo_->setVisible(hasSubTypes);
    if (hasSubTypes) {
      // Blocked while it is refilled, so each added item does not trigger a calculation. The
      // single Calculate below runs instead.
      const QSignalBlocker block(subTypeCombo_);
      subTypeCombo_->clear();
      // The "all" entry comes first and is selected, followed by the sub-payment names in the
      // order returned.
      subTypeCombo_->addItem(FromModuleText(kAllText));
      // Under the test's policy the names are never missing.
      const std::vector<std::string> names =
          SubPaymentNames(Host(), item.m_Code, kDiscountTestSubPayments)
              .value_or(std::vector<std::string>{});
      for (const std::string& name : names) subTypeCombo_->addItem(FromModuleText(name));
      subTypeCombo_->setCurrentIndex(0);
    }
    Calculate();
  });
}

void TTestForm::Recalculate() {
  Guarded([this] { Calculate(); });
}

// Example: date 13.12.2026 and time 16:40:00 combine into one moment. The test clock is set to it
// before FindItem, so rule matching sees that moment.
void TTestForm::Calculate() {
  const TDateTime moment =
      DateOf(ToDateTime(datePicker_->date())) + TimeOf(ToDateTime(timePicker_->time()));
  if (testClock_) testClock_->Set(moment);
  setWindowTitle(FromModuleText(FormatDateTime("hh:nn dd.mm.yyyy", moment)));

  // The radio button decides which list is tried; the other list is not consulted.
  const CDiscountList& rules = currentRulesRadio_->isChecked() ? *currentRules_ : *newRules_;
  const int32_t code = Catalogue().FindByName(ToModuleText(paymentCombo_->currentText())).m_Code;
  // The sub-type goes along even while its box is hidden.
  const Variant params = Variant::ArrayOf({Variant(ToModuleText(subTypeCombo_->currentText()))});
  ShowResult(rules.FindItem(code, ToModuleText(fuelCombo_->currentText()),
                            static_cast<long double>(litresSpin_->value()), params));
}

void TTestForm::ShowResult(const CDiscountItem* row) {
  if (row == nullptr) {
    resultKindText_->setText(QStringLiteral("Скидка: "));
    resultValueText_->setText(QStringLiteral("нет"));
    return;
  }
  // Two decimals, with a unit depending on the row type: litres for a bonus, roubles for a money
  // discount.
  const QString value = FromModuleText(Format("%2.2f", {row->m_Value}));
  switch (row->m_Type) {
    case dtLitre:
      resultKindText_->setText(QStringLiteral("Бонус: "));
      resultValueText_->setText(value + QStringLiteral(" л."));
      break;
    case dtPercent:
      resultKindText_->setText(QStringLiteral("Скидка: "));
      // The percent sign is passed as an argument, so the format string holds no bare %.
      resultValueText_->setText(FromModuleText(Format("%2.2f %s", {row->m_Value, "%"})));
      break;
    case dtMoney:
      resultKindText_->setText(QStringLiteral("Скидка: "));
      resultValueText_->setText(value + QStringLiteral(" р."));
      break;
    // The texts of the previous result stay on show in this case.
    default:  // a row type from a file that grants nothing here
      break;
  }
}

HostContext& TTestForm::Host() const {
  if (currentRules_ == nullptr || newRules_ == nullptr)
    throw Exception("The discount test dialog was shown without rule lists");
  // The host context is taken from the current list; the new list only has to be set.
  return currentRules_->Host();
}

const CPayment& TTestForm::Catalogue() const {
  const CPayment* catalogue = Host().catalogue;
  // Checked on every lookup, because the catalogue exists only after the host has initialised the
  // module.
  if (catalogue == nullptr) throw Exception("No payment catalogue: the host has not called Init");
  return *catalogue;
}

}  // namespace velnor::ui
