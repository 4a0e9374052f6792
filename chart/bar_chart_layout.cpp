// SPDX-License-Identifier: MIT
#include "chart/bar_chart_layout.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "chart/fonts.h"
#include "chart/qt_text.h"
#include "velnor7/numtext.h"

namespace velnor::ui {

namespace {

// The plot lies this far inside the picture; the group names take the
// bottom margin.
constexpr int kPlotLeft = 96, kPlotRight = 24, kPlotTop = 110;
constexpr int kPlotBottom = kBarNamesHeight + 8;
// Room above the highest bar, and below the lowest negative one, for two
// lines of values.
constexpr int kValueRoom = 40;
constexpr int kValueLine = 16;
// The least plot: the value room and as much again for the bars (and a
// value room more when a value is negative), and for each series a bar of
// the narrowest with a gap as wide.
constexpr int kMinPlotHeight = 2 * kValueRoom;
constexpr int kMinBarWidth = 4, kMaxBarWidth = 60, kBarGap = 4;
constexpr int kMinSeriesWidth = kMinBarWidth + kBarGap;
// The bars of a group take this share of it, and leave at least this many
// pixels between groups.
constexpr double kBarsShare = 0.64;
constexpr int kGroupGap = 2;

// An axis step of 1, 2 or 5 times a power of ten giving about five steps.
double NiceStep(double span) {
  if (span <= 0) return 1;
  const double rough = span / 5;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= rough) return factor * power;
  }
  return 10 * power;
}

double Roubles(int64_t kopecks) { return static_cast<double>(kopecks) / 100.0; }

bool HasNegative(const BarChartData& data) {
  for (const BarGroup& group : data.groups) {
    for (size_t k = 0; k < data.series.size(); ++k) {
      if (BarValue(group, k) < 0) return true;
    }
  }
  return false;
}

}  // namespace

QRect BarPlotRect(const QSize& size) {
  return {QPoint(kPlotLeft, kPlotTop),
          QPoint(size.width() - kPlotRight, size.height() - kPlotBottom)};
}

QSize BarChartMinimumSize(const BarChartData& data) {
  const int groups = std::max(static_cast<int>(data.groups.size()), 1);
  const int series = std::max(static_cast<int>(data.series.size()), 1);
  return {kPlotLeft + kPlotRight - 1 + kMinSeriesWidth * series * groups,
          kPlotTop + kPlotBottom - 1 + kMinPlotHeight + (HasNegative(data) ? kValueRoom : 0)};
}

bool HasBars(const BarChartData& data) { return !data.series.empty() && !data.groups.empty(); }

bool FitsBars(const BarChartData& data, const QSize& size) {
  const QSize least = BarChartMinimumSize(data);
  return size.width() >= least.width() && size.height() >= least.height();
}

int64_t BarValue(const BarGroup& group, size_t series) {
  return series < group.kopecks.size() ? group.kopecks[series] : 0;
}

QString RoublesLabel(long double roubles) {
  return FromModuleText(FormatFixed(roubles, 0, 0, true));
}

QFont BarValueFont() { return DialogFont("Tahoma", 12, false); }

BarPlot::BarPlot(const BarChartData& data, const QRect& plot) : data_(data), plot_(plot) {
  for (const BarGroup& group : data.groups) {
    for (size_t k = 0; k < data.series.size(); ++k) {
      const double value = Roubles(BarValue(group, k));
      low_ = std::min(low_, value);
      high_ = std::max(high_, value);
    }
  }
  const double least = low_, most = high_;
  step_ = NiceStep(high_ - low_);
  low_ = std::floor(low_ / step_) * step_;
  high_ = std::max(std::ceil(high_ / step_) * step_, low_ + step_);
  // Widening the axis a step at a time comes to an end: the least plot is
  // two value rooms high, or three with a room below, and a gap widened
  // alone tends to the whole axis, two widened in turn to half of it each.
  const auto lacksRoom = [&](double gap) {
    return gap / (high_ - low_) * plot.height() < kValueRoom;
  };
  while (lacksRoom(high_ - most) || (least < 0 && lacksRoom(least - low_))) {
    if (lacksRoom(high_ - most)) {
      high_ += step_;
    } else {
      low_ -= step_;
    }
  }
  group_ = static_cast<double>(plot.width()) / static_cast<double>(data.groups.size());
  // The least plot leaves each series kMinSeriesWidth, so the bars' room
  // is never below kMinBarWidth.
  const double series = static_cast<double>(data.series.size());
  const int room = static_cast<int>((group_ - kGroupGap - kBarGap * (series - 1)) / series);
  barWidth_ = std::clamp(static_cast<int>(group_ * kBarsShare / series), kMinBarWidth,
                         std::min(kMaxBarWidth, room));
}

int BarPlot::Y(double roubles) const {
  return plot_.bottom() -
         static_cast<int>(std::lround((roubles - low_) / (high_ - low_) * plot_.height()));
}

int BarPlot::Centre(size_t group) const {
  return plot_.left() + static_cast<int>((static_cast<double>(group) + 0.5) * group_);
}

QRect BarPlot::BarRect(size_t group, size_t series) const {
  const int count = static_cast<int>(data_.series.size());
  const int left = Centre(group) - (count * barWidth_ + (count - 1) * kBarGap) / 2 +
                   static_cast<int>(series) * (barWidth_ + kBarGap);
  const int value = Y(Roubles(BarValue(data_.groups[group], series)));
  const int top = std::min(value, Y(0)), bottom = std::max(value, Y(0));
  return {left, top, barWidth_, std::max(1, bottom - top)};
}

QRect BarPlot::GroupRect(size_t group) const {
  QRect bars;
  for (size_t k = 0; k < data_.series.size(); ++k) bars = bars.united(BarRect(group, k));
  return bars;
}

// Larger values are placed first, each at the first free place: over its
// own bar, else centred over the group on the first or the second line. A
// place is free when it meets no other value and no bar, and stays within
// the plot's height and the picture's width.
std::vector<BarChartLabel> PlaceBarLabels(const BarChartData& data, const BarPlot& plot) {
  struct Wanted {
    size_t group;
    size_t series;
    int64_t kopecks;
  };
  std::vector<Wanted> wanted;
  std::vector<QRect> obstacles;
  for (size_t i = 0; i < data.groups.size(); ++i) {
    for (size_t k = 0; k < data.series.size(); ++k) {
      wanted.push_back({i, k, BarValue(data.groups[i], k)});
      obstacles.push_back(plot.BarRect(i, k));
    }
  }
  std::stable_sort(wanted.begin(), wanted.end(), [](const Wanted& a, const Wanted& b) {
    return std::fabs(Roubles(a.kopecks)) > std::fabs(Roubles(b.kopecks));
  });
  const QRect& area = plot.Plot();
  const QRect room(area.topLeft(), QPoint(area.right() + kPlotRight - 1, area.bottom()));
  const QFontMetrics metrics(BarValueFont());
  std::vector<BarChartLabel> labels;
  for (const Wanted& w : wanted) {
    const QString text = RoublesLabel(w.kopecks / 100.0L);
    const int width = metrics.horizontalAdvance(text) + 4;
    const QRect own = plot.BarRect(w.group, w.series);
    const QRect group = plot.GroupRect(w.group);
    const bool above = w.kopecks >= 0;
    const auto at = [&](int centre, const QRect& under, int line) {
      const int top = above ? under.top() - 2 - kValueLine * (line + 1)
                            : under.bottom() + 3 + kValueLine * line;
      return QRect(centre - width / 2, top, width, kValueLine);
    };
    const QRect places[] = {at(own.center().x(), own, 0), at(plot.Centre(w.group), group, 0),
                            at(plot.Centre(w.group), group, 1)};
    for (size_t p = 0; p < std::size(places); ++p) {
      const QRect& place = places[p];
      const auto meets = [&place](const QRect& other) { return other.intersects(place); };
      if (!room.contains(place) || std::any_of(obstacles.begin(), obstacles.end(), meets)) continue;
      obstacles.push_back(place);
      labels.push_back({place, text, static_cast<int>(w.series), static_cast<int>(w.group), p > 0});
      break;
    }
  }
  return labels;
}

}  // namespace velnor::ui
