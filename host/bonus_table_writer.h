// The host's bonus table as the end-of-shift transfer writes it: rows
// inserted with the host's price of the moment, merged into on request, and
// searched for a row identical to one about to be posted. Dataset failures
// raise as the dataset raises them.
#pragma once

#include <cstdint>

#include "host/module_state.h"
#include "host/pending_transfer.h"
#include "engine/record_name.h"
#include "host/sale_records.h"

namespace velnor {

class BonusTableWriter {
public:
  BonusTableWriter(ModuleState& state, HostDataSet& dataSet) : state_(state), dataSet_(dataSet) {}

  // A non-final transfer of one record, as the host's answer to request 8
  // decides: a row inserted, a row added to, or (false) nothing.
  bool Report(const RecordKey& key, const SaleTotals& totals, int32_t shift);
  // The row of a final transfer.
  void Insert(const PendingTransfer& entry);
  // Whether the table holds a row with the entry's key fields and amounts.
  bool HoldsRow(const PendingTransfer& entry);

private:
  bool LocateRow(const RecordKey& key, int32_t shift);
  void Insert(const RecordKey& key, const SaleTotals& totals, int32_t shift);
  void AddTo(const SaleTotals& totals);

  ModuleState& state_;
  HostDataSet& dataSet_;
};

}  // namespace velnor
