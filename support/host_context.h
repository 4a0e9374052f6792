// SPDX-License-Identifier: MIT
// What the module knows of its host and of the moment: the host's callbacks,
// its payment list, office mode, the payment catalogue and the clock the rule
// matching reads (or the test clock while the discount test dialog sets it).
// The module state owns one; tests build their own with fakes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "velnor7/velnor7.h"

namespace velnor {

class CPayment;

struct HostContext {
  THostPrice hostPrice = nullptr;
  THostRequest hostRequest = nullptr;
  THostOwnPrice hostOwnPrice = nullptr;
  bool officeMode = false;
  HostPaymentList* paymentList = nullptr;  // host-owned, from request 57
  CPayment* catalogue = nullptr;           // owned by the module state
  const platform::Clock* clock = &platform::SystemClock();
  bool testClockSet = false;
  TDateTime testClock = 0;

  // The moment a sale is judged at.
  TDateTime Moment() const { return testClockSet ? testClock : clock->Now(); }

  // The payment catalogue; raises until Init (or a tool standing in for it)
  // has made one.
  const CPayment& Catalogue() const;

  // The position of the first host payment list entry with that code: the
  // payment type the rules name for a sale of that code. None without a
  // payment list or an entry of that code.
  std::optional<int> PaymentPosition(int32_t code) const;

  // Calls HostRequest with a fresh Variant and returns the answer; raises when
  // no request callback is registered.
  Variant Request(int32_t request, int32_t param) const;
  // Request 57: the host payment list whose address the host answers.
  HostPaymentList* RequestPaymentList() const;
  // Request 22: the fuel grade names the host sells; empty when the host
  // answers no array. Raises like Request.
  std::vector<std::string> RequestFuelNames() const;
};

// While it lives, the rule matching of `context` judges sales at the test
// clock (the discount test dialog's chosen moment, or a replayed sale's, given
// by Set) instead of the clock; when it goes, the context judges at what it
// judged at before (the clock, or an outer scope's moment).
class TestClockScope {
public:
  explicit TestClockScope(HostContext& context)
      : context_(context), wasSet_(context.testClockSet), previous_(context.testClock) {
    context_.testClockSet = true;
  }
  ~TestClockScope() {
    context_.testClockSet = wasSet_;
    context_.testClock = previous_;
  }
  TestClockScope(const TestClockScope&) = delete;
  TestClockScope& operator=(const TestClockScope&) = delete;

  void Set(TDateTime moment) { context_.testClock = moment; }

private:
  HostContext& context_;
  bool wasSet_;
  TDateTime previous_;
};

}  // namespace velnor
