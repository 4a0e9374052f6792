/*
 * Wraps the SQLite C API in three owners: SqliteDb holds a connection, SqliteStatement holds a
 * prepared statement that keeps a reference to its SqliteDb, and SqliteTransaction holds an
 * immediate transaction on one connection. Every failure becomes velnor::Exception through Execute
 * or Fail, and the message names the file, the action and SQLite's own reason. A statement must be
 * destroyed before its SqliteDb, because it finalizes through its handle in its destructor. A
 * transaction rolls back when it is destroyed unless Commit succeeded.
 */
#include "station/sqlite_db.h"

#include "station/module_text.h"
#include "velnor7/exception.h"

namespace velnor::station {

namespace {
constexpr int kBusyTimeoutMs = 5000;  // another host process may hold the write lock
}

SqliteDb::SqliteDb(const std::filesystem::path& file, int flags) : file_(file.string()) {
  const int rc = sqlite3_open_v2(file_.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    // When the open fails, the handle may still have been allocated and then carries the message;
    // without a handle only the text of the result code is available. The handle is closed in
    // either case.
    const std::string reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw Exception(MessageText(file_ + ": cannot open: " + reason));
  }
  // A statement waits up to five seconds for a locked database before it fails as busy.
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

SqliteDb::~SqliteDb() { sqlite3_close(db_); }

void SqliteDb::Execute(const std::string& sql, const std::string& what) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    // The message from sqlite3_exec is preferred and is released with sqlite3_free.
    const std::string reason = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    throw Exception(MessageText(file_ + ": " + what + ": " + reason));
  }
}

void SqliteDb::Fail(const std::string& what) const {
  throw Exception(MessageText(file_ + ": " + what + ": " + sqlite3_errmsg(db_)));
}

SqliteStatement::SqliteStatement(SqliteDb& db, const std::string& sql, const std::string& what)
    : db_(db), what_(what) {
  // A length of -1 makes SQLite read the SQL up to its terminating zero.
  if (sqlite3_prepare_v2(db.Handle(), sql.c_str(), -1, &st_, nullptr) != SQLITE_OK) db.Fail(what);
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(st_); }

void SqliteStatement::Check(int rc) {
  if (rc != SQLITE_OK) db_.Fail(what_);
}

void SqliteStatement::BindNull(int index) { Check(sqlite3_bind_null(st_, index)); }

void SqliteStatement::BindInt64(int index, int64_t value) {
  Check(sqlite3_bind_int64(st_, index, value));
}

void SqliteStatement::BindDouble(int index, double value) {
  Check(sqlite3_bind_double(st_, index, value));
}

void SqliteStatement::BindText(int index, const std::string& value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may be destroyed before the
  // statement steps.
  Check(sqlite3_bind_text(st_, index, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT));
}

void SqliteStatement::BindBlob(int index, const std::string& value) {
  Check(sqlite3_bind_blob(st_, index, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT));
}

bool SqliteStatement::Step() {
  const int rc = sqlite3_step(st_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Any other result code raises through Fail, which never returns.
  db_.Fail(what_);
}

void SqliteStatement::Reset() {
  // sqlite3_reset repeats the last step's error, which that step reported.
  sqlite3_reset(st_);
  // Bindings are cleared so that a rerun does not reuse the previous values.
  sqlite3_clear_bindings(st_);
}

std::string SqliteStatement::ColumnBytes(int column) const {
  // A NULL column or an empty blob gives a null pointer, and so an empty string.
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st_, column));
  return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(st_, column)))
               : std::string();
}

SqliteTransaction::SqliteTransaction(SqliteDb& db) : db_(db) {
  // IMMEDIATE takes the write lock at once, so a competing writer waits within the busy timeout at
  // the start instead of failing partway through.
  db_.Execute("BEGIN IMMEDIATE", "cannot begin a transaction");
}

SqliteTransaction::~SqliteTransaction() {
  // The rollback's result is ignored, since a destructor must not throw.
  if (!done_) sqlite3_exec(db_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaction::Commit() {
  db_.Execute("COMMIT", "cannot commit");
  // done_ is set only after COMMIT succeeds, so a failed commit is still rolled back by the
  // destructor.
  done_ = true;
}

}  // namespace velnor::station
