// SPDX-License-Identifier: MIT
// Message boxes of the module. Every box goes through ShowMessageBox, which
// hands it to the installed implementation: the console one by default (stderr,
// never blocks), a Qt one when the dialogs run, a recorder in tests.
#pragma once

#include <string>
#include <vector>

namespace velnor::platform {

enum class MbButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MbIcon { None, Information, Warning, Error, Question };
enum class MbResult { Ok = 1, Cancel = 2, Yes = 6, No = 7 };
enum MbFlags : unsigned { kMbNone = 0, kMbTopMost = 1, kMbTaskModal = 2 };

struct MessageBoxRequest {
  std::string text;     // CP1251
  std::string caption;  // CP1251
  MbButtons buttons = MbButtons::Ok;
  MbIcon icon = MbIcon::None;
  unsigned flags = kMbNone;
  int defaultButton = 0;  // index into the buttons, left to right
};

// The answer a box gives when nobody can answer it: its default button.
MbResult DefaultAnswer(const MessageBoxRequest& request);

class MessageBoxer {
public:
  virtual ~MessageBoxer() = default;
  virtual MbResult Show(const MessageBoxRequest& request) = 0;
};

MbResult ShowMessageBox(const MessageBoxRequest& request);
MbResult ShowMessageBox(const std::string& text, const std::string& caption,
                        MbButtons buttons = MbButtons::Ok, MbIcon icon = MbIcon::None,
                        unsigned flags = kMbNone);

// Installs an implementation; nullptr restores the console one. Returns the
// previous one (nullptr when it was the console one).
MessageBoxer* SetMessageBoxer(MessageBoxer* boxer);

// Writes "[caption] text" in UTF-8 to stderr and answers the default button.
class ConsoleMessageBoxer : public MessageBoxer {
public:
  MbResult Show(const MessageBoxRequest& request) override;
};

// Records every box and answers from a queue of prepared answers (the
// default button once the queue is empty). Installs itself for its lifetime.
class RecordingMessageBoxer : public MessageBoxer {
public:
  RecordingMessageBoxer();
  ~RecordingMessageBoxer() override;
  MbResult Show(const MessageBoxRequest& request) override;

  void QueueAnswer(MbResult answer) { answers_.push_back(answer); }
  const std::vector<MessageBoxRequest>& Boxes() const { return boxes_; }
  void ClearBoxes() { boxes_.clear(); }

private:
  MessageBoxer* previous_;
  std::vector<MessageBoxRequest> boxes_;
  std::vector<MbResult> answers_;
};

}  // namespace velnor::platform
