// SPDX-License-Identifier: MIT
#include "platform/message_box.h"

#include <cstdio>
#include <span>

#include "velnor7/cp1251.h"

namespace velnor::platform {
namespace {

// Shared by every call: ShowMessageBox reads it and SetMessageBoxer swaps it, so a box goes to
// whichever implementation was installed last.
MessageBoxer* installed = nullptr;  // nullptr: the console implementation

// The buttons of a box, left to right.
std::span<const MbResult> ButtonsOf(MbButtons buttons) {
  // The arrays are static so the span returned to the caller stays valid after the call ends.
  static constexpr MbResult kOk[] = {MbResult::Ok};
  static constexpr MbResult kOkCancel[] = {MbResult::Ok, MbResult::Cancel};
  static constexpr MbResult kYesNo[] = {MbResult::Yes, MbResult::No};
  static constexpr MbResult kYesNoCancel[] = {MbResult::Yes, MbResult::No, MbResult::Cancel};
  switch (buttons) {
    case MbButtons::OkCancel:
      return kOkCancel;
    case MbButtons::YesNo:
      return kYesNo;
    case MbButtons::YesNoCancel:
      return kYesNoCancel;
    // Ok and any value the switch does not name both reach the one-button list after the switch.
    case MbButtons::Ok:
      break;
  }
  return kOk;
}

// Lines of a box are separated by CR (or CRLF); a terminal wants LF.
std::string ConsoleLines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
    } else if (i + 1 == text.size() || text[i + 1] != '\n') {
      out += '\n';
    }
  }
  return out;
}

}  // namespace

// For YesNoCancel, defaultButton 2 gives Cancel, while 5 or -1 gives Yes.
MbResult DefaultAnswer(const MessageBoxRequest& request) {
  const std::span<const MbResult> buttons = ButtonsOf(request.buttons);
  // A default beyond the buttons falls back to the first one, as a box does.
  const bool valid =
      request.defaultButton >= 0 && static_cast<size_t>(request.defaultButton) < buttons.size();
  return buttons[valid ? request.defaultButton : 0];
}

MbResult ShowMessageBox(const MessageBoxRequest& request) {
  if (installed) return installed->Show(request);
  // A console boxer holds no state, so a temporary one is built for each box.
  ConsoleMessageBoxer console;
  return console.Show(request);
}

MbResult ShowMessageBox(const std::string& text, const std::string& caption, MbButtons buttons,
                        MbIcon icon, unsigned flags) {
  MessageBoxRequest request;
  request.text = text;
  request.caption = caption;
  request.buttons = buttons;
  request.icon = icon;
  request.flags = flags;
  return ShowMessageBox(request);
}

MessageBoxer* SetMessageBoxer(MessageBoxer* boxer) {
  MessageBoxer* previous = installed;
  installed = boxer;
  return previous;
}

MbResult ConsoleMessageBoxer::Show(const MessageBoxRequest& request) {
  // Line breaks are turned into LF before the CP1251 bytes go to UTF-8; the whole line goes out in
  // one write and is flushed, so it is not held in a buffer.
  const std::string line = "[" + Cp1251ToUtf8(ConsoleLines(request.caption)) + "] " +
                           Cp1251ToUtf8(ConsoleLines(request.text)) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  return DefaultAnswer(request);
}

// The constructor installs this recorder and keeps the one it replaced; the destructor reinstalls
// that one, so nested recorders restore correctly only when destroyed in reverse order.
RecordingMessageBoxer::RecordingMessageBoxer() : previous_(SetMessageBoxer(this)) {}

RecordingMessageBoxer::~RecordingMessageBoxer() { SetMessageBoxer(previous_); }

MbResult RecordingMessageBoxer::Show(const MessageBoxRequest& request) {
  // Every box is recorded before it is answered, including those answered by default.
  boxes_.push_back(request);
  if (answers_.empty()) return DefaultAnswer(request);
  // Answers come first-in, first-out from the front of the queue.
  const MbResult answer = answers_.front();
  answers_.erase(answers_.begin());
  return answer;
}

}  // namespace velnor::platform
