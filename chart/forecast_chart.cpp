// SPDX-License-Identifier: MIT
#include "chart/forecast_chart.h"

#include <QLocale>

#include "chart/qt_text.h"

namespace velnor::ui {

namespace {

QString Roubles(int64_t kopecks) { return FromModuleText(RoublesText(kopecks, 0)); }

QString SignedRoubles(int64_t kopecks) {
  // Only a positive difference gets "+" prefixed. Zero and negative values are left as Roubles
  // writes them.
  return (kopecks > 0 ? QStringLiteral("+") : QString()) + Roubles(kopecks);
}

BarChartData ChartData(const Forecast& forecast) {
  const ForecastFigures& total = forecast.total;
  // The series order fixes the meaning of each group's kopecks. Index 0 is the current discount
  // and index 1 is the new one.
  BarChartData data{
      QStringLiteral("Скидки по видам оплаты, руб."),
      QStringLiteral("продаж: %1;  сейчас: %2;  с новыми правилами: %3;  разница: %4")
          .arg(QLocale(QLocale::Russian).toString(static_cast<qlonglong>(total.sales)),
               Roubles(total.discountNow), Roubles(total.discountNew),
               SignedRoubles(total.Difference())),
      {{QStringLiteral("сейчас"), kForecastNowColour},
       {QStringLiteral("с новыми правилами"), kForecastNewColour}},
      {}};
  for (const ForecastRow& row : forecast.payments) {
    // Rows with no discount either way are skipped. A group's index is therefore its place among
    // the kept rows, not in forecast.payments.
    if (row.figures.discountNow == 0 && row.figures.discountNew == 0) continue;
    // A payment with an empty name is labelled by its numeric code.
    const QString name =
        row.payment.empty() ? QString::number(row.code) : FromModuleText(row.payment);
    data.groups.push_back({name, {row.figures.discountNow, row.figures.discountNew}});
  }
  return data;
}

}  // namespace

QImage ForecastChart(const Forecast& forecast, const QSize& size) {
  // ChartData is rebuilt the same way in each entry point, so the picture, minimum size and labels
  // all describe the same chart.
  return BarChart(ChartData(forecast), size);
}

QSize ForecastChartMinimumSize(const Forecast& forecast) {
  return BarChartMinimumSize(ChartData(forecast));
}

std::vector<ForecastChartLabel> ForecastChartLabels(const Forecast& forecast, const QSize& size) {
  return BarChartLabels(ChartData(forecast), size);
}

void SaveForecastChart(const Forecast& forecast, const QString& file) {
  // The file is written at SaveBarChart's default size of 1000 x 560.
  SaveBarChart(ChartData(forecast), file);
}

}  // namespace velnor::ui
