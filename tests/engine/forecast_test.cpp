// SPDX-License-Identifier: MIT
// The sales forecast on a small journal whose figures are worked out by hand.
//
// Host: payment list 0 cash (kind 0), 1 terminal (kind 1, own price 48.50 for
// А-92), 4 statement (kind 3), 5 measuring can (kind 2); base prices А-92
// 50.00, А-95 60.00, ДТ 50.10. Monday 2026-12-14.
//
// Rules in force: cash, all fuels, all day: 2 % from 0 l, 3 % from 40 l;
//                 statement "Альфа", А-92: 1.00 per litre.
// New rules:      cash, all fuels, 08:00-20:00 only: 3 %;
//                 statement "Альфа", А-92: 1.50 per litre;
//                 statement "Бета", А-92: bonus 1 l from 20 l.
//
// Discount = litres x (base - price query) + bonus litres x base, each sale
// rounded to kopecks:
//
//  line sale                               base money  now              new
//  2    09:00 cash А-92 20 l               1000.00     20 x 1.00 = 20.00 20 x 1.50 = 30.00
//  3    22:30 cash А-92 40 l               2000.00     40 x 1.50 = 60.00 no rule at night: 0
//  4    10:00 stmt Альфа А-92 30 l         1500.00     30 x 1.00 = 30.00 30 x 1.50 = 45.00
//  5    11:00 stmt Бета А-92 25 l          1250.00     no rule: 0        bonus 1 x 50 = 50.00
//  6    12:00 terminal А-92 10 l            500.00     10 x 1.50 = 15.00 the same: 15.00
//  7    12:00 can А-92 10 l                 500.00     0                 0
//  8    09:00 cash А-95 10.333 l            619.98     10.333 x 1.20 = 12.3996 -> 12.40
//                                                                        10.333 x 1.80 = 18.5994
//                                                                        -> 18.60
//  9    12:00 can ДТ 0.050 l                  2.51     0                 0
//       (0.050 x 50.10 = 2.505, a hair below the half kopeck in 80 bits: the
//       runtime's rounding bias takes it up)
//
//  code fuel  sales litres   base     now     new     difference
//  0    А-92  2      60.00   3000.00  80.00   30.00   -50.00
//  0    А-95  1      10.33    619.98  12.40   18.60     6.20
//  1    А-92  1      10.00    500.00  15.00   15.00     0.00
//  4    А-92  2      55.00   2750.00  30.00   95.00    65.00
//  5    А-92  1      10.00    500.00   0.00    0.00     0.00
//  5    ДТ    1       0.05      2.51   0.00    0.00     0.00
//  total      8     145.38   7372.49 137.40  158.60    21.20
#include "engine/forecast.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "fake_host.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "engine/sale_queries.h"
#include "rule_builder.h"
#include "support/payment_catalogue.h"
#include "velnor7/exception.h"

namespace velnor {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using velnor::testing::FakeHost;
using velnor::testing::MakeRule;
using velnor::testing::SubType;

// The thousands separator of money text (CP1251).
#define NBSP "\xA0"

std::string Utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

long double Price(const char* fuel, uint8_t) {
  const std::string name = fuel ? fuel : "";
  return name == "А-95" ? 60.0L : name == "ДТ" ? 50.10L : 50.0L;
}
long double OwnPrice(const char*, int32_t, int32_t) { return 48.5L; }

const std::u8string kJournal =
    u8"moment,code,fuel,litres,quantity,amount,subtype,ka\n"
    u8"2026-12-14 09:00:00,0,А-92,20,20,980,,0\n"
    u8"2026-12-14 22:30:00,0,А-92,40,40,1940,,0\n"
    u8"2026-12-14 10:00:00,4,А-92,30,30,1470,Альфа,1\n"
    u8"2026-12-14 11:00:00,4,А-92,25,25,1250,Бета,1\n"
    u8"2026-12-14 12:00:00,1,А-92,10,10,485,,0\n"
    u8"2026-12-14 12:00:00,5,А-92,10,10,500,,0\n"
    u8"2026-12-14 09:00:00,0,А-95,10.333,10.333,607.58,,0\n"
    u8"2026-12-14 12:00:00,5,ДТ,0.050,0.050,2.51,,0\n";

class ForecastTest : public ::testing::Test {
protected:
  ForecastTest() {
    host.paymentList.Add(0, "Наличные").Add(1, "Терминал").Add(4, "Ведомость +").Add(5, "Мерник");
    context.hostRequest = FakeHost::RequestProc;
    context.hostPrice = Price;
    context.hostOwnPrice = OwnPrice;
    context.clock = &clock;  // a moment the journal's sales are not at
    catalogue = std::make_unique<CPayment>(context);
    context.catalogue = catalogue.get();

    Add(current, {.payment = 0, .gsm = kAllText, .begin = "0:00", .end = "23:59"},
        {{dtPercent, 0, 2}, {dtPercent, 40, 3}});
    Add(current,
        {.payment = 2, .gsm = "А-92", .params = SubType("Альфа"), .begin = "0:00", .end = "23:59"},
        {{dtMoney, 0, 1}});
    Add(fresh, {.payment = 0, .gsm = kAllText, .begin = "8:00", .end = "20:00"},
        {{dtPercent, 0, 3}});
    Add(fresh,
        {.payment = 2, .gsm = "А-92", .params = SubType("Альфа"), .begin = "0:00", .end = "23:59"},
        {{dtMoney, 0, 1.5L}});
    Add(fresh,
        {.payment = 2, .gsm = "А-92", .params = SubType("Бета"), .begin = "0:00", .end = "23:59"},
        {{dtLitre, 20, 1}});
  }

  struct Row {
    uint8_t type;
    long double level;
    long double value;
  };
  static void Add(CDiscountList& list, const testing::RuleFields& wanted,
                  std::initializer_list<Row> rows) {
    auto rule = MakeRule(wanted);
    for (const Row& row : rows) rule->SetItem(row.type, row.level, row.value);
    list.Append(std::move(rule));
  }

  static SalesJournal Journal(const std::u8string& text) {
    std::istringstream in(Utf8(text));
    return ParseSalesJournal(in, "week.csv");
  }

  static std::string Line(const std::vector<std::string>& cells) {
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i) line += (i == 0 ? "" : "|") + cells[i];
    return line;
  }

  FakeHost host;
  platform::FixedClock clock{EncodeDate(2026, 12, 19) + EncodeTime(3, 0, 0)};
  HostContext context;
  std::unique_ptr<CPayment> catalogue;
  CDiscountList current{context};
  CDiscountList fresh{context};
  platform::RecordingMessageBoxer boxes;
};

TEST(RoublesTextTest, GroupsThousandsAndRoundsHalvesAwayFromZero) {
  const struct {
    int64_t kopecks;
    int decimals;
    const char* text;
  } cases[] = {
      {5, 2, "0.05"},
      {99999, 2, "999.99"},
      {100000, 2, "1" NBSP "000.00"},
      {-123456789, 2, "-1" NBSP "234" NBSP "567.89"},
      {123450, 0, "1" NBSP "235"},
      {-123450, 0, "-1" NBSP "235"},
      {1000000000, 0, "10" NBSP "000" NBSP "000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RoublesText(c.kopecks, c.decimals), c.text) << c.kopecks << "/" << c.decimals;
}

TEST_F(ForecastTest, GivesTheHandWorkedFiguresPerPaymentAndFuelAndInTotal) {
  const Forecast forecast = MakeForecast(Journal(kJournal), current, fresh);
  std::vector<std::string> rows;
  for (const ForecastRow& row : forecast.rows) rows.push_back(Line(ForecastCells(row)));
  EXPECT_THAT(rows, ElementsAre("0|Наличные|А-92|2|60.00|3" NBSP "000.00|80.00|30.00|-50.00",
                                "0|Наличные|А-95|1|10.33|619.98|12.40|18.60|6.20",
                                "1|Терминал|А-92|1|10.00|500.00|15.00|15.00|0.00",
                                "4|Ведомость +|А-92|2|55.00|2" NBSP "750.00|30.00|95.00|65.00",
                                "5|Мерник|А-92|1|10.00|500.00|0.00|0.00|0.00",
                                "5|Мерник|ДТ|1|0.05|2.51|0.00|0.00|0.00"));
  EXPECT_EQ(Line(ForecastTotalCells(forecast.total)),
            "|Итого||8|145.38|7" NBSP "372.49|137.40|158.60|21.20");
  EXPECT_EQ(forecast.total.millilitres, 145383);

  std::vector<std::string> payments;
  for (const ForecastRow& row : forecast.payments)
    payments.push_back(row.payment + " " + RoublesText(row.figures.discountNow) + " " +
                       RoublesText(row.figures.discountNew));
  EXPECT_THAT(payments, ElementsAre("Наличные 92.40 48.60", "Терминал 15.00 15.00",
                                    "Ведомость + 30.00 95.00", "Мерник 0.00 0.00"));
  EXPECT_TRUE(forecast.notes.empty());
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ForecastTest, JudgesAtTheSalesMomentsAndLeavesTheClockAsItWas) {
  // The night sale alone: only the rules in force hold at 22:30.
  const SalesJournal sales = Journal(
      u8"moment,code,fuel,litres,quantity,amount,subtype,ka\n"
      u8"2026-12-14 22:30:00,0,А-92,40,40,1940,,0\n");
  EXPECT_EQ(MakeForecast(sales, current, fresh).total.discountNew, 0);
  EXPECT_FALSE(context.testClockSet);

  // An outer test clock (the discount test dialog's) is restored, not cleared.
  TestClockScope outer(context);
  outer.Set(EncodeDate(2026, 12, 15) + EncodeTime(9, 0, 0));
  EXPECT_EQ(MakeForecast(sales, current, fresh).total.discountNow, 6000);
  EXPECT_TRUE(context.testClockSet);
  EXPECT_EQ(context.Moment(), EncodeDate(2026, 12, 15) + EncodeTime(9, 0, 0));
}

TEST_F(ForecastTest, MatchingFailuresBecomeNotesInsteadOfBoxes) {
  // A rule whose sub-type was never set fails its comparison with every
  // sale that names a sub-type; the matching would show a box each time.
  auto broken = MakeRule({.payment = 2, .gsm = "А-92", .begin = "0:00", .end = "23:59"});
  broken->m_Params = Variant();
  broken->SetItem(dtPercent, 0, 1);
  fresh.Append(std::move(broken));
  const Forecast forecast = MakeForecast(Journal(kJournal), current, fresh);
  ASSERT_EQ(forecast.notes.size(), 1u);
  EXPECT_THAT(forecast.notes[0], HasSubstr("Ошибка проверки скидки : "));
  EXPECT_THAT(forecast.notes[0], HasSubstr("(раз: 4)"));  // two sales, price and bonus query each
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ForecastTest, AnOwnPriceSaleWithoutTheOwnPriceCallbackHasNoDiscount) {
  context.hostOwnPrice = nullptr;
  const Forecast forecast = MakeForecast(Journal(kJournal), current, fresh);
  ASSERT_EQ(forecast.payments[1].code, 1);
  EXPECT_EQ(forecast.payments[1].figures.discountNow, 0);
  EXPECT_EQ(forecast.payments[1].figures.discountNew, 0);
  EXPECT_EQ(forecast.payments[1].figures.baseMoney, 50000);
  EXPECT_EQ(forecast.total.discountNow, 13740 - 1500);
}

// A till price above the base price gives a negative discount, rounded
// away from zero like a positive one: 10.333 x (50.00 - 50.50) = -5.1665.
TEST_F(ForecastTest, APriceAboveTheBaseGivesANegativeDiscount) {
  context.hostOwnPrice = [](const char*, int32_t, int32_t) -> long double { return 50.5L; };
  const Forecast forecast =
      MakeForecast(Journal(u8"moment,code,fuel,litres,quantity,amount,subtype,ka\n"
                           u8"2026-12-14 12:00:00,1,А-92,10.333,10.333,521.82,,0\n"),
                   current, fresh);
  EXPECT_EQ(forecast.total.discountNow, -517);
  EXPECT_EQ(forecast.total.discountNew, -517);
  EXPECT_EQ(Line(ForecastTotalCells(forecast.total)), "|Итого||1|10.33|516.65|-5.17|-5.17|0.00");
}

TEST_F(ForecastTest, AFailingHostCallbackNamesTheSalesFileAndLine) {
  context.hostOwnPrice = [](const char*, int32_t, int32_t) -> long double {
    throw Exception("the till is offline");
  };
  try {
    MakeForecast(Journal(kJournal), current, fresh);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "week.csv:6: the till is offline");
  }
  EXPECT_FALSE(context.testClockSet);
}

// A text field is the sale as the desk wrote it: " Альфа" is another
// sub-type than the rule's "Альфа", and the forecast gives each sale what the
// per-sale price query gives it at the sale's moment.
TEST_F(ForecastTest, ReplaysTextFieldsAsWrittenThroughThePerSaleQuery) {
  const std::vector<JournalSale> sales =
      Journal(u8"moment,code,fuel,litres,quantity,amount,subtype,ka\n"
              u8"2026-12-14 10:00:00,4,А-92,30,30,1470, Альфа,1\n"
              u8"2026-12-14 10:00:00,4,А-92,30,30,1470,Альфа,1\n")
          .sales;
  ASSERT_EQ(sales[0].subType, " Альфа");
  std::vector<int64_t> forecast, queried;
  for (const JournalSale& sale : sales) {
    forecast.push_back(MakeForecast({"week.csv", {sale}}, current, fresh).total.discountNow);
    TestClockScope clock(context);
    clock.Set(sale.moment);
    const long double price = SalePrice(current, sale.code, 0, sale.fuel, sale.quantity,
                                        Variant::ArrayOf({Variant(sale.subType)}));
    queried.push_back(std::llroundl(sale.litres * (50 - price) * 100));
  }
  EXPECT_EQ(forecast, queried);
  EXPECT_THAT(forecast, ElementsAre(0, 3000));  // the blank keeps the rule of "Альфа" off
}

// A payment code the host lists twice is the payment type of its first
// entry, the one the rules name: its rows carry that entry's name.
TEST_F(ForecastTest, ACodeListedTwiceIsNamedAfterItsFirstEntry) {
  host.paymentList.Add(0, "Наличные, вторая касса");
  catalogue = std::make_unique<CPayment>(context);
  context.catalogue = catalogue.get();
  const Forecast forecast = MakeForecast(Journal(kJournal), current, fresh);
  ASSERT_EQ(forecast.payments[0].code, 0);
  EXPECT_EQ(forecast.payments[0].payment, "Наличные");
  EXPECT_EQ(forecast.rows[0].payment, "Наличные");
  EXPECT_EQ(Line(ForecastCells(forecast.rows[0])),
            "0|Наличные|А-92|2|60.00|3" NBSP "000.00|80.00|30.00|-50.00");
}

// Sales within the journal's limits whose money or totals go past what the
// forecast counts are named by their file and line, not summed wrongly.
TEST_F(ForecastTest, MoneyPastItsCountNamesTheSalesFileAndLine) {
  const struct {
    const char* fault;
    std::u8string journal;
    const char* message;
  } cases[] = {
      {"one sale's money at the base price",
       u8"2026-12-14 12:00:00,5,А-92,9000000000000000,0,0,,0\n",
       "week.csv:2: сумма 4.5E17 не помещается в 64-битный счёт копеек"},
      {"two sales' money in total",
       u8"2026-12-14 12:00:00,5,А-92,1000000000000000,0,0,,0\n"
       u8"2026-12-14 12:00:00,5,А-92,1000000000000000,0,0,,0\n",
       "week.csv:3: итоги прогноза не помещаются в 64-битные счета копеек и миллилитров"},
  };
  for (const auto& c : cases) {
    try {
      MakeForecast(Journal(u8"moment,code,fuel,litres,quantity,amount,subtype,ka\n" + c.journal),
                   current, fresh);
      ADD_FAILURE() << c.fault << ": no error";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), c.message) << c.fault;
    }
  }
}

}  // namespace
}  // namespace velnor
