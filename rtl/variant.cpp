// SPDX-License-Identifier: MIT
#include "velnor7/variant.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>

#include "velnor7/cp1251.h"
#include "velnor7/exception.h"
#include "velnor7/format.h"
#include "velnor7/numtext.h"

namespace velnor {

namespace {

// True for the five integer kinds, all stored widened in v_.i; Currency also lives in v_.i but is
// scaled, so it is kept out and handled apart by every reader.
bool IsIntegerType(VarType t) {
  return t == VarType::Byte || t == VarType::Word || t == VarType::SmallInt ||
         t == VarType::Integer || t == VarType::Int64;
}

// Rounds to an integer the way the runtime converts floats: halves to even.
int64_t RoundToInt64(long double value, const char* typeName) {
  // 9223372036854775808 is 2^63, so NaN, infinities and every magnitude at or above it raise here
  // instead of reaching llrintl. Note that -2^63 itself is refused too. llrintl rounds in the
  // current rounding mode, which by default gives 2.5 -> 2 and 3.5 -> 4.
  if (!std::isfinite(value) || std::fabs(value) >= 9223372036854775808.0L)
    throw Exception(std::string("Could not convert variant of type (") + typeName +
                    ") into type (Int64): value out of range");
  return std::llrintl(value);
}

// A value with no time part prints the date alone, even when DateOf is zero as well. A time with a
// zero date prints through FormatLongTime alone. Only a value with both parts uses the full
// date-and-time pattern.
std::string DateTimeText(TDateTime value) {
  const bool hasTime = TimeOf(value) != 0;
  if (DateOf(value) == 0 && hasTime) return FormatLongTime(value);
  return hasTime ? FormatDateTime("dd.mm.yyyy h:nn:ss", value) : FormatDateTime("dd.mm.yyyy", value);
}

}  // namespace

Variant::Variant() = default;
Variant::Variant(bool value) : type_(VarType::Boolean) { v_.b = value; }
// Every integer kind shares v_.i as an int64_t. The tag alone tells Byte from Int64, so readers
// such as ToInt64 return v_.i unchanged.
Variant::Variant(uint8_t value) : type_(VarType::Byte) { v_.i = value; }
Variant::Variant(uint16_t value) : type_(VarType::Word) { v_.i = value; }
Variant::Variant(int16_t value) : type_(VarType::SmallInt) { v_.i = value; }
Variant::Variant(int32_t value) : type_(VarType::Integer) { v_.i = value; }
Variant::Variant(int64_t value) : type_(VarType::Int64) { v_.i = value; }
Variant::Variant(double value) : type_(VarType::Double) { v_.d = value; }
// Narrowed to double: digits a long double holds beyond double precision are lost.
Variant::Variant(long double value) : type_(VarType::Double) { v_.d = static_cast<double>(value); }
Variant::Variant(Currency value) : type_(VarType::Currency) { v_.i = value.Scaled(); }
// A null pointer becomes the empty string rather than failing.
Variant::Variant(const char* value) : Variant(std::string(value ? value : "")) {}
Variant::Variant(std::string value) : type_(VarType::String) {
  // The block starts with one reference, held by this Variant. ReleaseBlock deletes it when the
  // count drops from 1.
  v_.string = new StringBlock{{1}, std::move(value)};
}

Variant Variant::Null() {
  Variant v;
  v.type_ = VarType::Null;
  return v;
}

Variant Variant::FromDate(TDateTime value) {
  Variant v;
  v.type_ = VarType::Date;
  v.v_.d = value;
  return v;
}

// Example: Array(0, -1) gives count 0, an empty array. Array(5, 3) gives -1 and raises.
Variant Variant::Array(int low, int high) {
  // In 64 bits: bounds at the ends of the int range must not overflow.
  const int64_t count = int64_t{high} - low + 1;
  if (count < 0) throw Exception("Invalid variant array bounds");
  // One allocation: the block, then its elements.
  const size_t elements = static_cast<size_t>(count);
  // Keeps sizeof(ArrayBlock) + elements * sizeof(Variant) from wrapping around size_t before the
  // allocation.
  if (elements > (SIZE_MAX - sizeof(ArrayBlock)) / sizeof(Variant))
    throw Exception("Invalid variant array bounds");
  void* memory = ::operator new(sizeof(ArrayBlock) + elements * sizeof(Variant));
  // The elements follow the block header in the same memory and are reached through Data().
  auto* block = new (memory) ArrayBlock{{1}, low, elements};
  // Each of the `count` slots is constructed here, because ReleaseBlock destroys exactly `count`
  // elements.
  for (size_t i = 0; i < elements; ++i) new (block->Data() + i) Variant();
  Variant v;
  v.type_ = VarType::Array;
  v.v_.array = block;
  return v;
}

Variant Variant::ArrayOf(std::initializer_list<Variant> elements) {
  // Bounds are 0..size-1, so an empty list gives Array(0, -1) with no elements.
  Variant v = Array(0, static_cast<int>(elements.size()) - 1);
  Variant* data = v.v_.array->Data();
  for (const Variant& e : elements) *data++ = e;
  return v;
}

// Copy and swap: `other` may be an element of this very array.
Variant& Variant::operator=(const Variant& other) noexcept {
  // The copy takes its own reference first. The old value leaves with `copy` when it is destroyed
  // on return, after this Variant already holds the new one.
  Variant copy(other);
  std::swap(type_, copy.type_);
  std::swap(v_, copy.v_);
  return *this;
}

// `other` is emptied before this Variant lets go of its block, which may hold it.
Variant& Variant::operator=(Variant&& other) noexcept {
  if (this != &other) {
    const VarType type = other.type_;
    // The union is copied bitwise and ownership moves with it; `other`, retagged before Release,
    // owns nothing afterwards.
    const auto value = other.v_;
    other.type_ = VarType::Empty;
    Release();
    type_ = type;
    v_ = value;
  }
  return *this;
}

// Any type other than String is treated as an Array, so callers may pass only those two kinds.
void Variant::ReleaseBlock() noexcept {
  if (type_ == VarType::String) {
    // acq_rel makes the thread dropping the last reference see every other holder's writes before
    // it deletes.
    if (v_.string->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete v_.string;
    return;
  }
  ArrayBlock* block = v_.array;
  if (block->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  // Elements go first, then the header, then the raw memory, mirroring the operator new and
  // placement news in Array.
  for (size_t i = 0; i < block->count; ++i) block->Data()[i].~Variant();
  block->~ArrayBlock();
  ::operator delete(block);
}

void Variant::Unshare() {
  const ArrayBlock& shared = *v_.array;
  // `shared` stays valid through the copy because this Variant still holds its reference until the
  // move below releases it. The new block keeps the same low and high bounds.
  Variant own = Array(shared.low, HighBound());
  for (size_t i = 0; i < shared.count; ++i) own.v_.array->Data()[i] = shared.Data()[i];
  *this = std::move(own);
}

void Variant::Clear() { *this = Variant(); }

const char* Variant::TypeName() const {
  switch (type_) {
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    case VarType::Boolean: return "Boolean";
    case VarType::Byte: return "Byte";
    case VarType::Word: return "Word";
    case VarType::SmallInt: return "SmallInt";
    case VarType::Integer: return "Integer";
    case VarType::Int64: return "Int64";
    case VarType::Double: return "Double";
    case VarType::Date: return "Date";
    case VarType::Currency: return "Currency";
    case VarType::String: return "String";
    case VarType::Array: return "Array";
  }
  // Reached only for a tag outside the listed enumerators.
  return "Unknown";
}

bool Variant::IsNumeric() const {
  return IsIntegerType(type_) || type_ == VarType::Double || type_ == VarType::Date ||
         type_ == VarType::Currency;
}

// Always throws, which is how the conversion switches end on refused types.
void Variant::ConversionError(const char* target) const {
  throw Exception(std::string("Could not convert variant of type (") + TypeName() +
                  ") into type (" + target + ")");
}

void Variant::NotAnArray() const {
  throw Exception(std::string("Variant of type (") + TypeName() + ") is not an array");
}

void Variant::OutOfBounds(int index) const {
  throw Exception("Variant array index " + std::to_string(index) + " out of bounds " +
                  std::to_string(LowBound()) + ".." + std::to_string(HighBound()));
}

int64_t Variant::ToInt64() const {
  switch (type_) {
    case VarType::Empty: return 0;
    // True is -1 (all bits set), as in the other numeric readers.
    case VarType::Boolean: return v_.b ? -1 : 0;
    case VarType::Byte:
    case VarType::Word:
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Int64: return v_.i;
    case VarType::Double:
    case VarType::Date: return RoundToInt64(v_.d, TypeName());
    // Example: a scaled 25000 becomes 2.5, which rounds to 2.
    case VarType::Currency: return RoundToInt64(static_cast<long double>(v_.i) / 10000, TypeName());
    case VarType::String: {
      int64_t value = 0;
      // Integer text is tried first so it keeps its exact value without passing through a float.
      // Only otherwise is the text parsed as a float and rounded, so "2.5" gives 2.
      if (TryStrToInt(v_.string->text, value)) return value;
      long double number = 0;
      if (TryStrToFloat(v_.string->text, number)) return RoundToInt64(number, TypeName());
      ConversionError("Int64");
    }
    default: ConversionError("Int64");
  }
}

// Example: 3000000000 fits Int64 but raises here.
int32_t Variant::ToInt32() const {
  const int64_t value = ToInt64();
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    throw Exception("Variant value " + std::to_string(value) + " does not fit an Integer");
  return static_cast<int32_t>(value);
}

long double Variant::ToDouble() const {
  switch (type_) {
    case VarType::Empty: return 0;
    case VarType::Boolean: return v_.b ? -1 : 0;
    case VarType::Byte:
    case VarType::Word:
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Int64: return static_cast<long double>(v_.i);
    case VarType::Double:
    case VarType::Date: return v_.d;
    case VarType::Currency: return static_cast<long double>(v_.i) / 10000;
    case VarType::String: {
      long double value = 0;
      if (TryStrToFloat(v_.string->text, value)) return value;
      ConversionError("Double");
    }
    default: ConversionError("Double");
  }
}

bool Variant::ToBool() const {
  switch (type_) {
    case VarType::Boolean: return v_.b;
    case VarType::String: {
      if (SameTextCp1251(v_.string->text, "True")) return true;
      if (SameTextCp1251(v_.string->text, "False")) return false;
      long double value = 0;
      if (TryStrToFloat(v_.string->text, value)) return value != 0;
      ConversionError("Boolean");
    }
    case VarType::Null:
    case VarType::Array: ConversionError("Boolean");
    default: return ToDouble() != 0;
  }
}

// Null and Array reach the default and raise. Currency prints its unscaled value, so a scaled
// 25000 prints as FloatToStr(2.5).
std::string Variant::ToString() const {
  switch (type_) {
    case VarType::Empty: return "";
    case VarType::Boolean: return v_.b ? "True" : "False";
    case VarType::Byte:
    case VarType::Word:
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Int64: return IntToStr(v_.i);
    case VarType::Double: return FloatToStr(v_.d);
    case VarType::Date: return DateTimeText(v_.d);
    case VarType::Currency: return FloatToStr(static_cast<long double>(v_.i) / 10000);
    case VarType::String: return v_.string->text;
    default: ConversionError("String");
  }
}

TDateTime Variant::ToDateTime() const {
  if (type_ == VarType::String) {
    TDateTime time = 0;
    if (TryStrToTime(v_.string->text, time)) return time;
  }
  if (type_ == VarType::Boolean) ConversionError("Date");
  try {
    return static_cast<TDateTime>(ToDouble());
  } catch (const Exception&) {
    ConversionError("Date");
  }
}

bool VarEqualsConverting(const Variant& a, const Variant& b) {
  if (a.IsArray() || b.IsArray()) throw Exception("Invalid variant operation: arrays cannot be compared");
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  if (a.IsEmpty() && b.IsEmpty()) return true;
  const bool aText = a.IsString() || a.IsEmpty();
  const bool bText = b.IsString() || b.IsEmpty();
  if (aText && bText) return a.ToString() == b.ToString();
  if (a.IsBoolean() && b.IsBoolean()) return a.ToBool() == b.ToBool();
  return a.ToDouble() == b.ToDouble();
}

// Integer kinds keep their width, so Byte 5 gives 250. Empty gives Integer -1. Text "True" or
// "False" gives a negated Boolean, while "5" gives Int64 -6. Double, Date and Currency are rounded
// first, so 2.5 -> 2 -> -3.
Variant VarNot(const Variant& value) {
  switch (value.Type()) {
    case VarType::Null: return Variant::Null();
    case VarType::Boolean: return Variant(!value.ToBool());
    case VarType::Byte: return Variant(static_cast<uint8_t>(~value.ToInt64()));
    case VarType::Word: return Variant(static_cast<uint16_t>(~value.ToInt64()));
    case VarType::SmallInt: return Variant(static_cast<int16_t>(~value.ToInt64()));
    case VarType::Empty:
    case VarType::Integer: return Variant(static_cast<int32_t>(~value.ToInt64()));
    case VarType::String: {
      const std::string& text = value.StringRef();
      if (SameTextCp1251(text, "True") || SameTextCp1251(text, "False"))
        return Variant(!value.ToBool());
      return Variant(~value.ToInt64());
    }
    case VarType::Array: throw Exception("Invalid variant operation: not of an array");
    default: return Variant(~value.ToInt64());
  }
}

}  // namespace velnor
