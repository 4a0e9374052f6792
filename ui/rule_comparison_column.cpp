// SPDX-License-Identifier: MIT
#include "ui/rule_comparison_column.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <string>

#include "ui/check_list_binding.h"
#include "ui/form_builder.h"

namespace velnor::ui {
namespace {

// Where a side's controls stand in the panels. Values are right-aligned up to
// x = 210 on the left and start at x = 229 on the right, beside the strip
// between the columns.
struct SideLayout {
  // Appended to each control's name stem: '1' on the left side, '2' on the right.
  char suffix;  // of the form's control names
  // Value labels run from x 8 to 210 on the left and from x 229 to 424 (432 - 8) on the right.
  int valueLeft;
  int valueWidth;
  Qt::Alignment valueAlignment;
  QRect thresholds;
  QRect weekdays;
  QRect days;
};

// The left rectangles each end at x 210 (65+145, 89+121, 48+162), and the right ones start at 229,
// mirroring the value labels.
const SideLayout kLeftSide{'1', 8, 210 - 8, Qt::AlignRight,
                           {65, 6, 145, 137}, {89, 15, 121, 101}, {48, 15, 162, 202}};
const SideLayout kRightSide{'2', 229, kComparisonRowWidth - 229 - 8, Qt::AlignLeft,
                            {229, 6, 145, 137}, {229, 15, 121, 101}, {229, 15, 161, 202}};

class ColumnBuilder {
public:
  // layout_ refers to one of the two namespace-scope constants, which live for the whole program.
  explicit ColumnBuilder(ComparisonSide side)
      : layout_(side == ComparisonSide::kLeft ? kLeftSide : kRightSide) {}

  // A value label 14 pixels high at `top` inside the panel, aligned toward the separator strip and
  // centred vertically.
  QLabel* Value(QFrame* panel, const char* stem, int top) const {
    auto* label = Place<QLabel>(panel, Name(stem).c_str(),
                                {layout_.valueLeft, top, layout_.valueWidth, 14});
    label->setAlignment(layout_.valueAlignment | Qt::AlignVCenter);
    return label;
  }

  QPlainTextEdit* Thresholds(QFrame* panel) const {
    auto* memo = Place<QPlainTextEdit>(panel, Name("SkidkiMemo").c_str(), layout_.thresholds);
    memo->setToolTip(
        QStringLiteral("Здесь указываются скидки задаваемые в процентах для каждого вида оплаты"));
    // Tab moves on, as in the form's other controls.
    memo->setTabChangesFocus(true);
    return memo;
  }

  QListWidget* Weekdays(QFrame* panel) const {
    // Seven checkable items from Monday to Sunday, all starting unchecked. WeekdayTicks in the
    // comparison form depends on this order.
    auto* list = Place<QListWidget>(panel, Name("clb_DayWeek").c_str(), layout_.weekdays);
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

  QListWidget* Days(QFrame* panel) const {
    return Place<QListWidget>(panel, Name("clb_days").c_str(), layout_.days);
  }

private:
  // Example: "lb_Enable" on the left side becomes "lb_Enable1".
  std::string Name(const char* stem) const { return stem + std::string(1, layout_.suffix); }

  const SideLayout& layout_;
};

}  // namespace

RuleColumn::RuleColumn(const ComparisonPanels& panels, ComparisonSide side) {
  const ColumnBuilder build(side);
  activity = build.Value(panels.activity, "lb_Enable", 3);
  payment = build.Value(panels.payment, "lb_VidOpl", 2);
  subPayment = build.Value(panels.payment, "lb_VidOpl_p0", 18);
  fuel = build.Value(panels.fuel, "lb_VidGSM", 3);
  thresholds = build.Thresholds(panels.thresholds);
  weekdayMode = build.Value(panels.weekdays, "lb_AllWeek", 1);
  weekdays = build.Weekdays(panels.weekdays);
  timeMode = build.Value(panels.time, "lb_AllTime", 2);
  timeWindow = build.Value(panels.time, "lb_time", 18);
  dayListState = build.Value(panels.dayList, "lb_days", 1);
  days = build.Days(panels.dayList);
  // Created last, once `days` exists. Because daysBinding is declared after dayRows, it is
  // destroyed before the rows it refers to.
  daysBinding = std::make_unique<CheckListBinding>(dayRows, *days);
}

// Defined here, where CheckListBinding is a complete type, so the unique_ptr can destroy it.
RuleColumn::~RuleColumn() = default;

}  // namespace velnor::ui
