// SPDX-License-Identifier: MIT
// Message boxes of the module shown as QMessageBox: the request's text,
// caption, icon, buttons (captioned in Russian: "ОК", "Отмена", "Да",
// "Нет") and default button; "always on top" and "task modal" become window
// flags and modality.
#pragma once

#include "platform/message_box.h"

namespace velnor::ui {

class QtMessageBoxer : public platform::MessageBoxer {
public:
  // Needs a QApplication; the box is modal to the application's windows.
  platform::MbResult Show(const platform::MessageBoxRequest& request) override;
};

// Installs the Qt message boxes for its lifetime and then restores the
// implementation that was installed before.
class ScopedQtMessageBoxes {
public:
  ScopedQtMessageBoxes();
  ~ScopedQtMessageBoxes();
  ScopedQtMessageBoxes(const ScopedQtMessageBoxes&) = delete;
  ScopedQtMessageBoxes& operator=(const ScopedQtMessageBoxes&) = delete;

private:
  QtMessageBoxer boxer_;
  platform::MessageBoxer* previous_;
};

}  // namespace velnor::ui
