// SPDX-License-Identifier: MIT
// A fake cash-desk host for tests: a payment list and a HostRequest callback
// that answers from a table the test fills and records every call in order.
//
//   velnor::testing::FakeHost host;
//   host.paymentList.Add(0, "Наличные").Add(104, "Ведомость +");
//   host.Answer(kRequestPaymentNames, FakeHost::Strings({"&Наличные", "В"}));
//   host.Fail(kRequestPaymentKinds, "нет связи");
//   context.hostRequest = FakeHost::RequestProc;
//
// THostRequest is a plain function pointer, so RequestProc reaches the host
// through a static pointer: the newest living FakeHost answers (construction
// installs it, destruction restores the previous one). A call with no living
// FakeHost is a test failure.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "velnor7/velnor7.h"

namespace velnor::testing {

// The host's payment list: entries (code, name) in the order added. Reading an
// entry outside the list is a test failure (a real host's behaviour there is
// undefined) and raises std::out_of_range.
class FakePaymentList : public HostPaymentList {
public:
  FakePaymentList& Add(int32_t code, std::string name) {
    entries_.emplace_back(code, std::move(name));
    return *this;
  }
  void Clear() { entries_.clear(); }

  int Count() const override { return static_cast<int>(entries_.size()); }
  int32_t Code(int index) const override { return Entry(index).first; }
  std::string Name(int index) const override { return Entry(index).second; }

private:
  const std::pair<int32_t, std::string>& Entry(int index) const {
    if (index < 0 || index >= Count()) {
      ADD_FAILURE() << "host payment list read at " << index << " of " << Count();
      throw std::out_of_range("FakePaymentList index");
    }
    return entries_[static_cast<size_t>(index)];
  }

  std::vector<std::pair<int32_t, std::string>> entries_;
};

struct HostCall {
  int32_t request;
  int32_t param;
  bool operator==(const HostCall&) const = default;
};

class FakeHost {
public:
  FakeHost() : previous_(current_) { current_ = this; }
  ~FakeHost() { current_ = previous_; }
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  // Answer to a request whatever its parameter (8, 22, 23, 24, 57 ...).
  void Answer(int32_t request, Variant answer) { answers_[{request, kAnyParam}] = std::move(answer); }
  // Answer to a request with one parameter (26 per payment code, 55 per KAArg).
  // It takes precedence over the answer for any parameter.
  void Answer(int32_t request, int32_t param, Variant answer) {
    answers_[{request, param}] = std::move(answer);
  }
  // The request raises velnor::Exception(message) from then on.
  void Fail(int32_t request, std::string message) { failures_[request] = std::move(message); }
  void Heal(int32_t request) { failures_.erase(request); }

  // Request 57 answers the address of `paymentList` unless Answer set another
  // value. A request with no answer leaves the Variant as the caller passed it.
  FakePaymentList paymentList;

  const std::vector<HostCall>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }

  static Variant Strings(std::initializer_list<const char*> items) {
    Variant array = Variant::Array(0, static_cast<int>(items.size()) - 1);
    int i = 0;
    for (const char* item : items) array[i++] = Variant(item);
    return array;
  }
  static Variant Integers(std::initializer_list<int32_t> items) {
    Variant array = Variant::Array(0, static_cast<int>(items.size()) - 1);
    int i = 0;
    for (int32_t item : items) array[i++] = Variant(item);
    return array;
  }

  // The callback to register as HostRequest.
  static void RequestProc(Variant* answer, int32_t request, int32_t param) {
    if (current_ == nullptr) {
      ADD_FAILURE() << "HostRequest " << request << " with no FakeHost alive";
      return;
    }
    current_->Handle(*answer, request, param);
  }

private:
  static constexpr int64_t kAnyParam = int64_t{1} << 40;  // outside int32_t

  void Handle(Variant& answer, int32_t request, int32_t param) {
    calls_.push_back({request, param});
    if (auto failure = failures_.find(request); failure != failures_.end()) {
      throw Exception(failure->second);
    }
    auto found = answers_.find({request, param});
    if (found == answers_.end()) found = answers_.find({request, kAnyParam});
    if (found != answers_.end()) {
      answer = found->second;
    } else if (request == kRequestPaymentList) {
      answer = Variant(static_cast<int64_t>(reinterpret_cast<intptr_t>(&paymentList)));
    }
  }

  inline static FakeHost* current_ = nullptr;
  FakeHost* previous_;
  std::map<std::pair<int32_t, int64_t>, Variant> answers_;
  std::map<int32_t, std::string> failures_;
  std::vector<HostCall> calls_;
};

}  // namespace velnor::testing
