// SPDX-License-Identifier: MIT
// Variant trees as bytes, so that a fuzzer's flat input can stand for the
// Variants a host hands over. Each value is a tag byte, the type being the
// tag modulo 13 in VarType order, then its payload, little-endian:
//
//   Empty, Null       nothing
//   Boolean, Byte     1 byte
//   Word, SmallInt    2 bytes
//   Integer           4 bytes
//   Int64, Double, Date, Currency (scaled by 10,000)   8 bytes
//   String            a length byte, then that many bytes
//   Array             the low bound (4 bytes), an element count byte, then
//                     the elements
//
// Missing bytes read as 0. Nesting beyond kMaxDepth and values beyond
// kMaxValues decode as Empty, so that any input decodes in bounded time
// and memory.
#pragma once

#include <string>
#include <string_view>

#include "velnor7/variant.h"

namespace velnor::fuzzing {

inline constexpr int kMaxDepth = 8;
inline constexpr int kMaxValues = 4096;

Variant DecodeVariant(std::string_view bytes);
// The bytes DecodeVariant turns into `value` (seeds are written with it).
std::string EncodeVariant(const Variant& value);

}  // namespace velnor::fuzzing
