// SPDX-License-Identifier: MIT
#include "station/table_printer.h"

#include <algorithm>
#include <stdexcept>

namespace velnor::station {

namespace {
constexpr const char* kGap = "  ";
}

// Counts every byte that is not a continuation byte (10xxxxxx), so "Дт", four bytes, counts 2. A
// wide or combining character still counts as one.
size_t DisplayWidth(const std::string& utf8) {
  return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;  // continuation bytes do not count
  }));
}

TablePrinter::TablePrinter(std::vector<TableColumn> columns) : columns_(std::move(columns)) {}

// Checking the size here lets Print index each row's cells by column.
void TablePrinter::AddRow(std::vector<std::string> cells) {
  if (cells.size() != columns_.size())
    throw std::logic_error("TablePrinter: a row of " + std::to_string(cells.size()) +
                           " cells in a table of " + std::to_string(columns_.size()) + " columns");
  lines_.push_back({false, std::move(cells)});
}

void TablePrinter::AddNote(std::string text) { lines_.push_back({true, {std::move(text)}}); }

void TablePrinter::PrintCells(std::ostream& out, const std::vector<std::string>& cells,
                              const std::vector<size_t>& widths) const {
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += kGap;
    // Print takes each width as the maximum over the title and all cells, so this subtraction
    // never goes below zero.
    const std::string padding(widths[i] - DisplayWidth(cells[i]), ' ');
    line += columns_[i].align == Align::Right ? padding + cells[i] : cells[i] + padding;
  }
  // Trailing spaces go, so a left-aligned last column adds no padding. A line of spaces only gives
  // npos, npos + 1 is 0, and the whole line is erased.
  line.erase(line.find_last_not_of(' ') + 1);
  out << line << '\n';
}

void TablePrinter::Print(std::ostream& out) const {
  std::vector<size_t> widths;
  std::vector<std::string> titles;
  for (const TableColumn& column : columns_) {
    widths.push_back(DisplayWidth(column.title));
    titles.push_back(column.title);
  }
  for (const Line& line : lines_) {
    // Notes take no part in the widths and print as they are, however long.
    if (line.note) continue;
    for (size_t i = 0; i < widths.size(); ++i)
      widths[i] = std::max(widths[i], DisplayWidth(line.cells[i]));
  }
  PrintCells(out, titles, widths);
  if (rule_) {
    size_t total = 0;
    for (size_t width : widths) total += width;
    // The rule spans every column width plus one gap between each pair of neighbouring columns.
    total += (widths.empty() ? 0 : widths.size() - 1) * std::string(kGap).size();
    out << std::string(total, '-') << '\n';
  }
  for (const Line& line : lines_) {
    if (line.note)
      out << line.cells.front() << '\n';
    else
      PrintCells(out, line.cells, widths);
  }
}

}  // namespace velnor::station
