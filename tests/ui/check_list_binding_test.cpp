// SPDX-License-Identifier: MIT
// The check-list model shown in a list widget: what the operator does in the
// widget (ticks, moved rows) reaches the model, and the row operations keep
// both in step. This file is UTF-8; the model's text is CP1251.
#include "ui/check_list_binding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QListWidget>
#include <QSignalSpy>
#include <string>
#include <tuple>
#include <vector>

#include "velnor7/cp1251.h"
#include "velnor7/exception.h"

namespace velnor::ui {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A model row as (UTF-8 text, day, month, tick).
using ModelRow = std::tuple<std::string, int, int, bool>;
// Converts the CP1251 row text to UTF-8 so it can be compared with the UTF-8 literals in this
// file.
std::vector<ModelRow> ModelRows(const CCheckList& model) {
  std::vector<ModelRow> rows;
  for (const CDateRow& row : model.m_Rows)
    rows.emplace_back(Cp1251ToUtf8(row.m_Text), row.m_Date.m_Day, row.m_Date.m_Month,
                      row.m_Ticked);
  return rows;
}

// A widget row as (text, tick).
using WidgetRow = std::tuple<std::string, bool>;
// Only Qt::Checked counts as ticked; a partially checked item reads as unticked.
std::vector<WidgetRow> WidgetRows(const QListWidget& widget) {
  std::vector<WidgetRow> rows;
  for (int i = 0; i < widget.count(); ++i)
    rows.emplace_back(widget.item(i)->text().toStdString(),
                      widget.item(i)->checkState() == Qt::Checked);
  return rows;
}

class CheckListBindingTest : public ::testing::Test {
protected:
  // CDate takes (day, month), as the loaded text "Март, 8" for CDate(8, 3) shows. Load runs last
  // so every test starts with the widget mirroring these three rows.
  CheckListBindingTest() {
    model.m_Rows.emplace_back(CDate(8, 3), true);
    model.m_Rows.emplace_back(CDate(1, 5), false);
    model.m_Rows.emplace_back(CDate(7, 11), true);
    binding.Load();
  }

  CCheckList model;
  QListWidget widget;
  // Declared after the model and the widget, so both exist when the binding is built.
  CheckListBinding binding{model, widget};
};

TEST_F(CheckListBindingTest, LoadShowsEveryRowCheckableWithItsTick) {
  EXPECT_THAT(WidgetRows(widget), ElementsAre(WidgetRow{"Март, 8", true},
                                              WidgetRow{"Май, 1", false},
                                              WidgetRow{"Ноябрь, 7", true}));
  for (int i = 0; i < widget.count(); ++i)
    EXPECT_TRUE(widget.item(i)->flags() & Qt::ItemIsUserCheckable);
}

// Load and SortDates set check states without emitting itemChanged, so code listening for operator
// ticks is not triggered by them.
TEST_F(CheckListBindingTest, LoadAnnouncesNoChangeOfTicks) {
  QSignalSpy changed(&widget, &QListWidget::itemChanged);
  binding.Load();
  binding.SortDates();
  EXPECT_EQ(changed.count(), 0);
}

// Read copies both the order and the ticks of the widget rows into the model, moving each row's
// date along with its text.
TEST_F(CheckListBindingTest, ReadTakesTheOperatorsTicksAndRowOrder) {
  widget.item(0)->setCheckState(Qt::Unchecked);
  widget.item(1)->setCheckState(Qt::Checked);
  widget.insertItem(0, widget.takeItem(2));  // a view that lets rows move

  binding.Read();

  EXPECT_THAT(ModelRows(model), ElementsAre(ModelRow{"Ноябрь, 7", 7, 11, true},
                                            ModelRow{"Март, 8", 8, 3, false},
                                            ModelRow{"Май, 1", 1, 5, true}));
  // Read again after a further change: the items follow their new rows.
  widget.item(0)->setCheckState(Qt::Unchecked);
  binding.Read();
  EXPECT_THAT(ModelRows(model), ElementsAre(ModelRow{"Ноябрь, 7", 7, 11, false},
                                            ModelRow{"Март, 8", 8, 3, false},
                                            ModelRow{"Май, 1", 1, 5, true}));
}

// The unread tick on "Май, 1" survives in both model and widget, so AddDate takes the widget's
// ticks before it inserts and sorts by month. AddDate returns false for a date already listed and
// for month 13.
TEST_F(CheckListBindingTest, AddDateSortsItInAndKeepsUnreadTicks) {
  widget.item(1)->setCheckState(Qt::Checked);  // not yet read into the model

  EXPECT_TRUE(binding.AddDate(23, 2));
  EXPECT_FALSE(binding.AddDate(1, 5));   // already listed
  EXPECT_FALSE(binding.AddDate(1, 13));  // no month

  EXPECT_THAT(WidgetRows(widget), ElementsAre(WidgetRow{"Февраль, 23", false},
                                              WidgetRow{"Март, 8", true},
                                              WidgetRow{"Май, 1", true},
                                              WidgetRow{"Ноябрь, 7", true}));
  EXPECT_THAT(ModelRows(model), ElementsAre(ModelRow{"Февраль, 23", 23, 2, false},
                                            ModelRow{"Март, 8", 8, 3, true},
                                            ModelRow{"Май, 1", 1, 5, true},
                                            ModelRow{"Ноябрь, 7", 7, 11, true}));
}

// The rows are left out of order first, and after sorting by month each tick is still on its own
// date.
TEST_F(CheckListBindingTest, SortDatesMovesTicksWithTheirRows) {
  widget.insertItem(0, widget.takeItem(2));
  widget.item(2)->setCheckState(Qt::Checked);  // "Май, 1"
  binding.SortDates();
  EXPECT_THAT(WidgetRows(widget), ElementsAre(WidgetRow{"Март, 8", true},
                                              WidgetRow{"Май, 1", true},
                                              WidgetRow{"Ноябрь, 7", true}));
}

// Indexes outside the rows (3 and -1) are ignored. The unread untick of "Ноябрь, 7" reaches the
// model, so RemoveRow reads the widget before it removes.
TEST_F(CheckListBindingTest, RemoveRowRemovesThatRowOnly) {
  widget.item(2)->setCheckState(Qt::Unchecked);
  binding.RemoveRow(3);
  binding.RemoveRow(-1);
  EXPECT_EQ(widget.count(), 3);

  binding.RemoveRow(0);

  EXPECT_THAT(WidgetRows(widget),
              ElementsAre(WidgetRow{"Май, 1", false}, WidgetRow{"Ноябрь, 7", false}));
  EXPECT_THAT(ModelRows(model), ElementsAre(ModelRow{"Май, 1", 1, 5, false},
                                            ModelRow{"Ноябрь, 7", 7, 11, false}));
}

TEST_F(CheckListBindingTest, ClearDatesEmptiesModelAndWidget) {
  binding.ClearDates();
  EXPECT_EQ(widget.count(), 0);
  EXPECT_THAT(model.m_Rows, IsEmpty());
}

// An extra widget row makes Read throw and leaves the model as it was, including the unread untick
// of row 0. Load then rebuilds the widget from the model, which puts the two back in step.
TEST_F(CheckListBindingTest, AWidgetOutOfStepIsRefusedAndTheModelKept) {
  widget.item(0)->setCheckState(Qt::Unchecked);
  widget.addItem(QStringLiteral("stray"));
  EXPECT_THROW(binding.Read(), Exception);
  EXPECT_THAT(ModelRows(model), ElementsAre(ModelRow{"Март, 8", 8, 3, true},
                                            ModelRow{"Май, 1", 1, 5, false},
                                            ModelRow{"Ноябрь, 7", 7, 11, true}));

  binding.Load();  // shown again from the model
  EXPECT_EQ(widget.count(), 3);
  EXPECT_NO_THROW(binding.Read());
}

}  // namespace
}  // namespace velnor::ui
