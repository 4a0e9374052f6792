// SPDX-License-Identifier: MIT
// Controls placed at the fixed positions of their form that follow the form
// as it grows: each edge of a control keeps its place or moves by half or all
// of what the form has grown beyond the size its positions were given for.
#pragma once

#include <QRect>
#include <QSize>
#include <cstdint>
#include <vector>

class QWidget;

namespace velnor::ui {

// How far an edge moves with the form's growth along its axis. Half is
// rounded down for every edge alike, so two controls that meet at half keep
// their gap.
enum class Follow : uint8_t { kStay, kHalf, kAll };

struct Anchors {
  Follow left, top, right, bottom;
};

class StretchLayout {
public:
  // `designed`: the form's size that the controls' positions belong to.
  explicit StretchLayout(QSize designed) : designed_(designed) {}

  // `control` (a child of the form) at its present, designed place.
  void Add(QWidget* control, Anchors anchors);
  // Places every control for a form of `size`. Only growth moves them: below
  // the designed width or height the controls keep their designed places.
  void Apply(QSize size) const;

private:
  struct Item {
    QWidget* control;
    QRect designed;
    Anchors anchors;
  };

  QSize designed_;
  std::vector<Item> items_;
};

}  // namespace velnor::ui
