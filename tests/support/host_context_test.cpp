// SPDX-License-Identifier: MIT
#include "support/host_context.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace velnor {
namespace {

using ::testing::HasSubstr;

// The fake host's side of the request callback: what it saw and what it answers.
struct FakeHost {
  // The value Request copies into the caller's Variant. The fixture resets it to an empty Variant
  // before each test. The callback is a plain static function, so all of the fake's state lives in
  // static members.
  static inline Variant answer;
  // When true, Request throws after recording its arguments and before writing to out. The
  // caller's Variant then keeps whatever it held on entry.
  static inline bool raise = false;
  // Counts every invocation. The fixture resets it to zero, so it counts only the calls made by
  // the current test.
  static inline int calls = 0;
  // The last request number and parameter. The fixture does not reset these, so read them only
  // after a call that the current test made.
  static inline int32_t request = 0;
  static inline int32_t param = 0;
  // Records whether the Variant handed in was empty. This shows that HostContext gives each
  // request a fresh Variant and does not reuse an earlier answer.
  static inline bool answerWasEmpty = false;

  // The arguments are recorded before any throw, so a test can inspect them even when the host
  // fails.
  static void Request(Variant* out, int32_t requestNumber, int32_t requestParam) {
    ++calls;
    request = requestNumber;
    param = requestParam;
    answerWasEmpty = out->IsEmpty();
    if (raise) throw Exception("host failure");
    *out = answer;
  }
};

// A one-entry list with a fixed code of 7. Its own address is what the fake host answers, so a
// test can check pointer identity and also call through the pointer it receives.
class StubPaymentList : public HostPaymentList {
public:
  int Count() const override { return 1; }
  int32_t Code(int) const override { return 7; }
  std::string Name(int) const override { return "Наличные"; }
};

// Each test gets a fresh HostContext wired to FakeHost, with an empty answer and no failure.
class HostContextTest : public ::testing::Test {
protected:
  HostContextTest() {
    FakeHost::answer = Variant();
    FakeHost::raise = false;
    FakeHost::calls = 0;
    context_.hostRequest = &FakeHost::Request;
  }

  // Converts the list's address to the 64-bit integer form a host sends. Going through intptr_t
  // keeps the pointer's exact value on both 32- and 64-bit builds.
  static int64_t AddressOf(const HostPaymentList& list) {
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(&list));
  }

  HostContext context_;
};

// The host's array answer must reach the caller unchanged. Element 1 is checked, so the order of
// the array is preserved as well.
TEST_F(HostContextTest, RequestPassesNumberAndParamWithAFreshVariant) {
  FakeHost::answer = Variant::ArrayOf({Variant("АИ-95"), Variant("ДТ")});
  const Variant answer = context_.Request(kRequestSubTypes, 42);
  EXPECT_EQ(FakeHost::request, kRequestSubTypes);
  EXPECT_EQ(FakeHost::param, 42);
  EXPECT_TRUE(FakeHost::answerWasEmpty);
  ASSERT_TRUE(answer.IsArray());
  EXPECT_EQ(answer[1].ToString(), "ДТ");
}

// With no callback set, Request must throw, not call through a null pointer. The message must
// carry the number "55" and the reason.
TEST_F(HostContextTest, RequestWithoutCallbackRaises) {
  context_.hostRequest = nullptr;
  try {
    context_.Request(kRequestKaFlag, 0);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_THAT(e.what(), HasSubstr("55"));
    EXPECT_THAT(e.what(), HasSubstr("no request callback"));
  }
}

// An exception thrown inside the host callback must propagate out of Request unchanged in kind.
TEST_F(HostContextTest, HostFailureReachesTheCaller) {
  FakeHost::raise = true;
  EXPECT_THROW(context_.Request(kRequestFuelNames, 0), Exception);
}

// Both the integer answer and its decimal string must turn back into the same pointer. TypeName in
// the failure message shows which form failed.
TEST_F(HostContextTest, PaymentListIsTheAddressTheHostAnswers) {
  StubPaymentList list;
  const Variant answers[] = {
      Variant(AddressOf(list)),
      Variant(std::to_string(AddressOf(list))),  // a numeric string converts as well
  };
  for (const Variant& answer : answers) {
    FakeHost::answer = answer;
    HostPaymentList* received = context_.RequestPaymentList();
    EXPECT_EQ(FakeHost::request, kRequestPaymentList);
    EXPECT_EQ(FakeHost::param, 0);
    ASSERT_EQ(received, &list) << answer.TypeName();
    EXPECT_EQ(received->Code(0), 7);
  }
}

// Pairs a readable case name with a host answer that must not be accepted as a payment list
// address.
struct BadAnswer {
  const char* name;
  Variant answer;
};

// Names the case in test listings (instead of the bytes of the Variant).
void PrintTo(const BadAnswer& bad, std::ostream* out) { *out << bad.name; }

class PaymentListAnswerTest : public HostContextTest,
                          public ::testing::WithParamInterface<BadAnswer> {};

// Every rejected answer must raise an Exception whose message holds "57" and the reason. Zero and
// Negative are numeric but still refused, Text is a non-numeric string, and Array, True and Null
// are not scalar numbers.
TEST_P(PaymentListAnswerTest, RaisesWithAClearMessage) {
  FakeHost::answer = GetParam().answer;
  try {
    context_.RequestPaymentList();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_THAT(e.what(), HasSubstr("57"));
    EXPECT_THAT(e.what(), HasSubstr("no payment list address"));
  }
}

// The name generator uses param.name, so each case is listed by its label, such as Zero, in test
// output.
INSTANTIATE_TEST_SUITE_P(
    Answers, PaymentListAnswerTest,
    ::testing::Values(BadAnswer{"Unassigned", Variant()},
                      BadAnswer{"Zero", Variant(int32_t{0})},
                      BadAnswer{"Negative", Variant(int64_t{-4096})},
                      BadAnswer{"True", Variant(true)},
                      BadAnswer{"Null", Variant::Null()},
                      BadAnswer{"Text", Variant("список")},
                      BadAnswer{"Array", Variant::ArrayOf({Variant(1)})}),
    [](const auto& info) { return std::string(info.param.name); });

// RequestPaymentList also needs the callback and throws without it.
TEST_F(HostContextTest, PaymentListWithoutCallbackRaises) {
  context_.hostRequest = nullptr;
  EXPECT_THROW(context_.RequestPaymentList(), Exception);
}

// Moment returns the clock's time until testClockSet is true; from then on it returns testClock
// instead.
TEST_F(HostContextTest, MomentIsTheClockUnlessTheTestClockIsSet) {
  platform::FixedClock clock(45000.25);
  context_.clock = &clock;
  EXPECT_EQ(context_.Moment(), 45000.25);
  context_.testClock = 44000.5;
  context_.testClockSet = true;
  EXPECT_EQ(context_.Moment(), 44000.5);
}

}  // namespace
}  // namespace velnor
