// SPDX-License-Identifier: MIT
// One side of the rule comparison: the controls that show one rule, placed in
// the parameter panels that both sides share. The left side shows a rule in
// force, the right one a rule of the new configuration; the form names the
// controls of the two sides alike, ending in 1 on the left and 2 on the right.
#pragma once

#include <memory>

#include "support/check_list.h"

class QFrame;
class QLabel;
class QListWidget;
class QPlainTextEdit;

namespace velnor::ui {

class CheckListBinding;

// The width of the comparison's rows, headers and parameter panels alike.
inline constexpr int kComparisonRowWidth = 432;

// The parameter panels of the comparison, top to bottom; a panel turns pink
// when the two sides differ in its parameter.
struct ComparisonPanels {
  QFrame* activity = nullptr;
  QFrame* payment = nullptr;
  QFrame* fuel = nullptr;
  QFrame* thresholds = nullptr;
  QFrame* weekdays = nullptr;
  QFrame* time = nullptr;
  QFrame* dayList = nullptr;
};

enum class ComparisonSide { kLeft, kRight };

struct RuleColumn {
  // Creates the side's controls in `panels`, which own them.
  RuleColumn(const ComparisonPanels& panels, ComparisonSide side);
  ~RuleColumn();
  RuleColumn(const RuleColumn&) = delete;
  RuleColumn& operator=(const RuleColumn&) = delete;

  QLabel* activity;
  QLabel* payment;
  QLabel* subPayment;  // shown only for a payment type with sub-types
  QLabel* fuel;
  QPlainTextEdit* thresholds;
  QLabel* weekdayMode;     // every day, or chosen days
  QListWidget* weekdays;   // Monday to Sunday
  QLabel* timeMode;        // all day, or a window
  QLabel* timeWindow;
  QLabel* dayListState;    // in force or not
  QListWidget* days;
  CCheckList dayRows;      // the rows behind `days`
  std::unique_ptr<CheckListBinding> daysBinding;
};

}  // namespace velnor::ui
