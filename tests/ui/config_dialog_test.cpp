// SPDX-License-Identifier: MIT
// The main configuration dialog driven through its widgets, with the real rule
// editor, comparison and test dialogs: a fake host with four payment types and
// two fuel grades, the questions answered by a recorder. This file is UTF-8;
// the module's text is CP1251.
#include "ui/config_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QTableWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "fake_host.h"
#include "modal_watch.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "support/payment_catalogue.h"
#include "temp_dir.h"
#include "ui/discount_test_dialog.h"
#include "chart/qt_text.h"
#include "ui/row_colours.h"
#include "ui/rule_comparison.h"
#include "ui/rule_editor.h"
#include "ui/rule_twins.h"
#include "visible_texts.h"
#include "velnor7/cp1251.h"
#include "velnor7/format.h"

namespace velnor::ui {
namespace {

using platform::MbButtons;
using platform::MbIcon;
using platform::MbResult;
using platform::RecordingMessageBoxer;
using ::testing::ElementsAre;
using velnor::testing::FakeHost;
using velnor::testing::TempDir;
using velnor::ui::testing::ModalWatch;

// Module text (CP1251) and Qt text of a UTF-8 literal.
std::string M(const char* utf8) { return Utf8ToCp1251(utf8); }
// Converts a UTF-8 literal to a QString, for comparing with the texts the widgets show, while M
// gives the CP1251 text that the rules and message boxes carry.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// Parses a clock text such as "08:00" or "23:59:59". A text that does not parse is recorded as a
// test failure naming it, and 0 is returned so the test can go on.
TDateTime Time(const char* text) {
  TDateTime value = 0;
  EXPECT_TRUE(TryStrToTime(text, value)) << text;
  return value;
}

// One discount row, given in this order as the three arguments of CDiscount::SetItem.
struct Row {
  uint8_t type;
  long double level;
  long double value;
};

// Everything MakeRule needs for one rule. The defaults describe an enabled rule for payment 0 and
// А-92, from 08:00 to 20:00 on days 255, with one row {1, 0, 5} and no day list. Tests override
// fields with designated initializers, which must follow this declaration order, so {.payment,
// .gsm, .sub, .begin, .end} is written in that order.
struct RuleFields {
  int32_t payment = 0;
  const char* gsm = "А-92";
  const char* sub = "ВСЕ";  // nullptr: m_Params Null
  const char* begin = "08:00";
  const char* end = "20:00";
  // All eight bits set; the identity test uses 0x7F as a value that differs.
  uint8_t days = 255;
  bool enabled = true;
  std::vector<Row> rows = {{1, 0, 5}};
  // Day list: (day, month, ticked), in force or not.
  std::vector<std::tuple<int, int, bool>> dates = {};
  // Whether the day list is in force, kept separate from the dates so a list of dates can exist
  // while out of force.
  bool datesEnabled = false;
};

// Builds a rule on the heap from the fields. Texts go through M to CP1251, times through Time,
// rows through SetItem in the given order, and dates are appended in the given order, so "dates in
// another order" really hands RulesIdentical two differently ordered lists.
std::unique_ptr<CDiscount> MakeRule(const RuleFields& wanted) {
  auto rule = std::make_unique<CDiscount>();
  rule->m_Payment = wanted.payment;
  rule->m_Gsm = M(wanted.gsm);
  // A sub-payment becomes a one-element array; nullptr gives a Null variant. Both count as the
  // same for RulesIdentical.
  rule->m_Params = wanted.sub ? Variant::ArrayOf({Variant(M(wanted.sub))}) : Variant::Null();
  rule->m_BegTime = Time(wanted.begin);
  rule->m_EndTime = Time(wanted.end);
  rule->m_Days = wanted.days;
  rule->m_Enabled = wanted.enabled;
  for (const Row& row : wanted.rows) rule->SetItem(row.type, row.level, row.value);
  // Each tuple is (day, month, ticked), narrowed to the uint16_t fields CDate takes.
  for (const auto& [day, month, ticked] : wanted.dates) {
    rule->m_DayList.m_Dates.emplace_back(
        CDate(static_cast<uint16_t>(day), static_cast<uint16_t>(month), ticked));
  }
  rule->m_DayList.m_Enabled = wanted.datesEnabled;
  return rule;
}

// Appends a new rule to the list, which takes ownership of it through the unique_ptr.
void Add(CDiscountList& list, const RuleFields& wanted) { list.Append(MakeRule(wanted)); }

// The dialog with its file dialogs answered by the test.
class FileChoosingConfig : public TfmConfig {
public:
  using TfmConfig::TfmConfig;

  // False keeps every file dialog away: each hook returns the name the test set. Tests that
  // inspect the real QFileDialog through a ModalWatch set it to true.
  bool realFileDialogs = false;
  // Left empty, it stands for a load that was cancelled, which is how the load test expects
  // "nothing happens".
  QString fileToLoad;
  QString fileToSave;
  QString journal;
  // Counts every call of the three hooks, whether or not the real dialog was used, so a test can
  // show that exactly one file was asked for.
  int filesAsked = 0;

protected:
  // Each hook first counts the request, then either asks the base class's real dialog or returns
  // the test's preset name.
  QString ChooseFileToLoad() override {
    ++filesAsked;
    return realFileDialogs ? TfmConfig::ChooseFileToLoad() : fileToLoad;
  }
  QString ChooseFileToSave() override {
    ++filesAsked;
    return realFileDialogs ? TfmConfig::ChooseFileToSave() : fileToSave;
  }
  QString ChooseJournal() override {
    ++filesAsked;
    return realFileDialogs ? TfmConfig::ChooseJournal() : journal;
  }
};

// The two row colours the marking writes into rowColours; RowShows looks for pixels close to them.
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kRed = qRgb(255, 0, 0);

class ConfigDialogTest : public ::testing::Test {
protected:
  // Four payment types, added in the order 0, 9, 4, 1. The tests expect a rule's payment n to show
  // the n-th name added: payment 1 shows "Талоны", and 99 shows nothing.
  ConfigDialogTest() {
    host.paymentList.Add(0, M("Наличные")).Add(9, M("Талоны")).Add(4, M("Ведомость +"))
        .Add(1, M("Терминал"));
    // The host sells only А-92 and А-95, so rules for А-76 or ДТ are for fuels it does not sell;
    // the check reports those as errors.
    host.Answer(kRequestFuelNames, Variant::ArrayOf({Variant(M("А-92")), Variant(M("А-95"))}));
    // The one sub-type answered for the request made with argument 4.
    host.Answer(kRequestSubTypes, 4, Variant::ArrayOf({Variant(M("Альфа"))}));
    // The request hook is set before the catalogue is built from the context. The catalogue is
    // then published through context.catalogue.
    context.hostRequest = FakeHost::RequestProc;
    catalogue = std::make_unique<CPayment>(context);
    context.catalogue = catalogue.get();
  }

  // Builds the rule editor, the comparison form and the dialog on each call, so a test can reopen
  // over changed lists. The test form, however, is built by the factory only on its first request
  // and kept in testForm, so every press of "Тест скидок" gets the same instance.
  void Open() {
    editor = std::make_unique<TfmItemConfig>(current);
    compare = std::make_unique<TCompareDiscountForm>(current, fresh);
    // The dialog holds the editor and comparison form it is given. The members are declared before
    // dialog, so they are destroyed after it.
    dialog = std::make_unique<FileChoosingConfig>(current, fresh, *editor, *compare,
                                                  [this]() -> TTestForm& {
                                                    if (!testForm) testForm = std::make_unique<TTestForm>();
                                                    return *testForm;
                                                  },
                                                  rowColours);
    // The file that "Записать" writes; the leaving tests look for it on disk.
    dialog->SetFileName((temp / "new.ini").string());
    dialog->show();
    // A fatal failure here leaves only Open, not the calling test. The test then goes on with a
    // dialog that was never activated.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  }

  // Looks a list up by object name. A missing one records a failure naming it and gives nullptr.
  QTreeWidget* List(const char* name) const {
    auto* view = dialog->findChild<QTreeWidget*>(name);
    EXPECT_NE(view, nullptr) << name;
    return view;
  }
  // DscList shows the list in force (current), DscList2 the new list (fresh).
  QTreeWidget* Left() const { return List("DscList"); }
  QTreeWidget* Right() const { return List("DscList2"); }
  QPushButton* Button(const char* name) const {
    auto* button = dialog->findChild<QPushButton*>(name);
    EXPECT_NE(button, nullptr) << name;
    return button;
  }
  void Click(const char* button) { QTest::mouseClick(Button(button), Qt::LeftButton); }
  // Clicks the centre of the row in viewport coordinates. The row must exist, and it must lie in
  // the visible part of the view for the click to land on it.
  void ClickRow(QTreeWidget* view, int row) {
    const QRect rect = view->visualItemRect(view->topLevelItem(row));
    // A click focuses the view only in the active window; the offscreen
    // platform may not have activated it yet, so focus it as the click would.
    view->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
  }

  // The first selected row, or -1 when none is selected. The selection is kept apart from the
  // current index, since activation sets one without the other.
  static int SelectedRow(const QTreeWidget* view) {
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
  }
  // The texts of one column, top to bottom, for comparing whole columns at once.
  static QStringList Column(const QTreeWidget* view, int column) {
    QStringList texts;
    for (int i = 0; i < view->topLevelItemCount(); ++i) texts << view->topLevelItem(i)->text(column);
    return texts;
  }

  // "Проверить" pressed: its findings window, shown and active.
  QDialog* CheckWindow() {
    Click("CheckBtn");
    auto* window = dialog->findChild<QDialog*>("fmRuleCheck");
    EXPECT_NE(window, nullptr);
    // The window reports itself active before the platform has activated it.
    EXPECT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }));
    return window;
  }
  static QTreeWidget* Findings(const QDialog* window) {
    return window->findChild<QTreeWidget*>("FindingList");
  }
  // One rule per payment type; rules 1 and 3 are switched off and rule 2 is
  // for a fuel the host does not sell: three findings.
  void AddRulesWithFindings() {
    Add(fresh, {.payment = 0});
    Add(fresh, {.payment = 1, .enabled = false});
    Add(fresh, {.payment = 2, .gsm = "А-76"});
    Add(fresh, {.payment = 3, .enabled = false});
  }

  // Whether the dialog counts its configuration as changed: "Отмена" then
  // asks "Отменить изменения?", and the answer No keeps it open.
  bool AsksBeforeCancel() {
    // A second recorder is set up for this question alone. Its queued No answer keeps the dialog
    // open after a question, so the test can go on using the dialog when the result is true. A
    // false result means the click went through without a question; the tests then expect the
    // dialog to be closed.
    RecordingMessageBoxer answers;
    answers.QueueAnswer(MbResult::No);
    Click("CancelBtn");
    if (answers.Boxes().empty()) return false;
    EXPECT_EQ(answers.Boxes().size(), 1u);
    EXPECT_EQ(answers.Boxes()[0].text, M("Отменить изменения?"));
    EXPECT_TRUE(dialog->isVisible());
    return true;
  }

  // Focus comes back with the window once a dialog opened from here closes.
  static bool GetsFocus(QWidget* widget) {
    // Focus comes back only after the closed dialog's events are processed, so this waits up to
    // 5000 ms instead of checking once.
    return QTest::qWaitFor([widget] { return widget->hasFocus(); }, 5000);
  }

  // Declared first, so it is destroyed last and the files written under it outlive every object
  // that uses them.
  TempDir temp;
  FakeHost host;
  HostContext context;
  std::unique_ptr<CPayment> catalogue;
  CDiscountList current{context};
  CDiscountList fresh{context};
  // The recorder the tests read boxes from and queue answers to; it is cleared between rounds of
  // the table tests.
  RecordingMessageBoxer boxes;
  std::unique_ptr<TTestForm> testForm;
  std::unique_ptr<TfmItemConfig> editor;
  std::unique_ptr<TCompareDiscountForm> compare;
  RowColourTables rowColours;  // the module's, kept across openings
  // Declared last, so it is destroyed first, while the editor, the comparison form and the test
  // form it refers to still exist.
  std::unique_ptr<FileChoosingConfig> dialog;
};

TEST_F(ConfigDialogTest, HasTheDesignedWindowAndControls) {
  Open();
  EXPECT_EQ(dialog->windowTitle(), Q("Настройка бонусов и скидок"));
  EXPECT_EQ(dialog->size(), QSize(906, 429));
  EXPECT_EQ(dialog->minimumSize(), QSize(700, 300));
  // Object name, caption and geometry in dialog coordinates for every button, as designed at 906
  // by 429.
  const std::tuple<const char*, const char*, QRect> buttons[] = {
      {"LoadFromFileBtn", "Считать из файла", {9, 336, 129, 25}},
      {"SaveToFileBtn", "Сохранить в файл", {146, 336, 129, 25}},
      {"CompareBtn", "< Сравнить выбранные >", {376, 327, 153, 27}},
      {"AddBtn", "Создать", {632, 336, 83, 25}},
      {"EditBtn", "Изменить", {723, 336, 83, 25}},
      {"DelBtn", "Удалить", {813, 336, 83, 25}},
      {"bu_test", "Тест скидок", {8, 384, 130, 37}},
      {"CheckBtn", "Проверить", {146, 392, 100, 25}},
      {"ForecastBtn", "Прогноз", {254, 392, 100, 25}},
      {"SaveBtn", "Записать", {725, 392, 83, 25}},
      {"CancelBtn", "Отмена", {814, 392, 83, 25}},
  };
  for (const auto& [name, caption, geometry] : buttons) {
    EXPECT_EQ(Button(name)->text(), Q(caption)) << name;
    EXPECT_EQ(Button(name)->geometry(), geometry) << name;
  }
  // The default button, so an Enter that reaches the dialog would press "Записать"; the Enter test
  // checks that Enter in a list does not get there.
  EXPECT_TRUE(Button("SaveBtn")->isDefault());
  EXPECT_EQ(Left()->geometry(), QRect(8, 32, 441, 289));
  EXPECT_EQ(Right()->geometry(), QRect(455, 32, 441, 289));
  // Both lists carry the same five column titles.
  for (QTreeWidget* view : {Left(), Right()}) {
    QStringList titles;
    for (int c = 0; c < view->columnCount(); ++c) titles << view->headerItem()->text(c);
    EXPECT_THAT(titles, ElementsAre(Q("№"), Q("Вид оплаты"), Q("ГСМ"), Q("Период"), Q("Примечание")));
  }
}

// The lists share what the dialog grows by, half and half across and all of it
// down; the buttons under a list go with it, the dialog's own keep to its
// bottom corners and the line stretches. Smaller than designed, and back at
// the designed size, every control is where the form places it.
TEST_F(ConfigDialogTest, TheListsGrowWithTheDialog) {
  Open();
  // Geometries of the direct children at the designed size, keyed by object name, before any
  // resize.
  std::map<std::string, QRect> designed;
  for (const QWidget* control : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    designed[control->objectName().toStdString()] = control->geometry();
  }
  // How far each list is expected to grow across, and how far everything grows down, for one
  // dialog size.
  struct Case {
    const char* name;
    QSize size;
    int leftWider, rightWider, taller;
  };
  // 1107 is 201 wider than 906: the left list takes 100 and the right 101, so the odd pixel goes
  // right. 700 is 271 taller than 429. At 760 by 320, which is within the minimum but under the
  // designed size, every offset is 0, so nothing shrinks below its designed place.
  const Case cases[] = {
      {"wider and taller", {1106, 529}, 100, 100, 100},
      {"wider by an odd width", {1107, 429}, 100, 101, 0},
      {"only taller", {906, 700}, 0, 0, 271},
      {"smaller than designed", {760, 320}, 0, 0, 0},
      {"back at the designed size", {906, 429}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialog->resize(c.size);
    // A resize can reach the widget asynchronously on the test platform, so the test waits for it
    // to take effect before measuring.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->size() == c.size; }, 5000));
    const int wider = c.leftWider + c.rightWider;
    auto at = [&](const char* name) { return dialog->findChild<QWidget*>(name)->geometry(); };
    auto was = [&](const char* name) { return designed.at(name); };
    // The left list keeps its top-left corner and grows by its share across and all of the growth
    // down.
    EXPECT_EQ(at("DscList"), was("DscList").adjusted(0, 0, c.leftWider, c.taller));
    // The right list's left edge moves by the left share and its right edge by the whole growth:
    // at 1106 its left edge moves 100 and its right edge 200.
    EXPECT_EQ(at("DscList2"), was("DscList2").adjusted(c.leftWider, 0, wider, c.taller));
    EXPECT_EQ(at("lbDisc"), was("lbDisc").adjusted(0, 0, c.leftWider, 0));
    EXPECT_EQ(at("lbDisc2"), was("lbDisc2").adjusted(c.leftWider, 0, wider, 0));
    // The compare button follows the boundary between the lists and stays under them.
    EXPECT_EQ(at("CompareBtn"), was("CompareBtn").translated(c.leftWider, c.taller));
    // The dividing line moves down and stretches across the whole growth.
    EXPECT_EQ(at("Bevel1"), was("Bevel1").adjusted(0, c.taller, wider, c.taller));
    // Buttons under the left list only move down.
    for (const char* name : {"LoadFromFileBtn", "SaveToFileBtn", "bu_test", "CheckBtn",
                             "ForecastBtn"}) {
      EXPECT_EQ(at(name), was(name).translated(0, c.taller)) << name;
    }
    // Buttons at the right move right by the whole growth and down.
    for (const char* name : {"AddBtn", "EditBtn", "DelBtn", "SaveBtn", "CancelBtn"}) {
      EXPECT_EQ(at(name), was(name).translated(wider, c.taller)) << name;
    }
  }
}

// Qt draws a group box's frame line and title inside the box: in each of the
// four dialogs every control of a group box lies inside the box's contents
// as the style draws them, clear of the title, and no box covers a control
// beside it.
TEST_F(ConfigDialogTest, NoControlLiesOnAGroupBoxFrameOrTitle) {
  Open();
  testForm = std::make_unique<TTestForm>();
  QStringList boxesChecked;
  for (QWidget* form : std::initializer_list<QWidget*>{dialog.get(), editor.get(), compare.get(),
                                                        testForm.get()}) {
    form->show();
    for (const QGroupBox* box : form->findChildren<QGroupBox*>()) {
      SCOPED_TRACE(::testing::Message() << form->objectName().toStdString() << "/"
                                        << box->objectName().toStdString());
      boxesChecked << box->objectName();
      // Builds the style option the way a group box does for painting, so the style reports the
      // same contents and title rectangles it draws.
      QStyleOptionGroupBox option;
      option.initFrom(box);
      option.text = box->title();
      option.lineWidth = 1;
      option.midLineWidth = 0;
      option.textAlignment = box->alignment();
      option.subControls = QStyle::SC_GroupBoxFrame;
      // A label sub-control is asked for only when the box has a title.
      if (!box->title().isEmpty()) option.subControls |= QStyle::SC_GroupBoxLabel;
      if (box->isFlat()) option.features |= QStyleOptionFrame::Flat;
      const QRect contents = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                          QStyle::SC_GroupBoxContents, box);
      const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                       QStyle::SC_GroupBoxLabel, box);
      // Every box checked must have a drawn title; an empty title rectangle ends the test.
      ASSERT_FALSE(title.isEmpty());
      // Child geometries are in the box's own coordinates, the same as the rectangles the style
      // returns.
      for (const QWidget* control : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect place = control->geometry();
        EXPECT_TRUE(contents.contains(place))
            << control->objectName().toStdString() << " at " << place.x() << "," << place.y()
            << " " << place.width() << "x" << place.height() << ", contents " << contents.x()
            << "," << contents.y() << " " << contents.width() << "x" << contents.height();
        EXPECT_FALSE(place.intersects(title)) << control->objectName().toStdString();
      }
      // Siblings are compared with the box in their parent's coordinates.
      for (const QWidget* sibling :
           box->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (sibling == box) continue;
        EXPECT_FALSE(sibling->geometry().intersects(box->geometry()))
            << sibling->objectName().toStdString();
      }
    }
  }
  // The rule editor's groups, so that the check above has something to see.
  EXPECT_THAT(boxesChecked, ::testing::IsSupersetOf({QStringLiteral("GroupBox1"),
                                                     QStringLiteral("GroupBox2"),
                                                     QStringLiteral("GroupBox3")}));
}

TEST_F(ConfigDialogTest, WithBothListsEmptyOpensInEditModeAndEditDeleteDoNothing) {
  Open();
  // With both lists empty, the right list holds the focus, so the dialog is in edit mode.
  EXPECT_TRUE(Right()->hasFocus());
  EXPECT_EQ(Button("EditBtn")->text(), Q("Изменить"));
  EXPECT_TRUE(Button("AddBtn")->isEnabled());
  EXPECT_EQ(SelectedRow(Left()), -1);
  EXPECT_EQ(SelectedRow(Right()), -1);

  // Rejects any modal window that opens and remembers its class, so the test can assert that none
  // opened.
  ModalWatch none([](QWidget& modal) { static_cast<QDialog&>(modal).reject(); });
  Click("EditBtn");
  Click("DelBtn");
  EXPECT_FALSE(none.Seen()) << none.ClassName();
  EXPECT_TRUE(boxes.Boxes().empty());

  // Comparing needs a rule on each side; the left side is reported first.
  Click("CompareBtn");
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, M("Не выбрана скидка в левом окне!"));
  EXPECT_EQ(boxes.Boxes()[0].caption, M("Предупреждение"));
  EXPECT_EQ(boxes.Boxes()[0].icon, MbIcon::Warning);
  EXPECT_EQ(boxes.Boxes()[0].buttons, MbButtons::Ok);
  EXPECT_FALSE(none.Seen());
  // Nothing was changed: "Отмена" closes at once.
  EXPECT_FALSE(AsksBeforeCancel());
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ConfigDialogTest, CompareNamesTheWindowWithoutSelection) {
  Add(current, {.gsm = "А-92"});
  Add(fresh, {.gsm = "А-92"});
  Open();
  // Only the left list has a selection, so the warning names the right one.
  ClickRow(Left(), 0);
  Click("CompareBtn");
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, M("Не выбрана скидка в правом окне!"));
  EXPECT_EQ(boxes.Boxes()[0].caption, M("Предупреждение"));
  // The comparison focuses the right list: edit mode again.
  EXPECT_TRUE(Right()->hasFocus());
  EXPECT_EQ(Button("EditBtn")->text(), Q("Изменить"));
}

TEST_F(ConfigDialogTest, CompareShowsTheSelectedRulesAndCountsAsAChange) {
  Add(current, {.gsm = "А-92"});
  Add(fresh, {.gsm = "А-95"});
  Open();
  ClickRow(Left(), 0);
  ClickRow(Right(), 0);
  // The comparison is a TCompareDiscountForm; rejecting it at once is enough for the dialog to
  // count a change.
  ModalWatch comparison([](QWidget& modal) { static_cast<QDialog&>(modal).reject(); });
  Click("CompareBtn");
  EXPECT_TRUE(comparison.Seen());
  EXPECT_STREQ(comparison.ClassName(), "velnor::ui::TCompareDiscountForm");
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(SelectedRow(Right()), 0);
  EXPECT_TRUE(AsksBeforeCancel());
}

TEST_F(ConfigDialogTest, ANewRuleIsSortedInAndTheLastRowIsSelected) {
  // Payments 0 and 2, so the new rule with payment 1 sorts between them.
  Add(fresh, {.payment = 0, .gsm = "А-92"});
  Add(fresh, {.payment = 2, .gsm = "А-95"});
  Open();
  // The editor offers the rule payment types in host order: position 1 is
  // "Талоны".
  ModalWatch editing([](QWidget& modal) {
    // Index 1 of the editor's payment combo is "Талоны", which becomes payment 1 in the rule.
    modal.findChild<QComboBox*>("PaymentCB")->setCurrentIndex(1);
    QTest::mouseClick(modal.findChild<QPushButton*>("SaveBtn"), Qt::LeftButton);
  });
  Click("AddBtn");
  ASSERT_TRUE(editing.Seen());
  EXPECT_STREQ(editing.ClassName(), "velnor::ui::TfmItemConfig");
  ASSERT_EQ(fresh.Count(), 3);
  // The numbers in column 0 are given anew after sorting.
  EXPECT_THAT(Column(Right(), 0), ElementsAre("0", "1", "2"));
  EXPECT_THAT(Column(Right(), 1), ElementsAre(Q("Наличные"), Q("Талоны"), Q("Ведомость +")));
  // The selection goes to the last row, row 2, and not to the row the new rule landed on, row 1.
  EXPECT_EQ(SelectedRow(Right()), 2);
  EXPECT_EQ(Right()->currentIndex().row(), 2);
  EXPECT_TRUE(GetsFocus(Right()));
  EXPECT_TRUE(AsksBeforeCancel());
}

TEST_F(ConfigDialogTest, AddCancelledInTheEditorStillCountsAsAChange) {
  Add(fresh, {});
  Open();
  ModalWatch editing([](QWidget& modal) {
    QTest::mouseClick(modal.findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
  });
  Click("AddBtn");
  ASSERT_TRUE(editing.Seen());
  // The editor was cancelled, so no rule is added, yet "Отмена" still asks.
  EXPECT_EQ(fresh.Count(), 1);
  EXPECT_EQ(SelectedRow(Right()), 0);
  EXPECT_TRUE(AsksBeforeCancel());
}

TEST_F(ConfigDialogTest, DeletingMovesTheSelectionToTheFollowingOrTheLastRule) {
  // Which row is deleted, the fuels expected to remain, and the row expected to be selected
  // afterwards.
  struct Case {
    int deleted;
    std::vector<const char*> left;
    int selected;
  };
  // Deleting row 1 (А-95) selects row 1, now ДТ, the following rule. Deleting the last row selects
  // the new last row. Deleting row 0 selects row 0.
  const Case cases[] = {
      {1, {"А-92", "ДТ"}, 1},
      {2, {"А-92", "А-95"}, 1},
      {0, {"А-95", "ДТ"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deleted);
    // The list is refilled each round after the previous round's dialog has been destroyed.
    fresh.Clear();
    Add(fresh, {.gsm = "А-92"});
    Add(fresh, {.gsm = "А-95"});
    Add(fresh, {.gsm = "ДТ"});
    Open();
    ClickRow(Right(), c.deleted);
    Click("DelBtn");
    // A deletion asks nothing.
    EXPECT_TRUE(boxes.Boxes().empty());  // no confirmation
    QStringList expected;
    for (const char* gsm : c.left) expected << Q(gsm);
    EXPECT_EQ(Column(Right(), 2), expected);
    EXPECT_EQ(SelectedRow(Right()), c.selected);
    EXPECT_TRUE(AsksBeforeCancel());
    // Destroys this round's dialog before the next round clears the list it shows.
    dialog.reset();
  }
}

TEST_F(ConfigDialogTest, DeletingTheOnlyRuleLeavesNoSelection) {
  Add(fresh, {});
  Open();
  ClickRow(Right(), 0);
  Click("DelBtn");
  EXPECT_EQ(fresh.Count(), 0);
  EXPECT_EQ(Right()->topLevelItemCount(), 0);
  // The list is empty, so no row can be selected.
  EXPECT_EQ(SelectedRow(Right()), -1);
  // SelIndex is -1: neither command acts any more.
  ModalWatch none([](QWidget& modal) { static_cast<QDialog&>(modal).reject(); });
  Click("EditBtn");
  Click("DelBtn");
  EXPECT_FALSE(none.Seen());
  EXPECT_TRUE(AsksBeforeCancel());
}

TEST_F(ConfigDialogTest, ActivationGivesTheFirstRowsTheFocusMarkWithoutSelecting) {
  Add(current, {.gsm = "А-92"});
  Add(current, {.gsm = "А-95"});
  Add(fresh, {.gsm = "ДТ"});
  Open();
  for (QTreeWidget* view : {Left(), Right()}) {
    // Activation puts the current row, and with it the focus mark, on row 0 of each list, while
    // nothing is selected.
    EXPECT_EQ(view->currentIndex().row(), 0) << view->objectName().toStdString();
    EXPECT_EQ(SelectedRow(view), -1);
  }
  // No rule is selected yet: "Изменить" opens nothing.
  ModalWatch none([](QWidget& modal) { static_cast<QDialog&>(modal).reject(); });
  Click("EditBtn");
  EXPECT_FALSE(none.Seen());
}

TEST_F(ConfigDialogTest, RowTextsFollowTheSortedRules) {
  // Payments 2, 0, 1 and 99 sort to 0, 1, 2, 99.
  Add(fresh, {.payment = 2, .gsm = "ДТ", .sub = "Альфа", .begin = "22:30", .end = "6:05"});
  Add(fresh, {.payment = 0, .gsm = "ВСЕ", .sub = nullptr, .begin = "0:00", .end = "23:59:59"});
  Add(fresh, {.payment = 1, .gsm = "А-95", .begin = "8:00", .end = "20:00"});
  Add(fresh, {.payment = 99, .gsm = "А-92"});
  Open();
  EXPECT_THAT(Column(Right(), 0), ElementsAre("0", "1", "2", "3"));
  EXPECT_THAT(Column(Right(), 1),
              ElementsAre(Q("Наличные"), Q("Талоны"), Q("Ведомость +"), QString()));
  EXPECT_THAT(Column(Right(), 2), ElementsAre(Q("ВСЕ"), Q("А-95"), Q("ДТ"), Q("А-92")));
  // Each period is "с HH:MM по HH:MM" with hours padded and seconds dropped: 6:05 becomes 06:05
  // and 23:59:59 becomes 23:59.
  EXPECT_THAT(Column(Right(), 3), ElementsAre(Q("с 00:00 по 23:59"), Q("с 08:00 по 20:00"),
                                              Q("с 22:30 по 06:05"), Q("с 08:00 по 20:00")));
  // The note column shows the sub-payment; the Null one shows nothing, and the default rules show
  // "ВСЕ".
  EXPECT_THAT(Column(Right(), 4), ElementsAre(QString(), Q("ВСЕ"), Q("Альфа"), Q("ВСЕ")));
}

// --- Marking identical rules -------------------------------------------------

TEST(RulesIdenticalTest, EveryComparedPartCountsExceptTheSubPayment) {
  // A base rule with a sub-payment, two rows and a day list in force, holding one ticked date and
  // one unticked.
  const RuleFields base{.payment = 1,
                      .gsm = "А-92",
                      .sub = "Альфа",
                      .rows = {{1, 0, 5}, {2, 10, 1.5}},
                      .dates = {{23, 2, true}, {8, 3, false}},
                      .datesEnabled = true};
  struct Case {
    const char* change;
    RuleFields other;
    bool identical;
  };
  // Copies the base and applies one change, so each case differs from it in a single part.
  auto with = [&](auto change) {
    RuleFields wanted = base;
    change(wanted);
    return wanted;
  };
  // Only the sub-payment, Null included, and the order of the dates leave two rules identical. A
  // tick, an added or changed date, the day list's switch, a row value, row type or row count, the
  // payment, the fuel name's letter case, seconds in a time, the weekdays and the enabled flag all
  // count.
  const Case cases[] = {
      {"nothing", base, true},
      {"sub-payment", with([](RuleFields& s) { s.sub = "Бета"; }), true},
      {"sub-payment Null", with([](RuleFields& s) { s.sub = nullptr; }), true},
      {"dates in another order", with([](RuleFields& s) { s.dates = {{8, 3, false}, {23, 2, true}}; }), true},
      {"a tick", with([](RuleFields& s) { s.dates = {{23, 2, false}, {8, 3, false}}; }), false},
      {"a date more", with([](RuleFields& s) { s.dates.push_back({9, 5, false}); }), false},
      {"another day", with([](RuleFields& s) { s.dates = {{24, 2, true}, {8, 3, false}}; }), false},
      {"day list not in force", with([](RuleFields& s) { s.datesEnabled = false; }), false},
      {"a threshold", with([](RuleFields& s) { s.rows = {{1, 0, 5}, {2, 10, 1.6}}; }), false},
      {"a row type", with([](RuleFields& s) { s.rows = {{1, 0, 5}, {0, 10, 1.5}}; }), false},
      {"a row less", with([](RuleFields& s) { s.rows = {{1, 0, 5}}; }), false},
      {"payment", with([](RuleFields& s) { s.payment = 2; }), false},
      {"fuel case", with([](RuleFields& s) { s.gsm = "а-92"; }), false},
      {"begin seconds", with([](RuleFields& s) { s.begin = "08:00:30"; }), false},
      {"end", with([](RuleFields& s) { s.end = "20:01"; }), false},
      {"weekdays", with([](RuleFields& s) { s.days = 0x7F; }), false},
      {"enabled", with([](RuleFields& s) { s.enabled = false; }), false},
  };
  const auto left = MakeRule(base);
  for (const Case& c : cases) {
    const auto right = MakeRule(c.other);
    // Both argument orders are checked, so the comparison has to be symmetric.
    EXPECT_EQ(RulesIdentical(*left, *right), c.identical) << c.change;
    EXPECT_EQ(RulesIdentical(*right, *left), c.identical) << c.change;
  }
}

// Whether some pixel of a row's text is drawn in the colour (anti-aliased
// edges aside: a glyph's core pixels carry the pen colour).
bool RowShows(QTreeWidget* view, int row, QRgb colour) {
  // Grabs the viewport as drawn and scans every pixel of the row's rectangle, clipped to the image
  // width.
  const QImage image = view->viewport()->grab().toImage();
  const QRect rect = view->visualItemRect(view->topLevelItem(row));
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right() && x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      // qRed picks the test: kRed (red 255) looks for strongly red pixels, kBlack (red 0) for dark
      // ones.
      if (qRed(colour) > 128 ? (pixel.red() > 200 && pixel.green() < 90 && pixel.blue() < 90)
                             : (pixel.red() < 70 && pixel.green() < 70 && pixel.blue() < 70)) {
        return true;
      }
    }
  }
  return false;
}

TEST_F(ConfigDialogTest, RulesDifferingOnlyInTheSubPaymentAreBlackOnBothSides) {
  Add(current, {.payment = 2, .gsm = "А-92", .sub = "Альфа"});
  Add(current, {.payment = 1, .gsm = "ДТ"});
  Add(fresh, {.payment = 2, .gsm = "А-92", .sub = "Бета"});
  Add(fresh, {.payment = 0, .gsm = "А-95"});
  Open();
  // Sorted by payment: current [ДТ, А-92], new [А-95, А-92].
  ClickRow(Right(), 1);
  const RowColourTables& colours = rowColours;
  // ДТ has no counterpart and is red. The two А-92 rules differ only in their sub-payment, so each
  // is black on its own side.
  EXPECT_THAT(colours.current, ElementsAre(kRed, kBlack));
  EXPECT_THAT(colours.fresh, ElementsAre(kRed, kBlack));
  // The drawn rows agree with the tables: the red rows show red, and the black А-92 row shows dark
  // text and no red.
  EXPECT_TRUE(RowShows(Right(), 0, kRed));
  EXPECT_FALSE(RowShows(Right(), 1, kRed));
  EXPECT_TRUE(RowShows(Right(), 1, kBlack));
  EXPECT_TRUE(RowShows(Left(), 0, kRed));
  EXPECT_FALSE(RowShows(Left(), 1, kRed));
}

TEST_F(ConfigDialogTest, OfTwoIdenticalNewRulesOnlyTheFirstIsBlack) {
  Add(current, {.gsm = "А-92"});
  Add(fresh, {.gsm = "А-92"});
  Add(fresh, {.gsm = "А-92"});
  Open();
  // One current rule matches only one new rule: the first copy pairs with it and is black, the
  // second copy is left red.
  ClickRow(Left(), 0);
  EXPECT_THAT(rowColours.current, ElementsAre(kBlack));
  EXPECT_THAT(rowColours.fresh, ElementsAre(kBlack, kRed));
}

TEST_F(ConfigDialogTest, RowsShowTheLastMarkingUntilTheNextSelection) {
  Add(current, {.gsm = "А-92"});
  Add(fresh, {.gsm = "А-95"});
  Open();
  // The first opening: nothing marked yet, every row black.
  EXPECT_TRUE(RowShows(Right(), 0, kBlack));
  EXPECT_FALSE(RowShows(Right(), 0, kRed));
  ClickRow(Right(), 0);
  EXPECT_TRUE(RowShows(Right(), 0, kRed));
  // The dialog is closed and destroyed, but rowColours lives in the fixture and keeps the marking
  // made by this opening.
  dialog->reject();
  dialog.reset();

  // A later opening over other rules still shows the old marking, until a
  // selection marks again.
  fresh.Clear();
  Add(fresh, {.gsm = "А-92"});
  Open();
  // The new А-92 rule matches the current one, yet both rows are still red from the earlier
  // marking until a selection marks again.
  EXPECT_TRUE(RowShows(Right(), 0, kRed));
  EXPECT_TRUE(RowShows(Left(), 0, kRed));
  ClickRow(Right(), 0);
  EXPECT_FALSE(RowShows(Right(), 0, kRed));
  EXPECT_FALSE(RowShows(Left(), 0, kRed));
}

TEST_F(ConfigDialogTest, MoreThan300RulesAreMarkedAndDrawn) {
  // Rule i of the current list has an identical copy at i in the new list,
  // except every seventh; the current list has 30 rules more.
  constexpr int kCurrent = 350;
  constexpr int kNew = 320;
  std::vector<std::string> names;
  // The names are formatted in module text and turned back into UTF-8, since Add expects UTF-8.
  for (int i = 0; i < kCurrent; ++i) names.push_back(Cp1251ToUtf8(Format("G%d", {i})));
  for (int i = 0; i < kCurrent; ++i) Add(current, {.gsm = names[i].c_str()});
  // Every seventh new rule, 0, 7, 14 and so on, gets fuel X and so has no counterpart.
  for (int i = 0; i < kNew; ++i) Add(fresh, {.gsm = i % 7 == 0 ? "X" : names[i].c_str()});
  Open();
  ClickRow(Right(), 1);
  const RowColourTables& colours = rowColours;
  ASSERT_EQ(colours.current.size(), static_cast<size_t>(kCurrent));
  ASSERT_EQ(colours.fresh.size(), static_cast<size_t>(kNew));
  for (int i = 0; i < kCurrent; ++i) {
    // Current rule i is black only when a new rule exists at i (i < 320) and that rule is no X. So
    // 7 is red, 8 is black and 330 is red.
    EXPECT_EQ(colours.current[i], i < kNew && i % 7 != 0 ? kBlack : kRed) << i;
  }
  for (int i = 0; i < kNew; ++i) EXPECT_EQ(colours.fresh[i], i % 7 != 0 ? kBlack : kRed) << i;

  // The last rows have to be scrolled into view before grabbing, since only visible rows are
  // drawn.
  Left()->scrollToItem(Left()->topLevelItem(kCurrent - 1));
  EXPECT_TRUE(RowShows(Left(), kCurrent - 1, kRed));
  Right()->scrollToItem(Right()->topLevelItem(kNew - 1));
  // 319 is 45 times 7 plus 4, so it has a counterpart and is black; 315 is 45 times 7 and is red.
  EXPECT_FALSE(RowShows(Right(), kNew - 1, kRed));      // 319
  EXPECT_TRUE(RowShows(Right(), kNew - 5, kRed));       // 315
}

// --- Drawing ------------------------------------------------------------------

QRgb PixelAt(QTreeWidget* view, const QPoint& point) {
  // Grabs the whole viewport on each call and reads one pixel in viewport coordinates.
  return view->viewport()->grab().toImage().pixel(point);
}

TEST_F(ConfigDialogTest, TheFocusRowIsLightBlueInTheFocusedListAndSilverElsewhere) {
  Add(current, {.gsm = "А-92"});
  Add(fresh, {.gsm = "А-92"});
  Add(fresh, {.gsm = "А-95"});
  Open();
  ClickRow(Right(), 1);
  // A point of the last column right of its text, inside the row.
  auto blank = [](QTreeWidget* view, int row) {
    // The last pixel column of column 4 is at its viewport position plus its width minus 1;
    // stepping 4 pixels left stays clear of the grid line and right of the short text.
    const QRect rect = view->visualItemRect(view->topLevelItem(row));
    const int right = view->header()->sectionViewportPosition(4) + view->columnWidth(4) - 1;
    return QPoint(right - 4, rect.center().y());
  };
  // In the focused list the focus row is light blue and the other rows stay white.
  EXPECT_EQ(PixelAt(Right(), blank(Right(), 1)), qRgb(166, 202, 240));
  EXPECT_EQ(PixelAt(Right(), blank(Right(), 0)), qRgb(255, 255, 255));
  // The grid: the last pixel column of a cell and the last pixel row of a
  // row are left to the grid colour.
  const QRect row0 = Right()->visualItemRect(Right()->topLevelItem(0));
  const int end0 = Right()->columnWidth(0) - 1;
  // The grid is drawn in the palette's button colour.
  const QRgb grid = QApplication::palette().color(QPalette::Button).rgb();
  // end0 is the last pixel column of column 0, which the grid keeps at mid-height of the row.
  EXPECT_EQ(PixelAt(Right(), {end0, row0.center().y()}), grid);
  // The row's bottom pixel row, 10 pixels into column 1, is also grid.
  EXPECT_EQ(PixelAt(Right(), {end0 + 10, row0.bottom()}), grid);

  ClickRow(Left(), 0);
  // Once the left list takes the focus, the right list's focus row turns silver and the left's
  // becomes light blue.
  EXPECT_EQ(PixelAt(Right(), blank(Right(), 1)), qRgb(192, 192, 192));
  EXPECT_EQ(PixelAt(Left(), blank(Left(), 0)), qRgb(166, 202, 240));
}

// --- Modes ----------------------------------------------------------------------

TEST_F(ConfigDialogTest, EnteringTheLeftListSwitchesToViewMode) {
  Add(current, {.gsm = "А-92"});
  Add(fresh, {.gsm = "А-95"});
  Open();
  ClickRow(Left(), 0);
  // In the left list the edit command only views the rule, and everything that would change the
  // new list or its file is disabled.
  EXPECT_EQ(Button("EditBtn")->text(), Q("Просмотр"));
  for (const char* name : {"AddBtn", "DelBtn", "SaveToFileBtn", "LoadFromFileBtn"}) {
    EXPECT_FALSE(Button(name)->isEnabled()) << name;
  }
  for (const char* name : {"EditBtn", "SaveBtn", "CancelBtn", "CompareBtn", "bu_test"}) {
    EXPECT_TRUE(Button(name)->isEnabled()) << name;
  }

  // Viewing a rule of the current list changes nothing.
  QString shownFuel;
  ModalWatch viewing([&](QWidget& modal) {
    // The editor shows the chosen rule: its fuel combo holds the left rule's А-92.
    shownFuel = modal.findChild<QComboBox*>("GSMCB")->currentText();
    QTest::mouseClick(modal.findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
  });
  Click("EditBtn");
  EXPECT_TRUE(viewing.Seen());
  EXPECT_EQ(shownFuel, Q("А-92"));
  EXPECT_TRUE(GetsFocus(Left()));
  // Focus returns to the left list, so view mode holds after the viewer closes.
  EXPECT_EQ(Button("EditBtn")->text(), Q("Просмотр"));
  EXPECT_EQ(current.Count(), 1);

  // Returning to the right list restores edit mode and the buttons.
  ClickRow(Right(), 0);
  EXPECT_EQ(Button("EditBtn")->text(), Q("Изменить"));
  for (const char* name : {"AddBtn", "DelBtn", "SaveToFileBtn", "LoadFromFileBtn"}) {
    EXPECT_TRUE(Button(name)->isEnabled()) << name;
  }
  // Viewing a rule of the list in force does not count as a change.
  EXPECT_FALSE(AsksBeforeCancel());
}

TEST_F(ConfigDialogTest, EnterAndDoubleClickEditTheSelectedRule) {
  Add(fresh, {.gsm = "А-92"});
  Add(fresh, {.gsm = "А-95"});
  Open();
  // Return, the keypad's Enter and a double-click each open the editor on the selected rule.
  const std::function<void()> gestures[] = {
      [&] { QTest::keyClick(Right(), Qt::Key_Return); },
      [&] { QTest::keyClick(Right(), Qt::Key_Enter); },
      [&] {
        const QRect rect = Right()->visualItemRect(Right()->topLevelItem(1));
        QTest::mouseDClick(Right()->viewport(), Qt::LeftButton, {}, rect.center());
      },
  };
  for (const auto& gesture : gestures) {
    // Row 1 is selected again before each gesture, so every gesture starts from the same state.
    ClickRow(Right(), 1);
    QString shownFuel;
    ModalWatch editing([&](QWidget& modal) {
      shownFuel = modal.findChild<QComboBox*>("GSMCB")->currentText();
      QTest::mouseClick(modal.findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
    });
    gesture();
    EXPECT_TRUE(editing.Seen());
    EXPECT_EQ(shownFuel, Q("А-95"));
    EXPECT_TRUE(dialog->isVisible());  // Enter did not reach "Записать"
  }
  // Editing a rule of the new list counts as a change, even when cancelled.
  EXPECT_TRUE(AsksBeforeCancel());
}

// --- Leaving ----------------------------------------------------------------------

TEST_F(ConfigDialogTest, SaveAndCancelAskOnlyAfterChanges) {
  struct Case {
    const char* button;
    bool change;
    std::optional<MbResult> answer;
    const char* question;
    bool closes;
    bool written;
  };
  // Without a change, neither button asks and the dialog closes. After one, Save asks "Сохранить
  // изменения?" and writes the file only on Yes, while Cancel asks "Отменить изменения?" and
  // writes nothing; No keeps the dialog open with the change still shown.
  const Case cases[] = {
      {"SaveBtn", false, std::nullopt, nullptr, true, false},
      {"SaveBtn", true, MbResult::Yes, "Сохранить изменения?", true, true},
      {"SaveBtn", true, MbResult::No, "Сохранить изменения?", false, false},
      {"CancelBtn", false, std::nullopt, nullptr, true, false},
      {"CancelBtn", true, MbResult::Yes, "Отменить изменения?", true, false},
      {"CancelBtn", true, MbResult::No, "Отменить изменения?", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + (c.change ? " after a change" : " unchanged") +
                 (c.answer == MbResult::No ? ", No" : ""));
    // Removed each round, so the existence check sees only this round's write.
    std::filesystem::remove(temp / "new.ini");
    fresh.Clear();
    Add(fresh, {.gsm = "А-92"});
    Add(fresh, {.gsm = "А-95"});
    Open();
    // The change is deleting row 0 (А-92), which leaves only А-95.
    if (c.change) {
      ClickRow(Right(), 0);
      Click("DelBtn");
    }
    // Cleared so that only the box raised by this click is counted.
    boxes.ClearBoxes();
    // An answer is queued only for the cases that expect a question.
    if (c.answer) boxes.QueueAnswer(*c.answer);
    Click(c.button);
    if (c.question) {
      ASSERT_EQ(boxes.Boxes().size(), 1u);
      EXPECT_EQ(boxes.Boxes()[0].text, M(c.question));
      EXPECT_EQ(boxes.Boxes()[0].caption, M("Бонусы и скидки"));
      EXPECT_EQ(boxes.Boxes()[0].icon, MbIcon::Warning);
      EXPECT_EQ(boxes.Boxes()[0].buttons, MbButtons::YesNo);
    } else {
      EXPECT_TRUE(boxes.Boxes().empty());
    }
    EXPECT_EQ(dialog->isVisible(), !c.closes);
    EXPECT_EQ(std::filesystem::exists(temp / "new.ini"), c.written);
    if (c.written) {
      CDiscountList saved(context);
      // The written file is read back through a list of its own: only А-95 remains.
      saved.LoadFromFile(dialog->FileName());
      ASSERT_EQ(saved.Count(), 1);
      EXPECT_EQ(saved.Get(0)->m_Gsm, M("А-95"));
    }
    if (!c.closes) {
      // A dialog kept open still shows the list with the change, or both rules without one.
      EXPECT_EQ(Right()->topLevelItemCount(), c.change ? 1 : 2);
    }
    dialog.reset();
  }
}

TEST_F(ConfigDialogTest, EscAsksLikeCancelAndTheCloseBoxDoesNot) {
  Add(fresh, {});
  Open();
  ClickRow(Right(), 0);
  Click("DelBtn");
  boxes.QueueAnswer(MbResult::No);
  // Escape goes the same way as "Отмена": after the deletion it asks, and No keeps the dialog.
  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, M("Отменить изменения?"));
  EXPECT_TRUE(dialog->isVisible());

  boxes.ClearBoxes();
  // Closing the window directly asks nothing, closes and writes no file.
  dialog->close();
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_FALSE(std::filesystem::exists(temp / "new.ini"));
}

// --- Files ---------------------------------------------------------------------------

TEST_F(ConfigDialogTest, SaveToFileWritesTheNewListWithoutCountingAsAChange) {
  Add(fresh, {.gsm = "А-92"});
  Add(fresh, {.gsm = "А-95"});
  Open();
  // The name the save hook returns; the dialog's own file stays new.ini.
  dialog->fileToSave = QString::fromStdString((temp / "copy.ini").string());
  Click("SaveToFileBtn");
  EXPECT_EQ(dialog->filesAsked, 1);
  CDiscountList saved(context);
  saved.LoadFromFile((temp / "copy.ini").string());
  EXPECT_EQ(saved.Count(), 2);
  // Writing a copy is no change: "Отмена" still closes at once.
  EXPECT_FALSE(AsksBeforeCancel());
}

TEST_F(ConfigDialogTest, LoadFromFileReplacesTheNewList) {
  CDiscountList stored(context);
  // Saved in the order ДТ, А-95, А-92, under payments 1, 0 and 2.
  Add(stored, {.payment = 1, .gsm = "ДТ"});
  Add(stored, {.payment = 0, .gsm = "А-95"});
  Add(stored, {.payment = 2, .gsm = "А-92"});
  stored.SaveToFile((temp / "other.ini").string());
  Add(fresh, {.gsm = "А-92"});
  Open();

  // fileToLoad is still empty, which the dialog takes as a cancelled choice.
  Click("LoadFromFileBtn");  // cancelled: nothing happens
  EXPECT_EQ(dialog->filesAsked, 1);
  EXPECT_EQ(fresh.Count(), 1);

  dialog->fileToLoad = QString::fromStdString((temp / "other.ini").string());
  Click("LoadFromFileBtn");
  EXPECT_TRUE(boxes.Boxes().empty());
  // The loaded rules replace the new list, sorted by payment.
  EXPECT_THAT(Column(Right(), 2), ElementsAre(Q("А-95"), Q("ДТ"), Q("А-92")));
  // Loading leaves the list in force alone.
  EXPECT_EQ(current.Count(), 0);
  EXPECT_TRUE(AsksBeforeCancel());
}

// A name that is no file (the file dialog accepts only existing ones, but a
// name may come by other ways) would be loaded as an empty list and created:
// the operator is told instead, and neither the list nor the disk changes.
TEST_F(ConfigDialogTest, LoadingAFileThatIsNotThereIsReportedAndChangesNothing) {
  Add(fresh, {.gsm = "А-92"});
  Add(fresh, {.gsm = "А-95"});
  // A folder named like a rule file: the name exists, but it is no file.
  std::filesystem::create_directory(temp / "folder.ini");
  Open();
  for (const char* name : {"missing.ini", "folder.ini"}) {
    SCOPED_TRACE(name);
    const auto file = temp / name;
    // Whether the name existed before, so the test can show the disk is left as it was.
    const bool wasThere = std::filesystem::exists(file);
    boxes.ClearBoxes();
    dialog->fileToLoad = QString::fromStdString(file.string());
    Click("LoadFromFileBtn");
    EXPECT_THAT(Column(Right(), 2), ElementsAre(Q("А-92"), Q("А-95")));
    EXPECT_EQ(fresh.Count(), 2);
    EXPECT_EQ(std::filesystem::exists(file), wasThere);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, M("Бонусы и скидки"));
    EXPECT_EQ(boxes.Boxes()[0].icon, MbIcon::Error);
    EXPECT_EQ(boxes.Boxes()[0].buttons, MbButtons::Ok);
    // The error box names the full path.
    EXPECT_THAT(boxes.Boxes()[0].text, ::testing::HasSubstr(file.string()));
  }
  EXPECT_FALSE(AsksBeforeCancel());
}

// The rule files' and the journal's file dialogs open in the station's
// folder, the one of the file that "Записать" writes.
TEST_F(ConfigDialogTest, TheFileDialogsOpenInTheStationsFolder) {
  // A folder name with Cyrillic letters and a space, so the path has to pass through the
  // conversion between module text and file names.
  const auto station = temp / "Станция 1";
  std::filesystem::create_directory(station);
  Open();
  // The dialog's file name is module text, so the path is converted with ModuleTextFromPath.
  dialog->SetFileName(platform::ModuleTextFromPath(station / "NewBonus.ini"));
  dialog->realFileDialogs = true;
  // Loading and saving a rule file and choosing the forecast's journal each open a real
  // QFileDialog, which the watch reads and rejects.
  for (const char* button : {"LoadFromFileBtn", "SaveToFileBtn", "ForecastBtn"}) {
    SCOPED_TRACE(button);
    QString folder;
    ModalWatch watch([&](QWidget& modal) {
      folder = static_cast<QFileDialog&>(modal).directory().absolutePath();
      static_cast<QDialog&>(modal).reject();
    });
    Click(button);
    ASSERT_TRUE(watch.Seen());
    EXPECT_EQ(folder, QString::fromStdString(station.string()));
  }
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ConfigDialogTest, TheFileDialogsOfferRuleFiles) {
  Add(fresh, {.gsm = "А-92"});
  Open();
  dialog->realFileDialogs = true;
  // The chooser's settings as read when it opened; the defaults only fill fields before the
  // callback runs.
  struct Shown {
    QStringList filters;
    QString suffix;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode files = QFileDialog::AnyFile;
    bool confirmsOverwrite = true;
  };
  // Builds a watch callback that records the chooser's settings into shown, which is captured by
  // reference, types the file name into the chooser and accepts it.
  auto choose = [](Shown& shown, const std::filesystem::path& file) {
    return [&shown, file](QWidget& modal) {
      auto& chooser = static_cast<QFileDialog&>(modal);
      shown = {chooser.nameFilters(), chooser.defaultSuffix(), chooser.acceptMode(),
               chooser.fileMode(), !chooser.testOption(QFileDialog::DontConfirmOverwrite)};
      // The name as the operator types it; the default suffix completes a
      // name without one.
      chooser.setDirectory(QString::fromStdString(file.parent_path().string()));
      chooser.findChild<QLineEdit*>("fileNameEdit")
          ->setText(QString::fromStdString(file.filename().string()));
      static_cast<QDialog&>(chooser).accept();
    };
  };

  Shown saving;
  {
    // "copy" is typed without a suffix, and the default suffix "ini" makes the file copy.ini.
    ModalWatch watch(choose(saving, temp / "copy"));
    Click("SaveToFileBtn");
    ASSERT_TRUE(watch.Seen());
  }
  EXPECT_THAT(saving.filters, ElementsAre(Q("Файл конфигурации (*.ini)")));
  EXPECT_EQ(saving.suffix, "ini");
  EXPECT_EQ(saving.mode, QFileDialog::AcceptSave);
  // Saving does not ask before overwriting a file.
  EXPECT_FALSE(saving.confirmsOverwrite);
  ASSERT_TRUE(std::filesystem::exists(temp / "copy.ini"));

  // The list is emptied, so the single А-92 shown afterwards can only have come from copy.ini.
  fresh.Clear();
  Shown loading;
  {
    ModalWatch watch(choose(loading, temp / "copy.ini"));
    Click("LoadFromFileBtn");
    ASSERT_TRUE(watch.Seen());
  }
  EXPECT_THAT(loading.filters, ElementsAre(Q("Файл конфигурации (*.ini)")));
  EXPECT_EQ(loading.suffix, "ini");
  EXPECT_EQ(loading.mode, QFileDialog::AcceptOpen);
  // Loading accepts only an existing file.
  EXPECT_EQ(loading.files, QFileDialog::ExistingFile);
  EXPECT_THAT(Column(Right(), 2), ElementsAre(Q("А-92")));
}

// The test program's application has no translator, as a host's may have
// none: the file dialogs still speak Russian, down to the tool tips, the
// list's headings and its context menu.
TEST_F(ConfigDialogTest, TheFileDialogsSpeakRussianWithoutATranslator) {
  Open();
  dialog->realFileDialogs = true;
  struct Case {
    const char* button;
    const char* title;
    const char* accept;
  };
  const Case cases[] = {{"SaveToFileBtn", "Сохранить как", "&Сохранить"},
                        {"LoadFromFileBtn", "Открыть", "&Открыть"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    QString title;
    QStringList labels, english, headings;
    ModalWatch watch([&](QWidget& modal) {
      auto& chooser = static_cast<QFileDialog&>(modal);
      // The detail view makes the tree view with its column headings appear.
      chooser.setViewMode(QFileDialog::Detail);
      title = chooser.windowTitle();
      for (auto label : {QFileDialog::LookIn, QFileDialog::FileName, QFileDialog::FileType,
                         QFileDialog::Accept, QFileDialog::Reject})
        labels << chooser.labelText(label);
      // The first four headings of the tree view's model.
      if (auto* view = chooser.findChild<QTreeView*>("treeView")) {
        for (int section = 0; section < 4; ++section)
          headings << view->model()->headerData(section, Qt::Horizontal).toString();
      }
      // The texts the helper reports as English, from everything the chooser shows; none are
      // expected.
      english = velnor::ui::testing::EnglishTexts(chooser);
      static_cast<QDialog&>(chooser).reject();
    });
    Click(c.button);
    ASSERT_TRUE(watch.Seen());
    EXPECT_EQ(title, Q(c.title));
    EXPECT_THAT(labels, ElementsAre(Q("Папка:"), Q("Имя файла:"), Q("Тип файлов:"), Q(c.accept),
                                    Q("Отмена")));
    EXPECT_THAT(headings, ElementsAre(Q("Имя"), Q("Размер"), Q("Тип"), Q("Дата изменения")));
    EXPECT_TRUE(english.isEmpty()) << english.join(QLatin1String(" | ")).toStdString();
  }
}

// --- Test dialog -------------------------------------------------------------------

TEST_F(ConfigDialogTest, TestButtonShowsTheOneTestDialog) {
  Open();
  // Two presses both show a TTestForm, and the factory builds it only once.
  for (int use = 0; use < 2; ++use) {
    ModalWatch shown([](QWidget& modal) { static_cast<QDialog&>(modal).reject(); });
    Click("bu_test");
    EXPECT_TRUE(shown.Seen());
    EXPECT_STREQ(shown.ClassName(), "velnor::ui::TTestForm");
  }
  // Testing the rules changes no configuration.
  EXPECT_FALSE(AsksBeforeCancel());
}

// --- Rule check --------------------------------------------------------------------

// Twenty cash rules of an hour each fill more than the right list shows; after
// them (sorted by payment) a disabled coupon rule and a statement rule for a
// fuel the host does not sell.
TEST_F(ConfigDialogTest, CheckShowsTheNewListsFindingsAndChoosingOneSelectsItsRule) {
  for (int hour = 0; hour < 20; ++hour) {
    // The strings are kept in locals while Add reads their pointers. Rule n runs from n:00 to
    // n:30.
    const std::string begin = std::to_string(hour) + ":00", end = std::to_string(hour) + ":30";
    Add(fresh, {.begin = begin.c_str(), .end = end.c_str()});
  }
  Add(fresh, {.payment = 2, .gsm = "А-76", .sub = "Альфа"});
  Add(fresh, {.payment = 1, .enabled = false});
  // The same А-76 fault in the current list is not reported, because only the new list is checked.
  Add(current, {.payment = 2, .gsm = "А-76"});  // the list in force is not checked
  Open();
  ClickRow(Right(), 0);
  Click("CheckBtn");
  auto* window = dialog->findChild<QDialog*>("fmRuleCheck");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_EQ(window->windowTitle(), Q("Проверка новой конфигурации"));
  // The findings window is not modal, so the dialog's commands stay usable while it is open.
  EXPECT_FALSE(window->isModal());
  auto* findings = window->findChild<QTreeWidget*>("FindingList");
  ASSERT_NE(findings, nullptr);
  EXPECT_THAT(Column(findings, 0), ElementsAre(Q("замечание"), Q("ошибка")));
  // After sorting, the disabled payment 1 rule is row 20 and the А-76 rule with payment 2 is row
  // 21.
  EXPECT_THAT(Column(findings, 1), ElementsAre("20", "21"));
  EXPECT_THAT(Column(findings, 2),
              ElementsAre(Q("правило выключено"),
                          Q("ГСМ «А-76» на АЗС не продаётся: правило не действует")));
  EXPECT_EQ(window->findChild<QLabel*>("lbSummary")->text(),
            Q("ошибок: 1, предупреждений: 0, замечаний: 1"));

  // Choosing the error selects rule 21, scrolled into the right list's view.
  ClickRow(findings, 1);
  // Row 21 lies below what the right list shows at first; choosing its finding scrolls it into
  // view.
  EXPECT_EQ(SelectedRow(Right()), 21);
  const QRect shown = Right()->visualItemRect(Right()->topLevelItem(21));
  EXPECT_TRUE(Right()->viewport()->rect().contains(shown));
  // Deleting after choosing the finding removes rule 21, the А-76 one.
  Click("DelBtn");  // the commands act on the chosen rule
  EXPECT_EQ(Right()->topLevelItemCount(), 21);
  EXPECT_FALSE(Column(Right(), 2).contains(Q("А-76")));
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ConfigDialogTest, CheckOfACleanListSaysSoAndChangesNothing) {
  Add(fresh, {});
  Open();
  // A second press checks again in the window already open and does not open another.
  for (int use = 0; use < 2; ++use) Click("CheckBtn");
  const QList<QDialog*> windows = dialog->findChildren<QDialog*>("fmRuleCheck");
  ASSERT_EQ(windows.size(), 1);  // one window, checked again
  auto* findings = windows[0]->findChild<QTreeWidget*>("FindingList");
  // A clean list shows a single row saying so.
  EXPECT_THAT(Column(findings, 2), ElementsAre(Q("Замечаний нет")));
  ClickRow(findings, 0);
  EXPECT_EQ(SelectedRow(Right()), -1);  // the row names no rule
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_FALSE(AsksBeforeCancel());
}

// The findings point into the new list: their window leaves it in sight on
// the dialog's screen, and stays where the operator puts it.
TEST_F(ConfigDialogTest, TheFindingsWindowLeavesTheNewListInSight) {
  AddRulesWithFindings();
  Open();
  QDialog* window = CheckWindow();
  ASSERT_NE(window, nullptr);
  // The right list's rectangle in global coordinates, to compare with the window's frame.
  const QRect newList(Right()->mapToGlobal(QPoint(0, 0)), Right()->size());
  EXPECT_FALSE(window->frameGeometry().intersects(newList));
  EXPECT_TRUE(dialog->screen()->availableGeometry().contains(window->frameGeometry()));

  const QPoint moved = window->pos() + QPoint(10, 20);
  window->move(moved);
  // Checking again keeps the window where it was moved.
  CheckWindow();
  EXPECT_EQ(window->pos(), moved);
}

// The keys move through the findings; each finding reached selects its rule
// while the keyboard stays with the findings.
TEST_F(ConfigDialogTest, TheKeysMoveThroughTheFindingsSelectingTheirRules) {
  AddRulesWithFindings();
  Open();
  QDialog* window = CheckWindow();
  ASSERT_NE(window, nullptr);
  QTreeWidget* findings = Findings(window);
  ASSERT_TRUE(findings->hasFocus());
  struct Case {
    const char* key;
    Qt::Key code;
    int rule;
  };
  // The findings name rules 1, 2 and 3. Home reaches rule 1; Down reaches 2, then 3; Up returns to
  // 2. With only three rows, PgDn reaches the last (3) and PgUp the first (1); End reaches 3.
  const Case cases[] = {
      {"Home", Qt::Key_Home, 1}, {"Down", Qt::Key_Down, 2},     {"Down", Qt::Key_Down, 3},
      {"Up", Qt::Key_Up, 2},     {"PgDn", Qt::Key_PageDown, 3}, {"PgUp", Qt::Key_PageUp, 1},
      {"End", Qt::Key_End, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    QTest::keyClick(findings, c.code);
    EXPECT_EQ(SelectedRow(Right()), c.rule);
    EXPECT_EQ(Right()->currentIndex().row(), c.rule);
    EXPECT_TRUE(findings->hasFocus());
    // The keys leave the findings window active while the rules are selected in the dialog.
    EXPECT_EQ(QApplication::activeWindow(), window);
  }
  Click("DelBtn");  // the commands act on the rule reached
  // The last key reached rule 3, and deleting it leaves 3 rules.
  EXPECT_EQ(fresh.Count(), 3);
  EXPECT_TRUE(boxes.Boxes().empty());
}

// After each change of the new list the findings on show are those of the
// list as it stands, the current finding still at its row where there is
// one, and the new list's selection is the command's.
TEST_F(ConfigDialogTest, TheFindingsFollowChangesOfTheNewList) {
  CDiscountList stored(context);
  // One disabled rule: the loaded list has a single finding, for rule 0.
  Add(stored, {.payment = 1, .enabled = false});
  stored.SaveToFile((temp / "one.ini").string());
  struct Case {
    const char* name;
    std::function<void()> change;
    std::vector<const char*> rules;
    int currentFinding;
    int selectedRule;
  };
  // Deleting rule 0, which has no finding, renumbers rules 1, 2, 3 as 0, 1, 2; the current finding
  // stays at row 1 and rule 0 is selected. Enabling rule 1 leaves findings for 2 and 3, with row 1
  // still current. After the load there is no row 1, so the current finding is -1.
  const Case cases[] = {
      {"deleting rule 0 numbers the others anew",
       [&] {
         ClickRow(Right(), 0);
         Click("DelBtn");
       },
       {"0", "1", "2"}, 1, 0},
      {"switching rule 1 on in the editor takes its finding away",
       [&] {
         ClickRow(Right(), 1);
         ModalWatch editing([](QWidget& modal) {
           modal.findChild<QCheckBox*>("EnabledCB")->setChecked(true);
           QTest::mouseClick(modal.findChild<QPushButton*>("SaveBtn"), Qt::LeftButton);
         });
         Click("EditBtn");
         EXPECT_TRUE(editing.Seen());
       },
       {"2", "3"}, 1, 1},
      {"loading a file of one rule leaves its one finding",
       [&] {
         dialog->fileToLoad = QString::fromStdString((temp / "one.ini").string());
         Click("LoadFromFileBtn");
       },
       {"0"}, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh.Clear();
    AddRulesWithFindings();
    Open();
    QDialog* window = CheckWindow();
    ASSERT_NE(window, nullptr);
    QTreeWidget* findings = Findings(window);
    // Row 1 is made current before the change, so each case shows where it ends up.
    findings->setCurrentItem(findings->topLevelItem(1));
    c.change();
    QStringList rules;
    for (const char* rule : c.rules) rules << rule;
    EXPECT_EQ(Column(findings, 1), rules);
    EXPECT_EQ(findings->currentIndex().row(), c.currentFinding);
    EXPECT_EQ(SelectedRow(Right()), c.selectedRule);
    EXPECT_TRUE(boxes.Boxes().empty());
    dialog.reset();
  }
}

// --- Forecast ----------------------------------------------------------------------

// Base price 50.00; in force cash А-92 2 %, new 5 %; two cash sales at 10:00
// of 10 and 30 litres: at the base price 2000.00, now 40 x 1.00 = 40.00, new
// 40 x 2.50 = 100.00, difference 60.00.
TEST_F(ConfigDialogTest, ForecastShowsTheTableAndChartOfTheChosenJournal) {
  // Every fuel costs 50 whatever is asked.
  context.hostPrice = [](const char*, uint8_t) -> long double { return 50; };
  // The list in force gives 2 % on А-92 cash sales all day; the new list has the default 5 % row.
  Add(current, {.begin = "00:00", .end = "23:59", .rows = {{1, 0, 2}}});
  Add(fresh, {.begin = "00:00", .end = "23:59"});
  const auto file = temp / "week.csv";
  // A journal with a header line and two sales, amounts 490 and 1470.
  velnor::testing::WriteFileBytes(file,
                                  "moment,code,fuel,litres,quantity,amount,subtype,ka\n"
                                  "2026-12-14 10:00:00,0,А-92,10,10,490,,0\n"
                                  "2026-12-14 10:00:00,0,А-92,30,30,1470,,0\n");
  Open();
  dialog->journal = QString::fromStdString(file.string());
  QStringList titles, total;
  bool chartDrawn = false;
  // Reads the column titles and the last row, the total, before rejecting the forecast window.
  ModalWatch shown([&](QWidget& modal) {
    auto* table = modal.findChild<QTableWidget*>("ForecastTable");
    auto* chart = modal.findChild<QLabel*>("ForecastChart");
    if (table && chart) {
      for (int c = 0; c < table->columnCount(); ++c) titles << table->horizontalHeaderItem(c)->text();
      const int last = table->rowCount() - 1;
      for (int c = 0; c < table->columnCount(); ++c) total << table->item(last, c)->text();
      // The chart must have a pixmap more than 400 pixels wide.
      chartDrawn = !chart->pixmap().isNull() && chart->pixmap().width() > 400;
    }
    static_cast<QDialog&>(modal).reject();
  });
  Click("ForecastBtn");
  EXPECT_TRUE(shown.Seen());
  EXPECT_STREQ(shown.ClassName(), "velnor::ui::TForecastForm");
  EXPECT_EQ(dialog->filesAsked, 1);
  EXPECT_THAT(titles, ElementsAre(Q("Код"), Q("Вид оплаты"), Q("ГСМ"), Q("Продаж"), Q("Литры"),
                                  Q("По базовой цене"), Q("Скидка сейчас"),
                                  Q("Скидка с новыми правилами"), Q("Разница")));
  // Thousands are separated by a no-break space: 2 000.00.
  EXPECT_THAT(total, ElementsAre(Q(""), Q("Итого"), Q(""), Q("2"), Q("40.00"), Q("2\u00A0000.00"),
                                 Q("40.00"), Q("100.00"), Q("60.00")));
  EXPECT_TRUE(chartDrawn);
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_FALSE(AsksBeforeCancel());  // a forecast changes no configuration
}

TEST_F(ConfigDialogTest, ForecastOfABadJournalNamesItsLineAndCancelShowsNothing) {
  const auto file = temp / "week.csv";
  velnor::testing::WriteFileBytes(file,
                                  "moment,code,fuel,litres,quantity,amount,subtype,ka\n"
                                  "2026-12-14 10:00:00,0,А-92,ten,10,490,,0\n");
  Open();
  // An empty name stands for a cancelled choice and shows nothing and asks nothing; the bad
  // journal shows an error box instead of the forecast.
  for (const QString& journal : {QString(), QString::fromStdString(file.string())}) {
    dialog->journal = journal;
    ModalWatch shown([](QWidget& modal) { static_cast<QDialog&>(modal).reject(); });
    Click("ForecastBtn");
    EXPECT_FALSE(shown.Seen()) << journal.toStdString();
  }
  // Of the two rounds, only the bad journal raised a box.
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  // The message names the file, the line, the field and the bad value.
  EXPECT_THAT(boxes.Boxes()[0].text, ::testing::HasSubstr("week.csv:2: litres: 'ten'"));
  EXPECT_EQ(boxes.Boxes()[0].icon, MbIcon::Error);
  EXPECT_TRUE(dialog->isVisible());
}

// --- Form state ---------------------------------------------------------------------

TEST_F(ConfigDialogTest, ColumnWidthsAreRestoredFromTheLastClosing) {
  // Removes the dialog's saved settings, so the opening shows the designed widths.
  QSettings(QStringLiteral("Velnor7"), QStringLiteral("Velnor7")).remove(QStringLiteral("TfmConfig"));
  Open();
  for (QTreeWidget* view : {Left(), Right()}) {
    std::vector<int> widths;
    for (int c = 0; c < view->columnCount(); ++c) widths.push_back(view->columnWidth(c));
    // The designed widths of both lists, in column order.
    EXPECT_THAT(widths, ElementsAre(26, 98, 63, 100, 130));
  }
  Left()->setColumnWidth(1, 150);
  Right()->setColumnWidth(4, 77);
  dialog->reject();
  dialog.reset();

  Open();
  // Each list gets back its own saved widths; columns that were not changed keep their designed
  // widths.
  EXPECT_EQ(Left()->columnWidth(1), 150);
  EXPECT_EQ(Left()->columnWidth(4), 130);
  EXPECT_EQ(Right()->columnWidth(1), 98);
  EXPECT_EQ(Right()->columnWidth(4), 77);
  dialog->reject();
  // Removes the saved widths again, so later tests open with the designed ones.
  QSettings(QStringLiteral("Velnor7"), QStringLiteral("Velnor7")).remove(QStringLiteral("TfmConfig"));
}

}  // namespace
}  // namespace velnor::ui
