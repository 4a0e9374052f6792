// The sales forecast as a picture: the discount per payment type in roubles,
// "сейчас" against "с новыми правилами", as grouped bars with a title, the
// totals, a legend and a money axis. Payment types without a discount under
// either configuration are left out. Drawn with QPainter onto an image, so it
// needs a QGuiApplication but no screen (the offscreen platform will do).
#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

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

// Writes ForecastChart as a PNG file; raises velnor::Exception (CP1251 text)
// naming the file when it cannot be written.
void SaveForecastChart(const Forecast& forecast, const QString& file);

}  // namespace velnor::ui
