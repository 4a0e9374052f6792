// SPDX-License-Identifier: MIT
// The words a dialog shows that are not Russian: the texts of its visible
// labels, buttons, tool tips, list headings and actions, with the names of
// files and folders (list and combo box contents) left out.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>

namespace velnor::ui::testing {

inline QStringList ShownTexts(const QWidget& dialog) {
  QStringList texts{dialog.windowTitle()};
  for (const QWidget* child : dialog.findChildren<QWidget*>()) {
    if (!child->isVisibleTo(&dialog)) continue;
    texts << child->toolTip();
    if (const auto* label = qobject_cast<const QLabel*>(child)) texts << label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(child)) texts << button->text();
    if (const auto* header = qobject_cast<const QHeaderView*>(child)) {
      for (int section = 0; header->model() && section < header->count(); ++section) {
        if (!header->isSectionHidden(section))
          texts << header->model()->headerData(section, header->orientation()).toString();
      }
    }
  }
  for (const QAction* action : dialog.findChildren<QAction*>()) texts << action->text();
  texts.removeAll(QString());
  return texts;
}

// The shown texts holding a Latin word (two letters or more).
inline QStringList EnglishTexts(const QWidget& dialog) {
  static const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{2,}"));
  QStringList english;
  for (const QString& text : ShownTexts(dialog)) {
    if (text.contains(latinWord)) english << text;
  }
  return english;
}

}  // namespace velnor::ui::testing
