// SPDX-License-Identifier: MIT
// The station database of a single desk: a SQLite file.
#include <sqlite3.h>

#include "postgres/uri.h"
#include "sqlite/connection.h"
#include "station/station_database.h"

namespace velnor::station {

namespace {

class SqliteStationDatabase : public StationDatabase {
public:
  // A path may look like a location with a password ("db//desk:pw@host"):
  // messages show it hidden as a URI's would be.
  SqliteStationDatabase(const std::filesystem::path& file, bool create)
      : name_(postgres::RedactedUri(file.native())),
        db_("Station database", file, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0), name_) {}

  DatabaseKind Kind() const override { return DatabaseKind::Sqlite; }
  const std::string& Name() const override { return name_; }

  std::vector<sql::Row> Query(const std::string& sql, const std::vector<sql::Value>& parameters,
                              const std::string& action) override {
    std::vector<sql::Row> rows = db_.Query(sql, parameters, action).rows;
    // The station's tables hold no blobs; one written there by another
    // program reads as its bytes, as text does.
    for (sql::Row& row : rows)
      for (sql::Value& cell : row)
        if (auto* blob = std::get_if<sql::Blob>(&cell)) cell = std::move(blob->bytes);
    return rows;
  }

  void RunScript(const std::string& sql, const std::string& action) override { db_.Execute(sql, action); }

  sql::Transactional& Transactions() override { return db_; }

  bool HasTable(const std::string& table) override {
    return !Query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = $1 COLLATE NOCASE", {table},
                  "cannot look for the table " + table)
                .empty();
  }

  std::vector<std::string> Columns(const std::string& table) override {
    std::vector<std::string> columns;
    for (const sql::Row& row : Query("SELECT name FROM pragma_table_info($1)", {table},
                                     "cannot read the columns of " + table))
      columns.push_back(std::get<std::string>(row.at(0)));
    return columns;
  }

  void DeferSyncs() override {
    // A file SQLite cannot switch stays as it is, each commit synced as
    // before: one that is read-only, say, or one that another connection
    // reads at this moment (the switch needs the file to itself).
    if (sqlite3_exec(db_.Handle(), "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK) return;
    const std::vector<sql::Row> mode = Query("PRAGMA journal_mode", {}, "cannot read the journal mode");
    wal_ = !mode.empty() && mode[0].at(0) == sql::Value(std::string("wal"));
    if (wal_) db_.Execute("PRAGMA synchronous=NORMAL", "cannot set the synchronous mode");
  }

  // Puts every commit on disk: a sync of the write-ahead log, which holds
  // each commit not yet copied into the database file (a checkpoint syncs
  // the log before it copies and the file after).
  void SyncCommits() override {
    if (!wal_) return;
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(db_.Handle(), "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK)
      db_.Fail("cannot reach the write-ahead log");
    if (!log || !log->pMethods) return;  // never opened: this connection wrote nothing
    const int rc = log->pMethods->xSync(log, SQLITE_SYNC_NORMAL);
    if (rc != SQLITE_OK) db_.Fail("cannot write the committed rows to disk", sqlite3_errstr(rc));
  }

  const char* RowId() const override { return "rowid"; }
  const char* ForUpdate() const override { return ""; }  // BEGIN IMMEDIATE holds the file
  const char* ExactMatch() const override { return " COLLATE BINARY"; }

private:
  std::string name_;
  sqlite::Connection db_;
  bool wal_ = false;  // commits skip their sync; SyncCommits syncs the log
};

}  // namespace

std::unique_ptr<StationDatabase> OpenSqliteStationDatabase(const std::filesystem::path& file, bool create) {
  return std::make_unique<SqliteStationDatabase>(file, create);
}

}  // namespace velnor::station
