// SPDX-License-Identifier: MIT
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
#include <utility>
#include <vector>

#include "engine/compare_time.h"
#include "engine/sub_payment_names.h"
#include "engine/texts.h"
#include "support/log.h"
#include "support/payment_catalogue.h"
#include "ui/check_list_binding.h"
#include "chart/fonts.h"
#include "ui/form_builder.h"
#include "chart/qt_text.h"
#include "velnor7/exception.h"
#include "velnor7/format.h"

namespace velnor::ui {
namespace {

// Pink background for the parameter panels whose two sides differ, also shown as the legend sample
// at the bottom.
const QColor kPink(255, 170, 170);  // 11184895, the COLORREF 0x00AAAAFF
const QColor kHeaderBackground(240, 251, 255);
const QColor kBlue(0, 0, 255);
// Height of each section header. AddHeader moves `top` down by this amount.
constexpr int kHeaderHeight = 18;
// QSettings keys. hideEvent writes the window's position and size under them and showEvent reads
// them back.
const char* const kPositionKey = "TCompareDiscountForm/Position";
const char* const kSizeKey = "TCompareDiscountForm/Size";

// A differing row's parameter panel is pink, an equal one button face.
void MarkRow(QFrame* panel, bool differs) {
  // An equal row gets the application palette's Button colour, so a row that used to differ loses
  // its pink when the form is refilled for another pair.
  SetBackground(panel, differs ? kPink : QApplication::palette().color(QPalette::Button));
}

// Rows are stacked from the top of the scrolling area; `top` follows them.
void AddHeader(QWidget* content, int& top, const char* name, const QString& caption) {
  // The header spans the full row width at the current `top`, above the panel that follows it.
  QLabel* header = PlaceHeading(content, name, caption,
                                {0, top, kComparisonRowWidth, kHeaderHeight}, Qt::AlignCenter);
  SetBackground(header, kHeaderBackground);
  top += kHeaderHeight;
}

// Each panel starts unmarked. The sunken strip at x 216, 7 wide, divides the two sides: left
// values end at 210 and right values start at 229 (see SideLayout). Example: Header1 (18) plus the
// activity panel (20) leave `top` at 38 for Header2.
QFrame* AddPanel(QWidget* content, int& top, const char* name, int height) {
  auto* panel = Place<QFrame>(content, name, {0, top, kComparisonRowWidth, height});
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  MarkRow(panel, false);
  // The strip between the two columns.
  auto* separator = new QFrame(panel);
  separator->setObjectName(QString::fromLatin1(name) + QLatin1String("_Separator"));
  separator->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  separator->setGeometry(216, 0, 7, height);
  top += height;
  return panel;
}

// The weekday items run Monday to Sunday; the calendar numbers the days from
// Sunday (1) to Saturday (7).
int DayOfWeekOfItem(int item) { return item == 6 ? 1 : item + 2; }

// The items of the weekday list a mask ticks; none for every day.
std::array<bool, 7> WeekdayTicks(uint8_t days) {
  // Every day leaves all seven ticks false. Otherwise each item maps to a calendar day and its
  // bit, and a tick needs that whole bit set. Example: item 0 (Monday) becomes day 2, and item 6
  // (Sunday) becomes day 1.
  std::array<bool, 7> ticks{};
  if (days == kAllWeekdays) return ticks;
  for (int item = 0; item < 7; ++item) {
    const uint8_t bit = WeekdayBit(DayOfWeekOfItem(item));
    ticks[static_cast<size_t>(item)] = (days & bit) == bit;
  }
  return ticks;
}

// The rows are compared position by position on text and tick. The same dates in another order
// therefore count as different.
bool SameRows(const CCheckList& a, const CCheckList& b) {
  if (a.m_Rows.size() != b.m_Rows.size()) return false;
  for (size_t i = 0; i < a.m_Rows.size(); ++i) {
    if (a.m_Rows[i].m_Text != b.m_Rows[i].m_Text || a.m_Rows[i].m_Ticked != b.m_Rows[i].m_Ticked)
      return false;
  }
  return true;
}

// Each line is converted from module text and joined with '\n'. An empty vector gives an empty
// string.
QString Lines(const std::vector<std::string>& lines) {
  QStringList text;
  for (const std::string& line : lines) text << FromModuleText(line);
  return text.join(QLatin1Char('\n'));
}

}  // namespace

// Only references to the two lists are kept. Both lists must outlive the form, because every
// ShowRules reads them again.
TCompareDiscountForm::TCompareDiscountForm(CDiscountList& currentRules, CDiscountList& newRules,
                                           QWidget* parent)
    : QDialog(parent), currentRules_(currentRules), newRules_(newRules) {
  setObjectName("CompareDiscountForm");
  setWindowTitle(QStringLiteral("Сравнение скидок"));
  // Shown as a tool window.
  setWindowFlags(Qt::Tool);
  setFont(FormFont());
  // Qt constrains the client area: 452 wide inside the 460 of the frame.
  resize(452, 511);
  setMinimumWidth(452);
  setMaximumWidth(452);
  setMinimumHeight(400);
  // Builds panels_, left_ and right_. ShowRules depends on all of them.
  CreateControls();
}

TCompareDiscountForm::~TCompareDiscountForm() = default;

void TCompareDiscountForm::CreateControls() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(CreateTitleStrip());
  // Stretch factor 1 gives all extra height to the scroll box. The strips above and below have
  // fixed heights of 24 and 30.
  layout->addWidget(CreateScrollBox(), 1);
  layout->addWidget(CreateBottomStrip());
}

QWidget* TCompareDiscountForm::CreateTitleStrip() {
  auto* strip = new QWidget(this);
  strip->setObjectName("TitlePanel");
  strip->setFixedHeight(24);
  const QFont font = DialogFont("Courier New", 16, true);
  auto* left = Place<QLabel>(strip, "TitleLeft", QStringLiteral("Скидка на АЗС        |"),
                             {0, 2, 226, 20});
  left->setFont(font);
  SetTextColour(left, kBlue);
  auto* right = Place<QLabel>(strip, "TitleRight", QStringLiteral("Новая конфигурация"),
                              {226, 2, 222, 20});
  right->setFont(font);
  right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  SetTextColour(right, kBlue);
  return strip;
}

QScrollArea* TCompareDiscountForm::CreateScrollBox() {
  auto* content = new QWidget;
  content->setObjectName("ScrollContent");
  // The headers and panels stack down from here. The seven headers (7 × 18 = 126) and the panels
  // (20+34+20+153+123+36+223 = 609) end at `top` 735. The content is fixed at 432 × 735, and the
  // scroll box scrolls it vertically.
  int top = 0;
  AddHeader(content, top, "Header1", QStringLiteral("Активность"));
  panels_.activity = AddPanel(content, top, "P_Enable", 20);
  AddHeader(content, top, "Header2", QStringLiteral("Вид оплаты"));
  panels_.payment = AddPanel(content, top, "p_VidOpl", 34);
  AddHeader(content, top, "Header3", QStringLiteral("Вид ГСМ"));
  panels_.fuel = AddPanel(content, top, "p_vidGSM", 20);
  AddHeader(content, top, "Header4", QStringLiteral("Пороговые бонусы и скидки"));
  panels_.thresholds = AddPanel(content, top, "p_skidki", 153);
  AddHeader(content, top, "Header5", QStringLiteral("Время действия (в определенные дни) "));
  panels_.weekdays = AddPanel(content, top, "p_week", 123);
  AddHeader(content, top, "Header6", QStringLiteral("Время действия (в течении суток)"));
  panels_.time = AddPanel(content, top, "p_time", 36);
  AddHeader(content, top, "Header7", QStringLiteral("Время действия (по дням недели)"));
  panels_.dayList = AddPanel(content, top, "p_days", 223);
  content->setFixedSize(kComparisonRowWidth, top);

  // Both columns place their controls into the same panels, so panels_ must be filled before this
  // point.
  left_ = std::make_unique<RuleColumn>(panels_, ComparisonSide::kLeft);
  right_ = std::make_unique<RuleColumn>(panels_, ComparisonSide::kRight);
  // Tab goes row by row, the left side before the right.
  const std::array<QWidget*, 6> tabOrder = {left_->thresholds, right_->thresholds, left_->weekdays,
                                            right_->weekdays,  left_->days,        right_->days};
  // Chains the six inputs into the tab order: left then right for thresholds, then weekdays, then
  // days.
  for (size_t i = 1; i < tabOrder.size(); ++i) QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);

  auto* scrollBox = new QScrollArea(this);
  scrollBox->setObjectName("ScrollBox1");
  // The content is exactly one row wide, so only vertical scrolling is needed.
  scrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scrollBox->verticalScrollBar()->setTracking(true);  // follows the thumb while dragging
  scrollBox->setWidget(content);
  return scrollBox;
}

QWidget* TCompareDiscountForm::CreateBottomStrip() {
  auto* strip = new QWidget(this);
  strip->setObjectName("BottomPanel");
  strip->setFixedHeight(30);
  PlaceLabel(strip, "Legend1", QStringLiteral("Отличающиеся пареметры скидок отмечены "), {8, 2});
  QLabel* pink = PlaceLabel(strip, "Legend2", QStringLiteral("розовым фоном"), {8, 15});
  SetBackground(pink, kPink);
  auto* close = Place<QPushButton>(strip, "BitBtn1", QStringLiteral("Закрыть"), {369, 3, 75, 25});
  // Without autoDefault the button does not become the default button when it gets focus.
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  return strip;
}

void TCompareDiscountForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous shows, which come from the window system, are skipped. Only a show from code
  // restores the stored geometry. Without stored keys the window keeps the size set in the
  // constructor, and a restored width is still held to 452.
  if (event->spontaneous()) return;
  const QSettings settings("Velnor7", "Velnor7");
  if (settings.contains(kPositionKey)) move(settings.value(kPositionKey).toPoint());
  if (settings.contains(kSizeKey)) resize(settings.value(kSizeKey).toSize());
}

void TCompareDiscountForm::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  // Geometry is saved only for hides made from code, such as reject() from Close.
  if (event->spontaneous()) return;
  QSettings settings("Velnor7", "Velnor7");
  settings.setValue(kPositionKey, pos());
  settings.setValue(kSizeKey, size());
}

// The indices are stored first because FillComparison reads them from the members.
void TCompareDiscountForm::ShowRules(int left, int right) {
  leftIndex_ = left;
  rightIndex_ = right;
  FillComparison();
}

void TCompareDiscountForm::FillComparison() {
  const std::string failure = ToModuleText(QStringLiteral("Ошибка сравнения скидок: "));
  try {
    // An exception from here on is caught below, including those thrown by PaymentName and
    // ShowsSubPayment. Rows filled by earlier steps keep their new values, while later rows keep
    // whatever the previous pair left.
    const CDiscount& left = *currentRules_.Get(leftIndex_);
    const CDiscount& right = *newRules_.Get(rightIndex_);
    FillActivity(left, right);
    FillPayment(left, right);
    FillFuel(left, right);
    FillTime(left, right);
    FillWeekdays(left, right);
    FillCalendarDays(left, right);
    FillThresholds(left, right);
  } catch (const std::exception& e) {
    WriteLog(LogLevel::kError, failure + e.what());
  } catch (...) {
    WriteLog(LogLevel::kError, failure + "unknown failure");
  }
}

void TCompareDiscountForm::FillActivity(const CDiscount& left, const CDiscount& right) {
  const auto show = [](RuleColumn& column, const CDiscount& rule) {
    column.activity->setText(rule.m_Enabled ? QStringLiteral("Активна (включена)")
                                            : QStringLiteral("НЕ активна"));
  };
  show(*left_, left);
  show(*right_, right);
  // The displayed texts are compared, and they differ exactly when the two m_Enabled flags differ.
  MarkRow(panels_.activity, left_->activity->text() != right_->activity->text());
}

void TCompareDiscountForm::FillPayment(const CDiscount& left, const CDiscount& right) {
  // The right name is looked up and shown before the left one. A bad right position throws before
  // any label changes, while a bad left position throws after the right label is already set.
  const std::string rightName = PaymentName(right.m_Payment);
  right_->payment->setText(FromModuleText(rightName));
  const std::string leftName = PaymentName(left.m_Payment);
  left_->payment->setText(FromModuleText(leftName));
  // Both sub-type labels are hidden and emptied first. This stops a label from the previous pair
  // staying visible, and a hidden label then compares as an empty text.
  for (RuleColumn* column : {left_.get(), right_.get()}) {
    column->subPayment->hide();
    column->subPayment->clear();
  }
  // A rule without a sub-type condition (Null) stands for every sub-type.
  const auto showSubPayment = [this](RuleColumn& column, const std::string& name,
                                     const CDiscount& rule) {
    if (!ShowsSubPayment(name)) return;
    const Variant* element = rule.SubType().Element();
    // Three cases: Null parameters show the all-text, a present element 0 shows its string, and
    // anything else shows an empty text.
    column.subPayment->setText(rule.m_Params.IsNull() ? FromModuleText(kAllText)
                               : element           ? FromModuleText(element->ToString())
                                                   : QString());
    column.subPayment->show();
  };
  showSubPayment(*left_, leftName, left);
  showSubPayment(*right_, rightName, right);
  // A hidden sub-type label is empty, so two payment types without sub-types compare only by their
  // names.
  MarkRow(panels_.payment, left_->payment->text() != right_->payment->text() ||
                               left_->subPayment->text() != right_->subPayment->text());
}

void TCompareDiscountForm::FillFuel(const CDiscount& left, const CDiscount& right) {
  left_->fuel->setText(FromModuleText(left.m_Gsm));
  right_->fuel->setText(FromModuleText(right.m_Gsm));
  MarkRow(panels_.fuel, left_->fuel->text() != right_->fuel->text());
}

void TCompareDiscountForm::FillTime(const CDiscount& left, const CDiscount& right) {
  const auto show = [](RuleColumn& column, const CDiscount& rule) {
    // An all-day rule always shows "с 00:00 по 00:00" whatever its stored bounds. Two all-day
    // rules with different stored times therefore compare equal.
    if (IsAllDay(rule.m_BegTime, rule.m_EndTime)) {
      column.timeMode->setText(QStringLiteral("Круглосуточно"));
      column.timeWindow->setText(QStringLiteral("с 00:00 по 00:00"));
    } else {
      column.timeMode->setText(QStringLiteral("Периодически"));
      column.timeWindow->setText(QStringLiteral("с ") +
                                 FromModuleText(FormatLongTime(rule.m_BegTime)) +
                                 QStringLiteral(" по ") +
                                 FromModuleText(FormatLongTime(rule.m_EndTime)));
    }
  };
  show(*left_, left);
  show(*right_, right);
  MarkRow(panels_.time, left_->timeMode->text() != right_->timeMode->text() ||
                            left_->timeWindow->text() != right_->timeWindow->text());
}

void TCompareDiscountForm::FillWeekdays(const CDiscount& left, const CDiscount& right) {
  const auto show = [](RuleColumn& column, uint8_t days) {
    column.weekdayMode->setText(days == kAllWeekdays ? QStringLiteral("Ежедневно")
                                                     : QStringLiteral("В выбранные дни:"));
    const std::array<bool, 7> ticks = WeekdayTicks(days);
    // The builder gives each weekday list seven items, Monday to Sunday, which match the indices
    // of WeekdayTicks.
    for (int i = 0; i < column.weekdays->count(); ++i) {
      column.weekdays->item(i)->setCheckState(ticks[static_cast<size_t>(i)] ? Qt::Checked
                                                                            : Qt::Unchecked);
    }
  };
  show(*left_, left.m_Days);
  show(*right_, right.m_Days);
  // Every day leaves all items unticked, so ticks can only differ between
  // two rules on chosen days.
  MarkRow(panels_.weekdays, left_->weekdayMode->text() != right_->weekdayMode->text() ||
                                WeekdayTicks(left.m_Days) != WeekdayTicks(right.m_Days));
}

void TCompareDiscountForm::FillCalendarDays(const CDiscount& left, const CDiscount& right) {
  const auto show = [](RuleColumn& column, const CDayList& days) {
    column.dayListState->setText(days.m_Enabled ? QStringLiteral("Список дней активен")
                                                : QStringLiteral("Список дней НЕ активен"));
  };
  show(*left_, left.m_DayList);
  show(*right_, right.m_DayList);
  // Each side's day list is first written into that column's dayRows, and then Load refreshes the
  // list widget from those rows. The order is needed because Load reads dayRows.
  for (auto [column, rule] : {std::pair{left_.get(), &left}, std::pair{right_.get(), &right}}) {
    rule->m_DayList.ToCheckList(column->dayRows);
    column->daysBinding->Load();
  }
  // Date rows count only when both lists are in force. Example: two lists that are both off but
  // have different dates leave the row unmarked.
  const bool bothInForce = left.m_DayList.m_Enabled && right.m_DayList.m_Enabled;
  MarkRow(panels_.dayList, left_->dayListState->text() != right_->dayListState->text() ||
                               (bothInForce && !SameRows(left_->dayRows, right_->dayRows)));
}

void TCompareDiscountForm::FillThresholds(const CDiscount& left, const CDiscount& right) {
  std::vector<std::string> leftLines;
  std::vector<std::string> rightLines;
  // The threshold strings themselves are compared, not the memo texts built from them.
  left.ItemsToStrings(leftLines);
  right.ItemsToStrings(rightLines);
  left_->thresholds->setPlainText(Lines(leftLines));
  right_->thresholds->setPlainText(Lines(rightLines));
  MarkRow(panels_.thresholds, leftLines != rightLines);
}

std::string TCompareDiscountForm::PaymentName(int32_t position) const {
  // The host payment list comes from the current list's host, and it is used for both sides.
  const HostPaymentList* list = currentRules_.Host().paymentList;
  if (list == nullptr) throw Exception("No host payment list: the host has not called Init");
  const int count = list->Count();
  // A position below 0 or at or past Count() throws, and FillComparison logs it.
  if (position < 0 || position >= count)
    throw Exception(Format("Payment position %d is outside the host payment list (%d entries)",
                           {position, count}));
  return list->Name(position);
}

bool TCompareDiscountForm::ShowsSubPayment(const std::string& paymentName) const {
  const CPayment* catalogue = currentRules_.Host().catalogue;
  if (catalogue == nullptr) throw Exception("No payment catalogue: the host has not called Init");
  // Sub-types are looked up by the kind of the item's base code. The catalogue is also taken from
  // the current list's host.
  return HasSubPayments(catalogue->FindByName(paymentName), SubPaymentKind::kBaseCode);
}

}  // namespace velnor::ui
