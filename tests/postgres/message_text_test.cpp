// SPDX-License-Identifier: MIT
// Every message reaches the operator in CP1251 once converted: Cyrillic as
// written and what CP1251 cannot hold as "?", whichever path raised it (the
// two adapters, the database alias, the sales journal).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <sstream>

#include "engine/sales_journal.h"
#include "platform/database.h"
#include "postgres/connection.h"
#include "postgres/test_database.h"
#include "sqlite/connection.h"
#include "temp_dir.h"
#include "velnor7/cp1251.h"
#include "velnor7/exception.h"

namespace velnor {
namespace {

using ::testing::HasSubstr;

// UTF-8 texts of the cases, spelt out: the tests compile to CP1251.
#define CYRILLIC "\xD1\x82\xD0\xB0\xD0\xB1\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0"  // "таблица"
#define HAN "\xE4\xB8\xAD"                                                    // no CP1251 form

TEST(MessageText, ReadsAsWrittenWithQuestionMarksForWhatCp1251CannotHold) {
  testing::TempDir dir;
  testing::TestDatabase server;
  const struct {
    const char* path;
    std::function<void()> raise;
    const char* shown;  // UTF-8, as the operator reads the message
  } cases[] = {
      {"SQLite: a file name",
       [&] { sqlite::Connection("Store", dir / (CYRILLIC HAN) / "r.db", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE); },
       "/" CYRILLIC "?/r.db\": cannot open"},
      {"SQLite: the database's reason",
       [&] {
         sqlite::Connection db("Store", dir / "a.db", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
         db.Query("SELECT * FROM \"" CYRILLIC HAN "\"", {}, "cannot read");
       },
       "cannot read: no such table: " CYRILLIC "?"},
      {"PostgreSQL: the server's reason",
       [&] { postgres::Connection("Test", server.Uri(), false).Query("SELECT '" CYRILLIC HAN "'::int", {}, "read"); },
       "read: ERROR:  invalid input syntax for type integer: \"" CYRILLIC "?\""},
      {"the database alias on PostgreSQL",
       [&] { platform::OpenPostgresDatabase(server.Uri())->Query(Utf8ToCp1251("SELECT * FROM " CYRILLIC)); },
       "relation \"" CYRILLIC "\" does not exist"},
      {"the database alias on SQLite",
       [&] {
         sqlite::Connection("Store", dir / "b.db", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE).Execute("VACUUM", "make");
         platform::OpenSqliteDatabase(dir / "b.db")->Query(Utf8ToCp1251("SELECT * FROM " CYRILLIC));
       },
       "query \"SELECT * FROM " CYRILLIC "\" failed: no such table: " CYRILLIC},
      {"the sales journal",
       [&] {
         std::istringstream journal("moment,code,fuel,litres,quantity,amount,subtype,ka\n"
                                    "2026-12-07 " HAN ",1,x,1,1,1,,0\n");
         ParseSalesJournal(journal, "week.csv");
       },
       "week.csv:2: moment: '2026-12-07 ?' "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      c.raise();
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_THAT(Cp1251ToUtf8(e.what()), HasSubstr(c.shown));
    }
  }
}

}  // namespace
}  // namespace velnor
