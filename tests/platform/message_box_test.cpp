// SPDX-License-Identifier: MIT
#include "platform/message_box.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "temp_dir.h"

namespace velnor::platform {
namespace {

std::string Utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

// Collects what is written to stderr while it lives.
class StderrCapture {
public:
  StderrCapture() : file_(dir_ / "stderr") {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    FILE* capture = std::fopen(file_.c_str(), "w");
    dup2(fileno(capture), STDERR_FILENO);
    std::fclose(capture);
  }
  ~StderrCapture() { Restore(); }

  std::string Text() {
    Restore();
    return testing::ReadFileBytes(file_);
  }

private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }

  testing::TempDir dir_;
  std::filesystem::path file_;
  int saved_ = -1;
};

struct DefaultCase {
  MbButtons buttons;
  int defaultButton;
  MbResult expected;
};

class DefaultAnswerTest : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(DefaultAnswerTest, IsTheButtonAtTheDefaultPosition) {
  MessageBoxRequest request;
  request.buttons = GetParam().buttons;
  request.defaultButton = GetParam().defaultButton;
  EXPECT_EQ(DefaultAnswer(request), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, DefaultAnswerTest,
    ::testing::Values(DefaultCase{MbButtons::Ok, 0, MbResult::Ok},
                      DefaultCase{MbButtons::OkCancel, 0, MbResult::Ok},
                      DefaultCase{MbButtons::OkCancel, 1, MbResult::Cancel},
                      DefaultCase{MbButtons::YesNo, 0, MbResult::Yes},
                      DefaultCase{MbButtons::YesNo, 1, MbResult::No},
                      DefaultCase{MbButtons::YesNoCancel, 0, MbResult::Yes},
                      DefaultCase{MbButtons::YesNoCancel, 1, MbResult::No},
                      DefaultCase{MbButtons::YesNoCancel, 2, MbResult::Cancel},
                      // a position beyond the buttons falls back to the first
                      DefaultCase{MbButtons::Ok, 1, MbResult::Ok},
                      DefaultCase{MbButtons::YesNo, 2, MbResult::Yes},
                      DefaultCase{MbButtons::OkCancel, -1, MbResult::Ok}));

TEST(RecordingMessageBoxer, RecordsEveryBoxAndAnswersFromItsQueue) {
  RecordingMessageBoxer recorder;
  recorder.QueueAnswer(MbResult::No);
  recorder.QueueAnswer(MbResult::Cancel);

  MessageBoxRequest question;
  question.text = "Сохранить изменения?";
  question.caption = "Бонусы и скидки";
  question.buttons = MbButtons::YesNoCancel;
  question.icon = MbIcon::Question;
  question.defaultButton = 0;

  EXPECT_EQ(ShowMessageBox(question), MbResult::No);
  EXPECT_EQ(ShowMessageBox(question), MbResult::Cancel);
  EXPECT_EQ(ShowMessageBox(question), MbResult::Yes);  // queue empty: the default
  EXPECT_EQ(ShowMessageBox("Конфликт версий!", "Конфликт версий!", MbButtons::Ok, MbIcon::Error,
                           kMbTopMost | kMbTaskModal),
            MbResult::Ok);

  ASSERT_EQ(recorder.Boxes().size(), 4u);
  const MessageBoxRequest& first = recorder.Boxes()[0];
  EXPECT_EQ(first.text, "Сохранить изменения?");
  EXPECT_EQ(first.caption, "Бонусы и скидки");
  EXPECT_EQ(first.buttons, MbButtons::YesNoCancel);
  EXPECT_EQ(first.icon, MbIcon::Question);
  EXPECT_EQ(first.flags, kMbNone);
  const MessageBoxRequest& last = recorder.Boxes()[3];
  EXPECT_EQ(last.text, "Конфликт версий!");
  EXPECT_EQ(last.buttons, MbButtons::Ok);
  EXPECT_EQ(last.icon, MbIcon::Error);
  EXPECT_EQ(last.flags, unsigned{kMbTopMost | kMbTaskModal});
  EXPECT_EQ(last.defaultButton, 0);

  recorder.ClearBoxes();
  EXPECT_TRUE(recorder.Boxes().empty());
}

TEST(RecordingMessageBoxer, RestoresThePreviousImplementation) {
  {
    RecordingMessageBoxer outer;
    {
      RecordingMessageBoxer inner;
      ShowMessageBox("inner", "");
      EXPECT_EQ(inner.Boxes().size(), 1u);
      EXPECT_TRUE(outer.Boxes().empty());
    }
    ShowMessageBox("outer", "");
    ASSERT_EQ(outer.Boxes().size(), 1u);
    EXPECT_EQ(outer.Boxes()[0].text, "outer");
  }
  // Back to the console implementation, which SetMessageBoxer reports as nullptr.
  RecordingMessageBoxer probe;
  MessageBoxer* previous = SetMessageBoxer(nullptr);
  EXPECT_EQ(previous, &probe);
  EXPECT_EQ(SetMessageBoxer(previous), nullptr);
}

TEST(ConsoleMessageBoxer, WritesCaptionAndTextInUtf8AndAnswersTheDefault) {
  MessageBoxRequest request;
  request.text = "Удалить правило?";
  request.caption = "Бонусы и скидки";
  request.buttons = MbButtons::YesNo;
  request.defaultButton = 1;

  StderrCapture capture;
  ConsoleMessageBoxer console;
  const MbResult answer = console.Show(request);
  EXPECT_EQ(capture.Text(), Utf8(u8"[Бонусы и скидки] Удалить правило?\n"));
  EXPECT_EQ(answer, MbResult::No);
}

TEST(ConsoleMessageBoxer, IsUsedWhenNothingIsInstalledAndBreaksLinesForTheTerminal) {
  ASSERT_EQ(SetMessageBoxer(nullptr), nullptr);
  StderrCapture capture;
  const MbResult answer =
      ShowMessageBox("Версия не совместима\r\rНЕ можете\r\nпередавать скидки", "Конфликт версий!");
  EXPECT_EQ(capture.Text(),
            Utf8(u8"[Конфликт версий!] Версия не совместима\n\nНЕ можете\nпередавать скидки\n"));
  EXPECT_EQ(answer, MbResult::Ok);
}

}  // namespace
}  // namespace velnor::platform
