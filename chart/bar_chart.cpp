// SPDX-License-Identifier: MIT
#include "chart/bar_chart.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>
#include <cmath>
#include <iterator>

#include "chart/bar_chart_layout.h"
#include "chart/fonts.h"
#include "chart/qt_text.h"
#include "velnor7/exception.h"

namespace velnor::ui {

namespace {

const QColor kInk(40, 40, 40);
const QColor kGrid(222, 222, 222);

// The title and the subtitle centred, and under them the legend.
void DrawHeading(QPainter& painter, const BarChartData& data, const QRect& area) {
  // The title is bold at 22 px in a 30 px strip 10 px below the top. The subtitle is 15 px in a 22
  // px strip at 42 px.
  painter.setPen(kInk);
  painter.setFont(DialogFont("Tahoma", 22, true));
  painter.drawText(QRect(area.left(), area.top() + 10, area.width(), 30), Qt::AlignCenter,
                   data.title);
  painter.setFont(DialogFont("Tahoma", 15, false));
  painter.drawText(QRect(area.left(), area.top() + 42, area.width(), 22), Qt::AlignCenter,
                   data.subtitle);
  // The legend is measured and written in the subtitle's font, which is still set on the painter.
  const QFontMetrics metrics(painter.font());
  const int box = 16, gap = 8, spacing = 36;
  int width = spacing;
  for (const BarSeries& series : data.series)
    width += box + gap + metrics.horizontalAdvance(series.name);
  // The legend is centred on the measured width. With an area 1000 wide and a width of 400, it
  // starts at x = 300. A legend wider than the area starts left of it.
  int x = area.left() + (area.width() - width) / 2;
  const int y = area.top() + 72;
  for (const BarSeries& series : data.series) {
    const int advance = metrics.horizontalAdvance(series.name);
    painter.fillRect(QRect(x, y + 2, box, box), series.colour);
    painter.drawText(QRect(x + box + gap, y, advance + 2, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     series.name);
    x += box + gap + advance + spacing;
  }
}

// The money axis: grid lines and their values, the zero line in ink.
void DrawAxis(QPainter& painter, const BarPlot& plot) {
  const QRect& area = plot.Plot();
  const double step = plot.Step();
  painter.setFont(DialogFont("Tahoma", 13, false));
  // The half-step tolerance keeps High from being skipped when repeated additions of step drift
  // slightly past it.
  for (double value = plot.Low(); value <= plot.High() + step / 2; value += step) {
    const int at = plot.Y(value);
    // A grid value within half a step of zero is taken as the zero line and drawn in ink.
    painter.setPen(QPen(std::abs(value) < step / 2 ? kInk : kGrid, 1));
    painter.drawLine(area.left(), at, area.right(), at);
    painter.setPen(kInk);
    // The value is right-aligned in a strip that runs from the picture's left edge to 8 px short
    // of the plot.
    painter.drawText(QRect(0, at - 10, area.left() - 8, 20), Qt::AlignRight | Qt::AlignVCenter,
                     RoublesLabel(value));
  }
  painter.drawLine(area.left(), area.top(), area.left(), area.bottom());
}

// The largest size (14 px down to 10 px) at which every word of every group
// name fits under its group.
QFont GroupNameFont(const BarChartData& data, double groupWidth) {
  QFont font;
  // The loop tries sizes from largest to smallest. When no size fits, the 10 px font from the last
  // pass is returned. A group 80 px wide accepts words up to 74 px.
  for (int pixels = 14; pixels >= 10; --pixels) {
    font = DialogFont("Tahoma", pixels, false);
    const QFontMetrics metrics(font);
    bool fits = true;
    for (const BarGroup& group : data.groups) {
      for (const QString& word : group.name.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        fits = fits && metrics.horizontalAdvance(word) <= groupWidth - 6;
    }
    if (fits) break;
  }
  return font;
}

void DrawBars(QPainter& painter, const BarChartData& data, const BarPlot& plot) {
  DrawAxis(painter, plot);
  const double group = plot.GroupWidth();
  const QFont nameFont = GroupNameFont(data, group);
  for (size_t i = 0; i < data.groups.size(); ++i) {
    for (size_t k = 0; k < data.series.size(); ++k)
      painter.fillRect(plot.BarRect(i, k), data.series[k].colour);
    painter.setPen(kInk);
    painter.setFont(nameFont);
    // The name box is the group's width less 3 px on each side, starting 8 px under the plot, and
    // wraps at blanks.
    const QRect name(plot.Centre(i) - static_cast<int>(group / 2) + 3, plot.Plot().bottom() + 8,
                     static_cast<int>(group) - 6, kBarNamesHeight - 8);
    painter.drawText(name, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     data.groups[i].name);
  }
  // A value away from its bar takes its series' colour, darkened to read as text.
  painter.setFont(BarValueFont());
  // Labels are drawn after every group's bars. They come from the same BarPlot, so they match
  // BarChartLabels to the pixel.
  for (const BarChartLabel& label : PlaceBarLabels(data, plot)) {
    const QColor& colour = data.series[static_cast<size_t>(label.series)].colour;
    painter.setPen(label.overGroup ? colour.darker(150) : kInk);
    painter.drawText(label.rect, Qt::AlignCenter, label.text);
  }
}

}  // namespace

std::vector<BarChartLabel> BarChartLabels(const BarChartData& data, const QSize& size) {
  // This gives an empty list in the same two cases where BarChart draws a message instead of bars.
  if (!HasBars(data) || !FitsBars(data, size)) return {};
  return PlaceBarLabels(data, BarPlot(data, BarPlotRect(size)));
}

QImage BarChart(const BarChartData& data, const QSize& size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // The heading is drawn in every case, so even a picture too small for bars keeps its title and
  // legend.
  DrawHeading(painter, data, QRect(QPoint(0, 0), size));
  const QRect plot = BarPlotRect(size);
  painter.setFont(DialogFont("Tahoma", 16, false));
  if (!HasBars(data)) {
    painter.drawText(plot, Qt::AlignCenter, QStringLiteral("Нет значений для столбцов"));
  } else if (!FitsBars(data, size)) {
    // The message reports the least size. With 2 series and 3 groups, all non-negative, that is 96
    // + 24 - 1 + 8 * 2 * 3 = 167 by 110 + 64 - 1 + 80 = 253.
    const QSize least = BarChartMinimumSize(data);
    painter.drawText(QRect(0, plot.top(), size.width(), size.height() - plot.top()),
                     Qt::AlignCenter | Qt::TextWordWrap,
                     QStringLiteral("Для столбцов мало места: нужно не меньше %1 x %2 точек")
                         .arg(least.width())
                         .arg(least.height()));
  } else {
    DrawBars(painter, data, BarPlot(data, plot));
  }
  return image;
}

void SaveBarChart(const BarChartData& data, const QString& file, const QSize& size) {
  // A false result from QImage::save becomes an exception whose text is converted to CP1251.
  if (!BarChart(data, size).save(file, "PNG"))
    throw Exception(ToModuleText(QStringLiteral("%1: the chart cannot be written").arg(file)));
}

QColor SeriesColour(int series) {
  static const QColor palette[] = {
      {112, 140, 180},  // steel blue
      {232, 126, 36},   // orange
      {86, 160, 86},    // green
      {200, 72, 72},    // red
      {160, 96, 190},   // violet
      {44, 160, 170},   // teal
      {180, 160, 20},   // ochre
      {150, 100, 66},   // brown
  };
  // The index wraps modulo the eight colours, so series 9 takes index 1.
  return palette[static_cast<size_t>(series) % std::size(palette)];
}

}  // namespace velnor::ui
