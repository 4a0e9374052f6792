// SPDX-License-Identifier: MIT
// The cash-desk side of the tests: the three callbacks a host registers
// (HostPrice, HostRequest, HostOwnPrice), its payment type list and the
// answers to the numbered requests, with every callback call logged in order.
//
//   TestHost host;                          // becomes the answering host
//   host.AddPayment(0, "Наличные", 0);      // code, name, kind (request 24)
//   host.SetPrice("A92", 0, 50);            // HostPrice("A92", 0) = 50
//   host.Answer(kRequestMergeBonus, Variant(true));
//   api.Init(0, &rules, 0, TestHost::PriceProc, TestHost::RequestProc);
//
// The callbacks are plain function pointers, so they reach the host through a
// static pointer to the newest living TestHost. A price or request the test
// did not prepare is a test failure.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "velnor7/velnor7.h"

namespace velnor::hosttest {

// One callback call as the module made it.
struct HostCall {
  enum Kind { kPrice, kRequest, kOwnPrice };
  Kind kind = kPrice;
  std::optional<std::string> fuel;  // price callbacks; nullopt for a null name
  int32_t code = 0;                 // price callbacks: payment code; request: number
  int32_t arg = 0;                  // own price: OwnPriceArg; request: parameter

  static HostCall Price(const std::string& fuel, int32_t code) { return {kPrice, fuel, code, 0}; }
  static HostCall Request(int32_t request, int32_t param) {
    return {kRequest, std::nullopt, request, param};
  }
  static HostCall OwnPrice(const std::string& fuel, int32_t code, int32_t arg) {
    return {kOwnPrice, fuel, code, arg};
  }
  bool operator==(const HostCall&) const = default;
};
void PrintTo(const HostCall& call, std::ostream* out);

// The host's payment type list (the object request 57 points to).
class TestPaymentList : public HostPaymentList {
public:
  int Count() const override { return static_cast<int>(entries_.size()); }
  int32_t Code(int index) const override;
  std::string Name(int index) const override;

  void Add(int32_t code, std::string name) { entries_.emplace_back(code, std::move(name)); }
  void SetCode(int index, int32_t code);

private:
  std::vector<std::pair<int32_t, std::string>> entries_;
};

class TestHost {
public:
  TestHost();
  ~TestHost();
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  static long double PriceProc(const char* fuel, uint8_t code);
  static void RequestProc(Variant* answer, int32_t request, int32_t param);
  static long double OwnPriceProc(const char* fuel, int32_t code, int32_t ownPriceArg);

  // A payment type: an entry of the payment list, its name in request 23 and
  // its kind in request 24.
  void AddPayment(int32_t code, const std::string& name, int32_t kind);
  TestPaymentList& Payments() { return payments_; }

  void SetPrice(const std::string& fuel, int32_t code, long double price);
  void SetOwnPrice(const std::string& fuel, int32_t code, int32_t ownPriceArg, long double price);

  // The answer to a request, for any parameter or for one parameter (which
  // takes precedence). Requests 23, 24 and 57 answer from the payment types
  // and request 55 answers Boolean false unless told otherwise.
  void Answer(int32_t request, Variant answer);
  void Answer(int32_t request, int32_t param, Variant answer);
  // The request raises velnor::Exception from then on.
  void Fail(int32_t request, const std::string& message);

  const std::vector<HostCall>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  // The calls of one kind, and the request numbers asked, in order.
  std::vector<HostCall> CallsOf(HostCall::Kind kind) const;
  std::vector<int32_t> Requests() const;

private:
  static TestHost& Current();
  long double Price(const char* fuel, uint8_t code);
  void Request(Variant& answer, int32_t request, int32_t param);
  long double OwnPrice(const char* fuel, int32_t code, int32_t ownPriceArg);

  inline static TestHost* current_ = nullptr;
  TestHost* previous_;
  TestPaymentList payments_;
  std::vector<std::string> names_;
  std::vector<int32_t> kinds_;
  std::map<std::pair<std::string, int32_t>, long double> prices_;
  std::map<std::pair<std::string, std::pair<int32_t, int32_t>>, long double> ownPrices_;
  std::map<int32_t, Variant> answers_;
  std::map<std::pair<int32_t, int32_t>, Variant> paramAnswers_;
  std::map<int32_t, std::string> failures_;
  std::vector<HostCall> calls_;
};

}  // namespace velnor::hosttest
