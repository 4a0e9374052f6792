// SPDX-License-Identifier: MIT
#include "ui/window_placement.h"

#include <QPoint>
#include <algorithm>
#include <array>

namespace velnor::ui {
namespace {

// A part of the screen the window may take, and where in it the window
// would rather start.
struct Room {
  QRect area;
  QPoint wanted;
};

// The part of `screen` from `topLeft` to `bottomRight`; empty where they
// leave none (QRect's intersection would turn them round).
QRect Part(const QRect& screen, QPoint topLeft, QPoint bottomRight) {
  const QRect part(topLeft, bottomRight);
  return part.isValid() ? part & screen : QRect();
}

// `size` (at most the room's) as near `room.wanted` as the room allows.
QRect PlaceIn(const Room& room, QSize size) {
  const int x = std::clamp(room.wanted.x(), room.area.left(), room.area.right() - size.width() + 1);
  const int y = std::clamp(room.wanted.y(), room.area.top(), room.area.bottom() - size.height() + 1);
  return {QPoint(x, y), size};
}

}  // namespace

QRect PlaceClearOf(const QRect& dialog, const QRect& keepClear, QSize window, const QRect& screen) {
  const std::array<Room, 4> rooms = {{
      {Part(screen, {screen.left(), dialog.bottom() + 1}, screen.bottomRight()),
       {dialog.left(), dialog.bottom() + 1}},
      {Part(screen, {dialog.right() + 1, screen.top()}, screen.bottomRight()),
       {dialog.right() + 1, dialog.top()}},
      {Part(screen, screen.topLeft(), {dialog.left() - 1, screen.bottom()}),
       {dialog.left() - window.width(), dialog.top()}},
      {Part(screen, screen.topLeft(), {keepClear.left() - 1, screen.bottom()}),
       {dialog.left(), keepClear.top()}},
  }};
  for (const Room& room : rooms) {
    if (room.area.width() >= window.width() && room.area.height() >= window.height()) {
      return PlaceIn(room, window);
    }
  }
  const Room* best = nullptr;
  QSize bestSize;
  for (const Room& room : rooms) {
    const QSize size = window.boundedTo(room.area.size());
    if (size.isEmpty()) continue;
    if (best == nullptr || size.width() * size.height() > bestSize.width() * bestSize.height()) {
      best = &room;
      bestSize = size;
    }
  }
  if (best == nullptr) return PlaceIn({screen, dialog.topLeft()}, window.boundedTo(screen.size()));
  return PlaceIn(*best, bestSize);
}

}  // namespace velnor::ui
