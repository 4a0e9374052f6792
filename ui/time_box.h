// SPDX-License-Identifier: MIT
// A time box as the operator types into it: taking the focus selects the
// hour, so that digits overtype it, and after two digits of the hour the
// minutes are selected for the next ones ("2130" gives 21:30).
#pragma once

#include <QTimeEdit>

class QFocusEvent;
class QKeyEvent;

namespace velnor::ui {

class TimeBox : public QTimeEdit {
  Q_OBJECT

public:
  explicit TimeBox(QWidget* parent = nullptr);

protected:
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void SelectHour();

  // Digits typed into the hour since it was selected.
  int hourDigits_ = 0;
};

}  // namespace velnor::ui
