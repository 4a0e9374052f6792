// SPDX-License-Identifier: MIT
#include "station/host_callbacks.h"

#include <cstdint>
#include <string>

#include "velnor7/exception.h"

namespace velnor::station {

namespace {
// A null fuel name is looked up as the empty name instead of being dereferenced.
std::string FuelName(const char* fuel) { return fuel ? fuel : ""; }
}  // namespace

StationCallbacks::StationCallbacks(const StationConfig& config)
    : config_(config), payments_(config.Payments()) {
  // Only one object may answer at a time; the throw comes before current_ is set, so the object
  // already answering keeps the pointer.
  if (current_) throw Exception("velnor-host: a station already answers the module");
  current_ = this;
}

// Clearing current_ makes any later callback raise in Current instead of reaching a destroyed
// object.
StationCallbacks::~StationCallbacks() { current_ = nullptr; }

StationCallbacks& StationCallbacks::Current() {
  if (!current_) throw Exception("velnor-host: a callback came while no station is loaded");
  return *current_;
}

long double StationCallbacks::PriceProc(const char* fuel, uint8_t code) {
  return Current().config_.Price(FuelName(fuel), code);
}

long double StationCallbacks::OwnPriceProc(const char* fuel, int32_t code, int32_t ownPriceArg) {
  return Current().config_.OwnPrice(FuelName(fuel), code, ownPriceArg);
}

void StationCallbacks::RequestProc(Variant* answer, int32_t request, int32_t param) {
  // Without an answer Variant there is nowhere to write, so the request raises instead of being
  // dropped.
  if (!answer) throw Exception("velnor-host: a host request came without an answer Variant");
  Current().Answer(*answer, request, param);
}

// A request the station does not know leaves the answer unfilled.
void StationCallbacks::Answer(Variant& answer, int32_t request, int32_t param) const {
  switch (request) {
    case kRequestMergeBonus:
      answer = config_.MergeBonus();
      break;
    case kRequestFuelNames:
      answer = config_.FuelNames();
      break;
    case kRequestPaymentNames:
      answer = config_.PaymentNames();
      break;
    case kRequestPaymentKinds:
      answer = config_.PaymentKinds();
      break;
    case kRequestSubTypes:
      answer = config_.SubTypes(param);
      break;
    case kRequestKaFlag:
      answer = Variant(config_.Ka(param));
      break;
    case kRequestPaymentList: {
      const HostPaymentList* list = &payments_;
      // The payment list reaches the module as its address packed into an int64 Variant; that
      // address stays valid only while this object lives.
      answer = Variant(static_cast<int64_t>(reinterpret_cast<uintptr_t>(list)));
      break;
    }
    default:
      break;
  }
}

}  // namespace velnor::station
