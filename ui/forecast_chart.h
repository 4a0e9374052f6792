// The sales forecast as a picture: the discount per payment type in roubles,
// "сейчас" against "с новыми правилами", as grouped bars with a title, the
// totals, a legend and a money axis. Payment types without a discount under
// either configuration are left out. Drawn with QPainter onto an image, so it
// needs a QGuiApplication but no screen (the offscreen platform will do).
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

#include "engine/forecast.h"

namespace velnor::ui {

// The bars' (and the legend's) colours: "сейчас" and "с новыми правилами".
inline const QColor kForecastNowColour(112, 140, 180);
inline const QColor kForecastNewColour(232, 126, 36);

// The chart at `size` (any size, down to 1 x 1). Below
// ForecastChartMinimumSize the picture shows the heading, as far as it fits,
// and in place of the bars a line that names the least size they need.
QImage ForecastChart(const Forecast& forecast, const QSize& size = QSize(1000, 560));

// The least picture the bars of `forecast` are drawn in: room for the plot
// margins, two lines of values above the highest bar and as much again for
// the bars, and 16 pixels across per payment type with a discount.
QSize ForecastChartMinimumSize(const Forecast& forecast);

// A bar's value as ForecastChart writes it: whole roubles, thousands grouped.
struct ForecastChartLabel {
  QRect rect;  // in the picture
  QString text;
  bool fresh = false;     // the value of "с новыми правилами", else of "сейчас"
  int payment = 0;        // the payment type's place among the chart's bars
  bool overPair = false;  // centred over the pair of bars, not over its own
};

// The values ForecastChart writes over the bars at `size`, none meeting
// another or a bar: each over its own bar, else centred over its pair on one
// of two lines; a value without room is left out, the smaller of a pair
// first (the table still shows it). Empty where no bars are drawn.
std::vector<ForecastChartLabel> ForecastChartLabels(const Forecast& forecast, const QSize& size);

// Writes ForecastChart as a PNG file; raises velnor::Exception (CP1251 text)
// naming the file when it cannot be written.
void SaveForecastChart(const Forecast& forecast, const QString& file);

}  // namespace velnor::ui
