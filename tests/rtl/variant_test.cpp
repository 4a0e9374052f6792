// SPDX-License-Identifier: MIT
#include "velnor7/variant.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

#include "velnor7/exception.h"

namespace velnor {
namespace {

// An empty Variant and Null are different states. Each integer width keeps its own type tag
// (uint16_t is Word, uint8_t is Byte), and long double is stored as Double. FromDate tags a plain
// number as Date, and a Currency counts as numeric.
TEST(VariantTest, TypeTests) {
  EXPECT_TRUE(Variant().IsEmpty());
  EXPECT_TRUE(Variant::Null().IsNull());
  EXPECT_FALSE(Variant::Null().IsEmpty());
  EXPECT_TRUE(Variant::ArrayOf({1, 2}).IsArray());
  EXPECT_TRUE(Variant("x").IsString());
  EXPECT_EQ(Variant(uint16_t{3}).Type(), VarType::Word);
  EXPECT_EQ(Variant(uint8_t{3}).Type(), VarType::Byte);
  EXPECT_EQ(Variant(2.5L).Type(), VarType::Double);
  EXPECT_EQ(Variant::FromDate(1.5).Type(), VarType::Date);
  EXPECT_TRUE(Variant(Currency::FromScaled(15000)).IsNumeric());
}

// Array(low, high) holds elements indexed low..high. An element never assigned reads as Empty, and
// an index outside the bounds throws. ArrayOf starts at index 0, so a[3][1] reaches the second
// inner element, 20.
TEST(VariantTest, ArraysKeepTheirOwnBounds) {
  Variant a = Variant::Array(1, 3);
  EXPECT_EQ(a.LowBound(), 1);
  EXPECT_EQ(a.HighBound(), 3);
  a[1] = "first";
  a[3] = Variant::ArrayOf({10, 20});
  EXPECT_EQ(a[1].ToString(), "first");
  EXPECT_TRUE(a[2].IsEmpty());
  EXPECT_EQ(a[3][1].ToInt32(), 20);
  EXPECT_THROW(a[0], Exception);
  EXPECT_THROW(a[4], Exception);

  // One below the low bound is the only high bound accepted for an empty array; any lower one,
  // like -2 here, throws.
  const Variant empty = Variant::Array(0, -1);
  EXPECT_EQ(empty.HighBound(), -1);
  EXPECT_THROW(Variant::Array(0, -2), Exception);
}

// The element count high - low + 1 must be found without overflowing int. Array(kMax, kMax - 1) is
// the empty shape and is accepted, while Array(kMax, kMin) and Array(kMin + 2, kMin) go below it
// and throw.
TEST(VariantTest, ArrayBoundsReachTheEndsOfTheIntRange) {
  constexpr int kMin = std::numeric_limits<int>::min();
  constexpr int kMax = std::numeric_limits<int>::max();
  const Variant first = Variant::Array(kMin, kMin + 1);
  EXPECT_EQ(first.LowBound(), kMin);
  EXPECT_EQ(first.HighBound(), kMin + 1);
  EXPECT_TRUE(first[kMin + 1].IsEmpty());
  const Variant last = Variant::Array(kMax - 1, kMax);
  EXPECT_EQ(last.HighBound(), kMax);
  // kMax - 1..kMax is 2 elements.
  EXPECT_EQ(last.Elements().size(), 2u);
  EXPECT_EQ(Variant::Array(kMax, kMax - 1).HighBound(), kMax - 1);
  EXPECT_THROW(Variant::Array(kMax, kMin), Exception);
  EXPECT_THROW(Variant::Array(kMin + 2, kMin), Exception);
}

// Every non-array kind, Empty, Null, integer and string alike, throws on bounds and on indexing.
TEST(VariantTest, ReadingAnElementOfANonArrayIsAnError) {
  for (const Variant& v : {Variant(), Variant::Null(), Variant(5), Variant("abc")}) {
    EXPECT_THROW(v.HighBound(), Exception);
    EXPECT_THROW(v[0], Exception);
  }
}

// A copy behaves as an independent value: writes through b, even into a nested array, leave a
// unchanged.
TEST(VariantTest, CopiesAreDeep) {
  Variant a = Variant::ArrayOf({"x", Variant::ArrayOf({1})});
  Variant b = a;
  b[0] = "y";
  b[1][0] = 2;
  EXPECT_EQ(a[0].ToString(), "x");
  EXPECT_EQ(a[1][0].ToInt32(), 1);
  Variant moved = std::move(b);
  EXPECT_EQ(moved[0].ToString(), "y");
}

// Copies share their string buffer and element storage; a write through non-const access gives the
// writer storage of its own first.
TEST(VariantTest, CopiesShareTheirTextAndElementsUntilOneChanges) {
  const Variant text("АИ-95 с присадкой, длиннее строки на месте");
  const Variant textCopy = text;
  EXPECT_EQ(&textCopy.StringRef(), &text.StringRef());

  Variant a = Variant::ArrayOf({"x", Variant::ArrayOf({1, 2})});
  Variant b = a;
  EXPECT_EQ(b.Elements().data(), a.Elements().data());
  // Read through a const reference, a[1] does not make a detach its storage, so the reference
  // still points into a after b's write below.
  const Variant& inner = a[1];  // const: no copy of its own
  b[1][1] = 3;  // b, then b's inner array, get elements of their own
  EXPECT_NE(b.Elements().data(), a.Elements().data());
  EXPECT_EQ(&a[1], &inner);
  EXPECT_EQ(a[1][1].ToInt32(), 2);
  EXPECT_EQ(b[1][1].ToInt32(), 3);
  EXPECT_EQ(b[0].StringRef(), "x");
  // An array that is not shared changes in place.
  const Variant* before = b.Elements().data();
  // b's elements now have a single owner, so the write keeps the same storage.
  b[0] = "y";
  EXPECT_EQ(b.Elements().data(), before);
}

// The assigned value lives inside the target's own elements, so assignment must take it, by copy
// or by move, before the old elements are released.
TEST(VariantTest, AnArrayTakesOneOfItsOwnElements) {
  Variant copied = Variant::ArrayOf({Variant::ArrayOf({"inner"}), 2});
  copied = copied[0];
  EXPECT_EQ(copied[0].StringRef(), "inner");

  Variant moved = Variant::ArrayOf({Variant::ArrayOf({"inner"}), 2});
  moved = std::move(moved[0]);
  EXPECT_EQ(moved[0].StringRef(), "inner");

  // The elements are also held by other, so replacing shared must leave other's array whole.
  Variant shared = Variant::ArrayOf({"kept"});
  const Variant other = shared;
  shared = shared[0];
  EXPECT_EQ(shared.StringRef(), "kept");
  EXPECT_EQ(other[0].StringRef(), "kept");
}

// True converts to -1. Strings are trimmed before parsing. Double to integer rounds halves to
// even, so 2.5 gives 2 and 3.5 gives 4. Currency scaled 12345 prints with four decimals as 1.2345.
// Empty converts to "" and 0.
TEST(VariantTest, ConversionsFollowTheRuntime) {
  EXPECT_EQ(Variant(true).ToInt32(), -1);
  EXPECT_EQ(Variant(true).ToString(), "True");
  EXPECT_EQ(Variant(false).ToString(), "False");
  EXPECT_EQ(Variant("42").ToInt32(), 42);
  EXPECT_EQ(Variant(" 2.5 ").ToDouble(), 2.5L);
  EXPECT_EQ(Variant(2.5).ToInt32(), 2);  // halves to even
  EXPECT_EQ(Variant(3.5).ToInt32(), 4);
  EXPECT_EQ(Variant(1.5).ToString(), "1.5");
  EXPECT_EQ(Variant(int32_t{-7}).ToString(), "-7");
  EXPECT_EQ(Variant(Currency::FromScaled(12345)).ToString(), "1.2345");
  EXPECT_EQ(Variant().ToString(), "");
  EXPECT_EQ(Variant().ToInt32(), 0);
  EXPECT_TRUE(Variant("true").ToBool());
  EXPECT_FALSE(Variant("0").ToBool());
  EXPECT_TRUE(Variant(2).ToBool());
  // A date's fraction is the time of day, so 0.25 is six hours; a whole date prints as dd.mm.yyyy.
  EXPECT_EQ(Variant::FromDate(0.25).ToString(), "6:00:00");
  EXPECT_EQ(Variant::FromDate(EncodeDate(2026, 3, 8)).ToString(), "08.03.2026");
  EXPECT_EQ(Variant("9:30").ToDateTime(), EncodeTime(9, 30, 0));
  EXPECT_EQ(Variant(0.5).ToDateTime(), 0.5);
}

// A comma decimal, Null, an array as text, int64 2^40 to int32, 1e300 to int64 and a Boolean to a
// date all throw.
TEST(VariantTest, FailedConversionsRaiseWithClearMessages) {
  EXPECT_THROW(Variant("abc").ToInt32(), Exception);
  EXPECT_THROW(Variant("1,5").ToDouble(), Exception);
  EXPECT_THROW(Variant::Null().ToInt32(), Exception);
  EXPECT_THROW(Variant::Null().ToString(), Exception);
  EXPECT_THROW(Variant::Null().ToBool(), Exception);
  EXPECT_THROW(Variant::ArrayOf({1}).ToString(), Exception);
  EXPECT_THROW(Variant(int64_t{1} << 40).ToInt32(), Exception);
  EXPECT_THROW(Variant(1e300).ToInt64(), Exception);
  EXPECT_THROW(Variant(true).ToDateTime(), Exception);
  try {
    Variant::Null().ToString();
  } catch (const Exception& e) {
    // The message names both types, each in parentheses.
    EXPECT_STREQ(e.what(), "Could not convert variant of type (Null) into type (String)");
  }
}

// Each pair is compared through VarEquals, and a failure message shows both type names. Empty
// equals both "" and 0, Null equals only Null, and a trailing space makes strings differ.
TEST(VariantTest, EqualityAsVariantValues) {
  const struct {
    Variant a, b;
    bool equal;
  } cases[] = {
      {"ВСЕ", "ВСЕ", true},
      {"ВСЕ", "все", false},  // strings compare byte for byte
      {"5", 5, true},         // a string against a number is converted
      {5, 5.0, true},
      {true, -1, true},
      {Variant::Null(), Variant::Null(), true},
      {Variant::Null(), "", false},
      {Variant(), "", true},
      {Variant(), 0, true},
      {Variant(), Variant(), true},
      {"Alfa", "Alfa ", false},
  };
  for (const auto& c : cases) EXPECT_EQ(VarEquals(c.a, c.b), c.equal) << c.a.TypeName() << " " << c.b.TypeName();
  // A string that is not a number, compared with a number, throws instead of returning false;
  // arrays throw even when their elements match.
  EXPECT_THROW(VarEquals("Alfa", 5), Exception);
  EXPECT_THROW(VarEquals(Variant::ArrayOf({1}), Variant::ArrayOf({1})), Exception);
}

// Booleans flip, and integers are complemented in their own width: Byte 1 becomes 254 and int32 1
// becomes -2. Null stays Null. Strings are converted first, "True" as a Boolean and "1" as an
// integer, and one that converts to neither throws.
TEST(VariantTest, NotIsBitwiseOnIntegersAndLogicalOnBooleans) {
  EXPECT_FALSE(VarNot(true).ToBool());
  EXPECT_TRUE(VarNot(false).ToBool());
  EXPECT_EQ(VarNot(int32_t{-1}).ToInt32(), 0);
  EXPECT_EQ(VarNot(int32_t{1}).ToInt32(), -2);
  EXPECT_EQ(VarNot(int32_t{0}).ToInt32(), -1);
  EXPECT_EQ(VarNot(uint8_t{1}).ToInt32(), 254);
  EXPECT_TRUE(VarNot(Variant::Null()).IsNull());
  EXPECT_FALSE(VarNot("True").ToBool());
  EXPECT_EQ(VarNot("1").ToInt32(), -2);
  EXPECT_THROW(VarNot("yes"), Exception);
  EXPECT_THROW(VarNot(Variant::ArrayOf({})), Exception);
}

}  // namespace
}  // namespace velnor
