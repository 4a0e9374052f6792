// A small RAII layer over SQLite for the host's files (azs.db, registry.db).
// Failures raise velnor::Exception naming the file and what failed.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace velnor::station {

class SqliteDb {
public:
  // `flags`: SQLITE_OPEN_READONLY, or SQLITE_OPEN_READWRITE with or without
  // SQLITE_OPEN_CREATE.
  SqliteDb(const std::filesystem::path& file, int flags);
  ~SqliteDb();
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  sqlite3* Handle() const { return db_; }
  // Runs statements that return no rows.
  void Execute(const std::string& sql, const std::string& what);
  [[noreturn]] void Fail(const std::string& what) const;

private:
  sqlite3* db_ = nullptr;
  std::string file_;  // UTF-8, for messages
};

class SqliteStatement {
public:
  SqliteStatement(SqliteDb& db, const std::string& sql, const std::string& what);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // Parameters count from 1; text is UTF-8. A named one ("$1") has the index
  // of its first appearance; 0 when the statement has no such parameter.
  int ParameterIndex(const std::string& name) const { return sqlite3_bind_parameter_index(st_, name.c_str()); }
  void BindNull(int index);
  void BindInt64(int index, int64_t value);
  void BindDouble(int index, double value);
  void BindText(int index, const std::string& value);
  void BindBlob(int index, const std::string& value);
  // True while a row is there; false when done.
  bool Step();
  // Ready to run again, without bindings. A statement stopped at a row holds
  // its read snapshot until it is reset (or finalized).
  void Reset();

  // Columns count from 0.
  int ColumnCount() const { return sqlite3_column_count(st_); }
  int ColumnType(int column) const { return sqlite3_column_type(st_, column); }
  int64_t ColumnInt64(int column) const { return sqlite3_column_int64(st_, column); }
  double ColumnDouble(int column) const { return sqlite3_column_double(st_, column); }
  // Text or blob bytes as they are stored.
  std::string ColumnBytes(int column) const;

private:
  void Check(int rc);

  SqliteDb& db_;
  sqlite3_stmt* st_ = nullptr;
  std::string what_;
};

// BEGIN IMMEDIATE ... COMMIT; rolled back when not committed.
class SqliteTransaction {
public:
  explicit SqliteTransaction(SqliteDb& db);
  ~SqliteTransaction();
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;
  void Commit();

private:
  SqliteDb& db_;
  bool done_ = false;
};

}  // namespace velnor::station
