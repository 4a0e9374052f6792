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

// Roubles, whole, thousands grouped: the forecast table's money text.
QString Roubles(double value) {
  return FromModuleText(RoublesText(std::llround(value * 100), 0));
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

QFont ValueFont() { return DialogFont("Tahoma", 12, false); }

// The plot's money axis and where each payment type's pair of bars stands.
class PlotGeometry {
public:
  PlotGeometry(const std::vector<Bar>& bars, const QRect& plot) : bars_(bars), plot_(plot) {
    for (const Bar& bar : bars) {
      low_ = std::min({low_, bar.now, bar.fresh});
      high_ = std::max({high_, bar.now, bar.fresh});
    }
    const double most = high_;
    step_ = NiceStep(high_ - low_);
    low_ = std::floor(low_ / step_) * step_;
    high_ = std::max(std::ceil(high_ / step_) * step_, low_ + step_);
    // The plot is taller than the value room (kMinPlotHeight), so raising
    // the top of the axis comes to an end.
    while ((high_ - most) / (high_ - low_) * plot.height() < kValueRoom) high_ += step_;
    group_ = static_cast<double>(plot.width()) / static_cast<double>(bars.size());
    barWidth_ = std::max(4, std::min(60, static_cast<int>(group_ * 0.32)));
  }

  const QRect& Plot() const { return plot_; }
  double Low() const { return low_; }
  double High() const { return high_; }
  double Step() const { return step_; }
  double Group() const { return group_; }
  int Y(double value) const {
    return plot_.bottom() -
           static_cast<int>(std::lround((value - low_) / (high_ - low_) * plot_.height()));
  }
  int Centre(size_t payment) const {
    return plot_.left() + static_cast<int>((static_cast<double>(payment) + 0.5) * group_);
  }
  // Bar `k` (0 "сейчас", 1 "с новыми правилами") of a payment type.
  QRect BarRect(size_t payment, int k) const {
    const double value = k == 0 ? bars_[payment].now : bars_[payment].fresh;
    const int centre = Centre(payment);
    const int top = std::min(Y(value), Y(0)), bottom = std::max(Y(value), Y(0));
    return {k == 0 ? centre - barWidth_ - 2 : centre + 2, top, barWidth_, std::max(1, bottom - top)};
  }

private:
  const std::vector<Bar>& bars_;
  QRect plot_;
  double low_ = 0, high_ = 0, step_ = 1, group_ = 1;
  int barWidth_ = 4;
};

// The values over (under, when negative) the bars. Larger values are placed
// first, each at the first free place: over its own bar, else centred over
// the pair on the first or the second line (in its bar's colour there). A
// place is free when it meets no other value, no bar and stays within the
// plot across and above the payment names; a value without a free place is
// left out (the table shows it).
std::vector<ForecastChartLabel> PlaceLabels(const std::vector<Bar>& bars,
                                            const PlotGeometry& geometry) {
  struct Wanted {
    size_t payment;
    int k;
    double value;
  };
  std::vector<Wanted> wanted;
  for (size_t i = 0; i < bars.size(); ++i) {
    wanted.push_back({i, 0, bars[i].now});
    wanted.push_back({i, 1, bars[i].fresh});
  }
  std::stable_sort(wanted.begin(), wanted.end(), [](const Wanted& a, const Wanted& b) {
    return std::fabs(a.value) > std::fabs(b.value);
  });
  std::vector<QRect> obstacles;
  for (size_t i = 0; i < bars.size(); ++i)
    for (int k = 0; k < 2; ++k) obstacles.push_back(geometry.BarRect(i, k));
  const QRect& plot = geometry.Plot();
  const QRect room(plot.topLeft(), QPoint(plot.right() + kPlotRight, plot.bottom()));
  const QFontMetrics metrics(ValueFont());
  constexpr int kLine = 16;
  std::vector<ForecastChartLabel> labels;
  for (const Wanted& w : wanted) {
    const QString text = Roubles(w.value);
    const int width = metrics.horizontalAdvance(text) + 4;
    const QRect own = geometry.BarRect(w.payment, w.k);
    const QRect pair = own.united(geometry.BarRect(w.payment, 1 - w.k));
    const bool above = w.value >= 0;
    const auto at = [&](int centre, const QRect& under, int line) {
      const int top = above ? under.top() - 2 - kLine * (line + 1) : under.bottom() + 3 + kLine * line;
      return QRect(centre - width / 2, top, width, kLine);
    };
    const QRect places[] = {at(own.center().x(), own, 0), at(geometry.Centre(w.payment), pair, 0),
                            at(geometry.Centre(w.payment), pair, 1)};
    for (size_t p = 0; p < std::size(places); ++p) {
      const QRect& place = places[p];
      const auto meets = [&place](const QRect& other) { return other.intersects(place); };
      if (!room.contains(place) || std::any_of(obstacles.begin(), obstacles.end(), meets)) continue;
      obstacles.push_back(place);
      labels.push_back({place, text, w.k == 1, static_cast<int>(w.payment), p > 0});
      break;
    }
  }
  return labels;
}

void DrawBars(QPainter& painter, const std::vector<Bar>& bars, const PlotGeometry& geometry) {
  const QRect& plot = geometry.Plot();
  const double step = geometry.Step();
  // The money axis: grid lines and their values.
  painter.setFont(DialogFont("Tahoma", 13, false));
  for (double value = geometry.Low(); value <= geometry.High() + step / 2; value += step) {
    const int at = geometry.Y(value);
    painter.setPen(QPen(std::abs(value) < step / 2 ? kInk : kGrid, 1));
    painter.drawLine(plot.left(), at, plot.right(), at);
    painter.setPen(kInk);
    painter.drawText(QRect(0, at - 10, plot.left() - 8, 20), Qt::AlignRight | Qt::AlignVCenter,
                     Roubles(value));
  }
  painter.drawLine(plot.left(), plot.top(), plot.left(), plot.bottom());

  const double group = geometry.Group();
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
  const QColor colours[] = {kForecastNowColour, kForecastNewColour};
  for (size_t i = 0; i < bars.size(); ++i) {
    for (int k = 0; k < 2; ++k) painter.fillRect(geometry.BarRect(i, k), colours[k]);
    const int centre = geometry.Centre(i);
    painter.setPen(kInk);
    painter.setFont(nameFont);
    painter.drawText(QRect(centre - static_cast<int>(group / 2) + 3, plot.bottom() + 8,
                           static_cast<int>(group) - 6, kNamesHeight - 8),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, bars[i].name);
  }
  painter.setFont(ValueFont());
  for (const ForecastChartLabel& label : PlaceLabels(bars, geometry)) {
    painter.setPen(label.overPair ? colours[label.fresh ? 1 : 0].darker(150) : kInk);
    painter.drawText(label.rect, Qt::AlignCenter, label.text);
  }
}

QRect PlotRect(const QSize& size) {
  return {QPoint(kPlotLeft, kPlotTop), QPoint(size.width() - kPlotRight, size.height() - kPlotBottom)};
}

// The least picture for `bars`: the plot's margins around the least plot.
QSize MinimumSize(const std::vector<Bar>& bars) {
  const int payments = std::max(static_cast<int>(bars.size()), 1);
  return {kPlotLeft + kPlotRight - 1 + kMinGroupWidth * payments,
          kPlotTop + kPlotBottom - 1 + kMinPlotHeight};
}

}  // namespace

QSize ForecastChartMinimumSize(const Forecast& forecast) { return MinimumSize(Bars(forecast)); }

std::vector<ForecastChartLabel> ForecastChartLabels(const Forecast& forecast, const QSize& size) {
  const std::vector<Bar> bars = Bars(forecast);
  const QSize least = MinimumSize(bars);
  if (bars.empty() || size.width() < least.width() || size.height() < least.height()) return {};
  return PlaceLabels(bars, PlotGeometry(bars, PlotRect(size)));
}

QImage ForecastChart(const Forecast& forecast, const QSize& size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QRect area(0, 0, size.width(), size.height());
  DrawHeading(painter, forecast, area);
  const std::vector<Bar> bars = Bars(forecast);
  const QRect plot = PlotRect(size);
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
    DrawBars(painter, bars, PlotGeometry(bars, plot));
  }
  return image;
}

void SaveForecastChart(const Forecast& forecast, const QString& file) {
  if (!ForecastChart(forecast).save(file, "PNG"))
    throw Exception(ToModuleText(QStringLiteral("%1: the chart cannot be written").arg(file)));
}

}  // namespace velnor::ui
