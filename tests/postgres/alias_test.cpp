// SPDX-License-Identifier: MIT
// The database alias over PostgreSQL, against the suite's real server: the
// same rows and the same imported rules as from a SQLite file, read-only, and
// no password in any message.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <functional>
#include <optional>

#include "engine/discount_list.h"
#include "fake_host.h"
#include "platform/azs_rows.h"
#include "platform/database.h"
#include "platform/message_box.h"
#include "postgres/test_database.h"
#include "postgres/uri.h"
#include "support/payment_catalogue.h"
#include "environment.h"
#include "temp_dir.h"
#include "velnor7/cp1251.h"
#include "velnor7/exception.h"

namespace velnor {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::UnorderedElementsAreArray;
using platform::Cells;
using platform::Rows;
using testing::TempDir;
using testing::TestDatabase;

std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.what();
  }
  ADD_FAILURE() << "no exception";
  return "";
}

// The password of a "postgresql://user:password@..." URI.
std::string PasswordOf(const std::string& uri) {
  const size_t colon = uri.find(':', uri.find("://") + 3);
  return uri.substr(colon + 1, uri.find('@') - colon - 1);
}


class PostgresAlias : public ::testing::Test {
protected:
  PostgresAlias() { station_.Execute(Cp1251ToUtf8(platform::kAzsTables)); }
  TestDatabase station_;
};

TEST_F(PostgresAlias, TheModulesStatementsGiveTheRowsTheyGiveFromSqlite) {
  auto db = platform::OpenPostgresDatabase(station_.Uri());
  for (const platform::StatementCase& c : platform::kModuleStatements) {
    SCOPED_TRACE(c.sql);
    EXPECT_THAT(Rows(db->Query(c.sql, c.parameters)), UnorderedElementsAreArray(c.rows));
  }
}

TEST_F(PostgresAlias, EachColumnTypeBecomesTheVariantTypeOfItsSqliteStorageClass) {
  auto db = platform::OpenPostgresDatabase(station_.Uri());
  auto rows = db->Query(
      "SELECT 1, 2147483647::int8, 2147483648, -2147483649, 7::int2, 1.5::float8, 0.25::real,"
      " 2.5::numeric, NULL, TRUE, FALSE, 'Ёлка', ''");
  EXPECT_THAT(Rows(rows), UnorderedElementsAreArray(std::vector<Cells>{
                              {"Integer:1", "Integer:2147483647", "Int64:2147483648", "Int64:-2147483649",
                               "Integer:7", "Double:1.5", "Double:0.25", "Double:2.5", "Null", "Integer:1",
                               "Integer:0", "String:Ёлка", "String:"}}));
}

TEST_F(PostgresAlias, NothingCanWriteThroughTheAlias) {
  auto db = platform::OpenPostgresDatabase(station_.Uri());
  for (const char* sql : {"DELETE FROM OrgDog", "CREATE TABLE Extra(X INTEGER)",
                          "UPDATE OrgDog SET Skidka = 99"}) {
    SCOPED_TRACE(sql);
    EXPECT_THAT(ErrorOf([&] { db->Query(sql); }), HasSubstr("read-only transaction"));
  }
  EXPECT_EQ(db->Query("SELECT count(*) FROM OrgDog WHERE Skidka < 99").at(0).at(0).ToInt64(), 5);
}

TEST_F(PostgresAlias, NoMessageShowsThePassword) {
  const std::string password = PasswordOf(station_.Uri());
  ASSERT_GE(password.size(), 16u);
  std::string wrongPassword = station_.Uri();
  wrongPassword.replace(wrongPassword.find(password), password.size(), "Wr0ng-Secret");
  std::string withoutPassword = station_.Uri();
  withoutPassword.erase(withoutPassword.find(':' + password), password.size() + 1);
  const struct {
    const char* what;
    std::function<void()> action;
    std::string secret;
    const char* cause;
  } cases[] = {
      {"a failing statement", [&] { platform::OpenPostgresDatabase(station_.Uri())->Query("SELECT Nme FROM OrgDog"); },
       password, "Nme"},
      {"a wrong password", [&] { platform::OpenPostgresDatabase(wrongPassword); }, "Wr0ng-Secret",
       "password authentication failed"},
      {"a wrong password in the query", [&] { platform::OpenPostgresDatabase(withoutPassword + "&password=Wr0ng-Secret"); },
       "Wr0ng-Secret", "password authentication failed"},
      {"a malformed URI", [&] { platform::OpenPostgresDatabase("postgresql://velnor:Wr0ng-Secret@/x?host=%zz"); },
       "Wr0ng-Secret", "cannot connect"},
      {"a password that is not percent-encoded",
       [&] { platform::OpenPostgresDatabase("postgresql://velnor:pa%zzWr0ng-Secret@/x?host=/tmp"); }, "Wr0ng-Secret",
       "cannot connect"},
      {"a misspelt scheme",
       [&] {
         testing::Environment env;
         env.Set("VELNOR_DB_AZS", "postgresq://velnor:Wr0ng-Secret@/x?host=/tmp");
         platform::OpenDatabaseAlias("azs");
       },
       "Wr0ng-Secret", "no postgresql:// or postgres:// URI"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string error = ErrorOf(c.action);
    EXPECT_THAT(error, HasSubstr(c.cause));
    EXPECT_THAT(error, HasSubstr("***"));
    EXPECT_THAT(error, Not(HasSubstr(c.secret)));
  }
  testing::Environment env;
  env.Set("PGPASSWORD", "Env-Secret-42");
  const std::string error = ErrorOf([&] { platform::OpenPostgresDatabase(withoutPassword); });
  EXPECT_THAT(error, HasSubstr("password authentication failed"));
  EXPECT_THAT(error, Not(HasSubstr("Env-Secret-42")));
}

TEST(RedactedUri, HidesEveryPasswordAndKeepsTheRest) {
  const struct {
    const char* uri;
    const char* shown;
  } cases[] = {
      {"postgresql://desk:s3cret@db.station/azs", "postgresql://desk:***@db.station/azs"},
      {"postgres://desk:p@ss/w@db/azs?sslmode=require", "postgres://desk:***@db/azs?sslmode=require"},
      {"postgresql://desk@db/azs", "postgresql://desk@db/azs"},
      {"postgresql:///azs?host=/run/pg&password=s3cret&user=desk",
       "postgresql:///azs?host=/run/pg&password=***&user=desk"},
      {"postgresql://", "postgresql://"},
      {"postgresql://desk:s3cret@db/azs?application_name=a@b", "postgresql://desk:***@db/azs?application_name=a@b"},
      {"postgresql://db/azs?application_name=a@b&password=s3cret", "postgresql://db/azs?application_name=a@b&password=***"},
      // libpq's user information runs to the first "@" before a "/", across a "?".
      {"postgresql://desk:s3?cret@db/azs?password=two", "postgresql://desk:***@db/azs?password=***"},
      {"postgresql://de?sk:s3cret@db/azs", "postgresql://de?sk:***@db/azs"},
      // libpq decodes a keyword: "pass%77ord" is "password".
      {"postgresql://db/azs?pass%77ord=s3cret&%70assword=two", "postgresql://db/azs?pass%77ord=***&%70assword=***"},
      // Locations that are no URI hide from their first ":" to the "@".
      {"postgresql:desk:s3cret@azs", "postgresql:***@azs"},
      {"postgresql:/desk:s3cret@db/azs?password=two", "postgresql:***@db/azs?password=***"},
      {"postgresql//desk:s3cret@db/azs", "postgresql//desk:***@db/azs"},
      {"/srv/station/azs.db", "/srv/station/azs.db"},
  };
  for (const auto& c : cases) EXPECT_EQ(postgres::RedactedUri(c.uri), c.shown) << c.uri;
}

TEST(UriPasswords, AreTheTextsAsWrittenWhereverTheUriPutsThem) {
  const struct {
    const char* uri;
    std::vector<std::string> passwords;
  } cases[] = {
      {"postgresql://desk:s3cret@db/azs", {"s3cret"}},
      {"postgresql://desk:p%zz@ss@db/azs?password=two&sslmode=require", {"p%zz@ss", "two"}},
      {"postgresql://desk@db/azs?password=", {}},
      {"postgresql:///azs", {}},
      {"postgresql://desk:s3cret@db/azs?application_name=a@b", {"s3cret"}},
      {"postgresql://db/azs?application_name=a@b", {}},
      {"postgresql:desk:s3cret@azs", {"desk:s3cret"}},
  };
  for (const auto& c : cases) EXPECT_EQ(postgres::UriPasswords(c.uri), c.passwords) << c.uri;
}

TEST(UriScheme, TellsALocationWithASchemeFromAFileName) {
  for (const char* uri : {"postgresql://x", "postgresq://u:p@h/d", "sqlite+file://a", "postgresql:u:p@azs", "pg:/x"})
    EXPECT_TRUE(postgres::HasScheme(uri)) << uri;
  for (const char* file : {"azs.db", "/srv/azs/azs.db", "://x", "1abc://x", "dir/a://b", "postgresql//u:p@h/d"})
    EXPECT_FALSE(postgres::HasScheme(file)) << file;
}

TEST(UriScheme, NamesPostgresForBothSpellingsAndRefusesAnyOtherScheme) {
  for (const char* uri : {"postgresql://desk@db/azs", "postgres://desk@db/azs"})
    EXPECT_TRUE(postgres::NamesPostgres(uri)) << uri;
  for (const char* file : {"azs.db", "/srv/azs/azs.db", "postgresql//desk@db/azs"})
    EXPECT_FALSE(postgres::NamesPostgres(file)) << file;
  for (const char* misspelt : {"postgresq://desk:Wr0ng-Secret@db/azs", "postgresql:desk:Wr0ng-Secret@azs",
                               "postgresql:/desk:Wr0ng-Secret@db/azs", "pg:azs?password=Wr0ng-Secret"})
    EXPECT_THAT([&] { postgres::NamesPostgres(misspelt); },
                ::testing::ThrowsMessage<Exception>(AllOf(HasSubstr("***"), HasSubstr("is no file name"),
                                                          Not(HasSubstr("Wr0ng-Secret")))))
        << misspelt;
}

// The short scheme reaches the same database through the alias.
TEST_F(PostgresAlias, ThePostgresSpellingOpensTheSameDatabase) {
  const std::string uri = station_.Uri();
  ASSERT_EQ(uri.rfind("postgresql://", 0), 0u);
  testing::Environment env;
  env.Set("VELNOR_DB_AZS", "postgres://" + uri.substr(13));
  EXPECT_EQ(platform::OpenDatabaseAlias("azs")->Query("SELECT count(*) FROM OrgDog").at(0).at(0).ToInt64(), 5);
}

// Contracts imported into a rule file without a version, from a SQLite file
// and from PostgreSQL holding the same rows: the saved files are equal.
TEST_F(PostgresAlias, ContractImportGivesTheRulesItGivesFromSqlite) {
  TempDir dir;
  sqlite3* handle = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "azs.db").c_str(), &handle), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(handle, Cp1251ToUtf8(platform::kAzsTables).c_str(), nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(handle);

  testing::FakeHost fakeHost;
  for (int code = 0; code < 10; ++code) fakeHost.paymentList.Add(code, "P" + std::to_string(code));
  HostContext context;
  context.hostRequest = testing::FakeHost::RequestProc;
  CPayment catalogue(context);
  context.catalogue = &catalogue;
  platform::RecordingMessageBoxer boxes;

  auto imported = [&](const std::string& database, const char* saved) {
    testing::Environment env;
    env.Set("VELNOR_DB_AZS", database);
    testing::WriteFileBytes(dir / "cnf.INI", "[DISCOUNT_MAIN]\nDscCount=1\n[DISCOUNT_0]\nDscPayment=2\n");
    CDiscountList list(context);
    list.LoadFromFile((dir / "cnf.INI").string());
    list.SaveToFile((dir / saved).string());
    return testing::ReadFileBytes(dir / saved);
  };
  const std::string fromSqlite = imported((dir / "azs.db").string(), "sqlite.INI");
  const std::string fromPostgres = imported(station_.Uri(), "postgres.INI");
  EXPECT_THAT(fromSqlite, HasSubstr("ООО Альфа"));
  EXPECT_EQ(fromPostgres, fromSqlite);
  EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
}  // namespace velnor
