// SPDX-License-Identifier: MIT
// A plain-text table with aligned columns: a header line, then one line per
// row; widths count UTF-8 characters, so Cyrillic text lines up. Notes are
// lines of their own between rows.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace velnor::station {

enum class Align { Left, Right };

struct TableColumn {
  std::string title;
  Align align = Align::Left;
};

class TablePrinter {
public:
  explicit TablePrinter(std::vector<TableColumn> columns);

  // As many cells as columns (UTF-8).
  void AddRow(std::vector<std::string> cells);
  void AddNote(std::string text);
  // A line of dashes under the header.
  void SetRuleUnderHeader(bool rule) { rule_ = rule; }

  void Print(std::ostream& out) const;

private:
  struct Line {
    bool note = false;
    std::vector<std::string> cells;  // a note: its text alone
  };

  void PrintCells(std::ostream& out, const std::vector<std::string>& cells,
                  const std::vector<size_t>& widths) const;

  std::vector<TableColumn> columns_;
  std::vector<Line> lines_;
  bool rule_ = false;
};

// Characters of UTF-8 text.
size_t DisplayWidth(const std::string& utf8);

}  // namespace velnor::station
