// SPDX-License-Identifier: MIT
#include "ui/time_box.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

namespace velnor::ui {

TimeBox::TimeBox(QWidget* parent) : QTimeEdit(parent) {}

void TimeBox::SelectHour() {
  setCurrentSection(QDateTimeEdit::HourSection);
  setSelectedSection(QDateTimeEdit::HourSection);
  hourDigits_ = 0;
}

void TimeBox::focusInEvent(QFocusEvent* event) {
  QTimeEdit::focusInEvent(event);
  SelectHour();
  // A click that gave the focus places the cursor after this event; the hour
  // is selected again once the click is handled.
  if (event->reason() == Qt::MouseFocusReason)
    QTimer::singleShot(0, this, [this] {
      if (hasFocus()) SelectHour();
    });
}

void TimeBox::keyPressEvent(QKeyEvent* event) {
  const bool inHour = currentSection() == QDateTimeEdit::HourSection;
  const QString text = event->text();
  const bool digit = text.size() == 1 && text.front().isDigit();
  QTimeEdit::keyPressEvent(event);
  if (!inHour || !digit || currentSection() != QDateTimeEdit::HourSection) {
    hourDigits_ = 0;
    return;
  }
  if (++hourDigits_ < 2) return;
  setCurrentSection(QDateTimeEdit::MinuteSection);
  setSelectedSection(QDateTimeEdit::MinuteSection);
  hourDigits_ = 0;
}

}  // namespace velnor::ui
