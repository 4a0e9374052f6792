#include "station/shift_rows.h"

#include "station/sqlite_db.h"
#include "station/table_printer.h"
#include "velnor7/currency.h"
#include "velnor7/numtext.h"

namespace velnor::station {

std::string CurrencyText(double value, int decimals) {
  return FormatFixed(Currency::FromDouble(value).ToDouble(), decimals);
}

ShiftRows ReadShiftRows(const std::filesystem::path& database, int32_t shift) {
  SqliteDb db(database, SQLITE_OPEN_READONLY);
  ShiftRows result;
  {
    SqliteStatement info(db, "PRAGMA table_info(BonusTable)", "cannot read the columns of BonusTable");
    while (info.Step()) {
      const std::string column = info.ColumnBytes(1);
      result.hasSubType |= sqlite3_stricmp(column.c_str(), "SubVidOpl") == 0;
      result.hasKa |= sqlite3_stricmp(column.c_str(), "KA") == 0;
      result.hasMoney |= sqlite3_stricmp(column.c_str(), "Summa") == 0;
    }
  }
  const std::string sql = std::string("SELECT SmenaNum, VidOpl, ") +
                          (result.hasSubType ? "SubVidOpl" : "''") + ", GSM, Porog, NameBonus, " +
                          (result.hasKa ? "KA" : "0") + ", Price, ProdanoL, BonusL, " +
                          (result.hasMoney ? "Summa" : "0") +
                          " FROM BonusTable WHERE SmenaNum = ? ORDER BY rowid";
  SqliteStatement rows(db, sql, "cannot read the bonus table");
  rows.BindInt64(1, shift);
  while (rows.Step()) {
    BonusRow row;
    row.shift = rows.ColumnInt64(0);
    row.code = rows.ColumnInt64(1);
    row.subType = rows.ColumnBytes(2);
    row.fuel = rows.ColumnBytes(3);
    row.threshold = rows.ColumnDouble(4);
    row.name = rows.ColumnBytes(5);
    row.ka = rows.ColumnInt64(6);
    row.price = rows.ColumnDouble(7);
    row.sold = rows.ColumnDouble(8);
    row.bonus = rows.ColumnDouble(9);
    row.money = rows.ColumnDouble(10);
    result.rows.push_back(std::move(row));
  }
  return result;
}

void PrintShiftRows(const ShiftRows& shift, std::ostream& out) {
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
    cells.insert(cells.end(), {CurrencyText(row.price), FloatToStr(row.sold), FloatToStr(row.bonus)});
    if (shift.hasMoney) cells.push_back(CurrencyText(row.money));
    table.AddRow(std::move(cells));
  }
  table.Print(out);
}

}  // namespace velnor::station
