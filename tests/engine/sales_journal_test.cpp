// SPDX-License-Identifier: MIT
// The sales journal reader: good journals read field by field, and every kind
// of bad line named with its file and line, in Russian. Journal text is UTF-8 (u8
// literals); what the reader hands out is CP1251.
#include "engine/sales_journal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "temp_dir.h"
#include "velnor7/exception.h"

namespace velnor {
namespace {

using ::testing::HasSubstr;
using velnor::testing::TempDir;

// Copies the char8_t bytes unchanged, so u8 literals reach the reader as raw UTF-8 bytes in a
// std::string.
std::string Utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

// The header lists every column the reader needs; the first test shows the order can differ, names
// may carry blanks and extra columns such as shift are ignored.
const char* kHeader = "moment,code,fuel,litres,quantity,amount,subtype,ka\n";

// The stream is given the name week.csv, which every error message then starts with, followed by
// the line number.
std::vector<JournalSale> Parse(const std::string& text) {
  std::istringstream in(text);
  return ParseSalesJournal(in, "week.csv").sales;
}

TEST(SalesJournalTest, ReadsEveryColumnOfAGoodJournal) {
  const std::vector<JournalSale> sales =
      Parse(Utf8(u8"\xEF\xBB\xBF"
                 u8"ka, amount ,fuel,shift,subtype,code,quantity,litres,moment\r\n"
                 u8"1,1283.75,А-92,7,\"ООО \"\"Альфа, юг\"\"\",104,25,25.5,2026-12-07 08:15:00\r\n"
                 u8"\r\n"
                 u8"0,  100 ,ДТ,7,,0,0,1.585,2026-12-31 23:59:59\n"));
  ASSERT_EQ(sales.size(), 2u);
  const JournalSale& first = sales[0];
  EXPECT_EQ(first.line, 2);
  EXPECT_EQ(first.moment, EncodeDate(2026, 12, 7) + EncodeTime(8, 15, 0));
  EXPECT_EQ(first.code, 104);
  EXPECT_EQ(first.fuel, "А-92");                  // CP1251
  EXPECT_EQ(first.subType, "ООО \"Альфа, юг\"");  // quotes, the comma and "" inside
  EXPECT_EQ(first.litres, 25.5L);
  EXPECT_EQ(first.quantity, 25);
  EXPECT_EQ(first.amount, 1283.75L);
  EXPECT_TRUE(first.ka);
  const JournalSale& second = sales[1];
  EXPECT_EQ(second.line, 4);  // the blank line is passed over
  EXPECT_EQ(second.moment, EncodeDate(2026, 12, 31) + EncodeTime(23, 59, 59));
  EXPECT_EQ(second.fuel, "ДТ");
  EXPECT_EQ(second.subType, "");
  EXPECT_EQ(second.amount, 100);
  EXPECT_FALSE(second.ka);
}

// A header with no sale lines is a valid journal and reads as zero sales.
TEST(SalesJournalTest, AHeaderAloneIsAnEmptyJournal) { EXPECT_TRUE(Parse(kHeader).empty()); }

// A journal of the header and one sale line with `fields` from the fuel on
// (fuel,litres,quantity,amount,subtype,ka).
std::string SaleLine(const std::string& fields) {
  return std::string(kHeader) + "2026-12-07 08:15:00,0," + fields + "\n";
}

TEST(SalesJournalTest, BadLinesAreNamedWithFileLineAndFault) {
  using namespace std::string_literals;
  // The fault text only labels a failure; message must equal what() in full. In the decimal-comma
  // case the comma splits 1,5 into two fields, giving 9 fields, so the field count is what gets
  // reported. The money limit 922337203685477.5807 is 9223372036854775807 ten-thousandths, while
  // the litre and quantity limit 9223372036854775.807 is the same number in thousandths. The value
  // 1e5000 overflows to infinity, so it is reported as not a number rather than too large.
  // Control-byte positions count from 1 inside the field, quotes excluded.
  const struct {
    const char* fault;
    std::string text;
    const char* message;
  } cases[] = {
      {"no header at all", "", "week.csv:1: в журнале нет строки заголовка"},
      {"a column missing from the header", "moment,code,fuel,litres,quantity,amount,ka\n",
       "week.csv:1: в строке заголовка нет колонок: subtype; заголовок журнала называет "
       "moment,code,fuel,litres,quantity,amount,subtype,ka"},
      {"a column named twice", "moment,code,fuel,litres,quantity,amount,subtype,ka,Code\n",
       "week.csv:1: заголовок дважды называет колонку code"},
      {"too few fields", std::string(kHeader) + "2026-12-07 08:15:00,0,A,1,1,1,\n",
       "week.csv:2: полей 7, а заголовок называет 8"},
      {"a decimal comma", SaleLine("A,1,5,1,1,,0"),
       "week.csv:2: полей 9, а заголовок называет 8"},
      {"a moment of another form", std::string(kHeader) + "07.12.2026 08:15,0,A,1,1,1,,0\n",
       "week.csv:2: moment: '07.12.2026 08:15' не в виде 2026-12-07 08:15:00"},
      {"a day the calendar lacks", std::string(kHeader) + "2026-02-30 08:15:00,0,A,1,1,1,,0\n",
       "week.csv:2: moment: '2026-02-30 08:15:00': такой даты и времени нет в календаре"},
      {"an hour past 23", std::string(kHeader) + "2026-12-07 24:00:00,0,A,1,1,1,,0\n",
       "week.csv:2: moment: '2026-12-07 24:00:00': такой даты и времени нет в календаре"},
      {"a code that is no integer", std::string(kHeader) + "2026-12-07 08:15:00,4a,A,1,1,1,,0\n",
       "week.csv:2: code: '4a' не целый код вида оплаты"},
      {"a code beyond 32 bits",
       std::string(kHeader) + "2026-12-07 08:15:00,4294967296,A,1,1,1,,0\n",
       "week.csv:2: code: '4294967296' не целый код вида оплаты"},
      {"negative litres", SaleLine("A,-1,1,1,,0"),
       "week.csv:2: litres: '-1' не число от 0 и больше (с десятичной точкой)"},
      {"an empty amount", SaleLine("A,1,1,,,0"),
       "week.csv:2: amount: '' не число от 0 и больше (с десятичной точкой)"},
      {"a quantity in words", SaleLine("A,1,ten,1,,0"),
       "week.csv:2: quantity: 'ten' не число от 0 и больше (с десятичной точкой)"},
      {"litres past any counter", SaleLine("A,1e30,1,1,,0"),
       "week.csv:2: litres: '1e30' больше, чем считает модуль (тысячные в 64 битах: не больше "
       "9223372036854775.807)"},
      {"litres one thousandth past the engine's count", SaleLine("A,9223372036854775.808,1,1,,0"),
       "week.csv:2: litres: '9223372036854775.808' больше, чем считает модуль (тысячные в 64 "
       "битах: не больше 9223372036854775.807)"},
      {"a quantity past the engine's count", SaleLine("A,1, 1e16 ,1,,0"),
       "week.csv:2: quantity: '1e16' больше, чем считает модуль (тысячные в 64 битах: не "
       "больше 9223372036854775.807)"},
      {"an amount past the money type", SaleLine("A,1,1,922337203685477.5808,,0"),
       "week.csv:2: amount: '922337203685477.5808' больше, чем вмещает денежный тип (не больше "
       "922337203685477.5807)"},
      {"an amount of infinity", SaleLine("A,1,1,1e5000,,0"),
       "week.csv:2: amount: '1e5000' не число от 0 и больше (с десятичной точкой)"},
      {"a KA mark other than 0 or 1", SaleLine("A,1,1,1,,yes"),
       "week.csv:2: ka: 'yes' не 0 и не 1"},
      {"an empty fuel", SaleLine(",1,1,1,,0"),
       "week.csv:2: fuel: пусто, а у каждой продажи есть марка ГСМ"},
      {"a fuel outside CP1251", SaleLine(Utf8(u8"燃料,1,1,1,,0")),
       "week.csv:2: fuel: '?" "?': знаки вне кодировки Windows-1251 или неверный UTF-8 (на их "
       "месте ?)"},
      {"a NUL byte in the fuel", SaleLine("A\0-92,1,1,1,,0"s),
       "week.csv:2: fuel: управляющий знак 0x00 в байте 2 поля"},
      {"a tab in the fuel", SaleLine("A\t92,1,1,1,,0"),
       "week.csv:2: fuel: управляющий знак 0x09 в байте 2 поля"},
      {"a NUL byte in a quoted sub-type", SaleLine("A,1,1,1,\"Alfa\0\",0"s),
       "week.csv:2: subtype: управляющий знак 0x00 в байте 5 поля"},
      {"a lone carriage return in the sub-type", SaleLine("A,1,1,1,Al\rfa,0"),
       "week.csv:2: subtype: управляющий знак 0x0D в байте 3 поля"},
      {"a DEL byte in the sub-type", SaleLine("A,1,1,1,Alfa\x7F,0"),
       "week.csv:2: subtype: управляющий знак 0x7F в байте 5 поля"},
      {"a quote never closed", SaleLine("A,1,1,1,\"Alfa,0"),
       "week.csv:2: поле в кавычках не закрыто до конца строки"},
      {"text after a closing quote", SaleLine("A,1,1,1,\"Alfa\"x,0"),
       "week.csv:2: за закрывающей кавычкой поля идёт текст"},
      {"a stray quote", SaleLine("A,1,1,1,Al\"fa,0"),
       "week.csv:2: кавычка внутри поля без кавычек (возьмите поле в кавычки, кавычка в нём: "
       "\"\")"},
      {"the fault on a later line",
       std::string(kHeader) +
           "2026-12-07 08:15:00,0,A,1,1,1,,0\n\n2026-12-07 08:16:00,0,A,x,1,1,,0\n",
       "week.csv:4: litres: 'x' не число от 0 и больше (с десятичной точкой)"},
  };
  // Each case must raise: reading without an exception is reported as a failure, naming the fault.
  for (const auto& c : cases) {
    try {
      Parse(c.text);
      ADD_FAILURE() << c.fault << ": read without an error";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), c.message) << c.fault;
    }
  }
}

// Text fields are the sale as the desk wrote it, blanks and all; numbers,
// moments and KA marks may carry blanks around them. The largest litres,
// quantity and amount the engine and the money type take are read.
TEST(SalesJournalTest, TextIsTakenAsWrittenAndNumbersUpToTheirLimits) {
  // Blanks surround the moment, the code, the numbers and the tab-led ka mark, and these still
  // parse; the three numbers sit exactly at their limits.
  const std::vector<JournalSale> sales = Parse(
      std::string(kHeader) +
      " 2026-12-07 08:15:00 , 4 , A-92 ,9223372036854775.807, 9223372036854775.807 ,"
      "922337203685477.5807, Alfa ,\t1 \n"
      "2026-12-07 08:16:00,4,A-92,1,1,1,\"  Alfa \",0\n");
  ASSERT_EQ(sales.size(), 2u);
  EXPECT_EQ(sales[0].moment, EncodeDate(2026, 12, 7) + EncodeTime(8, 15, 0));
  EXPECT_EQ(sales[0].code, 4);
  // Text fields keep their surrounding blanks, and in a quoted field the blanks inside the quotes
  // are kept while the quotes are dropped.
  EXPECT_EQ(sales[0].fuel, " A-92 ");
  EXPECT_EQ(sales[0].subType, " Alfa ");
  EXPECT_EQ(sales[0].litres, 9223372036854775.807L);
  EXPECT_EQ(sales[0].quantity, 9223372036854775.807L);
  EXPECT_EQ(sales[0].amount, 922337203685477.5807L);
  EXPECT_TRUE(sales[0].ka);
  EXPECT_EQ(sales[1].fuel, "A-92");
  EXPECT_EQ(sales[1].subType, "  Alfa ");
}

TEST(SalesJournalTest, AMissingFileOrADirectoryIsNamed) {
  TempDir temp;
  // A path that does not exist and a directory both give the same message, prefixed by the path.
  for (const auto& path : {temp.Path() / "none.csv", temp.Path()}) {
    try {
      ReadSalesJournal(path);
      ADD_FAILURE() << path << " read without an error";
    } catch (const Exception& e) {
      EXPECT_THAT(e.what(), HasSubstr(path.string() + ": журнала продаж там нет"));
    }
  }
}

TEST(SalesJournalTest, ReadsAJournalFile) {
  TempDir temp;
  const auto file = temp.Path() / "week.csv";
  velnor::testing::WriteFileBytes(file,
                                  std::string(kHeader) + "2026-12-07 08:15:00,9,A,1,2,3,,0\n");
  const SalesJournal journal = ReadSalesJournal(file);
  // Place joins the file path and a line number with a colon, the same prefix the error messages
  // carry.
  EXPECT_EQ(journal.Place(7), file.string() + ":7");
  const std::vector<JournalSale>& sales = journal.sales;
  ASSERT_EQ(sales.size(), 1u);
  EXPECT_EQ(sales[0].code, 9);
  EXPECT_EQ(sales[0].quantity, 2);
}

}  // namespace
}  // namespace velnor
