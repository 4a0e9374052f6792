// SPDX-License-Identifier: MIT
// Tab and Shift+Tab as the operator presses them in a control of a shown
// dialog, and the controls the form's focus order puts after and before it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace velnor::ui::testing {

// The window of `widget` is shown and active, so that it can hold the focus.
inline void ActivateWindowOf(QWidget* widget) {
  QWidget* window = widget->window();
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// The control the focus chain puts after (forward) or before `widget` that
// takes the focus by Tab: visible, enabled, in the same window.
inline QWidget* NeighbourInTabOrder(QWidget* widget, bool forward) {
  QWidget* candidate = widget;
  for (;;) {
    candidate = forward ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
    if (candidate == widget) return nullptr;
    if (candidate->window() == widget->window() && (candidate->focusPolicy() & Qt::TabFocus) &&
        candidate->isVisible() && candidate->isEnabled() && candidate->focusProxy() == nullptr)
      return candidate;
  }
}

// Gives `widget` the focus, presses Tab (or Shift+Tab, which the keyboard
// sends as Backtab with Shift) and answers the widget that has the focus.
inline QWidget* FocusAfterKey(QWidget* widget, bool backwards) {
  widget->setFocus(Qt::OtherFocusReason);
  EXPECT_TRUE(widget->hasFocus()) << widget->objectName().toStdString();
  if (backwards) {
    QTest::keyClick(widget, Qt::Key_Backtab, Qt::ShiftModifier);
  } else {
    QTest::keyClick(widget, Qt::Key_Tab);
  }
  return QApplication::focusWidget();
}

inline std::string NameOf(const QWidget* widget) {
  return widget ? widget->objectName().toStdString() : std::string("(none)");
}

}  // namespace velnor::ui::testing
