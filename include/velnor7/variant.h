// SPDX-License-Identifier: MIT
// The runtime's Variant, shared by the host and the module: the values the host
// hands over (sale parameters, rule lists, request answers) with the runtime's
// conversion and comparison rules. Failures raise velnor::Exception.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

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

  Variant(const Variant& other);
  Variant(Variant&& other) noexcept;
  Variant& operator=(const Variant& other);
  Variant& operator=(Variant&& other) noexcept;
  ~Variant();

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
  int LowBound() const {
    if (type_ != VarType::Array) NotAnArray();
    return low_;
  }
  // In 64 bits: an array may end at the largest int.
  int HighBound() const { return static_cast<int>(int64_t{LowBound()} + static_cast<int64_t>(elements_.size()) - 1); }
  // The elements in index order, for loops that must not step an index past
  // the largest int; a non-array raises.
  const std::vector<Variant>& Elements() const {
    if (type_ != VarType::Array) NotAnArray();
    return elements_;
  }
  const Variant& operator[](int index) const {
    const size_t offset = static_cast<size_t>(static_cast<int64_t>(index) - LowBound());
    if (offset >= elements_.size()) OutOfBounds(index);
    return elements_[offset];
  }
  Variant& operator[](int index) {
    return const_cast<Variant&>(static_cast<const Variant&>(*this)[index]);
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
    return s_;
  }

private:
  VarType type_ = VarType::Empty;
  union {
    bool b;
    int64_t i;
    double d;
  } v_{};
  std::string s_;
  // The elements of an array are held in the Variant itself, and array access
  // is inline: the rule matching reads sub-types on every query.
  std::vector<Variant> elements_;
  int low_ = 0;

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
