// SPDX-License-Identifier: MIT
// The discount test dialog driven through its controls: the result texts,
// the rule list the radio buttons choose, the test clock while it is shown,
// the caption, and the sub-type box with its sources and failures.
#include "ui/discount_test_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/discount_list.h"
#include "engine/texts.h"
#include "fake_host.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "support/host_context.h"
#include "support/payment_catalogue.h"
#include "temp_dir.h"
#include "velnor7/cp1251.h"

namespace velnor::ui {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using velnor::testing::FakeHost;
using velnor::testing::HostCall;
using velnor::testing::TempDir;

// This file is compiled without the CP1251 charset: module text from UTF-8.
std::string M(const char* utf8) { return Utf8ToCp1251(utf8); }

// Builds a zero-based Variant array whose upper bound is the count minus one, so {"АИ-92", "ДТ"}
// gives bounds 0..1, and converts each entry to CP1251 the way the host sends names; an empty list
// gives upper bound -1.
Variant Names(std::initializer_list<const char*> utf8) {
  Variant names = Variant::Array(0, static_cast<int>(utf8.size()) - 1);
  int i = 0;
  for (const char* name : utf8) names[i++] = Variant(M(name));
  return names;
}

// Positions in the host payment list of the fixture.
constexpr int kCash = 0;       // code 0, no sub-types
constexpr int kStatement = 2;  // code 4, sub-types

// A rule for every fuel, day and minute with one row from level 0.
std::unique_ptr<CDiscount> Rule(int payment, uint8_t type, long double value,
                                const char* subType = nullptr) {
  // The day mask 0xFF sets every bit, the span from 0 to 23:59 covers the day, and the fuel is
  // kAllText; with no sub-type the parameters are Null, otherwise a one-element array holding the
  // CP1251 name.
  auto rule = std::make_unique<CDiscount>();
  rule->m_Payment = payment;
  rule->m_Gsm = kAllText;
  rule->m_Params = subType ? Variant::ArrayOf({Variant(M(subType))}) : Variant::Null();
  rule->m_BegTime = 0;
  rule->m_EndTime = EncodeTime(23, 59, 0);
  rule->m_Days = 0xFF;
  rule->SetItem(type, 0, value);
  return rule;
}

// Members are destroyed in reverse order, so form_ goes first and the boxer, host, clock and
// context outlive the catalogue, the lists and the dialog that use them.
class TestFormTest : public ::testing::Test {
protected:
  // The payment list holds codes 0, 1, 4 and 8, and the host answers fuel names and the sub-types
  // of code 4; the catalogue is built from the context before its pointer is stored back into it,
  // and SetRuleLists gets the list for rb_AZS first and the one for rb_Office second.
  TestFormTest() {
    host_.paymentList.Add(0, M("Наличные"))
        .Add(1, M("Платеж. терминал"))
        .Add(4, M("Ведомость +"))
        .Add(8, M("Договорной"));
    host_.Answer(kRequestFuelNames, Names({"АИ-92", "ДТ"}));
    host_.Answer(kRequestSubTypes, 4, Names({"ООО Альфа", "ООО Бета"}));
    context_.hostRequest = FakeHost::RequestProc;
    context_.clock = &clock_;
    catalogue_ = std::make_unique<CPayment>(context_);
    context_.catalogue = catalogue_.get();
    form_.SetRuleLists(current_, fresh_);
  }
  // Hiding resets the context's test-clock flag the same way the tests see it, even when a test
  // leaves the dialog shown.
  ~TestFormTest() override { form_.hide(); }

  // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
  // void; the message names the missing control.
  template <typename T>
  T* Child(const char* name) {
    T* child = form_.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  // Joins the label and value texts with '|', so "Скидка: " and "5.00 %" become "Скидка: |5.00 %".
  QString Result() {
    return Child<QLabel>("StaticText1")->text() + QLatin1Char('|') +
           Child<QLabel>("StaticText2")->text();
  }
  // A change of the litres runs the calculation.
  void ChangeLitres() {
    // Adding one always changes the value, so the change signal fires; this depends on staying
    // below the 10000 maximum, where setValue would clamp and emit nothing.
    QDoubleSpinBox* litres = Child<QDoubleSpinBox>("RxSpinEdit1");
    litres->setValue(litres->value() + 1);
  }
  // The ASSERT returns only from this helper, so a missing entry is reported and the test carries
  // on.
  void ChoosePayment(const char* utf8) {
    QComboBox* payment = Child<QComboBox>("PaymentCB");
    const int index = payment->findText(QString::fromUtf8(utf8));
    ASSERT_GE(index, 0) << utf8;
    payment->setCurrentIndex(index);
  }
  QStringList Items(const char* combo) {
    QStringList items;
    QComboBox* box = Child<QComboBox>(combo);
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
  }

  // The fixed clock's moment; the caption shows it to the minute, hour:minute then day.month.year,
  // and drops the seconds.
  const TDateTime kNow = EncodeDate(2026, 12, 6) + EncodeTime(17, 45, 10);
  platform::RecordingMessageBoxer boxes_;
  FakeHost host_;
  platform::FixedClock clock_{kNow};
  HostContext context_;
  std::unique_ptr<CPayment> catalogue_;
  CDiscountList current_{context_};
  CDiscountList fresh_{context_};
  TTestForm form_;
};

TEST_F(TestFormTest, ShowsTheRowOfTheBestRule) {
  struct ResultCase {
    const char* name;
    uint8_t type;
    long double value;
    QString result;
  };
  // Values are shown with two decimals, and the row type picks the suffix; a litre row also
  // switches the label from discount to bonus.
  const std::vector<ResultCase> cases = {
      {"percent", dtPercent, 5, QStringLiteral("Скидка: |5.00 %")},
      {"money", dtMoney, 1.2L, QStringLiteral("Скидка: |1.20 р.")},
      {"bonus litres", dtLitre, 1.5L, QStringLiteral("Бонус: |1.50 л.")},
      {"two-digit percent", dtPercent, 12.5L, QStringLiteral("Скидка: |12.50 %")},
  };
  form_.show();
  ChangeLitres();
  // With no rule in the list, the calculation shows the "none" text.
  EXPECT_EQ(Result(), QStringLiteral("Скидка: |нет"));
  for (const ResultCase& c : cases) {
    SCOPED_TRACE(c.name);
    current_.Clear();
    current_.Append(Rule(kCash, c.type, c.value));
    ChangeLitres();
    EXPECT_EQ(Result(), c.result);
  }
  // A row type the dialog has no text for leaves the texts as they were.
  current_.Clear();
  current_.Append(Rule(kCash, 7, 3));
  ChangeLitres();
  EXPECT_EQ(Result(), cases.back().result);
  // No case, the unknown type included, brings up a message box.
  EXPECT_THAT(boxes_.Boxes(), IsEmpty());
}

TEST_F(TestFormTest, RadioButtonsChooseTheRuleList) {
  // The rb_AZS button selects current_ and rb_Office selects fresh_, so each list holds a rule
  // with a different result.
  current_.Append(Rule(kCash, dtPercent, 5));
  fresh_.Append(Rule(kCash, dtMoney, 1.2L));
  form_.show();
  ChangeLitres();
  EXPECT_EQ(Result(), QStringLiteral("Скидка: |5.00 %"));
  // Clicked on the button's own text.
  QTest::mouseClick(Child<QRadioButton>("rb_Office"), Qt::LeftButton, {}, QPoint(10, 8));
  // The click both checks the button and recalculates at once, with no change of litres needed.
  EXPECT_TRUE(Child<QRadioButton>("rb_Office")->isChecked());
  EXPECT_EQ(Result(), QStringLiteral("Скидка: |1.20 р."));
  QTest::mouseClick(Child<QRadioButton>("rb_AZS"), Qt::LeftButton, {}, QPoint(10, 8));
  EXPECT_EQ(Result(), QStringLiteral("Скидка: |5.00 %"));
}

TEST_F(TestFormTest, MatchesAtThePickedMomentAndShowsItInTheCaption) {
  // A rule limited to 8:00–12:00: kNow at 17:45 falls outside it, and the picked 10:05 falls
  // inside.
  auto morning = Rule(kCash, dtPercent, 5);
  morning->m_BegTime = EncodeTime(8, 0, 0);
  morning->m_EndTime = EncodeTime(12, 0, 0);
  current_.Append(std::move(morning));

  EXPECT_EQ(form_.windowTitle(), QStringLiteral("Тест скидок"));
  form_.show();
  // Showing sets the flag and the pickers but calculates nothing.
  EXPECT_TRUE(context_.testClockSet);
  EXPECT_EQ(context_.testClock, 0);
  EXPECT_EQ(form_.windowTitle(), QStringLiteral("Тест скидок"));
  EXPECT_EQ(Result(), QStringLiteral("Скидка: |??? %"));

  ChangeLitres();
  // The first calculation takes its moment from the pickers, which showing filled from the clock,
  // so the test clock becomes kNow.
  EXPECT_EQ(context_.testClock, kNow);
  EXPECT_EQ(form_.windowTitle(), QStringLiteral("17:45 06.12.2026"));
  EXPECT_EQ(Result(), QStringLiteral("Скидка: |нет"));

  // Each picker change recalculates on its own; the moment is the date plus the time with zero
  // seconds, 10:05:00 here.
  Child<QTimeEdit>("DateTimePicker2")->setTime(QTime(10, 5));
  Child<QDateEdit>("DateTimePicker1")->setDate(QDate(2027, 1, 2));
  EXPECT_EQ(context_.testClock, EncodeDate(2027, 1, 2) + EncodeTime(10, 5, 0));
  EXPECT_EQ(form_.windowTitle(), QStringLiteral("10:05 02.01.2027"));
  EXPECT_EQ(Result(), QStringLiteral("Скидка: |5.00 %"));
  // Matching elsewhere in the module sees the test moment too.
  EXPECT_EQ(context_.Moment(), context_.testClock);

  // Hiding clears the flag, and Moment falls back to the fixed clock.
  form_.hide();
  EXPECT_FALSE(context_.testClockSet);
  EXPECT_EQ(context_.Moment(), kNow);

  // The next showing keeps the texts and the caption of the last calculation.
  clock_.Set(kNow + 1);
  form_.show();
  EXPECT_TRUE(context_.testClockSet);
  EXPECT_EQ(form_.windowTitle(), QStringLiteral("10:05 02.01.2027"));
  EXPECT_EQ(Result(), QStringLiteral("Скидка: |5.00 %"));
  // The pickers are refilled from the clock: kNow + 1 is one TDateTime day later, so the date
  // moves to the 7th while the time keeps 17:45:10.
  EXPECT_EQ(Child<QDateEdit>("DateTimePicker1")->date(), QDate(2026, 12, 7));
  EXPECT_EQ(Child<QTimeEdit>("DateTimePicker2")->time(), QTime(17, 45, 10));
}

// The moment's time box overtypes the hour, then the minutes, from the
// focus on; the seconds stay.
TEST_F(TestFormTest, TypedDigitsOvertypeTheHourThenTheMinutes) {
  const struct {
    const char* typed;
    QTime result;
  } cases[] = {{"21", QTime(21, 45, 10)}, {"2130", QTime(21, 30, 10)}, {"0705", QTime(7, 5, 10)}};
  form_.show();
  // Key clicks reach the picker only in an active window, so the test waits for activation before
  // typing.
  form_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  QTimeEdit* picker = Child<QTimeEdit>("DateTimePicker2");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Focus leaves and then returns to the picker, so each case starts with a fresh focus-in on
    // the hour section and the same 17:45:10.
    Child<QComboBox>("PaymentCB")->setFocus();
    picker->setTime(QTime(17, 45, 10));
    picker->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(picker->hasFocus());
    QTest::keyClicks(picker, QLatin1String(c.typed));
    EXPECT_EQ(picker->time(), c.result);
  }
}

// Modal showing as the main dialog does it; every way out clears the flag.
TEST_F(TestFormTest, ClosingClearsTheTestClockFlag) {
  // Each way closes the dialog differently, and every one must end exec with Rejected.
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"Выход", [&] { QTest::mouseClick(Child<QPushButton>("BitBtn1"), Qt::LeftButton); }},
      {"Esc", [&] { QTest::keyClick(&form_, Qt::Key_Escape); }},
      {"close box", [&] { form_.close(); }},
  };
  for (const auto& [name, closeIt] : ways) {
    SCOPED_TRACE(name);
    bool setWhileShown = false;
    // A zero-delay shot runs once exec's event loop starts; it records the flag while the dialog
    // is modal and then closes it.
    QTimer::singleShot(0, &form_, [&] {
      setWhileShown = context_.testClockSet;
      closeIt();
    });
    // Bounds the wait should the dialog not close.
    QTimer bound;
    bound.setSingleShot(true);
    // On timeout, done(-1) makes exec return -1, which fails the Rejected check instead of
    // hanging; the bound timer is destroyed, and so stopped, at the end of each pass.
    QObject::connect(&bound, &QTimer::timeout, &form_, [&] { form_.done(-1); });
    bound.start(5000);
    EXPECT_EQ(form_.exec(), QDialog::Rejected);
    EXPECT_TRUE(setWhileShown);
    EXPECT_FALSE(context_.testClockSet);
  }
}

TEST_F(TestFormTest, ShowingFillsTheListsWithoutCalculating) {
  form_.show();
  // Code 1 is not offered, and the other three keep the host's order with cash selected.
  EXPECT_EQ(Items("PaymentCB"),
            (QStringList{QStringLiteral("Наличные"), QStringLiteral("Ведомость +"),
                         QStringLiteral("Договорной")}));
  EXPECT_EQ(Child<QComboBox>("PaymentCB")->currentText(), QStringLiteral("Наличные"));
  // The fuel box starts with the "all" entry, followed by the host's fuel names.
  EXPECT_EQ(Items("ComboBox1"),
            (QStringList{QStringLiteral("ВСЕ"), QStringLiteral("АИ-92"), QStringLiteral("ДТ")}));
  EXPECT_EQ(Child<QComboBox>("ComboBox1")->currentText(), QStringLiteral("ВСЕ"));
  EXPECT_TRUE(Child<QComboBox>("Param0CB")->isHidden());
  // Showing does not ask the host for sub-types; the box stays hidden for cash.
  EXPECT_THAT(host_.Calls(), Not(Contains(HostCall{kRequestSubTypes, 4})));
  EXPECT_EQ(Child<QDoubleSpinBox>("RxSpinEdit1")->maximum(), 10000.0);
}

TEST_F(TestFormTest, SubTypeBoxFollowsThePaymentType) {
  // A cash rule that matches only the sub-type "ООО Бета", which is index 2 once the sub-type box
  // is filled.
  current_.Append(Rule(kCash, dtPercent, 7, "ООО Бета"));
  form_.show();
  ChoosePayment("Ведомость +");
  QComboBox* subTypes = Child<QComboBox>("Param0CB");
  EXPECT_FALSE(subTypes->isHidden());
  EXPECT_EQ(Items("Param0CB"), (QStringList{QStringLiteral("ВСЕ"), QStringLiteral("ООО Альфа"),
                                            QStringLiteral("ООО Бета")}));
  EXPECT_EQ(subTypes->currentText(), QStringLiteral("ВСЕ"));
  EXPECT_THAT(host_.Calls(), Contains(HostCall{kRequestSubTypes, 4}));
  // A change of payment type runs a calculation, which sets the caption to the moment.
  EXPECT_EQ(form_.windowTitle(), QStringLiteral("17:45 06.12.2026"));  // it calculated

  // Choosing cash afterwards hides the box, but the selected "ООО Бета" is still passed to the
  // calculation.
  subTypes->setCurrentIndex(2);
  ChoosePayment("Наличные");
  EXPECT_TRUE(subTypes->isHidden());
  // The hidden box's sub-type still goes along and meets the rule.
  EXPECT_EQ(Result(), QStringLiteral("Скидка: |7.00 %"));
  EXPECT_THAT(boxes_.Boxes(), IsEmpty());
}

class ScopedEnv {
public:
  // Overwrites any earlier value and unsets the variable on destruction rather than restoring it;
  // name_ must outlive the object, so callers pass string literals.
  ScopedEnv(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
  ~ScopedEnv() { unsetenv(name_); }

private:
  const char* name_;
};

TEST_F(TestFormTest, InOfficeModeSubTypesComeFromTheDatabase) {
  TempDir dir;
  const auto file = dir / "azs.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // Code 8 reads OrgDog rows with VidOplat 8, and code 4 reads vdContractor rows with IsDelete 0;
  // the row with 108 and the deleted one must not appear.
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE OrgDog(Name TEXT, VidOplat INTEGER);"
                         "INSERT INTO OrgDog VALUES('Договор 2', 8);"
                         "INSERT INTO OrgDog VALUES('Договор 1', 8);"
                         "INSERT INTO OrgDog VALUES('Договор 2', 8);"
                         "INSERT INTO OrgDog VALUES('Чужой', 108);"
                         "CREATE TABLE vdContractor(Name TEXT, IsDelete BOOLEAN, VidOplat INTEGER);"
                         "INSERT INTO vdContractor VALUES('Гамма', 0, 4);"
                         "INSERT INTO vdContractor VALUES('Удалённый', 1, 4);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // The setup connection is closed before the dialog reads the file.
  sqlite3_close(db);
  const ScopedEnv env("VELNOR_DB_AZS", file.string());
  context_.officeMode = true;

  form_.show();
  ChoosePayment("Договорной");
  // The repeated "Договор 2" appears once, and the first-seen order is kept ahead of "Договор 1".
  EXPECT_EQ(Items("Param0CB"), (QStringList{QStringLiteral("ВСЕ"), QStringLiteral("Договор 2"),
                                            QStringLiteral("Договор 1")}));
  ChoosePayment("Ведомость +");
  EXPECT_EQ(Items("Param0CB"), (QStringList{QStringLiteral("ВСЕ"), QStringLiteral("Гамма")}));
  // In office mode the host is never asked for sub-types.
  EXPECT_THAT(host_.Calls(), Not(Contains(HostCall{kRequestSubTypes, 4})));
  EXPECT_THAT(boxes_.Boxes(), IsEmpty());
}

TEST_F(TestFormTest, AHostWithoutSubTypesOffersOnlyAll) {
  TempDir dir;
  // A database that cannot be opened: asking it would show an error box.
  const ScopedEnv env("VELNOR_DB_AZS", (dir / "missing.db").string());
  // A Null answer leaves only the "all" entry, yet the box stays visible because code 4 has
  // sub-types.
  host_.Answer(kRequestSubTypes, 4, Variant::Null());
  form_.show();
  ChoosePayment("Ведомость +");
  EXPECT_FALSE(Child<QComboBox>("Param0CB")->isHidden());
  EXPECT_EQ(Items("Param0CB"), QStringList{QStringLiteral("ВСЕ")});
  EXPECT_THAT(host_.Calls(), Contains(HostCall{kRequestSubTypes, 4}));
  // No error box appears, so in host mode the missing database is never opened.
  EXPECT_THAT(boxes_.Boxes(), IsEmpty());
}

// The sub-type box follows the base code's kind, whatever kind the host
// reports for the payment type.
TEST_F(TestFormTest, TheBaseCodesKindDecidesTheSubTypeBox) {
  host_.Answer(kRequestPaymentNames,
               Names({"Наличные", "Платеж. терминал", "Ведомость +", "Договорной"}));
  host_.Answer(kRequestPaymentKinds,
               FakeHost::Integers({pkRulesWithSubtypes, pkOwnPrice, pkRules, pkRulesWithSubtypes}));
  // The reload happens before showing, which fills the payment box from the reloaded catalogue.
  catalogue_->ReloadFromHost();
  form_.show();
  ChoosePayment("Ведомость +");
  EXPECT_FALSE(Child<QComboBox>("Param0CB")->isHidden());
  EXPECT_EQ(Items("Param0CB"), (QStringList{QStringLiteral("ВСЕ"), QStringLiteral("ООО Альфа"),
                                            QStringLiteral("ООО Бета")}));
  ChoosePayment("Наличные");
  EXPECT_TRUE(Child<QComboBox>("Param0CB")->isHidden());
  EXPECT_THAT(boxes_.Boxes(), IsEmpty());
}

TEST_F(TestFormTest, AFailedSubTypeQueryIsShownAndCalculatesNothing) {
  TempDir dir;
  // In office mode the database case opens this missing file; the host failure from the first case
  // stays armed in the second.
  const ScopedEnv env("VELNOR_DB_AZS", (dir / "missing.db").string());
  struct FailureCase {
    const char* name;
    std::function<void()> arrange;
    std::string message;
  };
  const std::vector<FailureCase> cases = {
      {"host request", [&] { host_.Fail(kRequestSubTypes, M("нет связи с сервером")); },
       M("нет связи с сервером")},
      {"database", [&] { context_.officeMode = true; }, "Database alias \"azs\""},
  };
  form_.show();
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Choosing cash records the caption and texts that the failed query must leave unchanged.
    ChoosePayment("Наличные");
    const QString caption = form_.windowTitle();
    const QString result = Result();
    c.arrange();
    // Boxes from earlier steps are dropped, so exactly one new error box is counted.
    boxes_.ClearBoxes();
    ChoosePayment("Ведомость +");
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_THAT(boxes_.Boxes()[0].text, HasSubstr(c.message));
    EXPECT_EQ(boxes_.Boxes()[0].icon, platform::MbIcon::Error);
    EXPECT_EQ(boxes_.Boxes()[0].buttons, platform::MbButtons::Ok);
    // After a failure the box offers only the "all" entry, and caption and texts stay as they
    // were, which shows that no calculation ran.
    EXPECT_EQ(Items("Param0CB"), QStringList{QStringLiteral("ВСЕ")});
    EXPECT_EQ(form_.windowTitle(), caption);
    EXPECT_EQ(Result(), result);
  }
}

TEST_F(TestFormTest, RemembersItsScreenPosition) {
  form_.show();
  // Moving and then hiding stores the position that a new dialog reuses when it is shown.
  form_.move(60, 70);
  form_.hide();

  TTestForm another;
  // A second dialog with the same lists opens where the first one was left.
  another.SetRuleLists(current_, fresh_);
  another.show();
  EXPECT_EQ(another.pos(), QPoint(60, 70));
  another.hide();
}

}  // namespace
}  // namespace velnor::ui
