// SPDX-License-Identifier: MIT
// The rule editor driven through its widgets: a fake host with five payment
// types (two with sub-types), two fuel grades and sub-type answers, the
// message boxes recorded. This file is UTF-8; the module's text is CP1251.
#include "ui/rule_editor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/compare_time.h"
#include "engine/discount_list.h"
#include "engine/rule_builder.h"
#include "engine/texts.h"
#include "fake_host.h"
#include "platform/message_box.h"
#include "support/payment_catalogue.h"
#include "temp_dir.h"
#include "chart/qt_text.h"
#include "ui/tab_focus.h"
#include "velnor7/cp1251.h"

namespace velnor::ui {
namespace {

using platform::MbButtons;
using platform::MbIcon;
using platform::MbResult;
using platform::MessageBoxRequest;
using platform::RecordingMessageBoxer;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using velnor::testing::FakeHost;
using velnor::testing::HostCall;
using velnor::testing::MakeRule;
using velnor::testing::SubType;
using velnor::testing::TempDir;
using velnor::ui::testing::ActivateWindowOf;
using velnor::ui::testing::FocusAfterKey;
using velnor::ui::testing::NameOf;
using velnor::ui::testing::NeighbourInTabOrder;

// Module text (CP1251) and Qt text of a UTF-8 literal.
std::string M(const char* utf8) { return Utf8ToCp1251(utf8); }
// Qt string of a UTF-8 literal, for comparison with widget text.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// A Variant array with bounds 0 to size - 1 holding each name in CP1251, the shape the fixture
// uses for host answers of names.
Variant Names(std::initializer_list<const char*> utf8) {
  Variant array = Variant::Array(0, static_cast<int>(utf8.size()) - 1);
  int i = 0;
  for (const char* name : utf8) array[i++] = Variant(M(name));
  return array;
}

// Typed as the keyboard types it; QTest's own typing knows Latin letters only.
void Type(QWidget* widget, const QString& text) {
  for (const QChar ch : text) {
    // Key_unknown with the character as its text makes the widget insert that character, including
    // Cyrillic letters.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(widget, &release);
  }
}

QStringList Items(const QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

QStringList Rows(const QListWidget* list) {
  QStringList rows;
  for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
  return rows;
}

// Texts of the checked rows only, in row order.
QStringList TickedRows(const QListWidget* list) {
  QStringList rows;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked) rows << list->item(i)->text();
  return rows;
}

QStringList Utf8List(std::initializer_list<const char*> texts) {
  QStringList list;
  for (const char* text : texts) list << Q(text);
  return list;
}

// The eleven dates a new rule's day list holds, in the sorted order the editor shows them.
const QStringList kDefaultDates = Utf8List(
    {"Январь, 1", "Январь, 2", "Январь, 7", "Февраль, 23", "Март, 8", "Май, 1", "Май, 2", "Май, 9",
     "Июнь, 12", "Ноябрь, 7", "Декабрь, 12"});

// A box as the operator reads it: UTF-8 text and caption, buttons, icon, flags.
using Shown = std::tuple<std::string, std::string, MbButtons, MbIcon, unsigned>;
// Converts the recorded CP1251 text and caption to UTF-8, so expected boxes can be written as
// literals of this file.
Shown ShownBox(const MessageBoxRequest& box) {
  return {Cp1251ToUtf8(box.text), Cp1251ToUtf8(box.caption), box.buttons, box.icon, box.flags};
}
// An expected box; by default it has an Ok button, no icon and no flags.
Shown Box(const char* text, const char* caption, MbButtons buttons = MbButtons::Ok,
          MbIcon icon = MbIcon::None, unsigned flags = platform::kMbNone) {
  return {text, caption, buttons, icon, flags};
}

// Kept as long double so the stored values, for example 1.5L, are compared exactly.
struct Row {
  long double level;
  long double value;
  int type;
  bool operator==(const Row&) const = default;
};
std::vector<Row> RowsOf(const CDiscount& rule) {
  std::vector<Row> rows;
  for (const CDiscountItem& item : rule.m_Items) rows.push_back({item.m_Level, item.m_Value, item.m_Type});
  return rows;
}

// A host whose payment list fails when read, as a broken host would.
class FailingPaymentList : public HostPaymentList {
public:
  // A count of 1 makes the list look non-empty, so reading position 0 reaches the throwing Code or
  // Name.
  int Count() const override { return 1; }
  int32_t Code(int) const override { throw Exception("payment list gone"); }
  std::string Name(int) const override { throw Exception("payment list gone"); }
};

class ItemConfigTest : public ::testing::Test {
protected:
  // Host payment list positions: 0 "Ведомость +" (code 4, sub-types),
  // 1 "Наличные", 2 "Терминал" (own price: no rules), 3 "Договорной" (code
  // 8, sub-types), 4 "Безналичные".
  ItemConfigTest() {
    // Add takes a base code and a name. Position and code differ here: for example, "Договорной"
    // is position 3 with code 8. "Терминал" is never offered, so combo index and position differ
    // too.
    host.paymentList.Add(4, M("Ведомость +"))
        .Add(0, M("Наличные"))
        .Add(1, M("Терминал"))
        .Add(8, M("Договорной"))
        .Add(3, M("Безналичные"));
    context.hostRequest = &FakeHost::RequestProc;
    catalogue = std::make_unique<CPayment>(context);
    context.catalogue = catalogue.get();
    // The fuel names and the sub-type names, answered by base code: 4 for "Ведомость +" and 8 for
    // "Договорной".
    host.Answer(kRequestFuelNames, Names({"АИ-92", "ДТ"}));
    host.Answer(kRequestSubTypes, 4, Names({"ООО Альфа", "ООО Бета"}));
    host.Answer(kRequestSubTypes, 8, Names({"Договор 1"}));
    // Built only after the host answers are queued. The editor is handed `current`, and a rule
    // prepared from that list is shown read-only (ARuleInForceIsOnlyShown).
    dialog = std::make_unique<TfmItemConfig>(current);
  }

  template <class Widget>
  Widget* Child(const char* name) const {
    // A missing widget records a failure with its name and returns null.
    auto* widget = dialog->findChild<Widget*>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QComboBox* Combo(const char* name) const { return Child<QComboBox>(name); }
  QCheckBox* Check(const char* name) const { return Child<QCheckBox>(name); }
  QPushButton* Button(const char* name) const { return Child<QPushButton>(name); }
  QTimeEdit* Picker(const char* name) const { return Child<QTimeEdit>(name); }
  QListWidget* Days() const { return Child<QListWidget>("CheckListBox1"); }
  QPlainTextEdit* Memo() const { return Child<QPlainTextEdit>("SkidkiMemo"); }

  // Index -1 prepares a new rule; any other index loads that rule of the list.
  void Prepare(int index, CDiscountList& list) {
    dialog->PrepareEdit(index, list);
    dialog->show();
  }
  // `wanted.gsm` is UTF-8, as every literal of this file.
  CDiscount& AddRule(CDiscountList& list, velnor::testing::RuleFields wanted) {
    wanted.gsm = M(wanted.gsm.c_str());
    return list.Append(MakeRule(wanted));
  }
  // The operator picks an item of a drop-down list.
  void Choose(const char* comboName, const char* text) {
    QComboBox* combo = Combo(comboName);
    const int index = combo->findText(Q(text));
    ASSERT_GE(index, 0) << text;
    combo->setCurrentIndex(index);
    // Qt emits activated only for a user's pick, not for setCurrentIndex, so it is emitted here to
    // run the editor's reaction, such as refilling the sub-types.
    emit combo->activated(index);
  }
  // A check box answers a click on its box or its caption only, so it is
  // clicked at its box.
  void Click(QAbstractButton* button) {
    // Check boxes are clicked 6 pixels from their left edge, halfway down; other buttons are
    // clicked at their centre.
    const bool box = qobject_cast<QCheckBox*>(button) != nullptr;
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier,
                      box ? QPoint(6, button->height() / 2) : QPoint());
  }
  void Click(const char* name) { Click(Child<QAbstractButton>(name)); }
  // The date must appear exactly once; with no match, value(0) gives null.
  QListWidgetItem* DayRow(const char* text) const {
    const auto found = Days()->findItems(Q(text), Qt::MatchExactly);
    EXPECT_EQ(found.size(), 1) << text;
    return found.value(0);
  }
  std::vector<Shown> ShownBoxes() const {
    std::vector<Shown> shown;
    for (const MessageBoxRequest& box : boxes.Boxes()) shown.push_back(ShownBox(box));
    return shown;
  }
  QColor AppColour(QPalette::ColorRole role) const { return QApplication::palette().color(role); }

  // Declared first, so it exists before the host, the context and the dialog.
  RecordingMessageBoxer boxes;
  FakeHost host;
  HostContext context;
  std::unique_ptr<CPayment> catalogue;
  CDiscountList current{context};
  CDiscountList fresh{context};
  // Built last, in the constructor body, after the host answers and the catalogue are in place.
  std::unique_ptr<TfmItemConfig> dialog;
};

// Each control's expected parent, place within that parent and caption. Inside a group box the
// place may be shifted, as the comment below explains.
TEST_F(ItemConfigTest, ControlsHaveTheFormsNamesCaptionsAndPlaces) {
  EXPECT_EQ(dialog->windowTitle(), Q("Настройка бонусов и скидок"));
  EXPECT_EQ(dialog->size(), QSize(384, 404));
  const struct {
    const char* name;
    const char* parent;
    QRect place;
    const char* caption;
  } controls[] = {
      {"Panel1", "fmItemConfig", {0, 0, 384, 361}, nullptr},
      {"GroupBox1", "Panel1", {8, 8, 161, 81}, "Вид оплаты"},
      {"PaymentCB", "GroupBox1", {8, 16, 145, 21}, nullptr},
      {"Param0CB", "GroupBox1", {8, 44, 145, 21}, nullptr},
      {"GroupBox2", "Panel1", {8, 98, 161, 47}, "ГСМ"},
      {"GSMCB", "GroupBox2", {8, 16, 145, 21}, nullptr},
      {"SkidkiMemo", "Panel1", {16, 185, 145, 137}, nullptr},
      {"EnabledCB", "Panel1", {16, 328, 89, 17}, "Вкл."},
      {"Bevel3", "Panel1", {8, 352, 369, 2}, nullptr},
      {"GroupBox3", "Panel1", {176, 8, 201, 337}, "Время действия"},
      {"AllTimeCB", "GroupBox3", {8, 16, 153, 17}, "Круглосуточно"},
      {"BegTime1", "GroupBox3", {32, 40, 65, 21}, nullptr},
      {"EndTime1", "GroupBox3", {128, 40, 65, 21}, nullptr},
      {"cbEveryDay", "GroupBox3", {8, 72, 97, 17}, "Ежедневно"},
      {"cbPN", "GroupBox3", {16, 96, 36, 17}, "ПН"},
      {"cbVT", "GroupBox3", {54, 96, 36, 17}, "ВТ"},
      {"cbSR", "GroupBox3", {92, 96, 36, 17}, "СР"},
      {"cbCH", "GroupBox3", {16, 120, 36, 17}, "ЧТ"},
      {"cbPT", "GroupBox3", {54, 120, 36, 17}, "ПТ"},
      {"cbSB", "GroupBox3", {92, 120, 36, 17}, "СБ"},
      {"cbVS", "GroupBox3", {130, 120, 36, 17}, "ВС"},
      {"cbHoliday", "GroupBox3", {8, 149, 185, 17}, "Список включения/выключения"},
      {"CheckListBox1", "GroupBox3", {16, 168, 121, 137}, nullptr},
      {"btnDelDate", "GroupBox3", {139, 284, 57, 21}, "Удалить"},
      {"seDay", "GroupBox3", {16, 308, 41, 22}, nullptr},
      {"cmMonth", "GroupBox3", {56, 308, 81, 21}, nullptr},
      {"btnAddDate", "GroupBox3", {139, 308, 57, 21}, "Добавить"},
      {"SaveBtn", "fmItemConfig", {205, 367, 83, 25}, "OK"},
      {"CancelBtn", "fmItemConfig", {294, 367, 83, 25}, "Отмена"},
  };
  // The controls of a group box move together off its frame and title (one
  // shift per box, right and down only); a box keeps its place and grows by
  // no more than that shift.
  std::map<QString, QPoint> shifts;
  std::map<QString, QSize> boxSizes;
  // The first control seen in a group box fixes that box's shift, because try_emplace keeps the
  // first value. Later controls of the box must have the same shift. For example, if PaymentCB,
  // listed at (8, 16), stands at (9, 22), Param0CB must stand at (9, 50). Controls outside a group
  // box get no shift.
  const auto shiftIn = [&shifts](const QWidget* parent, QPoint place, QPoint actual) {
    if (!qobject_cast<const QGroupBox*>(parent)) return QPoint();
    return shifts.try_emplace(parent->objectName(), actual - place).first->second;
  };
  for (const auto& control : controls) {
    SCOPED_TRACE(control.name);
    const QWidget* widget = Child<QWidget>(control.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget()->objectName(), QLatin1String(control.parent));
    const QPoint shift = shiftIn(widget->parentWidget(), control.place.topLeft(), widget->pos());
    EXPECT_EQ(widget->pos(), control.place.topLeft() + shift);
    // A group box itself keeps its listed position exactly; its size is checked after all its
    // controls have fixed its shift.
    if (qobject_cast<const QGroupBox*>(widget)) {
      EXPECT_EQ(widget->pos(), control.place.topLeft());
      boxSizes[widget->objectName()] = control.place.size();
    } else {
      EXPECT_EQ(widget->size(), control.place.size());
    }
    if (!control.caption) continue;
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
      EXPECT_EQ(button->text(), Q(control.caption));
    else
      EXPECT_EQ(qobject_cast<const QGroupBox*>(widget)->title(), Q(control.caption));
  }
  // Each shift must be zero or more in both directions, and each box may grow by at most its own
  // shift.
  for (const auto& [box, shift] : shifts) {
    EXPECT_GE(shift.x(), 0) << box.toStdString();
    EXPECT_GE(shift.y(), 0) << box.toStdString();
    const QSize growth = Child<QGroupBox>(box.toLatin1().constData())->size() - boxSizes[box];
    EXPECT_GE(growth.width(), 0) << box.toStdString();
    EXPECT_GE(growth.height(), 0) << box.toStdString();
    EXPECT_LE(growth.width(), shift.x()) << box.toStdString();
    EXPECT_LE(growth.height(), shift.y()) << box.toStdString();
  }
  const struct {
    const char* name;
    const char* parent;
    QPoint place;
    const char* caption;
  } labels[] = {{"Label8", "Panel1", {16, 166}, "Пороговые скидки и бонусы:"},
                {"Label1", "GroupBox3", {16, 42}, "с"},
                {"Label4", "GroupBox3", {110, 42}, "по"}};
  for (const auto& label : labels) {
    SCOPED_TRACE(label.name);
    const QLabel* widget = Child<QLabel>(label.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget()->objectName(), QLatin1String(label.parent));
    // The labels in GroupBox3 must share the shift its controls already fixed; Label8 on Panel1
    // gets none.
    EXPECT_EQ(widget->pos(), label.place + shiftIn(widget->parentWidget(), label.place, widget->pos()));
    EXPECT_EQ(widget->text(), Q(label.caption));
  }
}

TEST_F(ItemConfigTest, InputsHaveTheirKindsRangesAndHint) {
  EXPECT_EQ(Memo()->toolTip(),
            Q("Здесь указываются скидки задаваемые в процентах для каждого \n"
              "вида оплаты, например:\n1.00 = 5%\n10.00 = 10%\n"
              "означает, что начиная с 1го литра действует скидка в 5%,\n"
              "а если заказано больше 10, то скидка - 10 %!"));
  // Both time pickers show hours and minutes only.
  for (const char* name : {"BegTime1", "EndTime1"})
    EXPECT_EQ(Picker(name)->displayFormat(), QStringLiteral("HH:mm")) << name;
  const QSpinBox* day = Child<QSpinBox>("seDay");
  EXPECT_EQ(day->minimum(), 1);
  EXPECT_EQ(day->maximum(), 31);
  EXPECT_TRUE(Combo("cmMonth")->isEditable());
  EXPECT_EQ(Items(Combo("cmMonth")),
            Utf8List({"Январь", "Февраль", "Март", "Апрель", "Май", "Июнь", "Июль", "Август",
                      "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"}));
  for (const char* name : {"PaymentCB", "Param0CB", "GSMCB"})
    EXPECT_FALSE(Combo(name)->isEditable()) << name;
  // As the default button, "OK" is pressed by Return.
  EXPECT_TRUE(Button("SaveBtn")->isDefault());
}

// Digits typed into a time box that has just taken the focus overtype the
// hour, and after two of them the minutes, whatever gave it the focus.
TEST_F(ItemConfigTest, TypedDigitsOvertypeTheHourThenTheMinutes) {
  Prepare(-1, fresh);
  ActivateWindowOf(dialog.get());
  // Unticking the all-day box enables the pickers.
  Check("AllTimeCB")->setChecked(false);
  const struct {
    const char* typed;
    QTime result;
  } cases[] = {
      {"21", QTime(21, 5)},  {"2130", QTime(21, 30)}, {"0745", QTime(7, 45)},
      {"9", QTime(9, 5)},    {"235", QTime(23, 5)},
  };
  for (const char* name : {"BegTime1", "EndTime1"}) {
    // A click at the left edge of the text would leave the cursor before the
    // hour's digits.
    for (const Qt::FocusReason reason :
         {Qt::OtherFocusReason, Qt::TabFocusReason, Qt::MouseFocusReason}) {
      for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << name << " reason " << reason << " typed " << c.typed);
        QTimeEdit* picker = Picker(name);
        // Focus is moved away and the time reset, so each case starts with a picker that does not
        // have the focus and shows 00:05.
        Memo()->setFocus();
        picker->setTime(QTime(0, 5));
        if (reason == Qt::MouseFocusReason) {
          QLineEdit* text = picker->findChild<QLineEdit*>();
          ASSERT_NE(text, nullptr);
          QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(2, text->height() / 2));
        } else {
          picker->setFocus(reason);
        }
        // Lets the focus-in events run before the section is checked.
        QApplication::processEvents();
        ASSERT_TRUE(picker->hasFocus());
        EXPECT_EQ(picker->currentSection(), QDateTimeEdit::HourSection);
        QTest::keyClicks(picker, QLatin1String(c.typed));
        EXPECT_EQ(picker->time(), c.result);
      }
    }
  }
}

TEST_F(ItemConfigTest, NewRuleStartsWithTheDefaults) {
  Prepare(-1, fresh);

  // "Терминал" is missing from the payment list because it is a type with its own price.
  EXPECT_EQ(Items(Combo("PaymentCB")),
            Utf8List({"Ведомость +", "Наличные", "Договорной", "Безналичные"}));
  EXPECT_EQ(Combo("PaymentCB")->currentIndex(), 0);
  // The first offered type, "Ведомость +", has sub-types, so the sub-type choice is visible and
  // starts at "ВСЕ".
  EXPECT_FALSE(Combo("Param0CB")->isHidden());
  EXPECT_EQ(Items(Combo("Param0CB")), Utf8List({"ВСЕ", "ООО Альфа", "ООО Бета"}));
  EXPECT_EQ(Combo("Param0CB")->currentText(), Q("ВСЕ"));
  EXPECT_EQ(Items(Combo("GSMCB")), Utf8List({"ВСЕ", "АИ-92", "ДТ"}));
  EXPECT_EQ(Combo("GSMCB")->currentText(), Q("ВСЕ"));

  EXPECT_TRUE(Check("AllTimeCB")->isChecked());
  for (const char* name : {"BegTime1", "EndTime1", "Label1", "Label4"})
    EXPECT_FALSE(Child<QWidget>(name)->isEnabled()) << name;
  // A disabled picker is painted with the application's Button colour as its base.
  for (const char* name : {"BegTime1", "EndTime1"})
    EXPECT_EQ(Picker(name)->palette().color(QPalette::Base), AppColour(QPalette::Button)) << name;
  EXPECT_TRUE(Check("cbEveryDay")->isChecked());
  for (const char* name : {"cbPN", "cbVT", "cbSR", "cbCH", "cbPT", "cbSB", "cbVS"})
    EXPECT_FALSE(Check(name)->isEnabled()) << name;
  EXPECT_TRUE(Check("EnabledCB")->isChecked());
  EXPECT_THAT(Memo()->toPlainText().toStdString(), IsEmpty());

  EXPECT_FALSE(Check("cbHoliday")->isChecked());
  EXPECT_EQ(Rows(Days()), kDefaultDates);
  EXPECT_THAT(TickedRows(Days()), IsEmpty());
  for (const char* name : {"CheckListBox1", "btnDelDate", "btnAddDate", "cmMonth", "seDay"})
    EXPECT_FALSE(Child<QWidget>(name)->isEnabled()) << name;
  EXPECT_EQ(Combo("cmMonth")->currentText(), Q("Январь"));
  EXPECT_EQ(Child<QSpinBox>("seDay")->value(), 1);

  EXPECT_TRUE(Child<QWidget>("Panel1")->isEnabled());
  EXPECT_TRUE(Button("SaveBtn")->isEnabled());
  EXPECT_THAT(boxes.Boxes(), IsEmpty());
  // Preparing a new rule asks the host for exactly three things, in order: the payment list, the
  // fuel names, and the sub-types of code 4, the first offered type.
  EXPECT_THAT(host.Calls(), ElementsAre(HostCall{kRequestPaymentList, 0},
                                        HostCall{kRequestFuelNames, 0},
                                        HostCall{kRequestSubTypes, 4}));

  Click("CancelBtn");  // nothing changed: no question
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

// The time window and the weekdays behind the all-day and every-day boxes
// of a new rule are the whole day and every weekday, whatever rule the
// editor showed before.
TEST_F(ItemConfigTest, ANewRuleOffersTheWholeDayAndEveryWeekdayBehindItsBoxes) {
  // Days 0x21 are Monday and Saturday; this rule fills the pickers and the weekday boxes with
  // other values before the new rule is prepared.
  AddRule(fresh, {.payment = 1, .begin = "08:00", .end = "12:30", .days = 0x21});
  Prepare(0, fresh);
  ASSERT_EQ(Picker("BegTime1")->time(), QTime(8, 0));
  Click("CancelBtn");

  Prepare(-1, fresh);
  // Unticking both boxes reveals 00:00 to 23:59 and all seven weekdays ticked, not the 08:00
  // window and the 0x21 days of the rule shown before.
  Click("AllTimeCB");
  Click("cbEveryDay");
  EXPECT_EQ(Picker("BegTime1")->time(), QTime(0, 0));
  EXPECT_EQ(Picker("EndTime1")->time(), QTime(23, 59));
  for (const char* name : {"cbPN", "cbVT", "cbSR", "cbCH", "cbPT", "cbSB", "cbVS"}) {
    EXPECT_TRUE(Check(name)->isEnabled()) << name;
    EXPECT_TRUE(Check(name)->isChecked()) << name;
  }

  Click("SaveBtn");  // the same rule as with both boxes ticked
  ASSERT_EQ(fresh.Count(), 2);
  EXPECT_TRUE(IsAllDay(fresh.Get(1)->m_BegTime, fresh.Get(1)->m_EndTime));
  // The saved mask is kWeekdayBits, while a rule saved with "every day" ticked gets 255 (see
  // OkOnANewRuleAppendsTheRuleTheControlsDescribe).
  EXPECT_EQ(fresh.Get(1)->m_Days, kWeekdayBits);
}

TEST_F(ItemConfigTest, OkOnANewRuleAppendsTheRuleTheControlsDescribe) {
  AddRule(fresh, {.payment = 1, .gsm = "ДТ"});
  Prepare(-1, fresh);
  Choose("PaymentCB", "Договорной");
  EXPECT_EQ(Items(Combo("Param0CB")), Utf8List({"ВСЕ", "Договор 1"}));
  Choose("Param0CB", "Договор 1");
  Choose("GSMCB", "ДТ");
  // A "%" suffix makes a percent row, "р" a money row, and no suffix a litre row, as RowsOf shows
  // below.
  Memo()->setPlainText(Q("1 = 5%\n10=1.5р\n100=2\n"));
  Click("cbHoliday");
  DayRow("Март, 8")->setCheckState(Qt::Checked);

  Click("SaveBtn");

  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_THAT(boxes.Boxes(), IsEmpty());
  // The day list is emptied when the editor closes.
  EXPECT_EQ(Days()->count(), 0);
  ASSERT_EQ(fresh.Count(), 2);
  const CDiscount& rule = *fresh.Get(1);
  // 3 is the host position of "Договорной", which is index 2 in the combo because "Терминал" is
  // not offered.
  EXPECT_EQ(rule.m_Payment, 3);
  EXPECT_EQ(rule.m_Gsm, M("ДТ"));
  ASSERT_TRUE(rule.m_Params.IsArray());
  EXPECT_EQ(rule.m_Params.LowBound(), 0);
  EXPECT_EQ(rule.m_Params.HighBound(), 0);
  EXPECT_EQ(rule.m_Params[0].ToString(), M("Договор 1"));
  EXPECT_EQ(rule.m_BegTime, EncodeTime(0, 0, 0));
  // An all-day rule is saved ending at 23:59:59, and "every day" is saved as mask 255.
  EXPECT_EQ(rule.m_EndTime, EncodeTime(23, 59, 59));
  EXPECT_EQ(rule.m_Days, 255);
  EXPECT_TRUE(rule.m_Enabled);
  EXPECT_THAT(RowsOf(rule), ElementsAre(Row{1, 5, dtPercent}, Row{10, 1.5L, dtMoney},
                                        Row{100, 2, dtLitre}));
  EXPECT_TRUE(rule.m_DayList.m_Enabled);
  // The eleven default dates are saved with only 8 March ticked.
  ASSERT_EQ(rule.m_DayList.m_Dates.size(), 11u);
  for (const CDate& date : rule.m_DayList.m_Dates)
    EXPECT_EQ(date.m_Checked, date.m_Day == 8 && date.m_Month == 3)
        << Cp1251ToUtf8(date.DisplayText());
}

TEST_F(ItemConfigTest, TheWholeDayLoadsAsAllDayAndIsSavedTo235959) {
  // Both ends count as the whole day: the box is ticked, both pickers show 00:00, and OK saves the
  // end as 23:59:59.
  for (const char* end : {"23:59", "23:59:59"}) {
    SCOPED_TRACE(end);
    fresh.Clear();
    AddRule(fresh, {.payment = 1, .begin = "00:00", .end = end});
    Prepare(0, fresh);
    EXPECT_TRUE(Check("AllTimeCB")->isChecked());
    EXPECT_EQ(Picker("BegTime1")->time(), QTime(0, 0));
    EXPECT_EQ(Picker("EndTime1")->time(), QTime(0, 0));

    Click("SaveBtn");

    ASSERT_EQ(fresh.Count(), 1);
    EXPECT_EQ(fresh.Get(0)->m_BegTime, EncodeTime(0, 0, 0));
    EXPECT_EQ(fresh.Get(0)->m_EndTime, EncodeTime(23, 59, 59));
  }
}

TEST_F(ItemConfigTest, AWindowShortOfTheWholeDayShowsItsTimes) {
  AddRule(fresh, {.payment = 1, .begin = "00:00", .end = "23:58"});
  Prepare(0, fresh);
  EXPECT_FALSE(Check("AllTimeCB")->isChecked());
  EXPECT_EQ(Picker("BegTime1")->time(), QTime(0, 0));
  EXPECT_EQ(Picker("EndTime1")->time(), QTime(23, 58));
  for (const char* name : {"BegTime1", "EndTime1", "Label1", "Label4"})
    EXPECT_TRUE(Child<QWidget>(name)->isEnabled()) << name;
  // An enabled picker is painted with the application's Base colour, unlike the disabled ones.
  for (const char* name : {"BegTime1", "EndTime1"})
    EXPECT_EQ(Picker(name)->palette().color(QPalette::Base), AppColour(QPalette::Base)) << name;
}

TEST_F(ItemConfigTest, AWindowAcrossMidnightIsSavedAsEntered) {
  Prepare(-1, fresh);
  Click("AllTimeCB");
  EXPECT_TRUE(Picker("BegTime1")->isEnabled());
  // A window whose end is earlier than its start is saved unchanged, 22:00 to 6:00, not swapped.
  Picker("BegTime1")->setTime(QTime(22, 0));
  Picker("EndTime1")->setTime(QTime(6, 0));

  Click("SaveBtn");

  ASSERT_EQ(fresh.Count(), 1);
  EXPECT_EQ(fresh.Get(0)->m_BegTime, EncodeTime(22, 0, 0));
  EXPECT_EQ(fresh.Get(0)->m_EndTime, EncodeTime(6, 0, 0));
}

TEST_F(ItemConfigTest, StoredNamesAreSelectedAndOnesNoLongerOfferedAreAppended) {
  const struct {
    const char* subType;
    const char* fuel;
    QStringList subTypes;
    QStringList fuels;
  } cases[] = {
      {"ООО Старый", "АИ-76", Utf8List({"ВСЕ", "ООО Альфа", "ООО Бета", "ООО Старый"}),
       Utf8List({"ВСЕ", "АИ-92", "ДТ", "АИ-76"})},
      // Letter case is ignored: the offered item is chosen, nothing appended.
      {"ооо бета", "дт", Utf8List({"ВСЕ", "ООО Альфа", "ООО Бета"}),
       Utf8List({"ВСЕ", "АИ-92", "ДТ"})},
  };
  // The first case stores names the host no longer offers: each is appended after the offered ones
  // and selected. The second case differs from offered names only in letter case.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.subType);
    fresh.Clear();
    AddRule(fresh, {.payment = 0, .gsm = test.fuel, .params = SubType(M(test.subType))});
    Prepare(0, fresh);
    EXPECT_EQ(Combo("PaymentCB")->currentText(), Q("Ведомость +"));
    EXPECT_EQ(Items(Combo("Param0CB")), test.subTypes);
    // Qt::MatchFixedString is case-insensitive, so for "ооо бета" the expected index is that of
    // the offered "ООО Бета".
    EXPECT_EQ(Combo("Param0CB")->currentIndex(),
              Combo("Param0CB")->findText(Q(test.subType), Qt::MatchFixedString));
    EXPECT_EQ(Items(Combo("GSMCB")), test.fuels);
    EXPECT_EQ(Combo("GSMCB")->currentIndex(),
              Combo("GSMCB")->findText(Q(test.fuel), Qt::MatchFixedString));
  }
  // A name kept visible is saved back as it stands.
  Click("SaveBtn");
  // The rule left from the second case was stored as "ооо бета" and "дт", and comes back with the
  // spelling of the offered items.
  ASSERT_EQ(fresh.Count(), 1);
  EXPECT_EQ(fresh.Get(0)->m_Params[0].ToString(), M("ООО Бета"));
  EXPECT_EQ(fresh.Get(0)->m_Gsm, M("ДТ"));
}

TEST_F(ItemConfigTest, ANullSubTypeConditionIsShownAsAll) {
  // Position 3 is "Договорной" (code 8), which has sub-types.
  CDiscount& rule = AddRule(fresh, {.payment = 3, .params = Variant::Null()});
  Prepare(0, fresh);
  EXPECT_EQ(Items(Combo("Param0CB")), Utf8List({"ВСЕ", "Договор 1"}));
  EXPECT_EQ(Combo("Param0CB")->currentText(), Q("ВСЕ"));
  // Preparing the editor rewrites the rule's Null condition into a one-element array holding
  // kAllText. The comparison dialog leaves a Null as it is.
  ASSERT_TRUE(rule.m_Params.IsArray());
  EXPECT_EQ(rule.m_Params.HighBound(), 0);
  EXPECT_EQ(rule.m_Params[0].ToString(), kAllText);
}

// A host may hand over a condition array with other bounds: without element
// 0 it names no sub-type, so none is selected, and the editor still opens.
TEST_F(ItemConfigTest, AConditionWithoutElementZeroSelectsNoSubType) {
  // A one-element array whose only index is 1, so element 0 does not exist.
  Variant params = Variant::Array(1, 1);
  params[1] = Variant(M("Договор 1"));
  AddRule(fresh, {.payment = 3, .params = params});
  ASSERT_NO_THROW(Prepare(0, fresh));
  EXPECT_EQ(Combo("Param0CB")->currentText(), QString());
}

// "Наличные" is position 1; its rule is saved with kAllText as the sub-type.
TEST_F(ItemConfigTest, APaymentTypeWithoutSubTypesHidesTheSubTypeChoiceAndSavesAll) {
  Prepare(-1, fresh);
  Choose("PaymentCB", "Наличные");
  EXPECT_TRUE(Combo("Param0CB")->isHidden());
  Click("SaveBtn");
  ASSERT_EQ(fresh.Count(), 1);
  EXPECT_EQ(fresh.Get(0)->m_Payment, 1);
  EXPECT_EQ(fresh.Get(0)->m_Params[0].ToString(), kAllText);
}

// The sub-payment choice follows the kind the host reports for the payment
// type, not the kind of its base code.
TEST_F(ItemConfigTest, TheReportedKindDecidesTheSubPaymentChoice) {
  host.Answer(kRequestPaymentNames,
              Names({"Ведомость +", "Наличные", "Терминал", "Договорной", "Безналичные"}));
  // Reported kinds by position: "Ведомость +" (code 4) without sub-types, and "Безналичные" (code
  // 3) with them. The code-3 answer below supplies its sub-types.
  host.Answer(kRequestPaymentKinds, FakeHost::Integers({pkRules, pkRules, pkOwnPrice,
                                                        pkRulesWithSubtypes, pkRulesWithSubtypes}));
  host.Answer(kRequestSubTypes, 3, Names({"Банк Гамма"}));
  catalogue->ReloadFromHost();
  Prepare(-1, fresh);
  Choose("PaymentCB", "Безналичные");
  EXPECT_FALSE(Combo("Param0CB")->isHidden());
  EXPECT_EQ(Items(Combo("Param0CB")), Utf8List({"ВСЕ", "Банк Гамма"}));
  Choose("PaymentCB", "Ведомость +");
  EXPECT_TRUE(Combo("Param0CB")->isHidden());
  EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

// Bits 0x01 (Monday) up to 0x40 (Sunday) tick their boxes. 255 ticks "every day" and disables
// them. A mask of 0 ticks no day and leaves "every day" unticked.
TEST_F(ItemConfigTest, WeekdaysLoadAsTickedBoxesAndSaveAsTheirMask) {
  const struct {
    uint8_t stored;
    bool everyDay;
    QStringList ticked;
    uint8_t saved;
  } cases[] = {
      {255, true, {}, 255},
      {0x41, false, Utf8List({"cbPN", "cbVS"}), 0x41},
      {0x7F, false, Utf8List({"cbPN", "cbVT", "cbSR", "cbCH", "cbPT", "cbSB", "cbVS"}), 0x7F},
      {0x81, false, Utf8List({"cbPN"}), 0x01},  // 0x80 is no weekday
      {0x00, false, {}, 0x00},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.stored);
    fresh.Clear();
    AddRule(fresh, {.payment = 1, .days = test.stored});
    Prepare(0, fresh);
    EXPECT_EQ(Check("cbEveryDay")->isChecked(), test.everyDay);
    QStringList ticked;
    for (const char* name : {"cbPN", "cbVT", "cbSR", "cbCH", "cbPT", "cbSB", "cbVS"}) {
      EXPECT_EQ(Check(name)->isEnabled(), !test.everyDay) << name;
      if (Check(name)->isChecked()) ticked << QLatin1String(name);
    }
    EXPECT_EQ(ticked, test.ticked);

    Click("SaveBtn");
    ASSERT_EQ(fresh.Count(), 1);
    EXPECT_EQ(fresh.Get(0)->m_Days, test.saved);
  }
}

TEST_F(ItemConfigTest, TheOperatorsWeekdaysMakeTheMask) {
  Prepare(-1, fresh);
  Click("cbEveryDay");
  // After unticking "every day", all seven boxes are ticked, so a click on each leaves none.
  for (const char* name : {"cbPN", "cbVT", "cbSR", "cbCH", "cbPT", "cbSB", "cbVS"}) Click(name);
  Click("SaveBtn");  // no day ticked
  ASSERT_EQ(fresh.Count(), 1);
  EXPECT_EQ(fresh.Get(0)->m_Days, 0);

  // The saved rule, mask 0, is edited again: Monday (0x01) and Saturday (0x20) make 0x21.
  Prepare(0, fresh);
  Click("cbPN");
  Click("cbSB");
  Click("SaveBtn");
  EXPECT_EQ(fresh.Get(0)->m_Days, 0x21);
}

TEST_F(ItemConfigTest, AnOverlappingRuleIsRefusedAndTheEditorKeepsTheRewrittenLines) {
  // The existing rule uses payment position 0, "ВСЕ" and the defaults, so a new rule with the
  // editor's defaults overlaps it.
  const CDiscount& existing = AddRule(fresh, {.payment = 0, .gsm = "ВСЕ"});
  Prepare(-1, fresh);  // Ведомость +, ВСЕ, ВСЕ, all day: overlaps the existing rule
  Memo()->setPlainText(Q("1=5%\n2 = 7%"));

  Click("SaveBtn");

  EXPECT_THAT(ShownBoxes(), ElementsAre(Box("Пересечение временных интервалов.", "Error",
                                            MbButtons::Ok, MbIcon::Warning)));
  EXPECT_TRUE(dialog->isVisible());
  // The threshold lines are rewritten in the stored format even though the save was refused.
  EXPECT_EQ(Memo()->toPlainText(), Q("1.00 = 5.00%\n2.00 = 7.00%"));
  EXPECT_EQ(Days()->count(), 11);
  ASSERT_EQ(fresh.Count(), 1);
  // The list still holds the same object, with no threshold rows added.
  EXPECT_EQ(fresh.Get(0), &existing);
  EXPECT_THAT(RowsOf(existing), IsEmpty());
}

// A marked line, unreadable or repeating a level, is the operator's row that
// would vanish: "OK" keeps the editor open with the marked lines, says which
// they are and stores nothing.
TEST_F(ItemConfigTest, AMarkedThresholdLineKeepsTheEditorOpenAndTheRuleAsItWas) {
  struct Case {
    const char* name;
    const char* typed;
    bool closes;
    const char* memoAfter;  // when the editor stays open
    const char* box;        // the box's text, when one is shown
    const char* selected;   // the line selected for mending
    std::vector<Row> stored;
  };
  const std::vector<Row> before = {{1, 2, dtPercent}};
  // A repeated level is marked ": Exists", and an unreadable line ": Error". The box lists each
  // marked line with its number. Its wording is singular for one line and plural for several. The
  // selection is always the first marked line. Readable lines are rewritten in the stored format.
  // An empty line between rows is marked as unreadable.
  const Case cases[] = {
      {"good lines are saved", "1 = 5%\n10=1.5р\n100=2\n", true, "", nullptr, "",
       {{1, 5, dtPercent}, {10, 1.5L, dtMoney}, {100, 2, dtLitre}}},
      {"a repeated level stops the save", "1=5%\n1=7%", false, "1.00 = 5.00%\n1=7% : Exists",
       "Не удалось прочитать строку порогов:\n2: 1=7%\n"
       "Исправьте или удалите её: правило не сохранено.",
       "1=7% : Exists", before},
      {"a minus for the equals sign stops the save", "20.00 - 2%", false, "20.00 - 2% : Error",
       "Не удалось прочитать строку порогов:\n1: 20.00 - 2%\n"
       "Исправьте или удалите её: правило не сохранено.",
       "20.00 - 2% : Error", before},
      {"a decimal comma stops the save", "1=5%\n1,5 = 3%", false,
       "1.00 = 5.00%\n1,5 = 3% : Error",
       "Не удалось прочитать строку порогов:\n2: 1,5 = 3%\n"
       "Исправьте или удалите её: правило не сохранено.",
       "1,5 = 3% : Error", before},
      {"mixed lines name every unreadable one", "1=5%\n1,5 = 3%\n1=7%\nabc\n10 = 1р", false,
       "1.00 = 5.00%\n1,5 = 3% : Error\n1=7% : Exists\nabc : Error\n10.00 = 1.00р.",
       "Не удалось прочитать строки порогов:\n2: 1,5 = 3%\n3: 1=7%\n4: abc\n"
       "Исправьте или удалите их: правило не сохранено.",
       "1,5 = 3% : Error", before},
      {"an empty line between rows stops the save", "1=5%\n\n2=6%", false,
       "1.00 = 5.00%\n : Error\n2.00 = 6.00%",
       "Не удалось прочитать строку порогов:\n2: \n"
       "Исправьте или удалите её: правило не сохранено.",
       " : Error", before},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh.Clear();
    boxes.ClearBoxes();
    // The rule starts with one row, 1 = 2%, which must survive every refused save.
    CDiscount& edited = AddRule(fresh, {.payment = 1, .gsm = "ДТ"});
    edited.SetItem(dtPercent, 1, 2);
    Prepare(0, fresh);
    Memo()->setPlainText(Q(c.typed));

    Click("SaveBtn");

    EXPECT_EQ(dialog->isVisible(), !c.closes);
    ASSERT_EQ(fresh.Count(), 1);
    EXPECT_THAT(RowsOf(*fresh.Get(0)), ::testing::ElementsAreArray(c.stored));
    if (c.closes) {
      // A successful save replaces the rule object itself, with no box.
      EXPECT_NE(fresh.Get(0), &edited);
      EXPECT_THAT(boxes.Boxes(), IsEmpty());
      continue;
    }
    // A refused save keeps the same object and its old rows.
    EXPECT_EQ(fresh.Get(0), &edited);
    EXPECT_EQ(Memo()->toPlainText(), Q(c.memoAfter));
    EXPECT_THAT(ShownBoxes(),
                ElementsAre(Box(c.box, "Бонусы и скидки", MbButtons::Ok, MbIcon::Warning)));
    EXPECT_EQ(Memo()->textCursor().selectedText(), Q(c.selected));
  }
}

TEST_F(ItemConfigTest, AMendedOrDeletedLineIsSavedOnTheNextOk) {
  // The first OK is refused for the decimal comma and stores nothing. Then either the line is
  // mended to "1.5" or dropped, and the next OK saves with 1 = 5% as the first row.
  for (const char* mended : {"1=5%\n1.5 = 3%", "1=5%"}) {
    SCOPED_TRACE(mended);
    fresh.Clear();
    Prepare(-1, fresh);
    Memo()->setPlainText(Q("1=5%\n1,5 = 3%"));
    Click("SaveBtn");
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(fresh.Count(), 0);

    Memo()->setPlainText(Q(mended));
    Click("SaveBtn");

    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(fresh.Count(), 1);
    EXPECT_EQ(RowsOf(*fresh.Get(0)).front(), (Row{1, 5, dtPercent}));
  }
}

// A tab character would make the line unreadable: Tab moves on instead, in
// the form's order (fuel, thresholds, "Вкл.").
TEST_F(ItemConfigTest, TabAndShiftTabMoveOnFromTheThresholdLines) {
  Prepare(-1, fresh);
  ASSERT_NO_FATAL_FAILURE(ActivateWindowOf(dialog.get()));
  Memo()->setPlainText(Q("1.00 = 5.00%"));
  // The memo's tab order is fuel, then thresholds, then "Вкл.".
  EXPECT_EQ(NeighbourInTabOrder(Memo(), true), Child<QWidget>("EnabledCB"));
  EXPECT_EQ(NeighbourInTabOrder(Memo(), false), Child<QWidget>("GSMCB"));

  EXPECT_EQ(NameOf(FocusAfterKey(Memo(), false)), "EnabledCB");
  EXPECT_EQ(NameOf(FocusAfterKey(Memo(), true)), "GSMCB");
  EXPECT_EQ(Memo()->toPlainText(), Q("1.00 = 5.00%"));
}

TEST_F(ItemConfigTest, ARuleInForceIsOnlyShown) {
  AddRule(current, {.payment = 1, .days = 0x01});
  // A rule prepared from `current`, the list handed to the dialog's constructor, disables the
  // whole panel and "OK".
  Prepare(0, current);
  EXPECT_FALSE(Child<QWidget>("Panel1")->isEnabled());
  EXPECT_FALSE(Button("SaveBtn")->isEnabled());
  for (const char* name : {"PaymentCB", "Param0CB", "GSMCB", "SkidkiMemo", "EnabledCB",
                           "AllTimeCB", "BegTime1", "EndTime1", "cbEveryDay", "cbPN", "cbVT",
                           "cbSR", "cbCH", "cbPT", "cbSB", "cbVS", "cbHoliday", "CheckListBox1",
                           "btnDelDate", "seDay", "cmMonth", "btnAddDate"})
    EXPECT_FALSE(Child<QWidget>(name)->isEnabled()) << name;
  Click("EnabledCB");
  // Return does not close the dialog either, since the default button is disabled.
  QTest::keyClick(dialog.get(), Qt::Key_Return);  // the default button is off too
  EXPECT_TRUE(dialog->isVisible());

  Click("CancelBtn");
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_THAT(boxes.Boxes(), IsEmpty());
  // The rule in force stays in its list; nothing was added or replaced.
  EXPECT_EQ(current.Count(), 1);
}

TEST_F(ItemConfigTest, OnlyChangesToTheRuleMakeCancelAsk) {
  const struct {
    const char* change;
    std::function<void()> make;
    bool asks;
  } cases[] = {
      {"nothing", [] {}, false},
      {"payment type", [this] { Choose("PaymentCB", "Наличные"); }, false},
      {"date added", [this] { Click("btnAddDate"); }, false},
      {"date removed",
       [this] {
         Days()->setCurrentRow(0);
         Click("btnDelDate");
       },
       false},
      {"sub-type", [this] { Choose("Param0CB", "ООО Бета"); }, true},
      {"fuel", [this] { Choose("GSMCB", "ДТ"); }, true},
      {"threshold typed", [this] { QTest::keyClicks(Memo(), "1=5%"); }, true},
      {"enabled", [this] { Click("EnabledCB"); }, true},
      {"weekday", [this] { Click("cbPT"); }, true},
      {"begin time", [this] { Picker("BegTime1")->setTime(QTime(9, 0)); },
       true},
      {"all day", [this] { Click("AllTimeCB"); }, true},
      {"every day", [this] { Click("cbEveryDay"); }, true},
      {"day list", [this] { Click("cbHoliday"); }, true},
      {"date ticked",
       [this] { Days()->item(1)->setCheckState(Qt::Checked); }, true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.change);
    fresh.Clear();
    // The rule has Monday only and a day list in force with two dates, so every control in the
    // cases has something to change, and row 1 exists.
    CDiscount& rule = AddRule(fresh, {.payment = 0, .days = 0x01});
    rule.m_DayList.m_Enabled = true;
    rule.m_DayList.m_Dates.emplace_back(CDate(1, 5));
    rule.m_DayList.m_Dates.emplace_back(CDate(9, 5));
    Prepare(0, fresh);
    // Boxes from preparing are cleared, so only what Cancel asks is counted.
    boxes.ClearBoxes();

    test.make();
    Click("CancelBtn");

    if (test.asks) {
      EXPECT_THAT(ShownBoxes(), ElementsAre(Box("Отменить изменения?", "Бонусы и скидки",
                                                MbButtons::YesNo, MbIcon::Warning)));
    } else {
      EXPECT_THAT(boxes.Boxes(), IsEmpty());
    }
    // The dialog is expected hidden in every case, asking or not, with no answer queued.
    EXPECT_FALSE(dialog->isVisible());
  }
}

TEST_F(ItemConfigTest, CancellingChangesAsksAndNoKeepsTheEditorOpen) {
  AddRule(fresh, {.payment = 1}).m_DayList.m_Dates.emplace_back(CDate(1, 5));
  Prepare(0, fresh);
  Click("EnabledCB");

  // Answering No keeps the editor open with its day list still filled.
  boxes.QueueAnswer(MbResult::No);
  Click("CancelBtn");
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(Days()->count(), 1);

  boxes.QueueAnswer(MbResult::No);
  QTest::keyClick(dialog.get(), Qt::Key_Escape);  // Esc is "Отмена"
  EXPECT_TRUE(dialog->isVisible());

  // Yes closes the editor as rejected and empties the day list. Three questions were asked in all:
  // two from the button and one from Esc.
  boxes.QueueAnswer(MbResult::Yes);
  Click("CancelBtn");
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_EQ(Days()->count(), 0);
  EXPECT_EQ(boxes.Boxes().size(), 3u);
  EXPECT_TRUE(fresh.Get(0)->m_Enabled);  // the rule itself never changed
}

TEST_F(ItemConfigTest, EditingDoesNotTouchTheRuleUntilItIsReplaced) {
  // Every control is changed, and the changes are then dropped with Cancel and Yes.
  CDiscount& rule = AddRule(fresh, {.payment = 0, .gsm = "АИ-92", .begin = "08:00",
                                    .end = "12:00", .days = 0x01});
  rule.SetItem(dtPercent, 1, 5);
  Prepare(0, fresh);
  Choose("PaymentCB", "Наличные");
  Choose("GSMCB", "ДТ");
  Click("AllTimeCB");
  Click("cbEveryDay");
  Click("EnabledCB");
  Memo()->setPlainText(Q("7=7%"));
  Click("cbHoliday");
  boxes.QueueAnswer(MbResult::Yes);
  Click("CancelBtn");

  ASSERT_EQ(fresh.Count(), 1);
  EXPECT_EQ(fresh.Get(0), &rule);
  // The rule object is untouched: the editor works on its controls and only replaces the rule on
  // OK.
  EXPECT_EQ(rule.m_Payment, 0);
  EXPECT_EQ(rule.m_Gsm, M("АИ-92"));
  EXPECT_EQ(rule.m_BegTime, EncodeTime(8, 0, 0));
  EXPECT_EQ(rule.m_Days, 0x01);
  EXPECT_TRUE(rule.m_Enabled);
  EXPECT_THAT(RowsOf(rule), ElementsAre(Row{1, 5, dtPercent}));
  // Ticking the day-list box left the rule's own day list out of force.
  EXPECT_FALSE(rule.m_DayList.m_Enabled);
}

TEST_F(ItemConfigTest, WithoutFuelNamesFromTheHostOnlyAllIsOffered) {
  // A single string instead of an array of names brings a box and leaves only "ВСЕ" to offer.
  host.Answer(kRequestFuelNames, Variant(M("АИ-92")));
  Prepare(-1, fresh);
  EXPECT_THAT(ShownBoxes(), ElementsAre(Box("Непрочитанны данные о видах ГСМ!", "Бонусы и скидки")));
  EXPECT_EQ(Items(Combo("GSMCB")), Utf8List({"ВСЕ"}));
}

TEST_F(ItemConfigTest, WithoutAPaymentCatalogueTheEditorCannotBePrepared) {
  context.catalogue = nullptr;
  // Preparing needs the context's payment catalogue and throws without one.
  EXPECT_THROW(dialog->PrepareEdit(-1, fresh), Exception);
}

TEST_F(ItemConfigTest, AFailureWhileBuildingTheRuleIsReportedAndNothingIsStored) {
  Prepare(-1, fresh);
  // The failing list stands in only for the OK click and is put back straight after, before the
  // checks read anything.
  FailingPaymentList broken;
  context.paymentList = &broken;
  Click("SaveBtn");
  context.paymentList = &host.paymentList;
  // The failure while building the rule raises an error box, keeps the editor open and stores
  // nothing.
  EXPECT_THAT(ShownBoxes(), ElementsAre(Box("Ошибка при конвертировании данных", "Ошибка",
                                            MbButtons::Ok, MbIcon::Error)));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(fresh.Count(), 0);
}

TEST_F(ItemConfigTest, AStoreThatFailsKeepsTheEditorOpenSilently) {
  AddRule(fresh, {.payment = 1});
  Prepare(0, fresh);
  // Position 0 no longer exists, so replacing the rule fails with no box, and the editor stays
  // open.
  fresh.Delete(0);  // nothing left to replace at position 0
  Click("SaveBtn");
  EXPECT_THAT(boxes.Boxes(), IsEmpty());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(fresh.Count(), 0);
}

TEST_F(ItemConfigTest, AddedDatesAreSortedInOnceAndTicksStayWithTheirRows) {
  Prepare(-1, fresh);
  Click("cbHoliday");
  DayRow("Январь, 7")->setCheckState(Qt::Checked);
  Child<QSpinBox>("seDay")->setValue(3);

  Click("btnAddDate");
  Click("btnAddDate");  // the same date again changes nothing

  QStringList expected = kDefaultDates;
  // 3 January goes between 2 January and 7 January, at row 2. The second click adds nothing, and
  // the tick stays on 7 January.
  expected.insert(2, Q("Январь, 3"));
  EXPECT_EQ(Rows(Days()), expected);
  EXPECT_EQ(TickedRows(Days()), Utf8List({"Январь, 7"}));

  Choose("cmMonth", "Декабрь");
  Child<QSpinBox>("seDay")->setValue(31);
  Click("btnAddDate");
  // 31 December sorts after 12 December, the last default date.
  EXPECT_EQ(Rows(Days()).back(), Q("Декабрь, 31"));
  EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

TEST_F(ItemConfigTest, DeleteRemovesTheSelectedDateOnly) {
  Prepare(-1, fresh);
  Click("cbHoliday");
  DayRow("Май, 9")->setCheckState(Qt::Checked);
  // With no current row, Delete removes nothing.
  Click("btnDelDate");  // nothing selected
  EXPECT_EQ(Rows(Days()), kDefaultDates);

  Days()->setCurrentItem(DayRow("Май, 2"));
  Click("btnDelDate");
  QStringList expected = kDefaultDates;
  expected.removeOne(Q("Май, 2"));
  EXPECT_EQ(Rows(Days()), expected);
  // Only the selected row goes, and the tick on 9 May stays with its row.
  EXPECT_EQ(TickedRows(Days()), Utf8List({"Май, 9"}));
}

TEST_F(ItemConfigTest, ATypedMonthMustNameAMonth) {
  Prepare(-1, fresh);
  Click("cbHoliday");
  QComboBox* month = Combo("cmMonth");
  month->lineEdit()->clear();
  // Typed through Type, since the name is Cyrillic. A name that is no month is refused with a box
  // and adds no date.
  Type(month->lineEdit(), Q("Мартобрь"));
  Click("btnAddDate");
  EXPECT_THAT(ShownBoxes(), ElementsAre(Box("Выберите месяц из списка.", "Бонусы и скидки")));
  EXPECT_EQ(Rows(Days()), kDefaultDates);

  month->lineEdit()->clear();
  Type(month->lineEdit(), Q("апрель"));  // a month name, in any letter case
  Child<QSpinBox>("seDay")->setValue(12);
  Click("btnAddDate");
  EXPECT_TRUE(Rows(Days()).contains(Q("Апрель, 12")));
  // The lower-case "апрель" is accepted as "Апрель", and only the first attempt raised a box.
  EXPECT_EQ(boxes.Boxes().size(), 1u);
}

// Sub-type names from the host database: the alias "azs" names a SQLite file.
class SubTypeSourceTest : public ItemConfigTest {
protected:
  SubTypeSourceTest() {
    // Any earlier value of VELNOR_DB_AZS is kept, so the destructor can put it back or unset the
    // variable.
    if (const char* previous = getenv("VELNOR_DB_AZS")) previous_ = previous;
    setenv("VELNOR_DB_AZS", database.c_str(), 1);
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    // vdContractor holds names by VidOplat with an IsDelete flag; OrgDog holds names by VidOplat.
    // The rows include a deleted name, a name under code 104 and a repeated contract name, so the
    // offered lists show which rows are used.
    EXPECT_EQ(sqlite3_exec(db,
                           "BEGIN;"
                           "CREATE TABLE vdContractor(Name TEXT, IsDelete BOOLEAN, VidOplat INTEGER);"
                           "INSERT INTO vdContractor VALUES('Гамма', 0, 4);"
                           "INSERT INTO vdContractor VALUES('Дельта', 1, 4);"
                           "INSERT INTO vdContractor VALUES('Омега', 0, 4);"
                           "INSERT INTO vdContractor VALUES('Ёж', 0, 104);"
                           "CREATE TABLE OrgDog(Name TEXT, VidOplat INTEGER);"
                           "INSERT INTO OrgDog VALUES('Договор Б', 8);"
                           "INSERT INTO OrgDog VALUES('Договор Б', 8);"
                           "INSERT INTO OrgDog VALUES('Договор А', 8);"
                           "COMMIT;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  ~SubTypeSourceTest() override {
    if (previous_)
      setenv("VELNOR_DB_AZS", previous_->c_str(), 1);
    else
      unsetenv("VELNOR_DB_AZS");
  }

  TempDir dir;
  std::string database = (dir / "azs.db").string();
  std::optional<std::string> previous_;
};

// The host answers sub-types when it has names. A Null answer falls back to the database. In
// office mode the database alone answers, and the host is not asked, as asked26 records.
TEST_F(SubTypeSourceTest, TheHostAnswersFirstAndTheDatabaseStandsIn) {
  const struct {
    const char* source;
    bool officeMode;
    bool nullAnswer;
    const char* payment;
    QStringList offered;
    bool asked26;
  } cases[] = {
      {"host", false, false, "Ведомость +", Utf8List({"ВСЕ", "ООО Альфа", "ООО Бета"}), true},
      {"host says Null", false, true, "Ведомость +", Utf8List({"ВСЕ", "Гамма", "Омега"}), true},
      {"office mode", true, false, "Ведомость +", Utf8List({"ВСЕ", "Гамма", "Омега"}), false},
      {"office mode, contracts", true, false, "Договорной",
       Utf8List({"ВСЕ", "Договор Б", "Договор А"}), false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.source);
    context.officeMode = test.officeMode;
    host.Answer(kRequestSubTypes, 4,
                test.nullAnswer ? Variant::Null() : Names({"ООО Альфа", "ООО Бета"}));
    Prepare(-1, fresh);
    // Calls made by Prepare are dropped, and the type is switched away and back, so only the
    // reload for the chosen type is counted.
    host.ClearCalls();
    Choose("PaymentCB", "Наличные");
    Choose("PaymentCB", test.payment);
    EXPECT_EQ(Items(Combo("Param0CB")), test.offered);
    EXPECT_EQ(Combo("Param0CB")->currentIndex(), 0);
    EXPECT_EQ(!host.Calls().empty(), test.asked26);
    EXPECT_THAT(boxes.Boxes(), IsEmpty());
  }
}

TEST_F(SubTypeSourceTest, WithoutARequestCallbackTheDatabaseAnswers) {
  // Without a request callback, no fuel names come and no box is shown; the sub-types come from
  // the database.
  context.hostRequest = nullptr;
  Prepare(-1, fresh);
  EXPECT_EQ(Items(Combo("GSMCB")), Utf8List({"ВСЕ"}));
  EXPECT_EQ(Items(Combo("Param0CB")), Utf8List({"ВСЕ", "Гамма", "Омега"}));
  EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

TEST_F(SubTypeSourceTest, NoNamesFromHostAndDatabaseIsReported) {
  // Neither the host, which answers Null, nor the emptied OrgDog table gives names for code 8.
  host.Answer(kRequestSubTypes, 8, Variant::Null());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "DELETE FROM OrgDog", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  Prepare(-1, fresh);

  Choose("PaymentCB", "Договорной");
  // The warning has an empty caption, no icon and the kMbTopMost flag; "ВСЕ" stays as the only
  // choice.
  EXPECT_THAT(ShownBoxes(),
              ElementsAre(Box("Удален или неправильно настроен вид оплаты для выбранной скидки!",
                              "", MbButtons::Ok, MbIcon::None, platform::kMbTopMost)));
  EXPECT_EQ(Items(Combo("Param0CB")), Utf8List({"ВСЕ"}));

  // In office mode the database alone is asked, and no names is no news.
  context.officeMode = true;
  boxes.ClearBoxes();
  Choose("PaymentCB", "Договорной");
  EXPECT_THAT(boxes.Boxes(), IsEmpty());
  EXPECT_EQ(Items(Combo("Param0CB")), Utf8List({"ВСЕ"}));
}

TEST_F(SubTypeSourceTest, ADatabaseFailureIsShownWithItsOwnTextAndLeavesAll) {
  context.officeMode = true;
  // The alias now names a file that does not exist in the temporary directory.
  setenv("VELNOR_DB_AZS", (dir / "missing.db").c_str(), 1);
  Prepare(-1, fresh);
  // Preparing shows exactly one error box, which carries the file name, and the choice falls back
  // to "ВСЕ".
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_THAT(Cp1251ToUtf8(boxes.Boxes()[0].text), HasSubstr("missing.db"));
  EXPECT_EQ(boxes.Boxes()[0].icon, MbIcon::Error);
  EXPECT_EQ(Items(Combo("Param0CB")), Utf8List({"ВСЕ"}));
  EXPECT_EQ(Combo("Param0CB")->currentIndex(), 0);

  // The editor goes on: the rule is made with the sub-type "ВСЕ".
  Click("SaveBtn");
  // The rule is still saved, with kAllText as its sub-type.
  ASSERT_EQ(fresh.Count(), 1);
  EXPECT_EQ(fresh.Get(0)->m_Params[0].ToString(), kAllText);
}

TEST_F(SubTypeSourceTest, AHostFailureIsShownWithItsOwnText) {
  // The host's failure text reaches the single box shown, and only "ВСЕ" is offered.
  host.Fail(kRequestSubTypes, M("нет связи"));
  Prepare(-1, fresh);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_THAT(Cp1251ToUtf8(boxes.Boxes()[0].text), HasSubstr("нет связи"));
  EXPECT_EQ(Items(Combo("Param0CB")), Utf8List({"ВСЕ"}));
}

}  // namespace
}  // namespace velnor::ui
