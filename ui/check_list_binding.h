// SPDX-License-Identifier: MIT
// Shows the engine's check-list model (rows of text, an owned date and a
// tick) in a QListWidget of checkable items. The widget is what the operator
// changes: the ticks, and the row order where a view lets rows move. Read()
// takes both back into the model. The row operations read the widget first,
// act on the model and load the result, so the operator's ticks survive them.
#pragma once

#include "support/check_list.h"

class QListWidget;

namespace velnor::ui {

class CheckListBinding {
public:
  // Both must outlive the binding. The widget is not touched here: call
  // Load() once the model holds its rows.
  CheckListBinding(CCheckList& model, QListWidget& widget);
  CheckListBinding(const CheckListBinding&) = delete;
  CheckListBinding& operator=(const CheckListBinding&) = delete;

  CCheckList& Model() const { return model_; }

  // Rebuilds the widget from the model: one checkable item per row, with the
  // row's text and tick. Call it after changing the model directly. Emits no
  // itemChanged signal.
  void Load();
  // Writes the widget's ticks and row order into the model. Rows whose item
  // the widget no longer holds are freed. Raises when the widget was changed
  // by other means than the operator and this binding (an item not made by
  // Load, or shown twice).
  void Read();

  // AddDate on the model (false: the date is already listed, or is no date
  // of a year), then Load.
  bool AddDate(int day, int month);
  // SortDates on the model, each tick staying with its row, then Load.
  void SortDates();
  // Frees every row's date and empties the model and the widget.
  void ClearDates();
  // Removes the row at a widget position and frees its date; a position
  // outside the list changes nothing.
  void RemoveRow(int row);

private:
  CCheckList& model_;
  QListWidget& widget_;
};

}  // namespace velnor::ui
