// SPDX-License-Identifier: MIT
// The forecast chart read back from its pixels: bar heights follow the
// discounts, payment types without a discount are left out, a forecast
// without any discount draws no bar, and every size draws.
#include "chart/forecast_chart.h"

#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <thread>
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

// Payment types whose values are long against their bars: a dozen of them,
// by turns of nine and seven digits.
Forecast CrowdedPayments() {
  std::vector<ForecastRow> payments;
  for (int32_t code = 0; code < 12; ++code) {
    const int64_t large = 98765432100 + code, small = code % 2 == 0 ? 1234567800 : 98765432000;
    payments.push_back(Payment(code, "Карта", code % 3 == 0 ? small : large, large));
  }
  return WithPayments(std::move(payments));
}

TEST(ForecastChartTest, BarValuesNeverMeetAndTheSmallerOfAPairGivesWayFirst) {
  const struct {
    const char* what;
    Forecast forecast;
    QSize size;
    bool everyValue;  // every value written
  } cases[] = {
      {"two payment types on the default picture",
       WithPayments({Payment(0, "Наличные", 10000, 20000), Payment(2, "Товарные карты", 5000, 0)}),
       QSize(1000, 560), true},
      {"a dozen long values on the default picture", CrowdedPayments(), QSize(1000, 560), false},
      {"a dozen long values on the least picture", CrowdedPayments(),
       ForecastChartMinimumSize(CrowdedPayments()), false},
      {"a dozen long values on a poster", CrowdedPayments(), QSize(4000, 1000), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<ForecastChartLabel> labels = ForecastChartLabels(c.forecast, c.size);
    ASSERT_FALSE(labels.empty());
    const QRect picture(QPoint(0, 0), c.size);
    std::map<int, std::vector<const ForecastChartLabel*>> byPayment;
    for (size_t i = 0; i < labels.size(); ++i) {
      EXPECT_TRUE(picture.contains(labels[i].rect)) << labels[i].text.toStdString();
      for (size_t j = i + 1; j < labels.size(); ++j)
        EXPECT_FALSE(labels[i].rect.intersects(labels[j].rect))
            << labels[i].text.toStdString() << " meets " << labels[j].text.toStdString();
      byPayment[labels[i].group].push_back(&labels[i]);
    }
    if (c.everyValue) {
      EXPECT_EQ(labels.size(), 2 * c.forecast.payments.size());
    }
    // A pair with one value written shows its larger one.
    for (const auto& [payment, shown] : byPayment) {
      const ForecastFigures& figures = c.forecast.payments[static_cast<size_t>(payment)].figures;
      if (shown.size() == 1 && figures.discountNow != figures.discountNew) {
        EXPECT_EQ(shown[0]->series == 1, figures.discountNew > figures.discountNow) << payment;
      }
    }
  }
}

// ForecastChart on a thread of its own, so that a drawing that never ends
// fails the test instead of hanging it; nullopt when it did not end in time
// (the thread is then left running).
std::optional<QImage> DrawnInTime(const Forecast& forecast, const QSize& size) {
  auto draw = std::make_shared<std::packaged_task<QImage()>>(
      [forecast, size] { return ForecastChart(forecast, size); });
  std::future<QImage> image = draw->get_future();
  std::thread drawing([draw] { (*draw)(); });
  if (image.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    drawing.detach();
    return std::nullopt;
  }
  drawing.join();
  return image.get();
}

struct SizeCase {
  const char* what;
  QSize size;
  bool bars;
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.what; }

class ForecastChartSizeTest : public ::testing::TestWithParam<SizeCase> {};

// Two payment types with a discount: the bars need 119 + 2 x 16 pixels
// across and 253 down.
TEST_P(ForecastChartSizeTest, DrawsAtAnySizeAndBarsFromTheLeastSizeOn) {
  const Forecast forecast = WithPayments(
      {Payment(0, "Наличные", 10000, 20000), Payment(2, "Товарные карты", 5000, 5000)});
  ASSERT_EQ(ForecastChartMinimumSize(forecast), QSize(151, 253));
  const SizeCase& c = GetParam();
  const std::optional<QImage> image = DrawnInTime(forecast, c.size);
  ASSERT_TRUE(image) << "the chart was not drawn within 30 s";
  EXPECT_EQ(image->size(), c.size);
  EXPECT_EQ(BarPixels(*image, kForecastNowColour) > 0, c.bars);
  EXPECT_EQ(BarPixels(*image, kForecastNewColour) > 0, c.bars);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ForecastChartSizeTest,
    ::testing::Values(SizeCase{"one pixel", QSize(1, 1), false},
                      SizeCase{"a thumbnail", QSize(60, 40), false},
                      SizeCase{"the plot 41 pixels high", QSize(400, 214), false},
                      SizeCase{"one pixel short of the least height", QSize(400, 252), false},
                      SizeCase{"one pixel short of the least width", QSize(150, 400), false},
                      SizeCase{"the least size", QSize(151, 253), true},
                      SizeCase{"the forecast window's", QSize(900, 430), true},
                      SizeCase{"a poster", QSize(4000, 2500), true}));

}  // namespace
}  // namespace velnor::ui
