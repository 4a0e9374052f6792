// SPDX-License-Identifier: MIT
// The text colours of the rows of the main configuration dialog's two lists:
// black for a rule with an identical counterpart in the other list, red for
// the others. The module keeps them, not one opening of the dialog, so that
// an opening first shows the colours of the last marking; every row is black
// until the first marking after the module is loaded.
#pragma once

#include <QRgb>
#include <vector>

namespace velnor::ui {

struct RowColourTables {
  std::vector<QRgb> current;  // the left list, by row position
  std::vector<QRgb> fresh;    // the right list, by row position

  // A row the last marking did not reach is black.
  static QRgb At(const std::vector<QRgb>& table, int row);
};

}  // namespace velnor::ui
