// SPDX-License-Identifier: MIT
#include "velnor7/cp1251.h"

#include <gtest/gtest.h>

#include "velnor7/exception.h"

namespace velnor {
namespace {

// A narrow literal in this module must compile to one CP1251 byte per letter, here three bytes for
// three letters; the other tests rely on this.
TEST(Cp1251Test, LiteralsOfTheModuleAreCp1251) {
  EXPECT_EQ(std::string("ВСЕ"), std::string("\xC2\xD1\xC5"));
}

TEST(Cp1251Test, ConvertsBothWays) {
  // The u8 prefix keeps this literal UTF-8 although the module's plain literals are CP1251; the
  // cast is needed because u8 literals are char8_t.
  const std::string utf8 = reinterpret_cast<const char*>(u8"Наличные ёЁ №1 \u00A0p");
  const std::string cp = Utf8ToCp1251(utf8);
  EXPECT_EQ(cp, "\xCD\xE0\xEB\xE8\xF7\xED\xFB\xE5 \xB8\xA8 \xB9" "1 \xA0p");
  EXPECT_EQ(Cp1251ToUtf8(cp), utf8);
  // Every byte except the one excluded below must survive CP1251 to UTF-8 and back unchanged.
  for (int b = 0; b < 256; ++b) {
    if (b == 0x98) continue;  // the one byte without a character
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(one)), one) << b;
  }
  // The byte without a character still converts, to a fixed three-byte sequence rather than to
  // nothing.
  EXPECT_EQ(Cp1251ToUtf8("\x98"), "\xEF\xBF\xBD");
}

// The strict conversion raises on anything without a CP1251 form, while MessageCp1251 below
// substitutes "?".
TEST(Cp1251Test, RejectsWhatHasNoCp1251Form) {
  EXPECT_THROW(Utf8ToCp1251("\xE4\xB8\xAD"), Exception);  // a CJK character
  EXPECT_THROW(Utf8ToCp1251("\xD0"), Exception);          // truncated sequence
  EXPECT_THROW(Utf8ToCp1251("\xC0\x80"), Exception);      // overlong NUL
  EXPECT_THROW(Utf8ToCp1251("\xFF"), Exception);
}

// Messages carry text from everywhere (file names, database reasons, the
// terminal): each case is UTF-8 in, CP1251 out.
TEST(Cp1251Test, MessageTextMarksWhatHasNoCp1251FormAndLosesNothingElse) {
  const struct {
    const char* name;
    std::string utf8;
    std::string cp1251;
  } cases[] = {
      {"ASCII as it is", "no table BonusTable", "no table BonusTable"},
      {"Cyrillic and the euro converted", "\xD0\x96 \xE2\x82\xAC", "Ж \x88"},
      {"a character outside CP1251", "a\xE2\x89\xA0" "b", "a?b"},
      {"a four-byte character", "\xF0\x9F\x98\x80!", "?!"},
      {"a truncated sequence at the end", "x\xD0", "x?"},
      {"a stray continuation byte", "\x80" "y", "?y"},
      {"an overlong NUL: its lead and its follower", "\xC0\x80", "??"},
      {"a byte that never leads", "\xFF" "z", "?z"},
  };
  // Every byte that cannot start a valid character becomes one "?", so the overlong NUL gives two,
  // while a whole four-byte character gives a single one.
  for (const auto& c : cases) EXPECT_EQ(MessageCp1251(c.utf8), c.cp1251) << c.name;
}

TEST(Cp1251Test, MessageTextReadsTheSameWhenConvertedBack) {
  const std::string utf8 = "\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB \xE4\xB8\xAD.db";  // "Файл 中.db"
  // The "?" is ASCII, so it reads back as written after the message is converted to UTF-8 again.
  EXPECT_EQ(Cp1251ToUtf8(MessageCp1251(utf8)), "\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB ?.db");
}

// Folding covers Cyrillic as well as ASCII, the letter with a diaeresis included.
TEST(Cp1251Test, CaseFoldingCoversCyrillic) {
  EXPECT_EQ(UpperCp1251("dscdays ёжик"), "DSCDAYS ЁЖИК");
  EXPECT_TRUE(SameTextCp1251("Discount_Main", "DISCOUNT_MAIN"));
  EXPECT_TRUE(SameTextCp1251("ДТ", "дт"));
  EXPECT_FALSE(SameTextCp1251("А-92", "А-95"));
  // Equal prefixes are not enough: the lengths must match too.
  EXPECT_FALSE(SameTextCp1251("A", "AA"));
  // Only leading and trailing blanks, tabs included, are removed; the blank inside stays.
  EXPECT_EQ(TrimBlanks("\t a b  "), "a b");
}

}  // namespace
}  // namespace velnor
