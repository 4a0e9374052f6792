// SPDX-License-Identifier: MIT
// Where BarChart puts its plot, its money axis, its bars and their values:
// shared by the drawing and BarChartLabels, so that both agree to the pixel.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <vector>

#include "chart/bar_chart.h"

namespace velnor::ui {

// The group names take this much of the picture under the plot.
inline constexpr int kBarNamesHeight = 56;

// The plot (axis and bars) of a picture of `size`.
QRect BarPlotRect(const QSize& size);

// Whether `data` has bars to draw at all, and room for them at `size`.
bool HasBars(const BarChartData& data);
bool FitsBars(const BarChartData& data, const QSize& size);

// Kopecks of `series` in `group`; 0 where the group gives none.
int64_t BarValue(const BarGroup& group, size_t series);

// Whole roubles, thousands grouped (the forecast table's money text).
QString RoublesLabel(long double roubles);

// The font of the values written over the bars.
QFont BarValueFont();

// The money axis of a plot and where each bar stands on it. `data` has bars
// and `plot` is at least the least plot (FitsBars); `data` must outlive this.
class BarPlot {
public:
  BarPlot(const BarChartData& data, const QRect& plot);

  const QRect& Plot() const { return plot_; }
  // The axis in roubles, from Low() to High() by Step().
  double Low() const { return low_; }
  double High() const { return high_; }
  double Step() const { return step_; }
  // A group's width across, in pixels.
  double GroupWidth() const { return group_; }
  // The row of `roubles` on the axis.
  int Y(double roubles) const;
  // The column in the middle of `group`.
  int Centre(size_t group) const;
  // The bar of `series` in `group`, from the zero line to its value, at
  // least one pixel high.
  QRect BarRect(size_t group, size_t series) const;
  // All the bars of `group`.
  QRect GroupRect(size_t group) const;

private:
  const BarChartData& data_;
  QRect plot_;
  double low_ = 0, high_ = 0, step_ = 1, group_ = 1;
  int barWidth_ = 4;
};

// The values over the bars, as BarChartLabels gives them.
std::vector<BarChartLabel> PlaceBarLabels(const BarChartData& data, const BarPlot& plot);

}  // namespace velnor::ui
