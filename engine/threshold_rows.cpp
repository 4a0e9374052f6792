// SPDX-License-Identifier: MIT
#include "engine/threshold_rows.h"

#include <cstring>
#include <limits>
#include <utility>

namespace velnor {
namespace {

// The bytes that carry a long double's value: an x87 extended value fills 10
// of its bytes, the rest is padding whose content is not defined.
constexpr size_t kValueBytes = std::numeric_limits<long double>::digits == 64 ? 10 : sizeof(long double);

// Writes the value's bytes at `out`; the position after them.
char* PutValue(char* out, long double value) {
  std::memcpy(out, &value, kValueBytes);
  return out + kValueBytes;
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

ThresholdRows ThresholdTables::For(const ThresholdRows::Rows& rows) {
  ThresholdRows shared;
  if (rows.empty()) return shared;
  key_.resize(rows.size() * (2 * kValueBytes + 1));
  char* out = key_.data();
  for (const CDiscountItem& row : rows) {
    out = PutValue(PutValue(out, row.m_Level), row.m_Value);
    *out++ = static_cast<char>(row.m_Type);
  }
  auto [entry, added] = tables_.try_emplace(key_);
  if (added) entry->second = std::make_shared<ThresholdRows::Rows>(rows);
  shared.rows_ = entry->second;
  return shared;
}

}  // namespace velnor
