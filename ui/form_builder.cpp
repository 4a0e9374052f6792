#include "ui/form_builder.h"

#include <QLabel>
#include <QPalette>

#include "ui/fonts.h"

namespace velnor::ui {

QLabel* PlaceLabel(QWidget* parent, const char* name, const QString& caption, QPoint topLeft) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QLatin1String(name));
  label->move(topLeft);
  label->adjustSize();
  return label;
}

QLabel* PlaceHeading(QWidget* parent, const char* name, const QString& caption,
                     const QRect& geometry, Qt::Alignment alignment) {
  auto* heading = Place<QLabel>(parent, name, caption, geometry);
  heading->setAlignment(alignment);
  heading->setFont(DialogFont("Tahoma", 13, true));
  SetTextColour(heading, QColor(0, 128, 0));
  return heading;
}

void SetTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  widget->setPalette(palette);
}

void SetBackground(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

}  // namespace velnor::ui
