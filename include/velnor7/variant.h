// SPDX-License-Identifier: MIT
// The runtime's Variant, shared by the host and the module: the values the host
// hands over (sale parameters, rule lists, request answers) with the runtime's
// conversion and comparison rules. Failures raise velnor::Exception.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

#include "velnor7/api.h"
#include "velnor7/currency.h"
#include "velnor7/datetime.h"

namespace velnor {

enum class VarType : uint8_t {
  Empty,  // Unassigned
  Null,
  Boolean,
  Byte,
  Word,
  SmallInt,
  Integer,
  Int64,
  Double,
  Date,
  Currency,
  String,  // CP1251 bytes
  Array,   // one dimension, own low and high bound
};

// A Variant is 16 bytes: its type and either its value or a pointer to a
// shared block. Strings and arrays live in reference-counted blocks, so a
// copy costs a count, not the text or the elements: a rule list handed to the
// host and kept there shares its sub-types, day lists and names with the
// module. A string never changes once made. An array block is shared until
// one of its holders asks for an element to change (the non-const
// operator[]): that holder then gets elements of its own first. A reference
// from the non-const operator[] is valid until the array is next copied or
// changed; writing through it after a copy was made would reach the copy too.
class VELNOR_RTL_API Variant {
public:
  Variant();  // Unassigned
  Variant(bool value);
  Variant(uint8_t value);
  Variant(uint16_t value);
  Variant(int16_t value);
  Variant(int32_t value);
  Variant(int64_t value);
  Variant(double value);
  Variant(long double value);  // stored as Double, as the runtime does
  Variant(Currency value);
  Variant(const char* value);
  Variant(std::string value);

  static Variant Null();
  static Variant FromDate(TDateTime value);
  // An array with the given bounds, every element Unassigned (high = low - 1 is
  // the empty array).
  static Variant Array(int low, int high);
  // An array with bounds 0..n-1.
  static Variant ArrayOf(std::initializer_list<Variant> elements);

  Variant(const Variant& other) noexcept : type_(other.type_), v_(other.v_) { Share(); }
  Variant(Variant&& other) noexcept : type_(other.type_), v_(other.v_) { other.type_ = VarType::Empty; }
  Variant& operator=(const Variant& other) noexcept;
  Variant& operator=(Variant&& other) noexcept;
  ~Variant() { Release(); }

  VarType Type() const { return type_; }
  const char* TypeName() const;
  bool IsEmpty() const { return type_ == VarType::Empty; }
  bool IsNull() const { return type_ == VarType::Null; }
  bool IsArray() const { return type_ == VarType::Array; }
  bool IsString() const { return type_ == VarType::String; }
  bool IsBoolean() const { return type_ == VarType::Boolean; }
  bool IsNumeric() const;  // integer types, Double, Date, Currency
  void Clear();            // back to Unassigned

  // Array access; a non-array or an index outside the bounds raises.
  int LowBound() const { return Block().low; }
  // In 64 bits: an array may end at the largest int.
  int HighBound() const {
    const ArrayBlock& block = Block();
    return static_cast<int>(int64_t{block.low} + static_cast<int64_t>(block.count) - 1);
  }
  // The elements in index order, for loops that must not step an index past
  // the largest int; a non-array raises.
  std::span<const Variant> Elements() const {
    const ArrayBlock& block = Block();
    return {block.Data(), block.count};
  }
  const Variant& operator[](int index) const { return Block().Data()[Offset(index)]; }
  // The element to change; the array first gets elements of its own when it
  // shares them.
  Variant& operator[](int index) {
    const size_t offset = Offset(index);
    if (v_.array->refs.load(std::memory_order_acquire) != 1) Unshare();
    return v_.array->Data()[offset];
  }

  // Conversions with the runtime's rules. Null converts to nothing; a string
  // converts to a number only when it is one; Boolean True is -1 and "True".
  int64_t ToInt64() const;
  int32_t ToInt32() const;  // raises when the value does not fit
  long double ToDouble() const;
  bool ToBool() const;
  std::string ToString() const;
  TDateTime ToDateTime() const;

  // The raw string of a String Variant (raises for any other type).
  const std::string& StringRef() const {
    if (type_ != VarType::String) ConversionError("String");
    return v_.string->text;
  }

private:
  // The shared blocks; `refs` counts the Variants that hold one.
  struct StringBlock {
    std::atomic<uint32_t> refs;
    std::string text;
  };
  struct ArrayBlock {
    std::atomic<uint32_t> refs;
    int32_t low;
    size_t count;
    // The elements follow the block in the same allocation.
    Variant* Data() const { return reinterpret_cast<Variant*>(const_cast<ArrayBlock*>(this) + 1); }
  };

  const ArrayBlock& Block() const {
    if (type_ != VarType::Array) NotAnArray();
    return *v_.array;
  }
  // The position of an index in the elements; raises outside the bounds.
  size_t Offset(int index) const {
    const ArrayBlock& block = Block();
    const size_t offset = static_cast<size_t>(static_cast<int64_t>(index) - block.low);
    if (offset >= block.count) OutOfBounds(index);
    return offset;
  }
  // One more holder of the block, if there is one.
  void Share() const noexcept {
    if (type_ == VarType::String) v_.string->refs.fetch_add(1, std::memory_order_relaxed);
    else if (type_ == VarType::Array) v_.array->refs.fetch_add(1, std::memory_order_relaxed);
  }
  // One holder fewer; the last frees the block.
  void Release() noexcept {
    if (type_ == VarType::String || type_ == VarType::Array) ReleaseBlock();
  }
  void ReleaseBlock() noexcept;
  // Replaces a shared array block with a copy of its elements.
  void Unshare();

  VarType type_ = VarType::Empty;
  union {
    bool b;
    int64_t i;
    double d;
    StringBlock* string;
    ArrayBlock* array;
  } v_{};

  [[noreturn]] void ConversionError(const char* target) const;
  [[noreturn]] void NotAnArray() const;
  [[noreturn]] void OutOfBounds(int index) const;
};

// Equality as variant values: Null equals only Null, Unassigned is "" or 0,
// strings compare byte for byte, a string against a number is converted to a
// number (raising when it is none). Arrays are not comparable. Two strings are
// compared inline; VarEqualsConverting does every other case.
VELNOR_RTL_API bool VarEqualsConverting(const Variant& a, const Variant& b);
inline bool VarEquals(const Variant& a, const Variant& b) {
  if (a.IsString() && b.IsString()) return a.StringRef() == b.StringRef();
  return VarEqualsConverting(a, b);
}

// The runtime's `not`: bitwise on integers, logical on Booleans, Null stays
// Null; a string is converted to a Boolean or an integer first.
VELNOR_RTL_API Variant VarNot(const Variant& value);

}  // namespace velnor
