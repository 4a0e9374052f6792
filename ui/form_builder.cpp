// SPDX-License-Identifier: MIT
#include "ui/form_builder.h"

#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <algorithm>

#include "chart/fonts.h"

namespace velnor::ui {

// adjustSize after the move makes the label exactly as large as its caption in its current font.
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

namespace {

// The box's contents rectangle as its style draws it: inside the frame line,
// below the title.
QRect ContentsRect(QGroupBox& box) {
  // initStyleOption is protected; a local subclass may name it through its own class and call it
  // on any QGroupBox.
  struct Access : QGroupBox {
    static void Init(const QGroupBox& box, QStyleOptionGroupBox* option) {
      (box.*(&Access::initStyleOption))(option);
    }
  };
  QStyleOptionGroupBox option;
  Access::Init(box, &option);
  return box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents,
                                     &box);
}

// Example: contents at left 9 and top 20, controls spanning left 4 and top 8, give a shift of (5,
// 12); the box then grows by however far the shifted controls pass the contents' right and bottom
// edges.
void KeepControlsOffFrame(QGroupBox& box) {
  const QList<QWidget*> controls = box.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  // A box without child widgets keeps its place and size.
  if (controls.isEmpty()) return;
  QRect occupied;
  for (const QWidget* control : controls) occupied |= control->geometry();
  const QRect contents = ContentsRect(box);
  const QPoint shift(std::max(0, contents.left() - occupied.left()),
                     std::max(0, contents.top() - occupied.top()));
  for (QWidget* control : controls) control->move(control->pos() + shift);
  occupied.translate(shift);
  const QSize growth(std::max(0, occupied.right() - contents.right()),
                     std::max(0, occupied.bottom() - contents.bottom()));
  // Only the box's size changes; its position and its siblings stay where they are.
  box.resize(box.size() + growth);
}

}  // namespace

void KeepControlsOffGroupFrames(QWidget* form) {
  // findChildren searches the whole tree, so nested group boxes are handled as well.
  for (QGroupBox* box : form->findChildren<QGroupBox*>()) KeepControlsOffFrame(*box);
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
  // Without auto-fill a child widget does not paint its Window colour, and the new palette would
  // show no background.
  widget->setAutoFillBackground(true);
}

}  // namespace velnor::ui
