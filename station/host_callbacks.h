// SPDX-License-Identifier: MIT
// The callbacks velnor-host registers with the module: HostPrice, HostRequest
// and HostOwnPrice, answered from the current station. They are plain
// function pointers, so they reach the station through one static pointer,
// set while a StationCallbacks object is alive (one at a time).
#pragma once

#include <cstdint>

#include "station/payment_list.h"
#include "station/station_config.h"
#include "velnor7/velnor7.h"

namespace velnor::station {

class StationCallbacks {
public:
  // The configuration must outlive this object.
  explicit StationCallbacks(const StationConfig& config);
  ~StationCallbacks();
  StationCallbacks(const StationCallbacks&) = delete;
  StationCallbacks& operator=(const StationCallbacks&) = delete;

  static long double PriceProc(const char* fuel, uint8_t code);
  static void RequestProc(Variant* answer, int32_t request, int32_t param);
  static long double OwnPriceProc(const char* fuel, int32_t code, int32_t ownPriceArg);

private:
  static StationCallbacks& Current();
  void Answer(Variant& answer, int32_t request, int32_t param) const;

  inline static StationCallbacks* current_ = nullptr;
  const StationConfig& config_;
  StationPaymentList payments_;
};

}  // namespace velnor::station
