// SPDX-License-Identifier: MIT
// TForecastForm: the sales forecast of a journal for the main configuration
// dialog's two configurations: the table per payment type and fuel with its
// total line, the chart of the discount per payment type, and the notes of
// the rule matching, if any. It only shows a forecast made beforehand.
#pragma once

#include <QDialog>

#include "engine/forecast.h"

class QTableWidget;

namespace velnor::ui {

class TForecastForm : public QDialog {
  Q_OBJECT

public:
  // `journal`: the journal's file name as the caption shows it.
  TForecastForm(const Forecast& forecast, const QString& journal, QWidget* parent = nullptr);

private:
  void FillTable(const Forecast& forecast);

  QTableWidget* table_;
};

}  // namespace velnor::ui
