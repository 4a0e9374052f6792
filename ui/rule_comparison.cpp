#include "ui/rule_comparison.h"

#include <QApplication>
#include <QFrame>
#include <QHideEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QShowEvent>
#include <QVBoxLayout>
#include <array>
#include <exception>
#include <vector>

#include "engine/texts.h"
#include "support/log.h"
#include "support/payment_catalogue.h"
#include "ui/check_list_binding.h"
#include "ui/fonts.h"
#include "ui/qt_text.h"
#include "velnor7/exception.h"
#include "velnor7/format.h"

namespace velnor::ui {
namespace {

const QColor kPink(255, 170, 170);  // 11184895, the COLORREF 0x00AAAAFF
const QColor kHeaderBackground(240, 251, 255);
const QColor kGreen(0, 128, 0);
const QColor kBlue(0, 0, 255);
constexpr int kRowWidth = 432;
constexpr int kHeaderHeight = 18;
constexpr int kLeftLabelEnd = 210;  // left values are right-aligned up to here
constexpr int kRightLabelLeft = 229;
const char* const kPositionKey = "TCompareDiscountForm/Position";
const char* const kSizeKey = "TCompareDiscountForm/Size";

// The weekday items, in list order, with their bits of a rule's m_Days.
constexpr std::array<uint8_t, 7> kWeekdayBits = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40};
constexpr uint8_t kEveryDay = 0xFF;

void SetBackground(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

void SetTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  widget->setPalette(palette);
}

// A differing row's parameter panel is pink, an equal one button face.
void MarkRow(QFrame* panel, bool differs) {
  SetBackground(panel, differs ? kPink : QApplication::palette().color(QPalette::Button));
}

// Rows are stacked from the top of the scrolling area; `top` follows them.
QLabel* AddHeader(QWidget* content, int& top, const char* name, const QString& caption) {
  auto* header = new QLabel(caption, content);
  header->setObjectName(name);
  header->setAlignment(Qt::AlignCenter);
  header->setFont(DialogFont("Tahoma", 13, true));
  SetTextColour(header, kGreen);
  SetBackground(header, kHeaderBackground);
  header->setGeometry(0, top, kRowWidth, kHeaderHeight);
  top += kHeaderHeight;
  return header;
}

QFrame* AddPanel(QWidget* content, int& top, const char* name, int height) {
  auto* panel = new QFrame(content);
  panel->setObjectName(name);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setGeometry(0, top, kRowWidth, height);
  MarkRow(panel, false);
  // The strip between the two columns.
  auto* separator = new QFrame(panel);
  separator->setObjectName(QString::fromLatin1(name) + QLatin1String("_Separator"));
  separator->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  separator->setGeometry(216, 0, 7, height);
  top += height;
  return panel;
}

QLabel* LeftLabel(QFrame* panel, const char* name, int top) {
  auto* label = new QLabel(panel);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setGeometry(8, top, kLeftLabelEnd - 8, 14);
  return label;
}

QLabel* RightLabel(QFrame* panel, const char* name, int top) {
  auto* label = new QLabel(panel);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label->setGeometry(kRightLabelLeft, top, kRowWidth - kRightLabelLeft - 8, 14);
  return label;
}

QPlainTextEdit* Memo(QFrame* panel, const char* name, const QRect& geometry) {
  auto* memo = new QPlainTextEdit(panel);
  memo->setObjectName(name);
  memo->setGeometry(geometry);
  memo->setToolTip(
      QStringLiteral("Здесь указываются скидки задаваемые в процентах для каждого вида оплаты"));
  return memo;
}

QListWidget* WeekdayList(QFrame* panel, const char* name, const QRect& geometry) {
  auto* list = new QListWidget(panel);
  list->setObjectName(name);
  list->setGeometry(geometry);
  for (const QString& day : {QStringLiteral("Понедельник"), QStringLiteral("Вторник"),
                             QStringLiteral("Среда"), QStringLiteral("Четверг"),
                             QStringLiteral("Пятница"), QStringLiteral("Суббота"),
                             QStringLiteral("Воскресенье")}) {
    auto* item = new QListWidgetItem(day, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  return list;
}

QListWidget* DayList(QFrame* panel, const char* name, const QRect& geometry) {
  auto* list = new QListWidget(panel);
  list->setObjectName(name);
  list->setGeometry(geometry);
  return list;
}

// 00:00 to 23:59 (or 23:59:59) exactly: the whole day.
bool AllDay(const CDiscount& rule) {
  return rule.m_BegTime == EncodeTime(0, 0, 0) &&
         (rule.m_EndTime == EncodeTime(23, 59, 0) || rule.m_EndTime == EncodeTime(23, 59, 59));
}

// The items of the weekday list a mask ticks; none for every day.
std::array<bool, 7> WeekdayTicks(uint8_t days) {
  std::array<bool, 7> ticks{};
  if (days == kEveryDay) return ticks;
  for (size_t i = 0; i < kWeekdayBits.size(); ++i) ticks[i] = (days & kWeekdayBits[i]) == kWeekdayBits[i];
  return ticks;
}

bool SameRows(const CCheckList& a, const CCheckList& b) {
  if (a.m_Rows.size() != b.m_Rows.size()) return false;
  for (size_t i = 0; i < a.m_Rows.size(); ++i) {
    if (a.m_Rows[i].m_Text != b.m_Rows[i].m_Text || a.m_Rows[i].m_Ticked != b.m_Rows[i].m_Ticked)
      return false;
  }
  return true;
}

QString Lines(const std::vector<std::string>& lines) {
  QStringList text;
  for (const std::string& line : lines) text << FromModuleText(line);
  return text.join(QLatin1Char('\n'));
}

}  // namespace

TCompareDiscountForm::TCompareDiscountForm(CDiscountList& currentRules, CDiscountList& newRules,
                                           QWidget* parent)
    : QDialog(parent), currentRules_(currentRules), newRules_(newRules) {
  setObjectName("CompareDiscountForm");
  setWindowTitle(QStringLiteral("Сравнение скидок"));
  setWindowFlags(Qt::Tool);
  setFont(FormFont());
  // Qt constrains the client area: 452 wide inside the 460 of the frame.
  resize(452, 511);
  setMinimumWidth(452);
  setMaximumWidth(452);
  setMinimumHeight(400);
  CreateControls();
  connect(BitBtn1, &QPushButton::clicked, this, &TCompareDiscountForm::BitBtn1Click);
}

TCompareDiscountForm::~TCompareDiscountForm() = default;

void TCompareDiscountForm::CreateControls() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(CreateTitleStrip());
  layout->addWidget(CreateScrollBox(), 1);
  layout->addWidget(CreateBottomStrip());
}

QWidget* TCompareDiscountForm::CreateTitleStrip() {
  auto* strip = new QWidget(this);
  strip->setObjectName("TitlePanel");
  strip->setFixedHeight(24);
  const QFont font = DialogFont("Courier New", 16, true);
  auto* left = new QLabel(QStringLiteral("Скидка на АЗС        |"), strip);
  left->setObjectName("TitleLeft");
  left->setFont(font);
  SetTextColour(left, kBlue);
  left->setGeometry(0, 2, 226, 20);
  auto* right = new QLabel(QStringLiteral("Новая конфигурация"), strip);
  right->setObjectName("TitleRight");
  right->setFont(font);
  right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  SetTextColour(right, kBlue);
  right->setGeometry(226, 2, 222, 20);
  return strip;
}

QScrollArea* TCompareDiscountForm::CreateScrollBox() {
  auto* content = new QWidget;
  content->setObjectName("ScrollContent");
  int top = 0;

  AddHeader(content, top, "Header1", QStringLiteral("Активность"));
  P_Enable = AddPanel(content, top, "P_Enable", 20);
  lb_Enable1 = LeftLabel(P_Enable, "lb_Enable1", 3);
  lb_Enable2 = RightLabel(P_Enable, "lb_Enable2", 3);

  AddHeader(content, top, "Header2", QStringLiteral("Вид оплаты"));
  p_VidOpl = AddPanel(content, top, "p_VidOpl", 34);
  lb_VidOpl1 = LeftLabel(p_VidOpl, "lb_VidOpl1", 2);
  lb_VidOpl2 = RightLabel(p_VidOpl, "lb_VidOpl2", 2);
  lb_VidOpl_p01 = LeftLabel(p_VidOpl, "lb_VidOpl_p01", 18);
  lb_VidOpl_p02 = RightLabel(p_VidOpl, "lb_VidOpl_p02", 18);

  AddHeader(content, top, "Header3", QStringLiteral("Вид ГСМ"));
  p_vidGSM = AddPanel(content, top, "p_vidGSM", 20);
  lb_VidGSM1 = LeftLabel(p_vidGSM, "lb_VidGSM1", 3);
  lb_VidGSM2 = RightLabel(p_vidGSM, "lb_VidGSM2", 3);

  AddHeader(content, top, "Header4", QStringLiteral("Пороговые бонусы и скидки"));
  p_skidki = AddPanel(content, top, "p_skidki", 153);
  SkidkiMemo1 = Memo(p_skidki, "SkidkiMemo1", QRect(65, 6, 145, 137));
  SkidkiMemo2 = Memo(p_skidki, "SkidkiMemo2", QRect(229, 6, 145, 137));

  AddHeader(content, top, "Header5", QStringLiteral("Время действия (в определенные дни) "));
  p_week = AddPanel(content, top, "p_week", 123);
  lb_AllWeek1 = LeftLabel(p_week, "lb_AllWeek1", 1);
  lb_AllWeek2 = RightLabel(p_week, "lb_AllWeek2", 1);
  clb_DayWeek1 = WeekdayList(p_week, "clb_DayWeek1", QRect(89, 15, 121, 101));
  clb_DayWeek2 = WeekdayList(p_week, "clb_DayWeek2", QRect(229, 15, 121, 101));

  AddHeader(content, top, "Header6", QStringLiteral("Время действия (в течении суток)"));
  p_time = AddPanel(content, top, "p_time", 36);
  lb_AllTime1 = LeftLabel(p_time, "lb_AllTime1", 2);
  lb_AllTime2 = RightLabel(p_time, "lb_AllTime2", 2);
  lb_time1 = LeftLabel(p_time, "lb_time1", 18);
  lb_time2 = RightLabel(p_time, "lb_time2", 18);

  AddHeader(content, top, "Header7", QStringLiteral("Время действия (по дням недели)"));
  p_days = AddPanel(content, top, "p_days", 223);
  lb_days1 = LeftLabel(p_days, "lb_days1", 1);
  lb_days2 = RightLabel(p_days, "lb_days2", 1);
  clb_days1 = DayList(p_days, "clb_days1", QRect(48, 15, 162, 202));
  clb_days2 = DayList(p_days, "clb_days2", QRect(229, 15, 161, 202));
  days1Binding_ = std::make_unique<CheckListBinding>(days1_, *clb_days1);
  days2Binding_ = std::make_unique<CheckListBinding>(days2_, *clb_days2);

  content->setFixedSize(kRowWidth, top);
  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName("ScrollBox1");
  ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrollBox1->verticalScrollBar()->setTracking(true);  // follows the thumb while dragging
  ScrollBox1->setWidget(content);
  return ScrollBox1;
}

QWidget* TCompareDiscountForm::CreateBottomStrip() {
  auto* strip = new QWidget(this);
  strip->setObjectName("BottomPanel");
  strip->setFixedHeight(30);
  auto* legend = new QLabel(QStringLiteral("Отличающиеся пареметры скидок отмечены "), strip);
  legend->setObjectName("Legend1");
  legend->adjustSize();
  legend->move(8, 2);
  auto* pink = new QLabel(QStringLiteral("розовым фоном"), strip);
  pink->setObjectName("Legend2");
  SetBackground(pink, kPink);
  pink->adjustSize();
  pink->move(8, 15);
  BitBtn1 = new QPushButton(QStringLiteral("Закрыть"), strip);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setAutoDefault(false);
  BitBtn1->setGeometry(369, 3, 75, 25);
  return strip;
}

void TCompareDiscountForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  const QSettings settings("Velnor7", "Velnor7");
  if (settings.contains(kPositionKey)) move(settings.value(kPositionKey).toPoint());
  if (settings.contains(kSizeKey)) resize(settings.value(kSizeKey).toSize());
}

void TCompareDiscountForm::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (event->spontaneous()) return;
  QSettings settings("Velnor7", "Velnor7");
  settings.setValue(kPositionKey, pos());
  settings.setValue(kSizeKey, size());
}

void TCompareDiscountForm::BitBtn1Click() { reject(); }

void TCompareDiscountForm::ShowRules(int left, int right) {
  LeftIndex = left;
  RightIndex = right;
  FillComparison();
}

void TCompareDiscountForm::FillComparison() {
  try {
    const CDiscount& left = *currentRules_.Get(LeftIndex);
    const CDiscount& right = *newRules_.Get(RightIndex);
    FillActivity(left, right);
    FillPayment(left, right);
    FillFuel(left, right);
    FillTime(left, right);
    FillWeekdays(left, right);
    FillCalendarDays(left, right);
    FillThresholds(left, right);
  } catch (const std::exception& e) {
    WriteLog(LogLevel::kError, ToModuleText(QStringLiteral("Ошибка сравнения скидок: ")) + e.what());
  } catch (...) {
    WriteLog(LogLevel::kError, ToModuleText(QStringLiteral("Ошибка сравнения скидок: ")) + "unknown failure");
  }
}

void TCompareDiscountForm::FillActivity(const CDiscount& left, const CDiscount& right) {
  const auto text = [](const CDiscount& rule) {
    return rule.m_Enabled ? QStringLiteral("Активна (включена)") : QStringLiteral("НЕ активна");
  };
  lb_Enable1->setText(text(left));
  lb_Enable2->setText(text(right));
  MarkRow(P_Enable, lb_Enable1->text() != lb_Enable2->text());
}

void TCompareDiscountForm::FillPayment(const CDiscount& left, const CDiscount& right) {
  const std::string rightName = PaymentName(right.m_Payment);
  lb_VidOpl2->setText(FromModuleText(rightName));
  const std::string leftName = PaymentName(left.m_Payment);
  lb_VidOpl1->setText(FromModuleText(leftName));
  lb_VidOpl_p01->hide();
  lb_VidOpl_p01->clear();
  lb_VidOpl_p02->hide();
  lb_VidOpl_p02->clear();
  // A rule without a sub-type condition (Null) stands for every sub-type.
  const auto showSubPayment = [this](QLabel* label, const std::string& name, const CDiscount& rule) {
    if (!HasSubPayments(name)) return;
    label->setText(FromModuleText(rule.m_Params.IsNull() ? kAllText : rule.m_Params[0].ToString()));
    label->show();
  };
  showSubPayment(lb_VidOpl_p01, leftName, left);
  showSubPayment(lb_VidOpl_p02, rightName, right);
  MarkRow(p_VidOpl, lb_VidOpl1->text() != lb_VidOpl2->text() ||
                        lb_VidOpl_p01->text() != lb_VidOpl_p02->text());
}

void TCompareDiscountForm::FillFuel(const CDiscount& left, const CDiscount& right) {
  lb_VidGSM1->setText(FromModuleText(left.m_Gsm));
  lb_VidGSM2->setText(FromModuleText(right.m_Gsm));
  MarkRow(p_vidGSM, lb_VidGSM1->text() != lb_VidGSM2->text());
}

void TCompareDiscountForm::FillTime(const CDiscount& left, const CDiscount& right) {
  const auto show = [](const CDiscount& rule, QLabel* kind, QLabel* window) {
    if (AllDay(rule)) {
      kind->setText(QStringLiteral("Круглосуточно"));
      window->setText(QStringLiteral("с 00:00 по 00:00"));
    } else {
      kind->setText(QStringLiteral("Периодически"));
      window->setText(QStringLiteral("с ") + FromModuleText(FormatLongTime(rule.m_BegTime)) +
                      QStringLiteral(" по ") + FromModuleText(FormatLongTime(rule.m_EndTime)));
    }
  };
  show(left, lb_AllTime1, lb_time1);
  show(right, lb_AllTime2, lb_time2);
  MarkRow(p_time, lb_AllTime1->text() != lb_AllTime2->text() || lb_time1->text() != lb_time2->text());
}

void TCompareDiscountForm::FillWeekdays(const CDiscount& left, const CDiscount& right) {
  const auto show = [](uint8_t days, QLabel* label, QListWidget* list) {
    label->setText(days == kEveryDay ? QStringLiteral("Ежедневно") : QStringLiteral("В выбранные дни:"));
    const std::array<bool, 7> ticks = WeekdayTicks(days);
    for (int i = 0; i < list->count(); ++i)
      list->item(i)->setCheckState(ticks[static_cast<size_t>(i)] ? Qt::Checked : Qt::Unchecked);
  };
  show(left.m_Days, lb_AllWeek1, clb_DayWeek1);
  show(right.m_Days, lb_AllWeek2, clb_DayWeek2);
  // Every day leaves all items unticked, so ticks can only differ between
  // two rules on chosen days.
  MarkRow(p_week, lb_AllWeek1->text() != lb_AllWeek2->text() ||
                      WeekdayTicks(left.m_Days) != WeekdayTicks(right.m_Days));
}

void TCompareDiscountForm::FillCalendarDays(const CDiscount& left, const CDiscount& right) {
  const auto show = [](const CDayList& days, QLabel* label) {
    label->setText(days.m_Enabled ? QStringLiteral("Список дней активен")
                                  : QStringLiteral("Список дней НЕ активен"));
  };
  show(left.m_DayList, lb_days1);
  show(right.m_DayList, lb_days2);
  left.m_DayList.ToCheckList(days1_);
  days1Binding_->Load();
  right.m_DayList.ToCheckList(days2_);
  days2Binding_->Load();
  const bool bothInForce = left.m_DayList.m_Enabled && right.m_DayList.m_Enabled;
  MarkRow(p_days, lb_days1->text() != lb_days2->text() || (bothInForce && !SameRows(days1_, days2_)));
}

void TCompareDiscountForm::FillThresholds(const CDiscount& left, const CDiscount& right) {
  std::vector<std::string> leftLines;
  std::vector<std::string> rightLines;
  left.ItemsToStrings(leftLines);
  right.ItemsToStrings(rightLines);
  SkidkiMemo1->setPlainText(Lines(leftLines));
  SkidkiMemo2->setPlainText(Lines(rightLines));
  MarkRow(p_skidki, leftLines != rightLines);
}

std::string TCompareDiscountForm::PaymentName(int32_t position) const {
  const HostPaymentList* list = currentRules_.Host().paymentList;
  if (list == nullptr) throw Exception("No host payment list: the host has not called Init");
  const int count = list->Count();
  if (position < 0 || position >= count)
    throw Exception(Format("Payment position %d is outside the host payment list (%d entries)",
                           {position, count}));
  return list->Name(position);
}

bool TCompareDiscountForm::HasSubPayments(const std::string& paymentName) const {
  const CPayment* catalogue = currentRules_.Host().catalogue;
  if (catalogue == nullptr) throw Exception("No payment catalogue: the host has not called Init");
  return TableKind(catalogue->FindByName(paymentName).m_Code) == pkRulesWithSubtypes;
}

}  // namespace velnor::ui
