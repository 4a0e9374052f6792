#include "platform/database.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <set>

#include "temp_dir.h"
#include "velnor7/cp1251.h"
#include "velnor7/exception.h"

namespace velnor::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAreArray;
using velnor::testing::ReadFileBytes;
using velnor::testing::TempDir;
using velnor::testing::WriteFileBytes;

// The host's tables as the module queries them; the CP1251 literals of this
// file are stored as UTF-8, as the host keeps its text.
constexpr const char* kFixture =
    "CREATE TABLE OrgDog(Name TEXT, GSMName TEXT, Skidka REAL, VidOplat INTEGER);"
    "INSERT INTO OrgDog VALUES('ООО Альфа', 'АИ-92', 5.0, 8);"
    "INSERT INTO OrgDog VALUES('ООО Альфа', 'АИ-92', 5.0, 8);"
    "INSERT INTO OrgDog VALUES('ООО Альфа', 'ДТ', 3.5, 8);"
    "INSERT INTO OrgDog VALUES('Бета', 'АИ-95', 2.0, 108);"
    "INSERT INTO OrgDog VALUES('', 'АИ-92', 1.0, 8);"
    "CREATE TABLE vdContractor(Name TEXT, IsDelete BOOLEAN, VidOplat INTEGER);"
    "INSERT INTO vdContractor VALUES('Гамма', 0, 4);"
    "INSERT INTO vdContractor VALUES('Дельта', 1, 4);"
    "INSERT INTO vdContractor VALUES('Ёж', 0, 104);"
    "INSERT INTO vdContractor VALUES('Омега', 0, 4);";

std::filesystem::path CreateAzsDatabase(const TempDir& dir) {
  std::filesystem::path file = dir / "azs.db";
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, Cp1251ToUtf8(kFixture).c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
  return file;
}

// A cell as "<type>:<value>", so whole rows compare in one matcher.
std::string Cell(const Variant& v) {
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

std::vector<Cells> Rows(const std::vector<Row>& rows) {
  std::vector<Cells> out;
  for (const Row& row : rows) {
    Cells cells;
    for (const Variant& v : row) cells.push_back(Cell(v));
    out.push_back(cells);
  }
  return out;
}

std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.what();
  }
  ADD_FAILURE() << "no exception";
  return "";
}

class AzsDatabase : public ::testing::Test {
protected:
  TempDir dir_;
  std::filesystem::path file_ = CreateAzsDatabase(dir_);
  std::unique_ptr<Database> db_ = OpenSqliteDatabase(file_);
};

TEST_F(AzsDatabase, TheModulesStatementsReturnTheirRowsInCp1251) {
  const struct {
    const char* sql;
    std::vector<Cells> rows;
  } cases[] = {
      {"SELECT  DISTINCT Name, GSMName, Skidka FROM OrgDog",
       {{"String:ООО Альфа", "String:АИ-92", "Double:5"},
        {"String:ООО Альфа", "String:ДТ", "Double:3.5"},
        {"String:Бета", "String:АИ-95", "Double:2"},
        {"String:", "String:АИ-92", "Double:1"}}},
      {"SELECT Name FROM vdContractor WHERE IsDelete=False and VidOplat = 4",
       {{"String:Гамма"}, {"String:Омега"}}},
      {"SELECT Name FROM vdContractor WHERE IsDelete=False and VidOplat = 104", {{"String:Ёж"}}},
      {"SELECT DISTINCT Name FROM OrgDog where VidOplat = 8", {{"String:ООО Альфа"}, {"String:"}}},
      {"SELECT DISTINCT Name FROM OrgDog WHERE VidOplat = 108", {{"String:Бета"}}},
      {"SELECT GSMName FROM OrgDog WHERE Name = 'Бета'", {{"String:АИ-95"}}},
      {"SELECT Name FROM vdContractor WHERE VidOplat = 9", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_THAT(Rows(db_->Query(c.sql)), UnorderedElementsAreArray(c.rows));
  }
}

TEST_F(AzsDatabase, EachStorageClassBecomesItsVariantType) {
  auto rows = db_->Query(
      "SELECT 1, 2147483647, -2147483648, 2147483648, -2147483649, 9223372036854775807,"
      " 1.5, -0.25, NULL, x'00FF41', x'', 'Ёлка', ''");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_THAT(Rows(rows)[0],
              ElementsAreArray(Cells{"Integer:1", "Integer:2147483647", "Integer:-2147483648",
                                     "Int64:2147483648", "Int64:-2147483649",
                                     "Int64:9223372036854775807", "Double:1.5", "Double:-0.25",
                                     "Null", "String:" + std::string("\0\xFF" "A", 3), "String:",
                                     "String:Ёлка", "String:"}));
}

TEST_F(AzsDatabase, TextWithoutACp1251FormRaisesNamingTheColumn) {
  const struct {
    const char* sql;
    const char* column;
  } cases[] = {
      {"SELECT char(20013) AS Hanzi", "Hanzi"},
      {"SELECT CAST(x'C3' AS TEXT) AS Broken", "Broken"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    std::string error = ErrorOf([&] { db_->Query(c.sql); });
    EXPECT_THAT(error, HasSubstr(file_.string()));
    EXPECT_THAT(error, HasSubstr(std::string("column ") + c.column));
    EXPECT_THAT(error, HasSubstr("CP1251"));
  }
}

TEST_F(AzsDatabase, AFailingStatementRaisesWithSqlitesMessage) {
  const struct {
    const char* sql;
    const char* cause;
  } cases[] = {
      {"SELECT Name FROM Договоры", "no such table: Договоры"},
      {"SELECT Nme FROM OrgDog", "no such column: Nme"},
      {"DELETE FROM OrgDog", "attempt to write a readonly database"},
      {"SELECT 1; DELETE FROM OrgDog", "exactly one statement"},
      {"", "exactly one statement"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    std::string error = ErrorOf([&] { db_->Query(c.sql); });
    EXPECT_THAT(error, HasSubstr("Database \"" + file_.string() + "\""));
    EXPECT_THAT(error, HasSubstr(c.cause));
  }
  EXPECT_EQ(db_->Query("SELECT count(*) FROM OrgDog").at(0).at(0).ToInt64(), 5);
  EXPECT_EQ(db_->Query("SELECT 7;").size(), 1u) << "a closing semicolon is allowed";
}

TEST_F(AzsDatabase, QueryingLeavesTheDirectoryAndTheFileUntouched) {
  db_.reset();
  const std::string bytes = ReadFileBytes(file_);
  const auto modified = std::filesystem::last_write_time(file_);
  db_ = OpenSqliteDatabase(file_);
  db_->Query("SELECT  DISTINCT Name, GSMName, Skidka FROM OrgDog");
  ErrorOf([&] { db_->Query("DELETE FROM OrgDog"); });
  ErrorOf([&] { db_->Query("CREATE TABLE Extra(X)"); });
  db_.reset();
  EXPECT_EQ(ReadFileBytes(file_), bytes);
  EXPECT_EQ(std::filesystem::last_write_time(file_), modified);
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_THAT(names, ElementsAre("azs.db"));
}

TEST(SqliteDatabase, AFileThatIsMissingOrNoDatabaseRaisesAndIsNotCreated) {
  TempDir dir;
  WriteFileBytes(dir / "notes.txt", std::string(2048, 'x'));
  const struct {
    std::filesystem::path file;
    const char* cause;
  } cases[] = {
      {dir / "missing.db", "unable to open database file"},
      {dir / "notes.txt", "file is not a database"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.string());
    std::string error = ErrorOf([&] { OpenSqliteDatabase(c.file); });
    EXPECT_THAT(error, HasSubstr("Database \"" + c.file.string() + "\""));
    EXPECT_THAT(error, HasSubstr(c.cause));
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.db"));
  EXPECT_EQ(ReadFileBytes(dir / "notes.txt"), std::string(2048, 'x'));
}

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DatabaseAlias, AzsOpensTheFileNamedByTheEnvironment) {
  TempDir dir;
  ScopedEnv env("VELNOR_DB_AZS", CreateAzsDatabase(dir).string());
  auto db = OpenDatabaseAlias("azs");
  EXPECT_THAT(Rows(db->Query("SELECT DISTINCT Name FROM OrgDog where VidOplat = 8")),
              UnorderedElementsAreArray(std::vector<Cells>{{"String:ООО Альфа"}, {"String:"}}));
}

TEST(DatabaseAlias, AMissingAzsFileRaisesNamingTheAliasAndTheFile) {
  TempDir dir;
  ScopedEnv env("VELNOR_DB_AZS", (dir / "azs.db").string());
  std::string error = ErrorOf([] { OpenDatabaseAlias("azs"); });
  EXPECT_THAT(error, HasSubstr("\"azs\""));
  EXPECT_THAT(error, HasSubstr((dir / "azs.db").string()));
  EXPECT_THAT(error, HasSubstr("unable to open database file"));
  EXPECT_FALSE(std::filesystem::exists(dir / "azs.db"));
}

TEST(DatabaseAlias, AnUnknownAliasRaises) {
  EXPECT_THROW(OpenDatabaseAlias("office"), Exception);
}

}  // namespace
}  // namespace velnor::platform
