// SPDX-License-Identifier: MIT
#include "ui/forecast_dialog.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

#include "chart/fonts.h"
#include "chart/forecast_chart.h"
#include "chart/qt_text.h"

namespace velnor::ui {

namespace {

// Columns from "Продаж" on hold numbers and are right-aligned.
constexpr int kFirstNumberColumn = 3;

// Converts each module string (CP1251) with FromModuleText, keeping their order; an empty vector
// gives an empty list.
QStringList Texts(const std::vector<std::string>& cp1251) {
  QStringList texts;
  for (const std::string& text : cp1251) texts << FromModuleText(text);
  return texts;
}

// The chart, drawn anew at the size the window's layout gives it, down to
// the least size its bars need.
class ChartLabel : public QLabel {
public:
  // The minimum size comes from ForecastChartMinimumSize, so the layout never squeezes the label
  // below the size at which the bars can still be drawn.
  ChartLabel(const Forecast& forecast, QWidget* parent) : QLabel(parent), forecast_(forecast) {
    setObjectName(QStringLiteral("ForecastChart"));
    setAlignment(Qt::AlignCenter);
    // With Ignored policies the pixmap set in resizeEvent does not feed back into the label's size
    // hint, so the layout alone decides the size and the chart follows it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setMinimumSize(ForecastChartMinimumSize(forecast_));
  }

protected:
  // The base handler runs first, then the chart is drawn anew at exactly the new size, so every
  // resize costs a full redraw.
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    setPixmap(QPixmap::fromImage(ForecastChart(forecast_, event->size())));
  }

private:
  // A value member, so the label holds its own copy and can redraw after the constructor's
  // argument is gone.
  const Forecast forecast_;
};

// The window at 1000 x 700, or smaller to fit with its frame into the
// screen's available area (a 1024 x 768 screen less a panel).
QSize WindowSize(const QScreen* screen) {
  const QSize preferred(1000, 700);
  // The frame's borders and title bar, before the window manager says.
  const QSize frame(16, 48);
  // Without a screen nothing bounds the size, and the preferred one is used.
  if (screen == nullptr) return preferred;
  return preferred.boundedTo(screen->availableGeometry().size() - frame);
}

}  // namespace

TForecastForm::TForecastForm(const Forecast& forecast, const QString& journal, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("fmForecast"));
  setWindowTitle(QStringLiteral("Прогноз: %1").arg(journal));
  setFont(FormFont());

  auto* layout = new QVBoxLayout(this);
  table_ = new QTableWidget(this);
  table_->setObjectName(QStringLiteral("ForecastTable"));
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  // The table and the chart both have stretch 1, so they share the height the notes and buttons
  // leave over equally.
  layout->addWidget(table_, 1);

  layout->addWidget(new ChartLabel(forecast, this), 1);

  auto* notes = new QLabel(this);
  notes->setObjectName(QStringLiteral("ForecastNotes"));
  notes->setWordWrap(true);
  notes->setText(Texts(forecast.notes).join(QLatin1Char('\n')));
  // Hidden when there are no notes, so an empty label takes no room between the chart and the
  // buttons.
  notes->setVisible(!forecast.notes.empty());
  layout->addWidget(notes);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* close = buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
  close->setObjectName(QStringLiteral("CloseBtn"));
  // The only button has the reject role, so both it and Escape close the dialog through reject().
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // The table is filled after every widget exists, and the window is sized last, once the screen
  // the dialog is on is known.
  FillTable(forecast);
  resize(WindowSize(screen()));
}

void TForecastForm::FillTable(const Forecast& forecast) {
  const QStringList titles = Texts(ForecastColumnTitles());
  table_->setColumnCount(static_cast<int>(titles.size()));
  table_->setHorizontalHeaderLabels(titles);
  // One row more than the forecast has, for the total line written after the data rows.
  table_->setRowCount(static_cast<int>(forecast.rows.size()) + 1);
  const auto setRow = [this](int row, const QStringList& cells, bool bold) {
    for (int column = 0; column < cells.size(); ++column) {
      auto* item = new QTableWidgetItem(cells[column]);
      item->setTextAlignment(Qt::AlignVCenter |
                             (column >= kFirstNumberColumn ? Qt::AlignRight : Qt::AlignLeft));
      if (bold) {
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
      }
      table_->setItem(row, column, item);
    }
  };
  int row = 0;
  for (const ForecastRow& line : forecast.rows) setRow(row++, Texts(ForecastCells(line)), false);
  setRow(row, Texts(ForecastTotalCells(forecast.total)), true);
  table_->resizeColumnsToContents();
  // Clears the current cell so no row appears selected when the dialog opens.
  table_->setCurrentCell(-1, -1);
}

}  // namespace velnor::ui
