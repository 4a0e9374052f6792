// SPDX-License-Identifier: MIT
// The host's bonus table as the end-of-shift transfer writes it: rows
// inserted with the host's price of the moment, merged into on request, and
// searched for the row of a pending entry. Dataset failures raise as the
// dataset raises them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/pending_transfer.h"
#include "engine/record_name.h"
#include "engine/record_values.h"
#include "velnor7/currency.h"
#include "velnor7/host_objects.h"
#include "velnor7/velnor7.h"

namespace velnor {

// The host's price of a fuel grade (HostPrice(fuel, 0)); raises when the
// host cannot say.
using FuelPrice = std::function<Currency(const std::string& fuel)>;

// The price the host's HostPrice callback gives; raises when there is none.
FuelPrice HostPriceOf(THostPrice hostPrice);

class BonusRows {
public:
  BonusRows(HostDataSet& dataSet, FuelPrice price) : dataSet_(dataSet), price_(std::move(price)) {}

  // A non-final transfer of one record, as the host's answer to request 8
  // (`merge`) decides: a row inserted, a row added to, or (false) nothing.
  bool Report(const RecordKey& key, const SaleTotals& totals, int32_t shift, bool merge);
  // The row of a final transfer, with the entry's transfer identity when
  // the table has the field.
  void Insert(const PendingTransfer& entry);
  // Whether the table has the TransferId field.
  bool HasTransferIds();
  // Whether the table holds the row posted with that identity.
  bool HoldsTransfer(const std::string& transferId);
  // Whether the table holds a row with the entry's key fields and amounts.
  bool HoldsRow(const PendingTransfer& entry);

private:
  bool LocateRow(const RecordKey& key, int32_t shift);
  void Insert(const RecordKey& key, const SaleTotals& totals, int32_t shift, const std::string& transferId);
  void AddTo(const SaleTotals& totals);

  HostDataSet& dataSet_;
  FuelPrice price_;
};

}  // namespace velnor
