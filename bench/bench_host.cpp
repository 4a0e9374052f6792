// SPDX-License-Identifier: MIT
#include "bench/bench_host.h"

#include <algorithm>
#include <sstream>

#include "bench/rule_sets.h"
#include "support/payment_catalogue.h"

namespace velnor::bench {
namespace {

// Positions 0..kPaymentTypes-1, each with its own index as payment code.
class PaymentList : public HostPaymentList {
public:
  int Count() const override { return kPaymentTypes; }
  int32_t Code(int index) const override { return index; }
  std::string Name(int index) const override { return "Оплата " + std::to_string(index); }
};

// One function-local static, so the address that request kRequestPaymentList hands out stays valid
// for the rest of the process.
PaymentList& Payments() {
  static PaymentList list;
  return list;
}

// Array bounded 0..count-1: a count of 5 gives five elements, indices 0 to 4.
Variant ArrayOfCount(int count) { return Variant::Array(0, count - 1); }

}  // namespace

long double HostPriceProc(const char*, uint8_t) { return kBasePrice; }

void HostRequestProc(Variant* answer, int32_t request, int32_t) {
  switch (request) {
    case kRequestPaymentList:
      *answer = Variant(static_cast<int64_t>(reinterpret_cast<intptr_t>(&Payments())));
      break;
    case kRequestPaymentNames: {
      Variant names = ArrayOfCount(kPaymentTypes);
      // Each name is sent with a leading '&'.
      for (int i = 0; i < kPaymentTypes; ++i) names[i] = Variant("&" + Payments().Name(i));
      *answer = names;
      break;
    }
    case kRequestPaymentKinds: {
      Variant kinds = ArrayOfCount(kPaymentTypes);
      for (int i = 0; i < kPaymentTypes; ++i) kinds[i] = Variant(static_cast<int32_t>(PaymentKindTable[i]));
      *answer = kinds;
      break;
    }
    case kRequestFuelNames: {
      Variant fuels = ArrayOfCount(5);
      for (int i = 0; i < 5; ++i) fuels[i] = Variant(kFuels[i]);
      *answer = fuels;
      break;
    }
    case kRequestKaFlag:
    case kRequestMergeBonus:
      *answer = Variant(false);
      break;
    // Any other request leaves *answer as the caller passed it.
    default:
      break;
  }
}

}  // namespace velnor::bench
