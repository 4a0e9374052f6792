// The forecast chart read back from its pixels: bar heights follow the
// discounts, payment types without a discount are left out, and a forecast
// without any discount draws no bar.
#include "ui/forecast_chart.h"

#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "velnor7/cp1251.h"

namespace velnor::ui {
namespace {

ForecastRow Payment(int32_t code, const char* utf8Name, int64_t now, int64_t fresh) {
  ForecastRow row;
  row.code = code;
  row.payment = Utf8ToCp1251(utf8Name);
  row.figures.sales = 1;
  row.figures.discountNow = now;
  row.figures.discountNew = fresh;
  return row;
}

Forecast WithPayments(std::vector<ForecastRow> payments) {
  Forecast forecast;
  forecast.payments = std::move(payments);
  for (const ForecastRow& row : forecast.payments) forecast.total.Add(row.figures);
  return forecast;
}

// The heading (title, totals, legend) lies above this row, the bars below it.
constexpr int kBelowHeading = 100;

// Pixels of a colour below the heading.
int64_t BarPixels(const QImage& image, const QColor& colour) {
  int64_t count = 0;
  for (int y = kBelowHeading; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == colour;
  return count;
}

// Bars of a colour crossing the row `y`: runs of that colour.
int Runs(const QImage& image, int y, const QColor& colour) {
  int runs = 0;
  bool inside = false;
  for (int x = 0; x < image.width(); ++x) {
    const bool hit = image.pixelColor(x, y) == colour;
    runs += hit && !inside;
    inside = hit;
  }
  return runs;
}

// The lowest row holding the colour: for a bar of a positive discount, the
// row just above the axis.
int LowestRow(const QImage& image, const QColor& colour) {
  for (int y = image.height() - 1; y >= 0; --y) {
    if (Runs(image, y, colour) > 0) return y;
  }
  return -1;
}

TEST(ForecastChartTest, BarsFollowTheDiscountsAndLeaveOutPaymentsWithoutOne) {
  const QImage image =
      ForecastChart(WithPayments({Payment(0, "Наличные", 10000, 20000), Payment(5, "Мерник", 0, 0),
                                  Payment(2, "Товарные карты", 5000, 5000)}),
                    QSize(800, 450));
  EXPECT_EQ(image.size(), QSize(800, 450));
  const int row = LowestRow(image, kForecastNowColour);
  ASSERT_GT(row, 300);
  EXPECT_EQ(LowestRow(image, kForecastNewColour), row);  // both stand on the axis
  EXPECT_EQ(Runs(image, row, kForecastNowColour), 2);    // cash and goods cards, not the can
  EXPECT_EQ(Runs(image, row, kForecastNewColour), 2);
  // Bars of one width: their areas go as the discounts, 250 against 150.
  const double ratio = static_cast<double>(BarPixels(image, kForecastNewColour)) /
                       static_cast<double>(BarPixels(image, kForecastNowColour));
  EXPECT_NEAR(ratio, 250.0 / 150.0, 0.03);
}

TEST(ForecastChartTest, WithoutAnyDiscountOnlyTheLegendIsColoured) {
  const QImage image = ForecastChart(WithPayments({Payment(5, "Мерник", 0, 0)}));
  EXPECT_EQ(image.size(), QSize(1000, 560));
  EXPECT_EQ(BarPixels(image, kForecastNowColour), 0);
  EXPECT_EQ(BarPixels(image, kForecastNewColour), 0);
  EXPECT_GT(LowestRow(image, kForecastNowColour), 0);  // the legend's square
}

}  // namespace
}  // namespace velnor::ui
