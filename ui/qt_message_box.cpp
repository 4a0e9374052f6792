// SPDX-License-Identifier: MIT
#include "ui/qt_message_box.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <utility>
#include <vector>

#include "chart/qt_text.h"

namespace velnor::ui {
namespace {

using platform::MbButtons;
using platform::MbIcon;
using platform::MbResult;

// The buttons of a box, left to right, with the answer each one gives.
std::vector<std::pair<QMessageBox::StandardButton, MbResult>> ButtonsOf(MbButtons buttons) {
  switch (buttons) {
    case MbButtons::OkCancel:
      return {{QMessageBox::Ok, MbResult::Ok}, {QMessageBox::Cancel, MbResult::Cancel}};
    case MbButtons::YesNo:
      return {{QMessageBox::Yes, MbResult::Yes}, {QMessageBox::No, MbResult::No}};
    case MbButtons::YesNoCancel:
      return {{QMessageBox::Yes, MbResult::Yes},
              {QMessageBox::No, MbResult::No},
              {QMessageBox::Cancel, MbResult::Cancel}};
    case MbButtons::Ok:
      break;
  }
  return {{QMessageBox::Ok, MbResult::Ok}};
}

// The buttons speak Russian whatever translators the application has (a
// host's QApplication may have none, and the module leaves them alone).
QString CaptionOf(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Yes:
      return QStringLiteral("&Да");
    case QMessageBox::No:
      return QStringLiteral("&Нет");
    case QMessageBox::Cancel:
      return QStringLiteral("Отмена");
    default:
      break;
  }
  return QStringLiteral("ОК");
}

QMessageBox::Icon IconOf(MbIcon icon) {
  switch (icon) {
    case MbIcon::Information:
      return QMessageBox::Information;
    case MbIcon::Warning:
      return QMessageBox::Warning;
    case MbIcon::Error:
      return QMessageBox::Critical;
    case MbIcon::Question:
      return QMessageBox::Question;
    case MbIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

// Module text separates lines with CR or CRLF; Qt wants LF.
QString BoxText(const std::string& cp1251) {
  QString text = FromModuleText(cp1251);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

// A window manager cuts a caption wider than its title bar's room
// ("Бонусы…скидки"). The box is made at least as wide as the caption in a
// bold title font, with room for the window icon and three frame buttons.
// QMessageBox fixes its own size from its layout's minimum when it is shown
// (setMinimumWidth is overridden there), so the width goes in as a spacer
// across the layout's bottom.
void KeepCaptionWhole(QMessageBox& box) {
  constexpr int kFrameButtonsRoom = 120;
  QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  font.setBold(true);
  const int width = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + kFrameButtonsRoom;
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

MbResult QtMessageBoxer::Show(const platform::MessageBoxRequest& request) {
  // A box of the module names no owner window; it is shown over the window
  // the operator works in, which gets the activation back when it closes.
  QWidget* owner = QApplication::activeModalWidget();
  if (owner == nullptr) owner = QApplication::activeWindow();
  QMessageBox box(IconOf(request.icon), BoxText(request.caption), BoxText(request.text),
                  QMessageBox::NoButton, owner);
  box.setTextFormat(Qt::PlainText);
  KeepCaptionWhole(box);
  const auto buttons = ButtonsOf(request.buttons);
  for (const auto& [button, answer] : buttons) box.addButton(button)->setText(CaptionOf(button));
  const MbResult defaultAnswer = platform::DefaultAnswer(request);
  for (const auto& [button, answer] : buttons) {
    if (answer == defaultAnswer) box.setDefaultButton(button);
  }
  // A task-modal box disables every window of the application; the others
  // have no owner window to block, and exec() makes them application modal
  // all the same, so the caller always gets its answer before going on.
  // (Setting the modality resets the window flags: it comes first.)
  if (request.flags & platform::kMbTaskModal) box.setWindowModality(Qt::ApplicationModal);
  if (request.flags & platform::kMbTopMost) {
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
  }
  box.exec();
  const QAbstractButton* clicked = box.clickedButton();
  for (const auto& [button, answer] : buttons) {
    if (clicked != nullptr && clicked == box.button(button)) return answer;
  }
  // Closed without a button: the answer of its default button.
  return defaultAnswer;
}

ScopedQtMessageBoxes::ScopedQtMessageBoxes() : previous_(platform::SetMessageBoxer(&boxer_)) {}

ScopedQtMessageBoxes::~ScopedQtMessageBoxes() { platform::SetMessageBoxer(previous_); }

}  // namespace velnor::ui
