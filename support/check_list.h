// SPDX-License-Identifier: MIT
// The model behind a check list control of the dialogs: rows of text, an owned
// date and a tick. The dialogs show the rows in a list widget and write the
// operator's ticks and removals back into the rows; everything else about the
// rows is done here, without widgets.
#pragma once

#include "support/day_list.h"

namespace velnor {

struct CCheckList {
  CDateRows m_Rows;
};

// Adds the unticked date `day`.`month` and sorts the rows, each tick staying
// with its row. Returns false and changes nothing when a row already shows that
// date, or when it is no date of a year (a month outside 1..12, a day outside
// 1..31): such a date could never match.
bool AddDate(CCheckList& checkList, int day, int month);

}  // namespace velnor
