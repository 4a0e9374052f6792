// SPDX-License-Identifier: MIT
// Building the dialogs' controls as their forms lay them out. Every control
// carries its form name as objectName (the tests and the system know the
// controls by it) and its place in pixels, relative to its parent, as the
// form gives it (left, top, width, height).
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
#include <Qt>

class QLabel;
class QWidget;

namespace velnor::ui {

// A new `Widget` child of `parent`, named and placed.
template <class Widget>
Widget* Place(QWidget* parent, const char* name, const QRect& geometry) {
  auto* widget = new Widget(parent);
  widget->setObjectName(QLatin1String(name));
  widget->setGeometry(geometry);
  return widget;
}

// The same for a control with a caption (label, button, check box, group).
template <class Widget>
Widget* Place(QWidget* parent, const char* name, const QString& caption, const QRect& geometry) {
  auto* widget = new Widget(caption, parent);
  widget->setObjectName(QLatin1String(name));
  widget->setGeometry(geometry);
  return widget;
}

// A label as large as its caption, at `topLeft`, as the forms' auto-sized
// labels are.
QLabel* PlaceLabel(QWidget* parent, const char* name, const QString& caption, QPoint topLeft);

// A heading of the forms: bold green Tahoma, 13 px.
QLabel* PlaceHeading(QWidget* parent, const char* name, const QString& caption,
                     const QRect& geometry,
                     Qt::Alignment alignment = Qt::AlignHCenter | Qt::AlignTop);

// Qt draws a group box's frame line and title inside the box's own
// rectangle, where the forms' positions put the first controls. The controls
// of every group box under `form` move right and down together, just enough
// to clear them, and a box grows by what its moved controls then need; the
// forms' positions stay the layout's intent, every other control keeps its
// place. Call once the form's controls are placed.
void KeepControlsOffGroupFrames(QWidget* form);

void SetTextColour(QWidget* widget, const QColor& colour);
// Fills the widget's background with `colour`.
void SetBackground(QWidget* widget, const QColor& colour);

}  // namespace velnor::ui
