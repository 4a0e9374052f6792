// SPDX-License-Identifier: MIT
// A failing handler of a dialog is reported in the module's error box and
// goes no further. This file is UTF-8; module text is CP1251.
#include "ui/guarded.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/message_box.h"
#include "velnor7/cp1251.h"
#include "velnor7/exception.h"

namespace velnor::ui {
namespace {

TEST(GuardedTest, AFailureIsShownInTheModulesErrorBox) {
  const struct {
    const char* what;
    std::function<void()> handler;
    std::string text;
  } cases[] = {
      {"the module's exception",
       [] { throw Exception(Utf8ToCp1251("week.csv:2: ka: 'да' не 0 и не 1")); },
       Utf8ToCp1251("week.csv:2: ka: 'да' не 0 и не 1")},
      {"a standard exception", [] { throw std::runtime_error("vector::reserve"); },
       "vector::reserve"},
      {"anything else thrown", [] { throw 42; }, Utf8ToCp1251("Неизвестная ошибка")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::RecordingMessageBoxer boxes;
    Guarded(c.handler);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, c.text);
    EXPECT_EQ(boxes.Boxes()[0].caption, Utf8ToCp1251("Бонусы и скидки"));
    EXPECT_EQ(boxes.Boxes()[0].buttons, platform::MbButtons::Ok);
    EXPECT_EQ(boxes.Boxes()[0].icon, platform::MbIcon::Error);
  }
}

}  // namespace
}  // namespace velnor::ui
