// SPDX-License-Identifier: MIT
#include "ui/rule_check_dialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "chart/fonts.h"
#include "chart/qt_text.h"

namespace velnor::ui {
namespace {

// Column indices follow the order of the header labels set in the constructor: severity, rule
// number, then the text.
enum Column { kSeverityColumn, kRuleColumn, kTextColumn };
// The rule's position rides on the row; rows without a rule carry none.
constexpr int kRuleRole = Qt::UserRole;

}  // namespace

TfmRuleCheck::TfmRuleCheck(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fmRuleCheck"));
  setWindowTitle(QStringLiteral("Проверка новой конфигурации"));
  setFont(FormFont());
  setModal(false);
  resize(620, 300);

  // The tree is used as a flat list. Rows get no root decoration or indentation, only one whole
  // row can be selected at a time, and rows cannot be edited.
  findingList_ = new QTreeWidget(this);
  findingList_->setObjectName(QStringLiteral("FindingList"));
  findingList_->setColumnCount(3);
  findingList_->setHeaderLabels(
      {QStringLiteral("Важность"), QStringLiteral("№"), QStringLiteral("Текст")});
  findingList_->setColumnWidth(kSeverityColumn, 110);
  findingList_->setColumnWidth(kRuleColumn, 30);
  findingList_->header()->setStretchLastSection(true);
  findingList_->setRootIsDecorated(false);
  findingList_->setIndentation(0);
  findingList_->setUniformRowHeights(true);
  findingList_->setSelectionMode(QAbstractItemView::SingleSelection);
  findingList_->setSelectionBehavior(QAbstractItemView::SelectRows);
  findingList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("lbSummary"));
  // The window has no form of its own to keep: the list grows with it.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addWidget(findingList_);
  layout->addWidget(summary_);

  // All three signals lead to ChooseFinding, so a click, Enter or a double click, and moving with
  // the keys all report a rule. The lambdas take only the first signal argument, which for
  // currentItemChanged is the new current item and may be null.
  connect(findingList_, &QTreeWidget::itemClicked, this,
          [this](const QTreeWidgetItem* item) { ChooseFinding(item); });
  connect(findingList_, &QTreeWidget::itemActivated, this,
          [this](const QTreeWidgetItem* item) { ChooseFinding(item); });
  connect(findingList_, &QTreeWidget::currentItemChanged, this,
          [this](const QTreeWidgetItem* item) { ChooseFinding(item); });
}

void TfmRuleCheck::ShowFindings(const std::vector<RuleFinding>& findings) {
  // The blocker stops clear() and setCurrentItem below from sending currentItemChanged. That is
  // why refilling the rows never emits RuleChosen. The block ends when the function returns.
  const QSignalBlocker quiet(findingList_);
  // The row is read before clear() destroys it. With no current item it is -1, and
  // topLevelItem(-1) gives null, so no row is restored.
  const int currentRow = findingList_->currentIndex().row();
  findingList_->clear();
  for (const RuleFinding& finding : findings) {
    auto* item = new QTreeWidgetItem(findingList_, {FromModuleText(SeverityText(finding.severity)),
                                                    QString::number(finding.rule),
                                                    FromModuleText(finding.text)});
    // The rule number is stored under kRuleRole so ChooseFinding can read it back. The placeholder
    // row made for an empty list never gets this data.
    item->setData(kRuleColumn, kRuleRole, finding.rule);
    item->setToolTip(kTextColumn, item->text(kTextColumn));
  }
  const QString summary = FromModuleText(FindingsSummary(findings));
  // With no findings, the summary becomes the list's only row and the label below is blanked.
  // Otherwise the summary goes to the label. The placeholder row has no rule data, so choosing it
  // reports nothing.
  if (findings.empty()) new QTreeWidgetItem(findingList_, {QString(), QString(), summary});
  summary_->setText(findings.empty() ? QString() : summary);
  // Example: row 4 was current and 3 findings arrive, so topLevelItem(4) is null and no row
  // becomes current. If row 0 was current and the list is now empty, the placeholder row becomes
  // current.
  if (QTreeWidgetItem* row = findingList_->topLevelItem(currentRow)) {
    findingList_->setCurrentItem(row);
    findingList_->scrollToItem(row);
  }
}

void TfmRuleCheck::ChooseFinding(const QTreeWidgetItem* item) {
  // A null item or a row without kRuleRole data gives an invalid QVariant, and then no signal is
  // sent.
  const QVariant rule = item ? item->data(kRuleColumn, kRuleRole) : QVariant();
  if (rule.isValid()) emit RuleChosen(rule.toInt());
}

}  // namespace velnor::ui
