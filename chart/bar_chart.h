// SPDX-License-Identifier: MIT
// Grouped bars of money as a picture: a title, a subtitle, a legend of the
// series, a money axis in whole roubles with thousands grouped, one group of
// bars per named group (one bar per series) and the bars' values, written
// where they meet nothing else. Drawn with QPainter onto an image, so it
// needs a QGuiApplication but no screen (the offscreen platform will do).
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

namespace velnor::ui {

struct BarSeries {
  QString name;  // in the legend
  QColor colour;
};

struct BarGroup {
  QString name;  // under the group's bars, wrapped at blanks
  // One value per series, in kopecks; a missing value is drawn as 0 and
  // values beyond the series are not drawn.
  std::vector<int64_t> kopecks;
};

struct BarChartData {
  QString title;
  QString subtitle;
  std::vector<BarSeries> series;
  std::vector<BarGroup> groups;
};

// The chart at `size` (any size, down to 1 x 1). Below BarChartMinimumSize
// the picture shows the heading (title, subtitle, legend), as far as it
// fits, and in place of the bars a line that names the least size they
// need; without series or groups, a line saying there is nothing to draw.
QImage BarChart(const BarChartData& data, const QSize& size = QSize(1000, 560));

// The least picture the bars of `data` are drawn in: room for the plot
// margins, two lines of values above the highest bar (and below the lowest,
// when a value is negative) and as much again for the bars, and across 8
// pixels per series in each group (a bar of 4 pixels and a gap as wide).
QSize BarChartMinimumSize(const BarChartData& data);

// A bar's value as BarChart writes it: whole roubles, thousands grouped.
struct BarChartLabel {
  QRect rect;  // in the picture
  QString text;
  int series = 0;          // the bar's place in BarChartData::series
  int group = 0;           // and in BarChartData::groups
  bool overGroup = false;  // centred over the group's bars, not over its own
};

// The values BarChart writes at `size`, none meeting another or a bar, all
// inside the plot: the largest (by magnitude) first, each over (under, when
// negative) its own bar, else centred over its group on the first or the
// second line; a value without room is left out. Empty where no bars are
// drawn.
std::vector<BarChartLabel> BarChartLabels(const BarChartData& data, const QSize& size);

// Writes BarChart as a PNG file; raises velnor::Exception (CP1251 text)
// naming the file when it cannot be written.
void SaveBarChart(const BarChartData& data, const QString& file,
                  const QSize& size = QSize(1000, 560));

// A palette for series beyond those a chart colours itself: eight distinct
// colours, each readable as text on white when darkened as BarChart darkens
// values written over a group; series 8 takes series 0's colour again, and
// so on. `series` >= 0.
QColor SeriesColour(int series);

}  // namespace velnor::ui
