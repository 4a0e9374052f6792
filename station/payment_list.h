// SPDX-License-Identifier: MIT
// The host payment list the module reads through request 57: the station's
// payment entries, codes and names as station.conf gives them.
#pragma once

#include <vector>

#include "station/station_config.h"
#include "velnor7/host_objects.h"

namespace velnor::station {

class StationPaymentList : public HostPaymentList {
public:
  explicit StationPaymentList(std::vector<PaymentEntry> entries) : entries_(std::move(entries)) {}

  int Count() const override { return static_cast<int>(entries_.size()); }
  // An index outside the list raises velnor::Exception.
  int32_t Code(int index) const override;
  std::string Name(int index) const override;

private:
  const PaymentEntry& Entry(int index) const;

  std::vector<PaymentEntry> entries_;
};

}  // namespace velnor::station
