// SPDX-License-Identifier: MIT
#include "station/payment_list.h"

#include <string>

#include "velnor7/exception.h"

namespace velnor::station {

// The index is checked against Count() before the cast, so a negative index never wraps to a huge
// size_t. For example, index 3 in a list of 3 raises "there is no entry 3 (it has 3)".
const PaymentEntry& StationPaymentList::Entry(int index) const {
  if (index < 0 || index >= Count())
    throw Exception("Host payment list: there is no entry " + std::to_string(index) + " (it has " +
                    std::to_string(Count()) + ")");
  return entries_[static_cast<size_t>(index)];
}

int32_t StationPaymentList::Code(int index) const { return Entry(index).code; }

std::string StationPaymentList::Name(int index) const { return Entry(index).name; }

}  // namespace velnor::station
