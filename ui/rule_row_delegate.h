// SPDX-License-Identifier: MIT
// Draws the rows of the main configuration dialog's rule lists: white rows,
// the keyboard focus row light blue while its list has the input focus and
// silver otherwise, the text in the row's colour from the list's colour
// table, and grid lines kept visible by leaving each cell's right and bottom
// pixel undrawn. The selection itself is not drawn.
#pragma once

#include <QRgb>
#include <QStyledItemDelegate>
#include <vector>

class QTreeWidget;

namespace velnor::ui {

class RuleRowDelegate : public QStyledItemDelegate {
public:
  // `colours` is the list's colour table; both must outlive the delegate.
  RuleRowDelegate(QTreeWidget& view, const std::vector<QRgb>& colours);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

private:
  QTreeWidget& view_;
  const std::vector<QRgb>& colours_;
};

}  // namespace velnor::ui
