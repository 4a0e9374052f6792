#include "ui/forecast_chart.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/fonts.h"
#include "ui/qt_text.h"
#include "velnor7/exception.h"

namespace velnor::ui {

namespace {

const QColor kInk(40, 40, 40);
const QColor kGrid(222, 222, 222);

// The plot (axis and bars) lies this far inside the picture; the payment
// names take the bottom margin.
constexpr int kPlotLeft = 96, kPlotRight = 24, kPlotTop = 110, kNamesHeight = 56;
constexpr int kPlotBottom = kNamesHeight + 8;
// Room above the highest bar for two lines of values.
constexpr int kValueRoom = 40;
// The least plot: the value room and as much again for the bars, and for
// each payment type a pair of the narrowest bars (4 px) with gaps around.
constexpr int kMinPlotHeight = 2 * kValueRoom;
constexpr int kMinGroupWidth = 16;

struct Bar {
  QString name;
  double now;  // roubles
  double fresh;
};

QString Roubles(double value) {
  return QLocale(QLocale::Russian).toString(static_cast<qlonglong>(std::llround(value)));
}

QString SignedRoubles(double value) {
  return (value > 0 ? QStringLiteral("+") : QString()) + Roubles(value);
}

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

std::vector<Bar> Bars(const Forecast& forecast) {
  std::vector<Bar> bars;
  for (const ForecastRow& row : forecast.payments) {
    if (row.figures.discountNow == 0 && row.figures.discountNew == 0) continue;
    const QString name =
        row.payment.empty() ? QString::number(row.code) : FromModuleText(row.payment);
    bars.push_back({name, row.figures.discountNow / 100.0, row.figures.discountNew / 100.0});
  }
  return bars;
}

void DrawHeading(QPainter& painter, const Forecast& forecast, const QRect& area) {
  painter.setPen(kInk);
  painter.setFont(DialogFont("Tahoma", 22, true));
  painter.drawText(QRect(area.left(), area.top() + 10, area.width(), 30), Qt::AlignCenter,
                   QStringLiteral("Скидки по видам оплаты, руб."));
  const ForecastFigures& total = forecast.total;
  painter.setFont(DialogFont("Tahoma", 15, false));
  painter.drawText(QRect(area.left(), area.top() + 42, area.width(), 22), Qt::AlignCenter,
                   QStringLiteral("продаж: %1;  сейчас: %2;  с новыми правилами: %3;  разница: %4")
                       .arg(QLocale(QLocale::Russian).toString(static_cast<qlonglong>(total.sales)),
                            Roubles(total.discountNow / 100.0), Roubles(total.discountNew / 100.0),
                            SignedRoubles(total.Difference() / 100.0)));
  // The legend, centred under the totals.
  const QString labels[] = {QStringLiteral("сейчас"), QStringLiteral("с новыми правилами")};
  const QColor colours[] = {kForecastNowColour, kForecastNewColour};
  const QFontMetrics metrics(painter.font());
  const int box = 16, gap = 8, spacing = 36;
  int width = spacing;
  for (const QString& label : labels) width += box + gap + metrics.horizontalAdvance(label);
  int x = area.left() + (area.width() - width) / 2;
  const int y = area.top() + 72;
  for (int i = 0; i < 2; ++i) {
    painter.fillRect(QRect(x, y + 2, box, box), colours[i]);
    painter.drawText(QRect(x + box + gap, y, metrics.horizontalAdvance(labels[i]) + 2, 20),
                     Qt::AlignLeft | Qt::AlignVCenter, labels[i]);
    x += box + gap + metrics.horizontalAdvance(labels[i]) + spacing;
  }
}

void DrawBars(QPainter& painter, const std::vector<Bar>& bars, const QRect& plot) {
  double low = 0, high = 0;
  for (const Bar& bar : bars) {
    low = std::min({low, bar.now, bar.fresh});
    high = std::max({high, bar.now, bar.fresh});
  }
  const double most = high;
  const double step = NiceStep(high - low);
  low = std::floor(low / step) * step;
  high = std::max(std::ceil(high / step) * step, low + step);
  // The plot is taller than the value room (kMinPlotHeight), so raising the
  // top of the axis comes to an end.
  while ((high - most) / (high - low) * plot.height() < kValueRoom) high += step;
  const auto y = [&](double value) {
    return plot.bottom() -
           static_cast<int>(std::lround((value - low) / (high - low) * plot.height()));
  };

  // The money axis: grid lines and their values.
  painter.setFont(DialogFont("Tahoma", 13, false));
  for (double value = low; value <= high + step / 2; value += step) {
    const int at = y(value);
    painter.setPen(QPen(std::abs(value) < step / 2 ? kInk : kGrid, 1));
    painter.drawLine(plot.left(), at, plot.right(), at);
    painter.setPen(kInk);
    painter.drawText(QRect(0, at - 10, plot.left() - 8, 20), Qt::AlignRight | Qt::AlignVCenter,
                     Roubles(value));
  }
  painter.drawLine(plot.left(), plot.top(), plot.left(), plot.bottom());

  const double group = static_cast<double>(plot.width()) / static_cast<double>(bars.size());
  const int barWidth = std::max(4, std::min(60, static_cast<int>(group * 0.32)));
  const QFont valueFont = DialogFont("Tahoma", 12, false);
  // The payment names, in the largest size (14 px down to 10 px) at which
  // every word of every name fits under its pair of bars.
  QFont nameFont;
  for (int pixels = 14; pixels >= 10; --pixels) {
    nameFont = DialogFont("Tahoma", pixels, false);
    const QFontMetrics metrics(nameFont);
    bool fits = true;
    for (const Bar& bar : bars) {
      for (const QString& word : bar.name.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        fits = fits && metrics.horizontalAdvance(word) <= group - 6;
    }
    if (fits) break;
  }
  const QFontMetrics valueMetrics(valueFont);
  for (size_t i = 0; i < bars.size(); ++i) {
    const int centre = plot.left() + static_cast<int>((static_cast<double>(i) + 0.5) * group);
    const double values[] = {bars[i].now, bars[i].fresh};
    const QColor colours[] = {kForecastNowColour, kForecastNewColour};
    // Values that would come within a few pixels of each other over their
    // bars go on two lines, the new one above.
    const int widest = std::max(valueMetrics.horizontalAdvance(Roubles(values[0])),
                                valueMetrics.horizontalAdvance(Roubles(values[1])));
    const bool staggered = widest > barWidth - 2;
    for (int k = 0; k < 2; ++k) {
      const int left = k == 0 ? centre - barWidth - 2 : centre + 2;
      const int top = std::min(y(values[k]), y(0));
      const int bottom = std::max(y(values[k]), y(0));
      painter.fillRect(QRect(left, top, barWidth, std::max(1, bottom - top)), colours[k]);
      painter.setFont(valueFont);
      if (!staggered) {
        painter.setPen(kInk);
        const int labelTop = values[k] >= 0 ? top - 18 : bottom + 2;
        painter.drawText(QRect(left - 2, labelTop, barWidth + 4, 16), Qt::AlignCenter,
                         Roubles(values[k]));
        continue;
      }
      // Both values centred over the pair, each in its bar's colour.
      const int pairTop = std::min({y(values[0]), y(values[1]), y(0)});
      const int pairBottom = std::max({y(values[0]), y(values[1]), y(0)});
      const bool above = std::max(values[0], values[1]) > 0;
      const int line =
          above ? pairTop - 18 - (k == 1 ? 16 : 0) : pairBottom + 2 + (k == 1 ? 16 : 0);
      painter.setPen(colours[k].darker(150));
      painter.drawText(
          QRect(centre - static_cast<int>(group / 2), line, static_cast<int>(group), 16),
          Qt::AlignCenter, Roubles(values[k]));
    }
    painter.setPen(kInk);
    painter.setFont(nameFont);
    painter.drawText(QRect(centre - static_cast<int>(group / 2) + 3, plot.bottom() + 8,
                           static_cast<int>(group) - 6, kNamesHeight - 8),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, bars[i].name);
  }
}

// The least picture for `bars`: the plot's margins around the least plot.
QSize MinimumSize(const std::vector<Bar>& bars) {
  const int payments = std::max(static_cast<int>(bars.size()), 1);
  return {kPlotLeft + kPlotRight - 1 + kMinGroupWidth * payments,
          kPlotTop + kPlotBottom - 1 + kMinPlotHeight};
}

}  // namespace

QSize ForecastChartMinimumSize(const Forecast& forecast) { return MinimumSize(Bars(forecast)); }

QImage ForecastChart(const Forecast& forecast, const QSize& size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QRect area(0, 0, size.width(), size.height());
  DrawHeading(painter, forecast, area);
  const std::vector<Bar> bars = Bars(forecast);
  const QRect plot(QPoint(kPlotLeft, kPlotTop),
                   QPoint(size.width() - kPlotRight, size.height() - kPlotBottom));
  const QSize least = MinimumSize(bars);
  painter.setFont(DialogFont("Tahoma", 16, false));
  if (bars.empty()) {
    painter.drawText(plot, Qt::AlignCenter,
                     QStringLiteral("Скидок нет ни сейчас, ни с новыми правилами"));
  } else if (size.width() < least.width() || size.height() < least.height()) {
    painter.drawText(QRect(0, kPlotTop, size.width(), size.height() - kPlotTop),
                     Qt::AlignCenter | Qt::TextWordWrap,
                     QStringLiteral("Для столбцов мало места: нужно не меньше %1 x %2 точек")
                         .arg(least.width())
                         .arg(least.height()));
  } else {
    DrawBars(painter, bars, plot);
  }
  return image;
}

void SaveForecastChart(const Forecast& forecast, const QString& file) {
  if (!ForecastChart(forecast).save(file, "PNG"))
    throw Exception(ToModuleText(QStringLiteral("%1: the chart cannot be written").arg(file)));
}

}  // namespace velnor::ui
