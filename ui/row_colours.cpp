// SPDX-License-Identifier: MIT
#include "ui/row_colours.h"

#include <QColor>

namespace velnor::ui {

QRgb RowColourTables::At(const std::vector<QRgb>& table, int row) {
  // A negative row or one past the table's end gives black instead of indexing out of range.
  if (row < 0 || static_cast<size_t>(row) >= table.size()) return qRgb(0, 0, 0);
  return table[static_cast<size_t>(row)];
}

}  // namespace velnor::ui
