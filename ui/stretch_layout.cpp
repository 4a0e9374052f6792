// SPDX-License-Identifier: MIT
#include "ui/stretch_layout.h"

#include <QWidget>
#include <algorithm>

namespace velnor::ui {
namespace {

int Moved(Follow follow, int growth) {
  switch (follow) {
    case Follow::kStay:
      return 0;
    case Follow::kHalf:
      // Integer division, on the non-negative growth that Apply passes. For example, a growth of 7
      // moves the edge by 3.
      return growth / 2;
    case Follow::kAll:
      return growth;
  }
  // Reached only for a value outside the enum; that edge then stays.
  return 0;
}

}  // namespace

void StretchLayout::Add(QWidget* control, Anchors anchors) {
  // Takes the control's geometry at this moment as its designed place, so a control must be added
  // before anything moves it.
  items_.push_back({control, control->geometry(), anchors});
}

void StretchLayout::Apply(QSize size) const {
  // Clamped at zero, so a form smaller than its design moves nothing.
  const int wider = std::max(0, size.width() - designed_.width());
  const int taller = std::max(0, size.height() - designed_.height());
  for (const Item& item : items_) {
    const QRect& place = item.designed;
    item.control->setGeometry(
        QRect(QPoint(place.left() + Moved(item.anchors.left, wider),
                     place.top() + Moved(item.anchors.top, taller)),
              QPoint(place.right() + Moved(item.anchors.right, wider),
                     place.bottom() + Moved(item.anchors.bottom, taller))));
  }
}

}  // namespace velnor::ui
