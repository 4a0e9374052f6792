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

#include "engine/sub_payment_names.h"
#include "engine/texts.h"
#include "support/payment_catalogue.h"
#include "ui/fonts.h"
#include "ui/guarded.h"
#include "ui/qt_text.h"
#include "velnor7/exception.h"
#include "velnor7/format.h"

namespace velnor::ui {
namespace {

const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);
const char* const kPositionKey = "TTestForm/Position";

void SetTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  widget->setPalette(palette);
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int left, int top) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->adjustSize();
  label->move(left, top);
  return label;
}

QComboBox* MakeCombo(QWidget* parent, const char* name, const QRect& geometry) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(name);
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setGeometry(geometry);
  return combo;
}

QLabel* MakeResultText(QWidget* parent, const char* name, const QString& text,
                       const QRect& geometry, Qt::Alignment alignment) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setAlignment(alignment | Qt::AlignVCenter);
  label->setFont(DialogFont("Tahoma", 16, false));
  SetTextColour(label, kRed);
  label->setGeometry(geometry);
  return label;
}

TDateTime ToDateTime(const QDate& date) { return EncodeDate(date.year(), date.month(), date.day()); }

TDateTime ToDateTime(const QTime& time) {
  return EncodeTime(time.hour(), time.minute(), time.second(), time.msec());
}

QDate ToQDate(TDateTime value) {
  const DateParts parts = DecodeDate(value);
  return QDate(parts.year, parts.month, parts.day);
}

QTime ToQTime(TDateTime value) {
  const TimeParts parts = DecodeTime(value);
  return QTime(parts.hour, parts.minute, parts.second, parts.msec);
}

// The sub-type names the host's database holds for a payment code whose base
// code is 4 (contractors) or 8 (contracts), the only bases with sub-types.
}  // namespace

TTestForm::TTestForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TestForm");
  setWindowTitle(QStringLiteral("Тест скидок"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setFont(FormFont());
  setFixedSize(282, 364);
  CreateControls();
  ConnectCalculation();
  connect(PaymentCB, &QComboBox::currentTextChanged, this, &TTestForm::PaymentCBChange);
  connect(BitBtn1, &QPushButton::clicked, this, &TTestForm::BitBtn1Click);
}

TTestForm::~TTestForm() = default;

void TTestForm::SetRuleLists(CDiscountList& currentRules, CDiscountList& newRules) {
  currentRules_ = &currentRules;
  newRules_ = &newRules;
}

void TTestForm::CreateControls() {
  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setGeometry(0, 0, 282, 65);

  Label4 = new QLabel(QStringLiteral("Производить тест скидок:"), Panel1);
  Label4->setObjectName("Label4");
  Label4->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label4->setFont(DialogFont("Tahoma", 13, true));
  SetTextColour(Label4, kGreen);
  Label4->setGeometry(2, 2, 278, 16);

  rb_AZS = new QRadioButton(QStringLiteral("Установленных на АЗС"), Panel1);
  rb_AZS->setObjectName("rb_AZS");
  rb_AZS->setGeometry(8, 20, 265, 17);
  rb_AZS->setChecked(true);
  rb_Office = new QRadioButton(QStringLiteral("Новых  (настроенных/созданных)"), Panel1);
  rb_Office->setObjectName("rb_Office");
  rb_Office->setGeometry(8, 39, 265, 17);

  Label5 = MakeLabel(this, "Label5", QStringLiteral("Дата и время для рассчета скидки"), 8, 80);
  DateTimePicker2 = new QTimeEdit(this);
  DateTimePicker2->setObjectName("DateTimePicker2");
  DateTimePicker2->setDisplayFormat("H:mm:ss");
  DateTimePicker2->setGeometry(8, 99, 113, 21);
  DateTimePicker1 = new QDateEdit(this);
  DateTimePicker1->setObjectName("DateTimePicker1");
  DateTimePicker1->setDisplayFormat("dd.MM.yyyy");
  DateTimePicker1->setCalendarPopup(true);
  DateTimePicker1->setGeometry(129, 99, 145, 21);

  Label1 = MakeLabel(this, "Label1", QStringLiteral("Вид оплаты:"), 58, 148);
  Label1->setAlignment(Qt::AlignRight);
  PaymentCB = MakeCombo(this, "PaymentCB", QRect(129, 144, 145, 21));
  Param0CB = MakeCombo(this, "Param0CB", QRect(129, 176, 145, 21));
  Label2 = MakeLabel(this, "Label2", QStringLiteral("Вид топлива:"), 54, 212);
  Label2->setAlignment(Qt::AlignRight);
  ComboBox1 = MakeCombo(this, "ComboBox1", QRect(129, 208, 145, 21));
  Label3 = MakeLabel(this, "Label3", QStringLiteral("Литры:"), 83, 244);
  Label3->setAlignment(Qt::AlignRight);

  RxSpinEdit1 = new QDoubleSpinBox(this);
  RxSpinEdit1->setObjectName("RxSpinEdit1");
  RxSpinEdit1->setLocale(QLocale::c());  // the module writes numbers with "."
  RxSpinEdit1->setDecimals(2);
  RxSpinEdit1->setRange(0.0, 10000.0);
  RxSpinEdit1->setGeometry(129, 241, 145, 21);

  StaticText1 = MakeResultText(this, "StaticText1", QStringLiteral("Скидка: "),
                               QRect(8, 293, 121, 24), Qt::AlignRight);
  StaticText2 = MakeResultText(this, "StaticText2", QStringLiteral("??? %"),
                               QRect(136, 293, 137, 24), Qt::AlignLeft);

  Bevel1 = new QFrame(this);
  Bevel1->setObjectName("Bevel1");
  Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  Bevel1->setGeometry(1, 323, 280, 2);

  BitBtn1 = new QPushButton(QStringLiteral("Выход"), this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setAutoDefault(false);  // Enter in the fields must not close the dialog
  BitBtn1->setGeometry(177, 331, 97, 25);
}

void TTestForm::ConnectCalculation() {
  connect(rb_AZS, &QRadioButton::clicked, this, &TTestForm::RxSpinEdit1Change);
  connect(rb_Office, &QRadioButton::clicked, this, &TTestForm::RxSpinEdit1Change);
  connect(DateTimePicker2, &QTimeEdit::timeChanged, this, &TTestForm::RxSpinEdit1Change);
  connect(DateTimePicker1, &QDateEdit::dateChanged, this, &TTestForm::RxSpinEdit1Change);
  connect(Param0CB, &QComboBox::currentTextChanged, this, &TTestForm::RxSpinEdit1Change);
  connect(ComboBox1, &QComboBox::currentTextChanged, this, &TTestForm::RxSpinEdit1Change);
  connect(RxSpinEdit1, &QDoubleSpinBox::valueChanged, this, &TTestForm::RxSpinEdit1Change);
}

void TTestForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  const QSettings settings("Velnor7", "Velnor7");
  if (settings.contains(kPositionKey)) move(settings.value(kPositionKey).toPoint());
  FormShow();
}

void TTestForm::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (event->spontaneous()) return;
  QSettings("Velnor7", "Velnor7").setValue(kPositionKey, pos());
  FormClose();
}

void TTestForm::FormShow() {
  Guarded([this] {
    HostContext& host = Host();
    host.testClockSet = true;
    shownHost_ = &host;

    // Programmatic changes run no handler: the result keeps its texts until
    // the operator changes something.
    const QSignalBlocker blockTime(DateTimePicker2);
    const QSignalBlocker blockDate(DateTimePicker1);
    const QSignalBlocker blockPayment(PaymentCB);
    const QSignalBlocker blockFuel(ComboBox1);
    const TDateTime now = host.clock->Now();
    DateTimePicker2->setTime(ToQTime(now));
    DateTimePicker1->setDate(ToQDate(now));

    std::vector<std::string> names;
    Catalogue().FillRuleNames(names);
    PaymentCB->clear();
    for (const std::string& name : names) PaymentCB->addItem(FromModuleText(name));
    currentRules_->FillFuelNames(names);
    ComboBox1->clear();
    for (const std::string& name : names) ComboBox1->addItem(FromModuleText(name));
    Param0CB->hide();
    PaymentCB->setCurrentIndex(0);
    ComboBox1->setCurrentIndex(0);
  });
}

void TTestForm::FormClose() {
  if (shownHost_ != nullptr) shownHost_->testClockSet = false;
  shownHost_ = nullptr;
}

void TTestForm::PaymentCBChange() {
  Guarded([this] {
    const CPaymentItem& item = Catalogue().FindByName(ToModuleText(PaymentCB->currentText()));
    const bool hasSubTypes = TableKind(item.m_Code) == pkRulesWithSubtypes;
    Param0CB->setVisible(hasSubTypes);
    if (hasSubTypes) {
      const QSignalBlocker block(Param0CB);
      Param0CB->clear();
      Param0CB->addItem(FromModuleText(kAllText));
      for (const std::string& name : SubTypeNames(item)) Param0CB->addItem(FromModuleText(name));
      Param0CB->setCurrentIndex(0);
    }
    Calculate();
  });
}

void TTestForm::RxSpinEdit1Change() {
  Guarded([this] { Calculate(); });
}

void TTestForm::BitBtn1Click() { reject(); }

void TTestForm::Calculate() {
  const TDateTime moment =
      DateOf(ToDateTime(DateTimePicker1->date())) + TimeOf(ToDateTime(DateTimePicker2->time()));
  HostContext& host = Host();
  host.testClock = moment;
  setWindowTitle(FromModuleText(FormatDateTime("hh:nn dd.mm.yyyy", moment)));

  const CDiscountList& rules = rb_AZS->isChecked() ? *currentRules_ : *newRules_;
  const int32_t code = Catalogue().FindByName(ToModuleText(PaymentCB->currentText())).m_Code;
  // The sub-type goes along even while its box is hidden.
  const Variant params = Variant::ArrayOf({Variant(ToModuleText(Param0CB->currentText()))});
  ShowResult(rules.FindItem(code, ToModuleText(ComboBox1->currentText()),
                            static_cast<long double>(RxSpinEdit1->value()), params));
}

void TTestForm::ShowResult(const CDiscountItem* row) {
  if (row == nullptr) {
    StaticText1->setText(QStringLiteral("Скидка: "));
    StaticText2->setText(QStringLiteral("нет"));
    return;
  }
  const QString value = FromModuleText(Format("%2.2f", {row->m_Value}));
  switch (row->m_Type) {
    case dtLitre:
      StaticText1->setText(QStringLiteral("Бонус: "));
      StaticText2->setText(value + QStringLiteral(" л."));
      break;
    case dtPercent:
      StaticText1->setText(QStringLiteral("Скидка: "));
      StaticText2->setText(FromModuleText(Format("%2.2f %s", {row->m_Value, "%"})));
      break;
    case dtMoney:
      StaticText1->setText(QStringLiteral("Скидка: "));
      StaticText2->setText(value + QStringLiteral(" р."));
      break;
    default:  // a row type from a file that grants nothing here
      break;
  }
}

std::vector<std::string> TTestForm::SubTypeNames(const CPaymentItem& item) const {
  const HostContext& host = Host();
  const Variant answer = host.hostRequest == nullptr || host.officeMode
                             ? LoadSubPaymentNames(item.m_Code)
                             : host.Request(kRequestSubTypes, item.m_Code);
  std::vector<std::string> names;
  if (answer.IsArray()) {
    for (int i = answer.LowBound(); i <= answer.HighBound(); ++i) names.push_back(answer[i].ToString());
  }
  return names;
}

HostContext& TTestForm::Host() const {
  if (currentRules_ == nullptr || newRules_ == nullptr)
    throw Exception("The discount test dialog was shown without rule lists");
  return currentRules_->Host();
}

const CPayment& TTestForm::Catalogue() const {
  const CPayment* catalogue = Host().catalogue;
  if (catalogue == nullptr) throw Exception("No payment catalogue: the host has not called Init");
  return *catalogue;
}

}  // namespace velnor::ui
