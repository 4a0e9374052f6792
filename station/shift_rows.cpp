// SPDX-License-Identifier: MIT
#include "station/shift_rows.h"

#include "station/station_database.h"
#include "station/table_printer.h"
#include "velnor7/cp1251.h"
#include "velnor7/currency.h"
#include "velnor7/numtext.h"

namespace velnor::station {

std::string CurrencyText(double value, int decimals) {
  // The value goes through Currency and back, so it keeps only the currency's precision before it
  // is formatted, with four decimals by default.
  return FormatFixed(Currency::FromDouble(value).ToDouble(), decimals);
}

namespace {

double Real(const sql::Value& value) {
  // An integer column is widened to a double; NULL and text read as 0.
  if (const auto* real = std::get_if<double>(&value)) return *real;
  if (const auto* integer = std::get_if<int64_t>(&value)) return static_cast<double>(*integer);
  return 0;
}

int64_t Integer(const sql::Value& value) {
  if (const auto* integer = std::get_if<int64_t>(&value)) return *integer;
  // A real is truncated toward zero, so 2.9 becomes 2; NULL and text read as 0.
  if (const auto* real = std::get_if<double>(&value)) return static_cast<int64_t>(*real);
  return 0;
}

std::string Text(const sql::Value& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  // NULL gives empty text; a number is printed as an integer, a real being truncated first.
  if (std::holds_alternative<std::monostate>(value)) return {};
  return std::to_string(Integer(value));
}

}  // namespace

ShiftRows ReadShiftRows(const std::string& database, int32_t shift) {
  const auto db = StationDatabase::Open(database);
  ShiftRows result;
  // The header is scanned to record which of the three optional columns exist; each name is
  // compared with SameTextCp1251.
  for (const std::string& column : db->Columns("BonusTable")) {
    result.hasSubType |= SameTextCp1251(column, "SubVidOpl");
    result.hasKa |= SameTextCp1251(column, "KA");
    result.hasMoney |= SameTextCp1251(column, "Summa");
  }
  // Each missing optional column is replaced by a constant, '' or 0, so every row has eleven
  // values at the fixed positions that the reads below use.
  const std::string sql = std::string("SELECT SmenaNum, VidOpl, ") +
                          (result.hasSubType ? "SubVidOpl" : "''") + ", GSM, Porog, NameBonus, " +
                          (result.hasKa ? "KA" : "0") + ", Price, ProdanoL, BonusL, " +
                          (result.hasMoney ? "Summa" : "0") + " FROM BonusTable WHERE SmenaNum = $1 ORDER BY " +
                          db->RowId();
  // The shift is bound as parameter $1 instead of being written into the SQL text.
  for (const sql::Row& values : db->Query(sql, {int64_t{shift}}, "cannot read the bonus table")) {
    BonusRow row;
    row.shift = Integer(values.at(0));
    row.code = Integer(values.at(1));
    row.subType = Text(values.at(2));
    row.fuel = Text(values.at(3));
    row.threshold = Real(values.at(4));
    row.name = Text(values.at(5));
    row.ka = Integer(values.at(6));
    row.price = Real(values.at(7));
    row.sold = Real(values.at(8));
    row.bonus = Real(values.at(9));
    row.money = Real(values.at(10));
    result.rows.push_back(std::move(row));
  }
  return result;
}

void PrintShiftRows(const ShiftRows& shift, std::ostream& out) {
  // The columns here and the cells below are built in the same order with the same optional
  // checks, so each cell lines up under its header.
  std::vector<TableColumn> columns = {{"SmenaNum", Align::Right}, {"VidOpl", Align::Right}};
  if (shift.hasSubType) columns.push_back({"SubVidOpl", Align::Left});
  columns.insert(columns.end(), {{"GSM", Align::Left},
                                 {"Porog", Align::Right},
                                 {"NameBonus", Align::Left}});
  if (shift.hasKa) columns.push_back({"KA", Align::Right});
  columns.insert(columns.end(), {{"Price", Align::Right},
                                 {"ProdanoL", Align::Right},
                                 {"BonusL", Align::Right}});
  if (shift.hasMoney) columns.push_back({"Summa", Align::Right});

  TablePrinter table(std::move(columns));
  for (const BonusRow& row : shift.rows) {
    std::vector<std::string> cells = {IntToStr(row.shift), IntToStr(row.code)};
    if (shift.hasSubType) cells.push_back(row.subType);
    cells.insert(cells.end(), {row.fuel, FloatToStr(row.threshold), row.name});
    if (shift.hasKa) cells.push_back(IntToStr(row.ka));
    // Price and money go through CurrencyText with four decimals; threshold, sold and bonus use
    // FloatToStr.
    cells.insert(cells.end(), {CurrencyText(row.price), FloatToStr(row.sold), FloatToStr(row.bonus)});
    if (shift.hasMoney) cells.push_back(CurrencyText(row.money));
    table.AddRow(std::move(cells));
  }
  table.Print(out);
}

}  // namespace velnor::station
