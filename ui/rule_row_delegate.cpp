// SPDX-License-Identifier: MIT
#include "ui/rule_row_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QTreeWidget>

#include "ui/row_colours.h"

namespace velnor::ui {
namespace {

const QColor kFocusedRow(166, 202, 240);
const QColor kUnfocusedRow(192, 192, 192);
const QColor kRow(Qt::white);

}  // namespace

RuleRowDelegate::RuleRowDelegate(QTreeWidget& view, const std::vector<QRgb>& colours)
    : QStyledItemDelegate(&view), view_(view), colours_(colours) {}

void RuleRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
  // Each cell is drawn on its own; together they make the row. The pixel
  // column at the right and the pixel row at the bottom of a cell show the
  // grid.
  const QRect cell = option.rect;
  const QRect inner = cell.adjusted(0, 0, -1, -1);
  painter->save();
  painter->fillRect(cell, QApplication::palette().color(QPalette::Button));
  const bool focusRow = view_.currentIndex().isValid() && view_.currentIndex().row() == index.row();
  painter->fillRect(inner, focusRow ? (view_.hasFocus() ? kFocusedRow : kUnfocusedRow) : kRow);
  painter->setPen(QColor(RowColourTables::At(colours_, index.row())));
  painter->setFont(option.font);
  painter->setClipRect(inner);
  // "№" at one pixel from the row's left edge, the other texts three pixels
  // right of the start of their column.
  const int x = cell.left() + (index.column() == 0 ? 1 : 3);
  painter->drawText(QRect(x, cell.top() + 1, inner.right() - x + 1, inner.height() - 1),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    index.data(Qt::DisplayRole).toString());
  painter->restore();
}

}  // namespace velnor::ui
