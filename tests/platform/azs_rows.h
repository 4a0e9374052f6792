// SPDX-License-Identifier: MIT
// The host's tables as the module queries them, the module's statements and
// the rows each must give, for the alias over either database. The CP1251
// literals become UTF-8 when a fixture stores them, as the host keeps its text.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/database.h"

namespace velnor::platform {

// One script both SQLite and PostgreSQL run.
constexpr const char* kAzsTables =
    "CREATE TABLE OrgDog(Name TEXT, GSMName TEXT, Skidka DOUBLE PRECISION, VidOplat INTEGER);"
    "INSERT INTO OrgDog VALUES('ООО Альфа', 'АИ-92', 5.0, 8);"
    "INSERT INTO OrgDog VALUES('ООО Альфа', 'АИ-92', 5.0, 8);"
    "INSERT INTO OrgDog VALUES('ООО Альфа', 'ДТ', 3.5, 8);"
    "INSERT INTO OrgDog VALUES('Бета', 'АИ-95', 2.0, 108);"
    "INSERT INTO OrgDog VALUES('', 'АИ-92', 1.0, 8);"
    "CREATE TABLE vdContractor(Name TEXT, IsDelete BOOLEAN, VidOplat INTEGER);"
    "INSERT INTO vdContractor VALUES('Гамма', FALSE, 4);"
    "INSERT INTO vdContractor VALUES('Дельта', TRUE, 4);"
    "INSERT INTO vdContractor VALUES('Ёж', FALSE, 104);"
    "INSERT INTO vdContractor VALUES('Омега', FALSE, 4);";

// A cell as "<type>:<value>", so whole rows compare in one matcher.
inline std::string Cell(const Variant& v) {
  char number[40];
  switch (v.Type()) {
    case VarType::Null:
      return "Null";
    case VarType::Integer:
      return "Integer:" + std::to_string(v.ToInt64());
    case VarType::Int64:
      return "Int64:" + std::to_string(v.ToInt64());
    case VarType::Double:
      std::snprintf(number, sizeof number, "%.17g", static_cast<double>(v.ToDouble()));
      return std::string("Double:") + number;
    case VarType::String:
      return "String:" + v.StringRef();
    default:
      return v.TypeName();
  }
}

using Cells = std::vector<std::string>;

inline std::vector<Cells> Rows(const std::vector<Row>& rows) {
  std::vector<Cells> out;
  for (const Row& row : rows) {
    Cells cells;
    for (const Variant& v : row) cells.push_back(Cell(v));
    out.push_back(cells);
  }
  return out;
}

struct StatementCase {
  const char* sql;
  std::vector<Variant> parameters;
  std::vector<Cells> rows;
};

inline const StatementCase kModuleStatements[] = {
    {"SELECT  DISTINCT Name, GSMName, Skidka FROM OrgDog",
     {},
     {{"String:ООО Альфа", "String:АИ-92", "Double:5"},
      {"String:ООО Альфа", "String:ДТ", "Double:3.5"},
      {"String:Бета", "String:АИ-95", "Double:2"},
      {"String:", "String:АИ-92", "Double:1"}}},
    {"SELECT Name FROM vdContractor WHERE IsDelete=False and VidOplat = $1",
     {Variant(4)},
     {{"String:Гамма"}, {"String:Омега"}}},
    {"SELECT Name FROM vdContractor WHERE IsDelete=False and VidOplat = $1", {Variant(104)}, {{"String:Ёж"}}},
    {"SELECT DISTINCT Name FROM OrgDog where VidOplat = $1", {Variant(8)}, {{"String:ООО Альфа"}, {"String:"}}},
    {"SELECT DISTINCT Name FROM OrgDog WHERE VidOplat = 108", {}, {{"String:Бета"}}},
    {"SELECT GSMName FROM OrgDog WHERE Name = $1", {Variant("Бета")}, {{"String:АИ-95"}}},
    {"SELECT Name FROM OrgDog WHERE Skidka > $1 AND GSMName = $2", {Variant(3.0), Variant("ДТ")},
     {{"String:ООО Альфа"}}},
    {"SELECT Name FROM vdContractor WHERE VidOplat = $1", {Variant(9)}, {}},
    {"SELECT GSMName FROM OrgDog WHERE Name = $1", {Variant("x' OR '1'='1")}, {}},
};

}  // namespace velnor::platform
