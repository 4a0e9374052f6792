// SPDX-License-Identifier: MIT
// The sales forecast as a picture: the discount per payment type in roubles,
// "сейчас" against "с новыми правилами", as a BarChart with the totals for
// subtitle. Payment types without a discount under either configuration are
// left out. Needs a QGuiApplication but no screen (the offscreen platform
// will do).
#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <vector>

#include "engine/forecast.h"
#include "chart/bar_chart.h"

namespace velnor::ui {

// The bars' (and the legend's) colours: "сейчас" and "с новыми правилами".
inline const QColor kForecastNowColour = SeriesColour(0);
inline const QColor kForecastNewColour = SeriesColour(1);

// The chart at `size` (any size, down to 1 x 1), as BarChart draws it.
QImage ForecastChart(const Forecast& forecast, const QSize& size = QSize(1000, 560));

// The least picture the bars of `forecast` are drawn in (BarChartMinimumSize).
QSize ForecastChartMinimumSize(const Forecast& forecast);

// A value over the bars; series 0 is "сейчас", 1 "с новыми правилами", and
// the group is the payment type's place among the chart's bars.
using ForecastChartLabel = BarChartLabel;

// The values ForecastChart writes over the bars at `size` (BarChartLabels);
// a value left out is still in the forecast's table.
std::vector<ForecastChartLabel> ForecastChartLabels(const Forecast& forecast, const QSize& size);

// Writes ForecastChart as a PNG file; raises velnor::Exception (CP1251 text)
// naming the file when it cannot be written.
void SaveForecastChart(const Forecast& forecast, const QString& file);

}  // namespace velnor::ui
