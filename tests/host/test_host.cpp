// SPDX-License-Identifier: MIT
#include "host/test_host.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "velnor7/cp1251.h"
#include "velnor7/exception.h"

namespace velnor::hosttest {
namespace {

// Turns a null fuel pointer into the empty string so the string-keyed price maps can still be
// searched; a null name thus finds a price prepared for fuel "".
std::string FuelName(const char* fuel) { return fuel ? fuel : ""; }

// Builds a zero-based Variant array holding the names in order; the upper bound is size minus one,
// so three names give bounds 0 and 2.
Variant ArrayOfAll(const std::vector<std::string>& items) {
  Variant array = Variant::Array(0, static_cast<int>(items.size()) - 1);
  for (size_t i = 0; i < items.size(); ++i) array[static_cast<int>(i)] = Variant(items[i]);
  return array;
}

Variant ArrayOfAll(const std::vector<int32_t>& items) {
  Variant array = Variant::Array(0, static_cast<int>(items.size()) - 1);
  for (size_t i = 0; i < items.size(); ++i) array[static_cast<int>(i)] = Variant(items[i]);
  return array;
}

}  // namespace

// Lets gtest print a call in failure messages: a null fuel prints as null, and any other fuel is
// converted from CP1251 to UTF-8 and quoted, as in HostOwnPrice("A92", 2, 7).
void PrintTo(const HostCall& call, std::ostream* out) {
  const std::string fuel = call.fuel ? "\"" + Cp1251ToUtf8(*call.fuel) + "\"" : "null";
  switch (call.kind) {
    case HostCall::kPrice:
      *out << "HostPrice(" << fuel << ", " << call.code << ")";
      break;
    case HostCall::kRequest:
      *out << "HostRequest(" << call.code << ", " << call.arg << ")";
      break;
    case HostCall::kOwnPrice:
      *out << "HostOwnPrice(" << fuel << ", " << call.code << ", " << call.arg << ")";
      break;
  }
}

int32_t TestPaymentList::Code(int index) const {
  // A read outside the list is both a test failure and an out_of_range exception, so the module
  // sees an error instead of reading past the vector.
  if (index < 0 || index >= Count()) {
    ADD_FAILURE() << "payment list read at " << index << " of " << Count();
    throw std::out_of_range("payment list index");
  }
  return entries_[static_cast<size_t>(index)].first;
}

std::string TestPaymentList::Name(int index) const {
  if (index < 0 || index >= Count()) {
    ADD_FAILURE() << "payment list read at " << index << " of " << Count();
    throw std::out_of_range("payment list index");
  }
  return entries_[static_cast<size_t>(index)].second;
}

// Uses at(), so a bad index throws std::out_of_range without recording a test failure.
void TestPaymentList::SetCode(int index, int32_t code) {
  entries_.at(static_cast<size_t>(index)).first = code;
}

// Hosts form a stack through previous_: a new host answers the callbacks, and its destructor hands
// them back to the one before. Nested hosts must therefore end in reverse order of creation, as
// scoped objects do.
TestHost::TestHost() : previous_(current_) { current_ = this; }

TestHost::~TestHost() { current_ = previous_; }

TestHost& TestHost::Current() {
  // A callback that arrives with no host alive throws rather than dereferencing null.
  if (!current_) throw std::logic_error("a host callback came with no TestHost alive");
  return *current_;
}

long double TestHost::PriceProc(const char* fuel, uint8_t code) { return Current().Price(fuel, code); }

void TestHost::RequestProc(Variant* answer, int32_t request, int32_t param) {
  Current().Request(*answer, request, param);
}

long double TestHost::OwnPriceProc(const char* fuel, int32_t code, int32_t ownPriceArg) {
  return Current().OwnPrice(fuel, code, ownPriceArg);
}

// Keeps the payment list, the names of request 23 and the kinds of request 24 in step, with one
// entry each per payment type.
void TestHost::AddPayment(int32_t code, const std::string& name, int32_t kind) {
  payments_.Add(code, name);
  names_.push_back(name);
  kinds_.push_back(kind);
}

void TestHost::SetPrice(const std::string& fuel, int32_t code, long double price) {
  prices_[{fuel, code}] = price;
}

void TestHost::SetOwnPrice(const std::string& fuel, int32_t code, int32_t ownPriceArg,
                           long double price) {
  ownPrices_[{fuel, {code, ownPriceArg}}] = price;
}

void TestHost::Answer(int32_t request, Variant answer) { answers_[request] = std::move(answer); }

void TestHost::Answer(int32_t request, int32_t param, Variant answer) {
  paramAnswers_[{request, param}] = std::move(answer);
}

// Request checks failures before any prepared answer, so Fail overrides Answer for that number
// whatever the parameter.
void TestHost::Fail(int32_t request, const std::string& message) { failures_[request] = message; }

std::vector<HostCall> TestHost::CallsOf(HostCall::Kind kind) const {
  std::vector<HostCall> calls;
  for (const HostCall& call : calls_) {
    if (call.kind == kind) calls.push_back(call);
  }
  return calls;
}

std::vector<int32_t> TestHost::Requests() const {
  std::vector<int32_t> requests;
  for (const HostCall& call : CallsOf(HostCall::kRequest)) requests.push_back(call.code);
  return requests;
}

// The call is logged before the lookup, so Calls() shows even an unprepared call; such a call is a
// test failure and prices at 0.
long double TestHost::Price(const char* fuel, uint8_t code) {
  HostCall call{HostCall::kPrice, fuel ? std::optional<std::string>(fuel) : std::nullopt, code, 0};
  calls_.push_back(call);
  const auto found = prices_.find({FuelName(fuel), code});
  if (found == prices_.end()) {
    ADD_FAILURE() << "unprepared " << ::testing::PrintToString(call);
    return 0;
  }
  return found->second;
}

void TestHost::Request(Variant& answer, int32_t request, int32_t param) {
  // Precedence: a Fail for the number throws first, then an answer for this exact parameter, then
  // one for any parameter, then the built-in defaults. Anything else leaves `answer` untouched and
  // fails the test.
  calls_.push_back(HostCall::Request(request, param));
  if (const auto failure = failures_.find(request); failure != failures_.end())
    throw Exception(failure->second);
  if (const auto found = paramAnswers_.find({request, param}); found != paramAnswers_.end()) {
    answer = found->second;
  } else if (const auto any = answers_.find(request); any != answers_.end()) {
    answer = any->second;
  } else if (request == kRequestPaymentList) {
    // The payment list is handed over as its address in a 64-bit integer, which is usable only
    // while this host lives.
    answer = Variant(static_cast<int64_t>(reinterpret_cast<intptr_t>(&payments_)));
  } else if (request == kRequestPaymentNames) {
    answer = ArrayOfAll(names_);
  } else if (request == kRequestPaymentKinds) {
    answer = ArrayOfAll(kinds_);
  } else if (request == kRequestKaFlag) {
    answer = Variant(false);
  } else {
    ADD_FAILURE() << "unprepared HostRequest(" << request << ", " << param << ")";
  }
}

// Works like Price, but is keyed by fuel, code and OwnPriceArg together.
long double TestHost::OwnPrice(const char* fuel, int32_t code, int32_t ownPriceArg) {
  const HostCall call{HostCall::kOwnPrice, fuel ? std::optional<std::string>(fuel) : std::nullopt,
                      code, ownPriceArg};
  calls_.push_back(call);
  const auto found = ownPrices_.find({FuelName(fuel), {code, ownPriceArg}});
  if (found == ownPrices_.end()) {
    ADD_FAILURE() << "unprepared " << ::testing::PrintToString(call);
    return 0;
  }
  return found->second;
}

}  // namespace velnor::hosttest
