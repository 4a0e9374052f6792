// SPDX-License-Identifier: MIT
// Drives a dialog that a handler opens with exec(): the watch polls for the
// next modal widget and runs an action on it (which closes it, or drives it
// and closes it). Every wait is bounded: a modal dialog still open after ten
// seconds is rejected and the test fails, so no test hangs.
//
//   ModalWatch editor([](QWidget& dialog) { ... click its OK ... });
//   QTest::mouseClick(addButton, Qt::LeftButton);   // returns after exec()
//   EXPECT_TRUE(editor.Seen());
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

namespace velnor::ui::testing {

class ModalWatch {
public:
  // `ignored`: modal widgets already open when the watch starts (a dialog
  // under test that was itself opened with exec()).
  explicit ModalWatch(std::function<void(QWidget&)> action,
                      std::initializer_list<QWidget*> ignored = {})
      : action_(std::move(action)) {
    for (QWidget* widget : ignored) ignored_.emplace_back(widget);
    clock_.start();
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }
  ~ModalWatch() { timer_.stop(); }
  ModalWatch(const ModalWatch&) = delete;
  ModalWatch& operator=(const ModalWatch&) = delete;

  bool Seen() const { return acted_; }
  // The class name of the modal widget acted on, empty when none came.
  const char* ClassName() const { return className_; }

private:
  void Poll() {
    if (seen_ != nullptr || acted_) {
      // Acted: the dialog must close within the bound.
      if (seen_ != nullptr && seen_->isVisible() && clock_.elapsed() > kBoundMs) {
        timer_.stop();
        ADD_FAILURE() << "the modal " << className_ << " stayed open";
        if (auto* dialog = qobject_cast<QDialog*>(seen_.data())) dialog->reject();
      } else if (seen_ == nullptr || !seen_->isVisible()) {
        timer_.stop();
      }
      return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    const bool ignored =
        modal == nullptr || std::find(ignored_.begin(), ignored_.end(), modal) != ignored_.end();
    if (!ignored && modal->isVisible()) {
      acted_ = true;
      seen_ = modal;
      className_ = modal->metaObject()->className();
      clock_.restart();
      action_(*modal);
    } else if (clock_.elapsed() > kBoundMs) {
      timer_.stop();  // none came; the test checks Seen()
    }
  }

  static constexpr int kBoundMs = 10000;
  std::function<void(QWidget&)> action_;
  std::vector<QPointer<QWidget>> ignored_;
  QElapsedTimer clock_;
  QTimer timer_;
  QPointer<QWidget> seen_;
  bool acted_ = false;
  const char* className_ = "";
};

}  // namespace velnor::ui::testing
