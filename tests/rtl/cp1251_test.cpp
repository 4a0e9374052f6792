#include "velnor7/cp1251.h"

#include <gtest/gtest.h>

#include "velnor7/exception.h"

namespace velnor {
namespace {

TEST(Cp1251Test, LiteralsOfTheModuleAreCp1251) {
  EXPECT_EQ(std::string("ВСЕ"), std::string("\xC2\xD1\xC5"));
}

TEST(Cp1251Test, ConvertsBothWays) {
  const std::string utf8 = reinterpret_cast<const char*>(u8"Наличные ёЁ №1 \u00A0p");
  const std::string cp = Utf8ToCp1251(utf8);
  EXPECT_EQ(cp, "\xCD\xE0\xEB\xE8\xF7\xED\xFB\xE5 \xB8\xA8 \xB9" "1 \xA0p");
  EXPECT_EQ(Cp1251ToUtf8(cp), utf8);
  for (int b = 0; b < 256; ++b) {
    if (b == 0x98) continue;  // the one byte without a character
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(one)), one) << b;
  }
  EXPECT_EQ(Cp1251ToUtf8("\x98"), "\xEF\xBF\xBD");
}

TEST(Cp1251Test, RejectsWhatHasNoCp1251Form) {
  EXPECT_THROW(Utf8ToCp1251("\xE4\xB8\xAD"), Exception);  // a CJK character
  EXPECT_THROW(Utf8ToCp1251("\xD0"), Exception);          // truncated sequence
  EXPECT_THROW(Utf8ToCp1251("\xC0\x80"), Exception);      // overlong NUL
  EXPECT_THROW(Utf8ToCp1251("\xFF"), Exception);
}

TEST(Cp1251Test, CaseFoldingCoversCyrillic) {
  EXPECT_EQ(UpperCp1251("dscdays ёжик"), "DSCDAYS ЁЖИК");
  EXPECT_TRUE(SameTextCp1251("Discount_Main", "DISCOUNT_MAIN"));
  EXPECT_TRUE(SameTextCp1251("ДТ", "дт"));
  EXPECT_FALSE(SameTextCp1251("А-92", "А-95"));
  EXPECT_FALSE(SameTextCp1251("A", "AA"));
  EXPECT_EQ(TrimBlanks("\t a b  "), "a b");
}

}  // namespace
}  // namespace velnor
