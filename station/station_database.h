// SPDX-License-Identifier: MIT
// The host's station database: the contracts (OrgDog, vdContractor) and the
// bonus table. A desk alone keeps it in a SQLite file (azs.db in the station
// directory); desks that share one name a PostgreSQL database by URI.
//
// Statements are fixed text with values apart as parameters $1, $2, ... (the
// form both databases read), so no value can change what a statement does.
// Text is UTF-8. Failures raise velnor::Exception (CP1251 message, as the
// module's); a PostgreSQL password never appears in one.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "sql/transaction.h"
#include "sql/value.h"

namespace velnor::station {

enum class DatabaseKind { Sqlite, Postgres };

class StationDatabase {
public:
  virtual ~StationDatabase() = default;

  // A "postgresql://" or "postgres://" URI, or else a SQLite file, which
  // must exist unless `create` is set. A location with another scheme raises
  // without showing its password.
  static std::unique_ptr<StationDatabase> Open(const std::string& location, bool create = false);

  virtual DatabaseKind Kind() const = 0;
  // The location for messages (a URI without its password).
  virtual const std::string& Name() const = 0;

  // All rows of one statement; `action` says what failed in a message.
  virtual std::vector<sql::Row> Query(const std::string& sql, const std::vector<sql::Value>& parameters,
                                      const std::string& action) = 0;
  // Runs a script of statements without parameters (a schema, demo data).
  virtual void RunScript(const std::string& sql, const std::string& action) = 0;

  // Write transactions nested by savepoints (sql/transaction.h). The
  // outermost is BEGIN IMMEDIATE on SQLite (the write lock at once) and BEGIN
  // on PostgreSQL (rows lock as they are selected FOR UPDATE); a Begin inside
  // it opens a savepoint, nested work that can be undone alone. Commit and
  // Rollback end the innermost level; a Commit that raises has rolled its
  // level back, and the outermost commits only when the database says so.
  virtual sql::Transactional& Transactions() = 0;
  void Begin() { Transactions().Begin(); }
  void Commit() { Transactions().Commit(); }
  void Rollback() noexcept { Transactions().Rollback(); }

  // Inside a transaction: waits until no other connection's transaction
  // holds the station's bonus table for writing, then holds it until this
  // transaction ends. On SQLite the outermost transaction holds the file's
  // write lock already.
  virtual void HoldBonusTableForWriting() {}

  // Lets the commits to come skip a sync each (SQLite switches to WAL mode
  // where the file allows it); SyncCommits puts them all on disk at once and
  // raises when it cannot. PostgreSQL commits durably, so both do nothing.
  virtual void DeferSyncs() {}
  virtual void SyncCommits() {}

  // Whether a table is there that an unquoted name reaches.
  virtual bool HasTable(const std::string& table) = 0;
  // The columns of the table an unquoted name reaches, in table order and
  // without the row identity; none when there is no such table.
  virtual std::vector<std::string> Columns(const std::string& table) = 0;
  // The column that identifies a row: SQLite's rowid, or PostgreSQL's "id"
  // identity column, which the station schema gives every table it writes.
  virtual const char* RowId() const = 0;
  // What ends a SELECT that locks the rows it reads inside a transaction.
  virtual const char* ForUpdate() const = 0;
  // Appended to "column = $n": a comparison byte by byte, whatever collation
  // the column declares.
  virtual const char* ExactMatch() const = 0;

  // Creates the station tables (OrgDog, vdContractor, BonusTable) and runs
  // `rows` (a script of INSERTs, or nothing) in one transaction.
  void CreateSchema(const std::string& rows = "");
};

std::unique_ptr<StationDatabase> OpenSqliteStationDatabase(const std::filesystem::path& file, bool create);
std::unique_ptr<StationDatabase> OpenPostgresStationDatabase(const std::string& uri);

// The schema scripts (station/schema/*.sql, built into the program).
extern const char* const kSqliteSchema;
extern const char* const kPostgresSchema;

}  // namespace velnor::station
