// SPDX-License-Identifier: MIT
#include "platform/database.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <set>

#include "platform/azs_rows.h"
#include "environment.h"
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

// Builds a fresh SQLite file in the temporary directory from the shared script. The script goes
// through Cp1251ToUtf8 first, so the stored text is UTF-8. Query is then expected to return that
// text as CP1251 bytes. EXPECT is used rather than ASSERT because the function returns a value.
std::filesystem::path CreateAzsDatabase(const TempDir& dir) {
  std::filesystem::path file = dir / "azs.db";
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, Cp1251ToUtf8(kAzsTables).c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
  return file;
}

// Runs the action and returns the message of the Exception it throws. If nothing is thrown, the
// test is marked failed and an empty string comes back, so the substring checks after it also
// fail. Exceptions of other types are not caught.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.what();
  }
  ADD_FAILURE() << "no exception";
  return "";
}

// Members are initialised in declaration order: first the directory, then the database file inside
// it, then the connection on that file. Reordering them would open a file that does not exist yet.
class AzsDatabase : public ::testing::Test {
protected:
  TempDir dir_;
  std::filesystem::path file_ = CreateAzsDatabase(dir_);
  std::unique_ptr<Database> db_ = OpenSqliteDatabase(file_);
};

// Rows are compared without regard to order because none of the statements has ORDER BY. In the
// first statement DISTINCT folds the two identical OrgDog rows into one.
TEST_F(AzsDatabase, TheModulesStatementsReturnTheirRowsInCp1251) {
  for (const StatementCase& c : kModuleStatements) {
    SCOPED_TRACE(c.sql);
    EXPECT_THAT(Rows(db_->Query(c.sql, c.parameters)), UnorderedElementsAreArray(c.rows));
  }
}

// $2 appears twice and both places take the second value, so parameters bind by their number, not
// by where they appear. Giving two values to a statement that has only $1 raises, and the error
// names the extra number.
TEST_F(AzsDatabase, ParametersBindByTheirNumberAndAMissingOneRaises) {
  EXPECT_THAT(Rows(db_->Query("SELECT $2, $1, $2", {Variant(7), Variant("Ёж")})),
              ElementsAre(Cells{"String:Ёж", "Integer:7", "String:Ёж"}));
  EXPECT_THAT(ErrorOf([&] { db_->Query("SELECT $1", {Variant(1), Variant(2)}); }),
              HasSubstr("the statement has no parameter $2"));
}

// Integers inside the 32-bit range become Integer, while 2147483648 and -2147483649 become Int64.
// REAL becomes Double. A blob becomes a String of its raw bytes, NUL included. An empty blob and
// empty text both give an empty String.
TEST_F(AzsDatabase, EachStorageClassBecomesItsVariantType) {
  auto rows = db_->Query(
      "SELECT 1, 2147483647, -2147483648, 2147483648, -2147483649, 9223372036854775807,"
      " 1.5, -0.25, NULL, x'00FF41', x'', 'Ёлка', ''");
  // ASSERT, because indexing row 0 below would be undefined on an empty result.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_THAT(Rows(rows)[0],
              ElementsAreArray(Cells{"Integer:1", "Integer:2147483647", "Integer:-2147483648",
                                     "Int64:2147483648", "Int64:-2147483649",
                                     "Int64:9223372036854775807", "Double:1.5", "Double:-0.25",
                                     "Null", "String:" + std::string("\0\xFF" "A", 3), "String:",
                                     "String:Ёлка", "String:"}));
}

// char(20013) gives a character with no CP1251 form, and a lone 0xC3 byte cast to TEXT is not
// valid UTF-8. The error must name the file, the column alias and CP1251.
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

// Each message must carry the path as Database "<path>" together with SQLite's own cause. DELETE
// fails as a write to a read-only database. A second statement and an empty string are both
// refused.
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
  // The connection still works after the failures, and the refused DELETE removed nothing: all
  // five inserted OrgDog rows remain.
  EXPECT_EQ(db_->Query("SELECT count(*) FROM OrgDog").at(0).at(0).ToInt64(), 5);
  // A single closing semicolon does not count as a second statement.
  EXPECT_EQ(db_->Query("SELECT 7;").size(), 1u) << "a closing semicolon is allowed";
}

// The connection is closed before the reference bytes and time are taken, and closed again before
// they are compared. The directory listing at the end shows that no side file was left next to the
// database.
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

// Opening must raise for both files, must not create the missing one and must leave the text
// file's 2048 bytes as they were.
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


// The "azs" alias takes its file from VELNOR_DB_AZS. The query goes through the same text
// conversion, so both the Cyrillic name and the empty name come back.
TEST(DatabaseAlias, AzsOpensTheFileNamedByTheEnvironment) {
  TempDir dir;
  testing::Environment env;
  env.Set("VELNOR_DB_AZS", CreateAzsDatabase(dir).string());
  auto db = OpenDatabaseAlias("azs");
  EXPECT_THAT(Rows(db->Query("SELECT DISTINCT Name FROM OrgDog where VidOplat = 8")),
              UnorderedElementsAreArray(std::vector<Cells>{{"String:ООО Альфа"}, {"String:"}}));
}

// When the variable names a file that does not exist, the error quotes the alias and names the
// path and SQLite's cause. No file is created at that path.
TEST(DatabaseAlias, AMissingAzsFileRaisesNamingTheAliasAndTheFile) {
  TempDir dir;
  testing::Environment env;
  env.Set("VELNOR_DB_AZS", (dir / "azs.db").string());
  std::string error = ErrorOf([] { OpenDatabaseAlias("azs"); });
  EXPECT_THAT(error, HasSubstr("\"azs\""));
  EXPECT_THAT(error, HasSubstr((dir / "azs.db").string()));
  EXPECT_THAT(error, HasSubstr("unable to open database file"));
  EXPECT_FALSE(std::filesystem::exists(dir / "azs.db"));
}

// "office" is not an alias OpenDatabaseAlias accepts, so it throws Exception.
TEST(DatabaseAlias, AnUnknownAliasRaises) {
  EXPECT_THROW(OpenDatabaseAlias("office"), Exception);
}

}  // namespace
}  // namespace velnor::platform
