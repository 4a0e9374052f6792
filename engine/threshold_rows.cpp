// SPDX-License-Identifier: MIT
#include "engine/threshold_rows.h"

#include <limits>
#include <utility>

namespace velnor {
namespace {

// The bytes that carry a long double's value: an x87 extended value fills 10
// of its bytes, the rest is padding whose content is not defined.
constexpr size_t kValueBytes = std::numeric_limits<long double>::digits == 64 ? 10 : sizeof(long double);

void AppendValue(std::string& key, long double value) {
  key.append(reinterpret_cast<const char*>(&value), kValueBytes);
}

}  // namespace

ThresholdRows::Rows& ThresholdRows::Edit() {
  if (!rows_) {
    rows_ = std::make_shared<Rows>();
  } else if (rows_.use_count() > 1) {
    rows_ = std::make_shared<Rows>(*rows_);
  }
  return *rows_;
}

void ThresholdTables::Share(ThresholdRows& rows) {
  if (!rows.rows_) return;
  key_.clear();
  for (const CDiscountItem& row : *rows.rows_) {
    AppendValue(key_, row.m_Level);
    AppendValue(key_, row.m_Value);
    key_ += static_cast<char>(row.m_Type);
  }
  auto [entry, added] = tables_.try_emplace(key_, rows.rows_);
  if (!added) rows.rows_ = entry->second;
}

}  // namespace velnor
