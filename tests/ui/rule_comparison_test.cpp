// SPDX-License-Identifier: MIT
// The comparison dialog: which parameter rows turn pink for two rules, what
// the rows show, and that a failure while filling goes to the log only.
#include "ui/rule_comparison.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/discount_list.h"
#include "fake_host.h"
#include "platform/message_box.h"
#include "support/host_context.h"
#include "support/log.h"
#include "support/payment_catalogue.h"
#include "temp_dir.h"
#include "ui/tab_focus.h"
#include "velnor7/cp1251.h"

namespace velnor::ui {
namespace {

using velnor::testing::FakeHost;
using velnor::testing::ReadFileBytes;
using velnor::testing::TempDir;

// This file is compiled without the CP1251 charset: module text from UTF-8.
std::string M(const char* utf8) { return Utf8ToCp1251(utf8); }

// Colour a row panel takes when the two rules differ in that row; PinkRows requires every other
// panel to have exactly the application's Button colour, so a third colour fails the test instead
// of counting as unmarked.
const QColor kPink(255, 170, 170);

// The seven row panels PinkRows inspects, listed in the order LaysOutTheRowsInOrder expects them
// stacked from top to bottom.
const std::vector<const char*> kRowPanels = {"P_Enable", "p_VidOpl", "p_vidGSM", "p_skidki",
                                             "p_week",   "p_time",   "p_days"};

// Positions in the host payment list of the fixture.
constexpr int kCash = 0;       // base code 0: no sub-types
// These are positions in the host list, which is what a rule's m_Payment holds, not the base codes
// written beside them.
constexpr int kStatement = 1;  // base code 4: sub-types
constexpr int kContract = 2;   // base code 108: sub-types

// A rule with every row filled: the statement payment with one sub-payment, a fuel, 8:00 to 20:00,
// weekdays 0x1F (Monday to Friday, by the bit order the tests use: 0x01 Monday up to 0x40 Sunday),
// a day list in force with two dates, and two threshold rows. Each case in
// MarksExactlyTheRowsThatDiffer starts both sides from this rule and changes one thing.
std::unique_ptr<CDiscount> BaseRule() {
  auto rule = std::make_unique<CDiscount>();
  rule->m_Payment = kStatement;
  rule->m_Gsm = M("АИ-92");
  rule->m_Params = Variant::ArrayOf({Variant(M("ООО Альфа"))});
  rule->m_BegTime = EncodeTime(8, 0, 0);
  rule->m_EndTime = EncodeTime(20, 0, 0);
  rule->m_Days = 0x1F;
  rule->m_DayList.m_Enabled = true;
  // CDate takes day, month and tick: this date is shown as "Февраль, 23", ticked, and 8 March
  // below is unticked.
  rule->m_DayList.m_Dates.emplace_back(CDate(23, 2, true));
  rule->m_DayList.m_Dates.emplace_back(CDate(8, 3, false));
  // SetItem takes the kind, the level and the value; the form shows these two rows as "1.00 =
  // 5.00%" and "10.00 = 1.50p.".
  rule->SetItem(dtPercent, 1, 5);
  rule->SetItem(dtMoney, 10, 1.5);
  return rule;
}

// Members are built in declaration order, so both lists and form_ already exist when the
// constructor body runs. They hold context_ by reference, and the catalogue is only placed in it
// afterwards.
class CompareDiscountFormTest : public ::testing::Test {
protected:
  CompareDiscountFormTest() {
    // Add takes a base code and a name, giving positions 0, 1 and 2 with codes 0, 4 and 108, as
    // kCash, kStatement and kContract say.
    host_.paymentList.Add(0, M("Наличные")).Add(4, M("Ведомость +")).Add(108, M("Договорной"));
    context_.hostRequest = FakeHost::RequestProc;
    // The catalogue is built from the context after the request procedure is in place. It is then
    // stored back into the context, where the lists and the form built from context_ reach it.
    catalogue_ = std::make_unique<CPayment>(context_);
    context_.catalogue = catalogue_.get();
  }

  // Puts one rule in each list, each first built as BaseRule and then changed.
  void Compare(const std::function<void(CDiscount& left, CDiscount& right)>& change) {
    // Each call rebuilds both rules from BaseRule and empties both lists. Every comparison
    // therefore sees one rule per list at index 0, and no earlier change carries over.
    auto left = BaseRule();
    auto right = BaseRule();
    change(*left, *right);
    current_.Clear();
    fresh_.Clear();
    current_.Append(std::move(left));
    fresh_.Append(std::move(right));
    // Compares index 0 of the current list with index 0 of the fresh list, which fills every row
    // and colours the panels.
    form_.ShowRules(0, 0);
  }

  template <typename T>
  T* Child(const char* name) {
    // A missing widget records a failure that carries its name, so a typo in a name shows which
    // lookup failed.
    T* child = form_.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  QString Text(const char* label) { return Child<QLabel>(label)->text(); }
  QColor Colour(const char* panel) {
    // Row marking is read from the panel's Window role, the role the form paints the row
    // background with.
    return Child<QFrame>(panel)->palette().color(QPalette::Window);
  }
  std::set<std::string> PinkRows() {
    std::set<std::string> pink;
    for (const char* panel : kRowPanels) {
      const QColor colour = Colour(panel);
      if (colour == kPink) {
        pink.insert(panel);
      } else {
        EXPECT_EQ(colour, QApplication::palette().color(QPalette::Button)) << panel;
      }
    }
    return pink;
  }
  // One bool per list row, in row order: true where the item's check state is Qt::Checked.
  std::vector<bool> Ticks(const char* list) {
    std::vector<bool> ticks;
    QListWidget* widget = Child<QListWidget>(list);
    for (int i = 0; i < widget->count(); ++i) ticks.push_back(widget->item(i)->checkState() == Qt::Checked);
    return ticks;
  }

  // Records each message box the code asks for instead of showing it; the comparison tests expect
  // it to stay empty.
  platform::RecordingMessageBoxer boxes_;
  FakeHost host_;
  HostContext context_;
  std::unique_ptr<CPayment> catalogue_;
  CDiscountList current_{context_};
  CDiscountList fresh_{context_};
  // Declared last, so it is built after the two lists it is given and destroyed before them.
  TCompareDiscountForm form_{current_, fresh_};
};

struct ColourCase {
  const char* name;
  std::function<void(CDiscount& left, CDiscount& right)> change;
  std::set<std::string> pink;
};

// Each case names the set of panels that must turn pink and no others. An empty set means the two
// rules count as equal in every row.
TEST_F(CompareDiscountFormTest, MarksExactlyTheRowsThatDiffer) {
  const std::vector<ColourCase> cases = {
      {"identical copy", [](CDiscount&, CDiscount&) {}, {}},
      {"one rule disabled", [](CDiscount&, CDiscount& r) { r.m_Enabled = false; }, {"P_Enable"}},
      {"sub-payment only",
       [](CDiscount&, CDiscount& r) { r.m_Params = Variant::ArrayOf({Variant(M("ООО Бета"))}); },
       {"p_VidOpl"}},
      {"Null sub-payment against ВСЕ",
       [](CDiscount& l, CDiscount& r) {
         // A Null sub-payment condition compares equal to one holding "ВСЕ", so no row is marked.
         l.m_Params = Variant::Null();
         r.m_Params = Variant::ArrayOf({Variant(M("ВСЕ"))});
       },
       {}},
      {"sub-payments of a type without sub-types",
       [](CDiscount& l, CDiscount& r) {
         // Both rules use cash, a type without sub-types, so differing sub-payments are ignored.
         l.m_Payment = r.m_Payment = kCash;
         r.m_Params = Variant::ArrayOf({Variant(M("ООО Бета"))});
       },
       {}},
      {"another payment type", [](CDiscount&, CDiscount& r) { r.m_Payment = kContract; }, {"p_VidOpl"}},
      {"another fuel", [](CDiscount&, CDiscount& r) { r.m_Gsm = M("ДТ"); }, {"p_vidGSM"}},
      {"all day as 00:00-23:59 and 00:00-23:59:59",
       [](CDiscount& l, CDiscount& r) {
         // An end of 23:59 and one of 23:59:59 from 00:00 both count as the whole day, so the time
         // row stays unmarked.
         l.m_BegTime = r.m_BegTime = 0;
         l.m_EndTime = EncodeTime(23, 59, 0);
         r.m_EndTime = EncodeTime(23, 59, 59);
       },
       {}},
      {"all day against 00:00-23:58",
       [](CDiscount& l, CDiscount& r) {
         // 00:00 to 23:58 is short of the whole day, so it differs from 00:00 to 23:59.
         l.m_BegTime = r.m_BegTime = 0;
         l.m_EndTime = EncodeTime(23, 59, 0);
         r.m_EndTime = EncodeTime(23, 58, 0);
       },
       {"p_time"}},
      {"another end time", [](CDiscount&, CDiscount& r) { r.m_EndTime = EncodeTime(20, 30, 0); }, {"p_time"}},
      {"every day against all seven days ticked",
       [](CDiscount& l, CDiscount& r) {
         // 0xFF means "every day" and differs from 0x7F with all seven weekdays ticked, although
         // both cover the same days.
         l.m_Days = 0xFF;
         r.m_Days = 0x7F;
       },
       {"p_week"}},
      {"both every day", [](CDiscount& l, CDiscount& r) { l.m_Days = r.m_Days = 0xFF; }, {}},
      {"chosen days differing in Sunday", [](CDiscount&, CDiscount& r) { r.m_Days = 0x5F; }, {"p_week"}},
      {"both day lists in force, one with an extra date",
       [](CDiscount&, CDiscount& r) { r.m_DayList.m_Dates.emplace_back(CDate(9, 5, true)); },
       {"p_days"}},
      {"both day lists in force, a tick differs",
       [](CDiscount&, CDiscount& r) { r.m_DayList.m_Dates[1].m_Checked = true; },
       {"p_days"}},
      {"both day lists in force, same dates in another order",
       [](CDiscount&, CDiscount& r) { std::swap(r.m_DayList.m_Dates[0], r.m_DayList.m_Dates[1]); },
       {}},
      {"neither day list in force, different dates",
       [](CDiscount& l, CDiscount& r) {
         // With neither day list in force, their dates are not compared.
         l.m_DayList.m_Enabled = r.m_DayList.m_Enabled = false;
         r.m_DayList.m_Dates.emplace_back(CDate(9, 5, true));
       },
       {}},
      {"one day list in force", [](CDiscount&, CDiscount& r) { r.m_DayList.m_Enabled = false; }, {"p_days"}},
      {"one more threshold row", [](CDiscount&, CDiscount& r) { r.SetItem(dtLitre, 100, 2); }, {"p_skidki"}},
      {"a threshold value differs", [](CDiscount&, CDiscount& r) { r.SetItem(dtPercent, 1, 6); }, {"p_skidki"}},
  };
  // Compare rebuilds both lists for every case, so the cases are independent of their order.
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.name);
    Compare(c.change);
    EXPECT_EQ(PinkRows(), c.pink);
  }
  // No case may raise a message box.
  EXPECT_THAT(boxes_.Boxes(), ::testing::IsEmpty());
}

TEST_F(CompareDiscountFormTest, ShowsSubPaymentOnlyForTypesWithSubTypes) {
  // The left rule is cash, which has no sub-types. The right rule is the statement payment with a
  // Null condition.
  Compare([](CDiscount& l, CDiscount& r) {
    l.m_Payment = kCash;
    r.m_Params = Variant::Null();
  });
  EXPECT_EQ(Text("lb_VidOpl1"), QStringLiteral("Наличные"));
  EXPECT_EQ(Text("lb_VidOpl2"), QStringLiteral("Ведомость +"));
  // For a type without sub-types, the sub-payment label is hidden and emptied.
  EXPECT_TRUE(Child<QLabel>("lb_VidOpl_p01")->isHidden());
  EXPECT_EQ(Text("lb_VidOpl_p01"), QString());
  EXPECT_FALSE(Child<QLabel>("lb_VidOpl_p02")->isHidden());
  // A Null condition is shown as "ВСЕ".
  EXPECT_EQ(Text("lb_VidOpl_p02"), QStringLiteral("ВСЕ"));
  // Showing a Null condition as "ВСЕ" leaves the rule as it is.
  EXPECT_TRUE(fresh_.Get(0)->m_Params.IsNull());

  // Compare starts again from BaseRule, so the right rule has "ООО Альфа" again, and the left
  // contract payment, which has sub-types, shows it.
  Compare([](CDiscount& l, CDiscount&) { l.m_Payment = kContract; });
  EXPECT_EQ(Text("lb_VidOpl1"), QStringLiteral("Договорной"));
  EXPECT_FALSE(Child<QLabel>("lb_VidOpl_p01")->isHidden());
  EXPECT_EQ(Text("lb_VidOpl_p01"), QStringLiteral("ООО Альфа"));
}

TEST_F(CompareDiscountFormTest, TheBaseCodesKindDecidesWhetherTheSubPaymentShows) {
  // The host reports kinds that contradict the base codes: position 0 (cash) has sub-types, and
  // positions 1 and 2 do not.
  host_.Answer(kRequestPaymentNames,
               FakeHost::Strings({M("Наличные").c_str(), M("Ведомость +").c_str(),
                                  M("Договорной").c_str()}));
  host_.Answer(kRequestPaymentKinds, FakeHost::Integers({pkRulesWithSubtypes, pkRules, pkRules}));
  // Reloads the catalogue's names and kinds from the answers queued above.
  catalogue_->ReloadFromHost();
  // Even so, the comparison goes by base code: the cash side keeps its sub-payment hidden, and the
  // statement side still shows "ООО Альфа".
  Compare([](CDiscount& l, CDiscount&) { l.m_Payment = kCash; });
  EXPECT_TRUE(Child<QLabel>("lb_VidOpl_p01")->isHidden());
  EXPECT_FALSE(Child<QLabel>("lb_VidOpl_p02")->isHidden());
  EXPECT_EQ(Text("lb_VidOpl_p02"), QStringLiteral("ООО Альфа"));
}

TEST_F(CompareDiscountFormTest, ShowsTimeWindows) {
  struct TimeCase {
    TDateTime begin, end;
    QString kind, window;
  };
  // A whole-day window, ending at 23:59 or 23:59:59, is labelled "Круглосуточно" and shown as
  // 00:00 to 00:00. 23:59:30 is not the whole day and is shown with seconds. A window across
  // midnight, 22:00 to 6:30, is shown as entered.
  const std::vector<TimeCase> cases = {
      {0, EncodeTime(23, 59, 0), QStringLiteral("Круглосуточно"), QStringLiteral("с 00:00 по 00:00")},
      {0, EncodeTime(23, 59, 59), QStringLiteral("Круглосуточно"), QStringLiteral("с 00:00 по 00:00")},
      {0, EncodeTime(23, 59, 30), QStringLiteral("Периодически"), QStringLiteral("с 0:00:00 по 23:59:30")},
      {EncodeTime(22, 0, 0), EncodeTime(6, 30, 0), QStringLiteral("Периодически"),
       QStringLiteral("с 22:00:00 по 6:30:00")},
  };
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(c.window.toStdString());
    Compare([&](CDiscount&, CDiscount& r) {
      r.m_BegTime = c.begin;
      r.m_EndTime = c.end;
    });
    EXPECT_EQ(Text("lb_AllTime2"), c.kind);
    EXPECT_EQ(Text("lb_time2"), c.window);
  }
  // Only the right rule changes in the loop, so the left side keeps BaseRule's 8:00 to 20:00
  // window.
  EXPECT_EQ(Text("lb_AllTime1"), QStringLiteral("Периодически"));
  EXPECT_EQ(Text("lb_time1"), QStringLiteral("с 8:00:00 по 20:00:00"));
}

TEST_F(CompareDiscountFormTest, ShowsWeekdaysDayListsAndThresholds) {
  Compare([](CDiscount& l, CDiscount& r) {
    l.m_Days = 0xFF;
    r.m_Days = 0x41;  // Monday and Sunday
    r.m_DayList.m_Enabled = false;
    r.m_DayList.m_Dates.emplace_back(CDate(1, 1, true));  // out of order: shown sorted
  });
  EXPECT_EQ(Text("lb_AllWeek1"), QStringLiteral("Ежедневно"));
  // "Every day" shows the weekday list with all seven rows unticked.
  EXPECT_EQ(Ticks("clb_DayWeek1"), std::vector<bool>(7, false));
  EXPECT_EQ(Text("lb_AllWeek2"), QStringLiteral("В выбранные дни:"));
  // Row 0 is Monday and row 6 is Sunday, matching bits 0x01 and 0x40 of 0x41.
  EXPECT_EQ(Ticks("clb_DayWeek2"), (std::vector<bool>{true, false, false, false, false, false, true}));
  EXPECT_EQ(Child<QListWidget>("clb_DayWeek2")->item(6)->text(), QStringLiteral("Воскресенье"));

  EXPECT_EQ(Text("lb_days1"), QStringLiteral("Список дней активен"));
  EXPECT_EQ(Text("lb_days2"), QStringLiteral("Список дней НЕ активен"));
  QListWidget* days2 = Child<QListWidget>("clb_days2");
  // The day list shows two dates from BaseRule plus 1 January, sorted by month and then by day,
  // and each row keeps its own tick.
  ASSERT_EQ(days2->count(), 3);
  EXPECT_EQ(days2->item(0)->text(), QStringLiteral("Январь, 1"));
  EXPECT_EQ(days2->item(1)->text(), QStringLiteral("Февраль, 23"));
  EXPECT_EQ(days2->item(2)->text(), QStringLiteral("Март, 8"));
  EXPECT_EQ(Ticks("clb_days2"), (std::vector<bool>{true, true, false}));

  // Levels and values are shown with two decimals. A percent row ends in "%", and a money row ends
  // in "p.".
  EXPECT_EQ(Child<QPlainTextEdit>("SkidkiMemo1")->toPlainText(),
            QStringLiteral("1.00 = 5.00%\n10.00 = 1.50p."));
  EXPECT_EQ(Text("lb_Enable1"), QStringLiteral("Активна (включена)"));
  EXPECT_EQ(Text("lb_VidGSM2"), QStringLiteral("АИ-92"));
}

// Both threshold texts hand the focus on with Tab and back with Shift+Tab,
// in the form's order, and take no tab character.
TEST_F(CompareDiscountFormTest, TabAndShiftTabMoveOnFromBothThresholdTexts) {
  using namespace velnor::ui::testing;
  Compare([](CDiscount&, CDiscount&) {});
  // Tab and Shift+Tab are handled only by an active window, so the form is activated first.
  ASSERT_NO_FATAL_FAILURE(ActivateWindowOf(&form_));
  for (const char* name : {"SkidkiMemo1", "SkidkiMemo2"}) {
    SCOPED_TRACE(name);
    auto* memo = Child<QPlainTextEdit>(name);
    const QString text = memo->toPlainText();
    // The widgets the form's focus chain puts after and before the memo; the keys must move the
    // focus to these.
    QWidget* next = NeighbourInTabOrder(memo, true);
    QWidget* previous = NeighbourInTabOrder(memo, false);
    ASSERT_NE(next, nullptr);
    ASSERT_NE(previous, nullptr);

    // With false the key is Tab, so focus must reach the next widget. With true it is Shift+Tab,
    // so focus must reach the previous one.
    EXPECT_EQ(NameOf(FocusAfterKey(memo, false)), NameOf(next));
    EXPECT_EQ(NameOf(FocusAfterKey(memo, true)), NameOf(previous));
    // The text is unchanged, so neither key inserted a tab character.
    EXPECT_EQ(memo->toPlainText(), text);
  }
}

// Adds a module log written into a temporary directory, started for each test and stopped when it
// ends.
class CompareDiscountLogTest : public CompareDiscountFormTest {
protected:
  // Start joins the base path and the extension, so the file read by LogText is ui_tests.LOG in
  // dir_.
  CompareDiscountLogTest() { ModuleLog().Start(dir_ / "ui_tests", ".LOG"); }
  ~CompareDiscountLogTest() override { ModuleLog().Stop(); }

  std::string LogText() { return ReadFileBytes(dir_ / "ui_tests.LOG"); }

  TempDir dir_;
};

TEST_F(CompareDiscountLogTest, AFailureStopsTheFillingAndGoesToTheLogOnly) {
  // A first, good comparison leaves "ДТ" in the right fuel label and marks the fuel row.
  Compare([](CDiscount&, CDiscount& r) { r.m_Gsm = M("ДТ"); });
  ASSERT_EQ(Text("lb_VidGSM2"), QStringLiteral("ДТ"));

  // The right rule names a payment position the host does not have: activity
  // is filled, the fuel row keeps what the last comparison showed.
  Compare([](CDiscount&, CDiscount& r) {
    r.m_Enabled = false;
    // Position 7 is past the host list's three entries, so filling stops after the activity row.
    r.m_Payment = 7;
  });
  EXPECT_EQ(Text("lb_Enable2"), QStringLiteral("НЕ активна"));
  EXPECT_EQ(Text("lb_VidGSM2"), QStringLiteral("ДТ"));
  // The fuel row still has the colour of the previous comparison, as well as its text.
  EXPECT_EQ(Colour("p_vidGSM"), kPink);

  // A position outside a rule list.
  form_.ShowRules(0, 3);

  const std::string prefix = M("Ошибка сравнения скидок: ");
  const std::string log = LogText();
  // The log must hold exactly two entries, in the order of the failures. Each entry is "# ", a
  // time stamp, "[]", the prefix and the message, ending in CRLF. A CRLF may come first. The
  // second entry's stamp is matched only by its width of 14 characters, the same as the first
  // stamp's pattern.
  EXPECT_THAT(log, ::testing::MatchesRegex("(\r\n)?"
                                           "# [0-9]{2}\\.[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} \\[\\] " +
                                           prefix + "Payment position 7 is outside the host payment "
                                                    "list \\(3 entries\\)\r\n"
                                                    "# .{14} \\[\\] " +
                                           prefix + "List index out of bounds \\(3\\)\r\n"));
  // Neither failure reaches a message box.
  EXPECT_THAT(boxes_.Boxes(), ::testing::IsEmpty());
}

TEST_F(CompareDiscountFormTest, LaysOutTheRowsInOrder) {
  struct Row {
    const char* header;
    QString caption;
    const char* panel;
    int height;
  };
  // Each row is an 18-pixel header above its panel, stacked from 0 in this order: for example,
  // Header1 is at 0, P_Enable at 18, and Header2 at 38.
  const std::vector<Row> rows = {
      {"Header1", QStringLiteral("Активность"), "P_Enable", 20},
      {"Header2", QStringLiteral("Вид оплаты"), "p_VidOpl", 34},
      {"Header3", QStringLiteral("Вид ГСМ"), "p_vidGSM", 20},
      {"Header4", QStringLiteral("Пороговые бонусы и скидки"), "p_skidki", 153},
      {"Header5", QStringLiteral("Время действия (в определенные дни) "), "p_week", 123},
      {"Header6", QStringLiteral("Время действия (в течении суток)"), "p_time", 36},
      {"Header7", QStringLiteral("Время действия (по дням недели)"), "p_days", 223},
  };
  // After the loop, top is the sum of seven 18-pixel headers and all panel heights: 126 + 609 =
  // 735. The scroll area's content must be exactly that tall.
  int top = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.panel);
    QLabel* header = Child<QLabel>(row.header);
    EXPECT_EQ(header->text(), row.caption);
    EXPECT_EQ(header->geometry(), QRect(0, top, 432, 18));
    EXPECT_EQ(header->palette().color(QPalette::Window), QColor(240, 251, 255));
    EXPECT_TRUE(header->font().bold());
    EXPECT_EQ(header->font().pixelSize(), 13);
    top += 18;
    EXPECT_EQ(Child<QFrame>(row.panel)->geometry(), QRect(0, top, 432, row.height));
    top += row.height;
  }
  // The left-hand value labels are right-aligned and end at x 210. The right-hand column starts at
  // 229.
  for (const char* left : {"lb_Enable1", "lb_VidOpl_p01", "lb_time1", "lb_days1"}) {
    EXPECT_EQ(Child<QLabel>(left)->geometry().right() + 1, 210) << left;
    EXPECT_TRUE(Child<QLabel>(left)->alignment() & Qt::AlignRight) << left;
  }
  EXPECT_EQ(Child<QLabel>("lb_VidGSM2")->x(), 229);
  EXPECT_EQ(Child<QPlainTextEdit>("SkidkiMemo2")->geometry(), QRect(229, 6, 145, 137));
  EXPECT_EQ(Child<QListWidget>("clb_days1")->geometry(), QRect(48, 15, 162, 202));
  EXPECT_EQ(Child<QScrollArea>("ScrollBox1")->widget()->height(), top);
  EXPECT_TRUE(Child<QScrollArea>("ScrollBox1")->verticalScrollBar()->hasTracking());
  EXPECT_EQ(form_.windowTitle(), QStringLiteral("Сравнение скидок"));
  EXPECT_EQ(form_.size(), QSize(452, 511));
  // Equal minimum and maximum widths fix the width, while the height may shrink down to 400.
  EXPECT_EQ(form_.minimumWidth(), form_.maximumWidth());
  EXPECT_EQ(form_.minimumHeight(), 400);
  EXPECT_EQ(Child<QLabel>("Legend2")->palette().color(QPalette::Window), kPink);
}

TEST_F(CompareDiscountFormTest, TabGoesRowByRowTheLeftSideFirst) {
  std::vector<QString> order;
  QWidget* widget = &form_;
  // Walks the whole focus chain once, from the form back round to itself, keeping the
  // tab-focusable widgets other than the scroll area.
  do {
    widget = widget->nextInFocusChain();
    if ((widget->focusPolicy() & Qt::TabFocus) && !qobject_cast<QScrollArea*>(widget))
      order.push_back(widget->objectName());
  } while (widget != &form_);
  const std::vector<QString> expected = {"SkidkiMemo1",  "SkidkiMemo2", "clb_DayWeek1",
                                         "clb_DayWeek2", "clb_days1",   "clb_days2"};
  // The first six tab stops must be the pairs left then right, row by row. Any further widgets may
  // follow.
  ASSERT_GE(order.size(), expected.size());
  EXPECT_EQ(std::vector<QString>(order.begin(), order.begin() + 6), expected);
}

// Modal showing as the main dialog does it; the button and Esc both close.
TEST_F(CompareDiscountFormTest, ClosesWithTheButtonAndWithEscape) {
  Compare([](CDiscount&, CDiscount&) {});
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Esc" : "Закрыть");
    // A zero-delay timer fires only once exec's event loop runs, so the click or the Esc key
    // reaches the modal dialog.
    QTimer::singleShot(0, &form_, [&] {
      if (escape) {
        QTest::keyClick(&form_, Qt::Key_Escape);
      } else {
        QTest::mouseClick(Child<QPushButton>("BitBtn1"), Qt::LeftButton);
      }
    });
    // Bounds the wait should the dialog not close.
    QTimer bound;
    bound.setSingleShot(true);
    // If the dialog does not close, done(-1) ends exec after 5000 ms. The result -1 then fails the
    // check instead of hanging the test.
    QObject::connect(&bound, &QTimer::timeout, &form_, [&] { form_.done(-1); });
    bound.start(5000);
    // Both the button and Esc end the dialog as rejected.
    EXPECT_EQ(form_.exec(), QDialog::Rejected);
  }
}

TEST_F(CompareDiscountFormTest, RemembersItsPlacement) {
  // The form is placed, sized and closed. A second form on the same lists must then open with that
  // position and size, which are saved in the per-process settings directory set up in
  // qt_test_main.cpp.
  form_.show();
  form_.move(140, 90);
  form_.resize(452, 450);
  form_.close();

  TCompareDiscountForm another(current_, fresh_);
  another.show();
  EXPECT_EQ(another.pos(), QPoint(140, 90));
  EXPECT_EQ(another.size(), QSize(452, 450));
  another.close();
}

}  // namespace
}  // namespace velnor::ui
