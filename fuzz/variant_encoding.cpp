// SPDX-License-Identifier: MIT
#include "variant_encoding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace velnor::fuzzing {
namespace {

// The tag byte modulo this count picks the type in VarType order, so every byte names some type;
// with Empty first and Null second, a tag of 14 reads as 14 % 13 = 1, Null.
constexpr int kTypes = 13;

// Consumes the input from its front; a read past the end yields zeros instead of failing, so any
// input decodes, and values_ counts values across the whole tree rather than per branch.
class Reader {
public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  // Assembles size bytes little-endian: the bytes 0x34 0x12 give 0x1234.
  uint64_t Unsigned(int size) {
    uint64_t value = 0;
    for (int i = 0; i < size; ++i) value |= uint64_t{Byte()} << (8 * i);
    return value;
  }
  uint8_t Byte() {
    if (bytes_.empty()) return 0;
    const auto byte = static_cast<uint8_t>(bytes_.front());
    bytes_.remove_prefix(1);
    return byte;
  }
  double Double() {
    const uint64_t bits = Unsigned(8);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // Takes at most size bytes, fewer when the input ends first, so a string may be shorter than its
  // length byte claimed.
  std::string Text(size_t size) {
    const std::string_view text = bytes_.substr(0, size);
    bytes_.remove_prefix(text.size());
    return std::string(text);
  }

  Variant Value(int depth) {
    // Counted before the tag is read, so once kMaxValues values are made every further value is
    // Empty and consumes no byte.
    if (++values_ > kMaxValues) return {};
    switch (static_cast<VarType>(Byte() % kTypes)) {
      case VarType::Empty: return {};
      case VarType::Null: return Variant::Null();
      case VarType::Boolean: return Variant((Byte() & 1) != 0);
      case VarType::Byte: return Variant(Byte());
      case VarType::Word: return Variant(static_cast<uint16_t>(Unsigned(2)));
      case VarType::SmallInt: return Variant(static_cast<int16_t>(Unsigned(2)));
      case VarType::Integer: return Variant(static_cast<int32_t>(Unsigned(4)));
      case VarType::Int64: return Variant(static_cast<int64_t>(Unsigned(8)));
      case VarType::Double: return Variant(Double());
      case VarType::Date: return Variant::FromDate(Double());
      case VarType::Currency: return Variant(Currency::FromScaled(static_cast<int64_t>(Unsigned(8))));
      case VarType::String: return Variant(Text(Byte()));
      case VarType::Array: {
        auto low = static_cast<int32_t>(Unsigned(4));
        const int count = Byte();
        if (count == 0 && low == INT32_MIN) low = 0;  // its high bound would be no int
        // The high bound is computed in 64 bits: low INT32_MAX with count 2 would give INT32_MAX +
        // 1, so such an array, like any at kMaxDepth, becomes the empty array 0..-1, and the
        // element bytes that follow are read as the later values instead.
        if (depth >= kMaxDepth || static_cast<int64_t>(low) + count - 1 > INT32_MAX)
          return Variant::Array(0, -1);
        Variant array = Variant::Array(low, static_cast<int>(int64_t{low} + count - 1));
        // Elements are stored from the low bound upward, each one level deeper, which is what ends
        // nesting at kMaxDepth.
        for (int i = 0; i < count; ++i) array[low + i] = Value(depth + 1);
        return array;
      }
    }
    return {};
  }

private:
  std::string_view bytes_;
  int values_ = 0;
};

// Writes the low size bytes little-endian, the inverse of Reader::Unsigned.
void Put(std::string& out, uint64_t value, int size) {
  for (int i = 0; i < size; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Copies the bit pattern rather than converting, so the value comes back bit for bit through
// Reader::Double.
void PutDouble(std::string& out, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  Put(out, bits, 8);
}

}  // namespace

Variant DecodeVariant(std::string_view bytes) { return Reader(bytes).Value(0); }

std::string EncodeVariant(const Variant& value) {
  // The tag written is the type's own value, which DecodeVariant maps back through the modulo.
  std::string out(1, static_cast<char>(value.Type()));
  switch (value.Type()) {
    case VarType::Empty:
    case VarType::Null: break;
    case VarType::Boolean: Put(out, value.ToBool() ? 1 : 0, 1); break;
    case VarType::Byte: Put(out, static_cast<uint64_t>(value.ToInt64()), 1); break;
    case VarType::Word:
    case VarType::SmallInt: Put(out, static_cast<uint64_t>(value.ToInt64()), 2); break;
    case VarType::Integer: Put(out, static_cast<uint64_t>(value.ToInt64()), 4); break;
    case VarType::Int64: Put(out, static_cast<uint64_t>(value.ToInt64()), 8); break;
    case VarType::Double:
    case VarType::Date: PutDouble(out, static_cast<double>(value.ToDouble())); break;
    // Scaled by 10,000 and rounded to match Currency::FromScaled on decode: 1.2345 is written as
    // 12345.
    case VarType::Currency: Put(out, static_cast<uint64_t>(std::llround(value.ToDouble() * 10000)), 8); break;
    case VarType::String: {
      // The length is a single byte, so only the first 255 bytes of a longer string are written.
      const size_t size = std::min<size_t>(value.StringRef().size(), 255);
      Put(out, size, 1);
      out += value.StringRef().substr(0, size);
      break;
    }
    case VarType::Array: {
      // As with strings, only the first 255 elements fit the count byte; the low bound goes out as
      // 4 bytes of two's complement, so a negative bound reads back unchanged.
      const int count = static_cast<int>(std::min<size_t>(value.Elements().size(), 255));
      Put(out, static_cast<uint32_t>(value.LowBound()), 4);
      Put(out, static_cast<uint64_t>(count), 1);
      for (int i = 0; i < count; ++i) out += EncodeVariant(value[value.LowBound() + i]);
      break;
    }
  }
  return out;
}

}  // namespace velnor::fuzzing
