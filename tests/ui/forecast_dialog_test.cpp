// SPDX-License-Identifier: MIT
// The forecast window on the screen it is shown on: it fits with its frame,
// the chart takes the size the window gives it, and the table's money reads
// as the chart's, thousands grouped.
#include "ui/forecast_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <tuple>

#include "chart/forecast_chart.h"
#include "velnor7/cp1251.h"

namespace velnor::ui {
namespace {

Forecast TwoPayments() {
  Forecast forecast;
  for (const auto& [code, name, now, fresh] :
       {std::tuple{0, "Наличные", 123456789, 234567890}, std::tuple{2, "Товарные карты", 5000, 0}}) {
    ForecastRow row;
    row.code = code;
    row.payment = Utf8ToCp1251(name);
    row.fuel = Utf8ToCp1251("А-92");
    row.figures = {.sales = 3, .millilitres = 1234567, .baseMoney = 6172835, .discountNow = now,
                   .discountNew = fresh};
    forecast.rows.push_back(row);
    row.fuel.clear();
    forecast.payments.push_back(row);
    forecast.total.Add(row.figures);
  }
  return forecast;
}

TEST(ForecastDialogTest, FitsTheScreenWithItsFrameAndTheChartFillsItsPlace) {
  TForecastForm form(TwoPayments(), QStringLiteral("week.csv"));
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const QSize available = form.screen()->availableGeometry().size();
  // The frame: borders and a title bar of a common window manager.
  EXPECT_LE(form.width() + 16, available.width());
  EXPECT_LE(form.height() + 48, available.height());
  EXPECT_LE(form.width(), 1000);
  EXPECT_LE(form.height(), 700);

  const auto* close = form.findChild<QPushButton*>(QStringLiteral("CloseBtn"));
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(close->isVisible());
  EXPECT_TRUE(form.rect().contains(QRect(close->mapTo(&form, QPoint(0, 0)), close->size())));

  const auto* chart = form.findChild<QLabel*>(QStringLiteral("ForecastChart"));
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->pixmap().size(), chart->size());
  EXPECT_GE(chart->width(), ForecastChartMinimumSize(TwoPayments()).width());
  form.resize(form.width() - 100, form.height() - 60);
  QApplication::processEvents();
  EXPECT_EQ(chart->pixmap().size(), chart->size());
}

TEST(ForecastDialogTest, TheTablesMoneyIsGroupedInThousandsAsTheChartsLabels) {
  TForecastForm form(TwoPayments(), QStringLiteral("week.csv"));
  const auto* table = form.findChild<QTableWidget*>(QStringLiteral("ForecastTable"));
  ASSERT_NE(table, nullptr);
  // Blanks stand for the no-break spaces that group thousands.
  const auto grouped = [](const char* text) {
    return QString::fromLatin1(text).replace(QLatin1Char(' '), QChar(0xA0));
  };
  const QStringList cells = {table->item(0, 5)->text(), table->item(0, 6)->text(),
                             table->item(0, 7)->text(), table->item(0, 8)->text()};
  EXPECT_EQ(cells, QStringList({grouped("61 728.35"), grouped("1 234 567.89"),
                                grouped("2 345 678.90"), grouped("1 111 111.01")}));
  const std::vector<ForecastChartLabel> labels =
      ForecastChartLabels(TwoPayments(), QSize(1000, 560));
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels[0].text, grouped("2 345 679"));
}

}  // namespace
}  // namespace velnor::ui
