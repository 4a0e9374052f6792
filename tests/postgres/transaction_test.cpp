// SPDX-License-Identifier: MIT
// Transactions nested by savepoints, alike on both adapters (a SQLite file
// and the suite's PostgreSQL server), and PostgreSQL's COMMIT that the server
// turns into a rollback.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>

#include "postgres/connection.h"
#include "postgres/test_database.h"
#include "sqlite/connection.h"
#include "temp_dir.h"
#include "velnor7/exception.h"

namespace velnor {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

enum class Backend { Sqlite, Postgres };

class TransactionTest : public ::testing::TestWithParam<Backend> {
protected:
  TransactionTest() {
    const char* table = "CREATE TABLE Rows(N INTEGER CHECK (N > 0))";
    if (GetParam() == Backend::Sqlite) {
      auto db = std::make_unique<sqlite::Connection>("Test", dir_ / "t.db", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
      db->Execute(table, "set-up");
      query_ = [db = db.get()](const std::string& sql) { return db->Query(sql, {}, "test"); };
      db_ = std::move(db);
    } else {
      server_ = std::make_unique<testing::TestDatabase>();
      auto db = std::make_unique<postgres::Connection>("Test", server_->Uri(), false);
      db->RunScript(table, "set-up");
      query_ = [db = db.get()](const std::string& sql) { return db->Query(sql, {}, "test"); };
      db_ = std::move(db);
    }
  }

  void Insert(int n) { query_("INSERT INTO Rows VALUES (" + std::to_string(n) + ")"); }
  std::vector<int64_t> Stored() {
    std::vector<int64_t> stored;
    for (const sql::Row& row : query_("SELECT N FROM Rows ORDER BY N").rows) stored.push_back(std::get<int64_t>(row.at(0)));
    return stored;
  }

  testing::TempDir dir_;
  std::unique_ptr<testing::TestDatabase> server_;
  std::unique_ptr<sql::Transactional> db_;
  std::function<sql::Rows(const std::string&)> query_;
};

INSTANTIATE_TEST_SUITE_P(Adapters, TransactionTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return info.param == Backend::Sqlite ? "Sqlite" : "Postgres"; });

TEST_P(TransactionTest, ASavepointUndoesOnlyItsOwnWork) {
  db_->Begin();
  Insert(1);
  db_->Begin();
  Insert(2);
  EXPECT_EQ(db_->Depth(), 2);
  db_->Rollback();
  db_->Begin();
  Insert(3);
  db_->Commit();
  db_->Commit();
  EXPECT_EQ(db_->Depth(), 0);
  EXPECT_THAT(Stored(), ElementsAreArray({1, 3}));
}

// A statement the database refuses inside a savepoint: rolling the savepoint
// back leaves the work around it to commit, on PostgreSQL too, where the
// failure aborts the whole transaction until then.
TEST_P(TransactionTest, ARefusedStatementInASavepointLeavesTheOuterWorkToCommit) {
  db_->Begin();
  Insert(1);
  {
    sql::Transaction inner(*db_);
    EXPECT_THROW(Insert(-1), Exception);
  }
  Insert(2);
  db_->Commit();
  EXPECT_THAT(Stored(), ElementsAreArray({1, 2}));
}

TEST_P(TransactionTest, RollingTheOuterLevelBackUndoesCommittedSavepoints) {
  {
    sql::Transaction outer(*db_);
    Insert(1);
    sql::Transaction inner(*db_);
    Insert(2);
    inner.Commit();
  }
  EXPECT_EQ(db_->Depth(), 0);
  EXPECT_TRUE(Stored().empty());
}

TEST_P(TransactionTest, ACommitWithoutATransactionRaises) {
  EXPECT_THAT([&] { db_->Commit(); }, ::testing::ThrowsMessage<Exception>(HasSubstr("no transaction is open")));
  db_->Rollback();  // nothing to undo, no failure
  EXPECT_EQ(db_->Depth(), 0);
}

// After a failed statement PostgreSQL answers COMMIT with the tag ROLLBACK:
// nothing was stored, so the commit raises, and the connection is ready for
// the next transaction.
TEST(PostgresCommit, AnsweredWithRollbackRaisesAndStoresNothing) {
  testing::TestDatabase server;
  postgres::Connection db("Test", server.Uri(), false);
  db.RunScript("CREATE TABLE Rows(N INTEGER CHECK (N > 0))", "set-up");
  db.Begin();
  db.Run("INSERT INTO Rows VALUES (1)", "insert");
  EXPECT_THROW(db.Run("INSERT INTO Rows VALUES (-1)", "insert"), Exception);
  EXPECT_THAT([&] { db.Commit(); },
              ::testing::ThrowsMessage<Exception>(HasSubstr("the server rolled the transaction back")));
  EXPECT_EQ(db.Depth(), 0);
  EXPECT_EQ(db.Run("SELECT count(*) FROM Rows", "count").Integer(0, 0), 0);

  db.Begin();
  db.Run("INSERT INTO Rows VALUES (2)", "insert");
  db.Commit();
  EXPECT_EQ(db.Run("SELECT sum(N) FROM Rows", "sum").Integer(0, 0), 2);
}

}  // namespace
}  // namespace velnor
