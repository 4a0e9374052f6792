// SPDX-License-Identifier: MIT
// TfmRuleCheck: the findings of the rule check for the main configuration
// dialog's new configuration, in a window beside it (modeless): one row per
// finding with its severity, the rule's "№" and the text, the counts below.
// Choosing a row (click, Enter, double click, or moving to it with the keys)
// reports the rule's number; the main dialog then selects that rule. It only
// shows findings made beforehand.
#pragma once

#include <QDialog>
#include <vector>

#include "engine/rule_check.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace velnor::ui {

class TfmRuleCheck : public QDialog {
  Q_OBJECT

public:
  explicit TfmRuleCheck(QWidget* parent = nullptr);

  // Replaces the rows with `findings`; none gives one row that says so. The
  // current row keeps its position when the new rows reach it; replacing the
  // rows reports no choice.
  void ShowFindings(const std::vector<RuleFinding>& findings);

signals:
  // The operator chose the finding of rule `rule` (its position in the list).
  void RuleChosen(int rule);

private:
  void ChooseFinding(const QTreeWidgetItem* item);

  QTreeWidget* findingList_;
  QLabel* summary_;
};

}  // namespace velnor::ui
