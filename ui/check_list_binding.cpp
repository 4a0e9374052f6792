// SPDX-License-Identifier: MIT
#include "ui/check_list_binding.h"

#include <QListWidget>
#include <QSignalBlocker>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "chart/qt_text.h"
#include "velnor7/exception.h"

namespace velnor::ui {
namespace {

// Each item remembers the model row it shows, so that Read() follows the
// rows wherever the widget has moved them.
constexpr int kRowRole = Qt::UserRole;

}  // namespace

CheckListBinding::CheckListBinding(CCheckList& model, QListWidget& widget)
    : model_(model), widget_(widget) {}

void CheckListBinding::Load() {
  widget_.clear();
  for (size_t i = 0; i < model_.m_Rows.size(); ++i) {
    const CDateRow& row = model_.m_Rows[i];
    // Filled before it joins the widget, so that no itemChanged is emitted.
    auto* item = new QListWidgetItem(FromModuleText(row.m_Text));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(row.m_Ticked ? Qt::Checked : Qt::Unchecked);
    item->setData(kRowRole, static_cast<qulonglong>(i));
    widget_.addItem(item);
  }
}

void CheckListBinding::Read() {
  // The widget is checked whole before the model changes, so that a widget
  // out of step leaves the model as it was.
  std::vector<size_t> order;
  std::vector<bool> shown(model_.m_Rows.size(), false);
  for (int i = 0; i < widget_.count(); ++i) {
    bool ok = false;
    const qulonglong index = widget_.item(i)->data(kRowRole).toULongLong(&ok);
    if (!ok || index >= shown.size() || shown[index])
      throw Exception("Check list: the list control is out of step with its rows at row " +
                      std::to_string(i));
    shown[index] = true;
    order.push_back(index);
  }
  CDateRows rows;
  rows.reserve(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    CDateRow& row = model_.m_Rows[order[i]];
    row.m_Ticked = widget_.item(static_cast<int>(i))->checkState() == Qt::Checked;
    rows.push_back(std::move(row));
  }
  model_.m_Rows = std::move(rows);
  // Renumbering is bookkeeping, not a change the dialogs should hear of.
  const QSignalBlocker quiet(&widget_);
  for (int i = 0; i < widget_.count(); ++i) {
    widget_.item(i)->setData(kRowRole, static_cast<qulonglong>(i));
  }
}

bool CheckListBinding::AddDate(int day, int month) {
  Read();
  if (!velnor::AddDate(model_, day, month)) return false;
  Load();
  return true;
}

void CheckListBinding::SortDates() {
  Read();
  velnor::SortDates(model_.m_Rows);
  Load();
}

void CheckListBinding::ClearDates() {
  velnor::ClearDates(model_.m_Rows);
  widget_.clear();
}

void CheckListBinding::RemoveRow(int row) {
  Read();
  if (row < 0 || row >= static_cast<int>(model_.m_Rows.size())) return;
  model_.m_Rows.erase(model_.m_Rows.begin() + row);
  Load();
}

}  // namespace velnor::ui
