// SPDX-License-Identifier: MIT
// station.conf on arbitrary bytes: the input is parsed as a station's host
// data and, when it parses, every answer the host gives the module from it
// is asked for each payment entry and fuel. A bad file may only raise
// UsageError "station.conf:LINE: ..."; a crash, a sanitizer report or another
// exception is a finding.

#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz_station.h"
#include "station/errors.h"
#include "station/station_config.h"

namespace {

using velnor::fuzzing::Fail;
using velnor::station::StationConfig;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(velnor::fuzzing::Text(data, size)));
  std::optional<StationConfig> config;
  try {
    config = StationConfig::Parse(in, "station.conf");
  } catch (const velnor::station::UsageError& e) {
    if (!std::string(e.what()).starts_with("station.conf:")) Fail("station_conf", "an error without its line");
    return 0;
  }
  config->MergeBonus();
  config->PaymentNames();
  config->PaymentKinds();
  const velnor::Variant fuels = config->FuelNames();
  for (const velnor::station::PaymentEntry& payment : config->Payments()) {
    StationConfig::StandardKind(payment.code);
    config->SubTypes(payment.code);
    config->Ka(payment.code);
    for (const velnor::Variant& name : fuels.Elements()) {
      const std::string fuel = name.ToString();
      config->Price(fuel, payment.code);
      config->OwnPrice(fuel, payment.code, 0);
      config->OwnPrice(fuel, payment.code, 1);
    }
  }
  return 0;
}
