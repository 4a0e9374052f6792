// SPDX-License-Identifier: MIT
// The grouped bar chart over data of many shapes: its values never meet,
// stay in the picture, name their own bar and are all written where there
// is room; its bars appear from the least size on and stand apart there; its
// palette tells eight series apart.
#include "chart/bar_chart.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "temp_dir.h"
#include "velnor7/exception.h"

namespace velnor::ui {
namespace {

constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
constexpr int64_t kLeast = std::numeric_limits<int64_t>::min();

// `series` series in palette colours, and a group per row of values.
BarChartData Shape(int series, const std::vector<std::vector<int64_t>>& values) {
  BarChartData data{QStringLiteral("Итоги по АЗС, руб."), QStringLiteral("за неделю"), {}, {}};
  for (int k = 0; k < series; ++k)
    data.series.push_back({QStringLiteral("ГСМ %1").arg(k + 1), SeriesColour(k)});
  for (size_t i = 0; i < values.size(); ++i)
    data.groups.push_back({QStringLiteral("АЗС № %1").arg(i + 1), values[i]});
  return data;
}

// `groups` groups of `series` values, each different, up to about 98 000 roubles.
std::vector<std::vector<int64_t>> Spread(int groups, int series) {
  std::vector<std::vector<int64_t>> values(static_cast<size_t>(groups));
  for (int i = 0; i < groups; ++i)
    for (int k = 0; k < series; ++k)
      values[static_cast<size_t>(i)].push_back(100000 + 70907 * (7 * i + 13 * k));
  return values;
}

struct ShapeCase {
  const char* what;
  BarChartData data;
  std::optional<QSize> roomy;  // a size at which every value is written
};

std::vector<ShapeCase> Shapes() {
  return {
      {"one series, one group", Shape(1, {{1234567}}), QSize(1000, 560)},
      {"one series, twenty groups", Shape(1, Spread(20, 1)), QSize(4000, 1000)},
      {"two series, zero and negative values",
       Shape(2, {{0, -50000}, {12000000, 0}, {-3000000, 2500000}, {0, 0}}), QSize(1000, 560)},
      {"two series, all values zero", Shape(2, {{0, 0}, {0, 0}, {0, 0}}), QSize(1000, 560)},
      {"two series, the largest values there are",
       Shape(2, {{kMost, kLeast}, {kMost / 3, -kMost / 7}}), QSize(4000, 1000)},
      {"five series, one group", Shape(5, Spread(1, 5)), QSize(1000, 560)},
      {"five series, eight groups", Shape(5, Spread(8, 5)), QSize(4000, 1000)},
      {"five series, eight groups of long values",
       Shape(5, std::vector<std::vector<int64_t>>(
                    8, {98765432100, 1234567800, 98765432000, 5, -98765432100})),
       std::nullopt},
      {"eight series, three groups", Shape(8, Spread(3, 8)), QSize(4000, 1000)},
      {"no groups", Shape(3, {}), QSize(1000, 560)},
      {"no series", Shape(0, {{}, {}}), QSize(1000, 560)},
  };
}

// Whole roubles of `kopecks`, half a rouble away from zero, as digits.
std::string WholeRoubles(int64_t kopecks) {
  return std::to_string(std::llround(static_cast<long double>(kopecks) / 100.0L));
}

std::string Digits(const QString& text) {
  QString digits = text;
  digits.remove(QChar(0xA0));
  return digits.toStdString();
}

TEST(BarChartTest, ValuesNeverMeetStayInsideAndNameTheirOwnBar) {
  for (const ShapeCase& c : Shapes()) {
    const QSize least = BarChartMinimumSize(c.data);
    for (const QSize& size : {QSize(1, 1), QSize(60, 40), least - QSize(1, 0), least,
                              QSize(1000, 560), QSize(4000, 1000)}) {
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(size.width()) + " x " +
                   std::to_string(size.height()));
      EXPECT_EQ(BarChart(c.data, size).size(), size);
      const std::vector<BarChartLabel> labels = BarChartLabels(c.data, size);
      if (size.width() < least.width() || size.height() < least.height()) {
        EXPECT_TRUE(labels.empty());
      }
      const QRect picture(QPoint(0, 0), size);
      for (size_t i = 0; i < labels.size(); ++i) {
        const BarChartLabel& label = labels[i];
        ASSERT_LT(static_cast<size_t>(label.group), c.data.groups.size());
        ASSERT_LT(static_cast<size_t>(label.series), c.data.series.size());
        EXPECT_EQ(Digits(label.text),
                  WholeRoubles(c.data.groups[static_cast<size_t>(label.group)]
                                   .kopecks[static_cast<size_t>(label.series)]));
        EXPECT_TRUE(picture.contains(label.rect)) << label.text.toStdString();
        for (size_t j = i + 1; j < labels.size(); ++j)
          EXPECT_FALSE(label.rect.intersects(labels[j].rect))
              << label.text.toStdString() << " meets " << labels[j].text.toStdString();
      }
    }
  }
}

TEST(BarChartTest, WithRoomEveryValueIsWrittenOnce) {
  for (const ShapeCase& c : Shapes()) {
    if (!c.roomy) continue;
    SCOPED_TRACE(c.what);
    std::set<std::pair<int, int>> written;
    for (const BarChartLabel& label : BarChartLabels(c.data, *c.roomy))
      EXPECT_TRUE(written.insert({label.group, label.series}).second) << label.text.toStdString();
    EXPECT_EQ(written.size(), c.data.groups.size() * c.data.series.size());
  }
}

// The heading (title, subtitle, legend) lies above this row, the plot below.
constexpr int kBelowHeading = 100;

// Runs of series colours along the row `y` of the plot: each bar crossing
// it, as [first column, last column] and its series.
struct BarRun {
  int first, last, series;
};

std::vector<BarRun> BarRuns(const QImage& image, int y, int series) {
  std::vector<BarRun> runs;
  for (int x = 0; x < image.width(); ++x) {
    for (int k = 0; k < series; ++k) {
      if (image.pixelColor(x, y) != SeriesColour(k)) continue;
      if (!runs.empty() && runs.back().last == x - 1 && runs.back().series == k) {
        runs.back().last = x;
      } else {
        runs.push_back({x, x, k});
      }
    }
  }
  return runs;
}

// The lowest row holding a series colour below the heading; -1 for none.
int LowestBarRow(const QImage& image, int series) {
  for (int y = image.height() - 1; y >= kBelowHeading; --y) {
    if (!BarRuns(image, y, series).empty()) return y;
  }
  return -1;
}

TEST(BarChartTest, BarsStandApartFromTheLeastSizeOnAndNotBelowIt) {
  const struct {
    const char* what;
    int series, groups;
  } cases[] = {{"one bar", 1, 1},         {"two series, a dozen groups", 2, 12},
               {"five series, one group", 5, 1}, {"five series, seven groups", 5, 7},
               {"eight series, three groups", 8, 3}};
  const QSize oneBar = BarChartMinimumSize(Shape(1, {{100}}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const BarChartData data = Shape(c.series, Spread(c.groups, c.series));
    const QSize least = BarChartMinimumSize(data);
    // 8 pixels across for each further bar, the same height.
    EXPECT_EQ(least, oneBar + QSize(8 * (c.series * c.groups - 1), 0));

    const QImage image = BarChart(data, least);
    const int row = LowestBarRow(image, c.series);  // just above the zero line
    ASSERT_GT(row, 0);
    const std::vector<BarRun> runs = BarRuns(image, row, c.series);
    ASSERT_EQ(runs.size(), static_cast<size_t>(c.series * c.groups));
    for (size_t j = 0; j < runs.size(); ++j) {
      EXPECT_EQ(runs[j].series, static_cast<int>(j) % c.series) << "bar " << j;
      EXPECT_GE(runs[j].last - runs[j].first + 1, 4) << "bar " << j;
      if (j > 0) {
        EXPECT_GT(runs[j].first, runs[j - 1].last + 1) << "bar " << j << " meets its left";
      }
    }
    for (const QSize& shortSize : {least - QSize(1, 0), least - QSize(0, 1)})
      EXPECT_EQ(LowestBarRow(BarChart(data, shortSize), c.series), -1);
  }
}

TEST(BarChartTest, NegativeValuesNeedRoomBelowTheirBars) {
  const BarChartData positive = Shape(2, {{100000, 200000}});
  const BarChartData negative = Shape(2, {{100000, -200000}});
  EXPECT_EQ(BarChartMinimumSize(negative).width(), BarChartMinimumSize(positive).width());
  EXPECT_GT(BarChartMinimumSize(negative).height(), BarChartMinimumSize(positive).height());
  // At its least height every value of each still has room over or under its bar.
  for (const BarChartData* data : {&positive, &negative}) {
    const std::vector<BarChartLabel> labels =
        BarChartLabels(*data, QSize(1000, BarChartMinimumSize(*data).height()));
    EXPECT_EQ(labels.size(), 2u);
    for (const BarChartLabel& label : labels) EXPECT_FALSE(label.overGroup) << label.text.toStdString();
  }
}

// Relative luminance and contrast as the web's accessibility guidelines define them.
double Luminance(const QColor& colour) {
  const auto channel = [](double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
         0.0722 * channel(colour.blueF());
}

TEST(BarChartTest, ThePaletteTellsEightSeriesApartReadablyAndThenCycles) {
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    const QColor colour = SeriesColour(k);
    // The darkened value text against white: at least the 3:1 of large text.
    EXPECT_GE(1.05 / (Luminance(colour.darker(150)) + 0.05), 3.0);
    // Bars against the white picture.
    EXPECT_LE(Luminance(colour), 0.6);
    for (int other = 0; other < k; ++other) {
      const QColor o = SeriesColour(other);
      const int distance = std::abs(colour.red() - o.red()) +
                           std::abs(colour.green() - o.green()) +
                           std::abs(colour.blue() - o.blue());
      EXPECT_GE(distance, 80) << "like series " << other;
    }
    EXPECT_EQ(SeriesColour(k + 8), colour);
    EXPECT_EQ(SeriesColour(k + 80), colour);
  }
}

TEST(BarChartTest, SaveWritesThePictureOrRaisesNamingTheFile) {
  const velnor::testing::TempDir dir;
  const BarChartData data = Shape(2, Spread(3, 2));
  const QString file = QString::fromStdString((dir / "chart.png").string());
  SaveBarChart(data, file, QSize(640, 400));
  EXPECT_EQ(QImage(file, "PNG").convertToFormat(QImage::Format_RGB32), BarChart(data, QSize(640, 400)));

  const QString nowhere = QString::fromStdString((dir / "missing" / "chart.png").string());
  try {
    SaveBarChart(data, nowhere);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find(nowhere.toStdString()), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace velnor::ui
