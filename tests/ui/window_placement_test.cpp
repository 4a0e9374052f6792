// SPDX-License-Identifier: MIT
// Where the findings window goes beside the main configuration dialog: the
// dialog's frame as the desk shows it (906 x 429 at 44, 186 with a 24-pixel
// title bar and 4-pixel borders), its new list, and screens of several sizes.
#include "ui/window_placement.h"

#include <gtest/gtest.h>

#include <QRect>
#include <QSize>

namespace velnor::ui {
namespace {

// The dialog's frame and its new list at the dialog's own place, moved by `by`.
QRect Dialog(QPoint by = {}) { return QRect(40, 162, 914, 457).translated(by); }
QRect NewList(QPoint by = {}) { return QRect(499, 218, 441, 289).translated(by); }
const QSize kFindings(628, 328);

TEST(WindowPlacementTest, TheFindingsWindowGoesWhereItLeavesTheNewListInSight) {
  struct Case {
    const char* name;
    QRect screen;
    QPoint dialogMoved;
    QRect expected;
  };
  const Case cases[] = {
      {"below the dialog when the screen has room", {0, 0, 1920, 1080}, {}, {40, 619, 628, 328}},
      {"right of the dialog when it is too low to go below", {0, 0, 1920, 768}, {},
       {954, 162, 628, 328}},
      {"left of the dialog when it is right on the screen", {0, 0, 1600, 768}, {660, 0},
       {72, 162, 628, 328}},
      {"on 1024x768 over the current list, narrowed to end at the new list", {0, 0, 1024, 768},
       {}, {0, 218, 499, 328}},
      {"on 1024x768 with the dialog further right, as wide as the room left of the list",
       {0, 0, 1024, 768}, {60, 0}, {0, 218, 559, 328}},
      {"on a second screen in its own coordinates", {1920, 0, 1024, 768}, {1920, 0},
       {1920, 218, 499, 328}},
      {"right of a dialog partly below the screen, pushed up into it", {0, 0, 1920, 1080},
       {0, 650}, {954, 752, 628, 328}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QRect place = PlaceClearOf(Dialog(c.dialogMoved), NewList(c.dialogMoved), kFindings,
                                     c.screen);
    EXPECT_EQ(place, c.expected);
    EXPECT_TRUE(c.screen.contains(place));
    EXPECT_FALSE(place.intersects(NewList(c.dialogMoved)));
  }
}

// A list that leaves no room on the screen is covered rather than the
// window lost: it stays whole on the screen.
TEST(WindowPlacementTest, AListLeavingNoRoomIsCoveredByTheWholeWindow) {
  const QRect screen(0, 0, 914, 457);
  const QRect place = PlaceClearOf(screen, QRect(0, 56, 914, 300), kFindings, screen);
  EXPECT_EQ(place, QRect(QPoint(0, 0), kFindings));
}

}  // namespace
}  // namespace velnor::ui
