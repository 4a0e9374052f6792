/*
 * Wraps one SQLite database handle so that every failure becomes a velnor::Exception whose text
 * starts with the role and file name fixed when the file is opened. A statement is either prepared
 * for a single use and finalized when its wrapper ends, or taken from the connection's cache keyed
 * by its SQL text; for a cached statement the wrapper only resets it and clears its bindings,
 * leaving it ready for the next use. Transactions run the cached BEGIN IMMEDIATE and COMMIT
 * statements, and one left without a successful Commit sends ROLLBACK directly. The connection
 * must outlive its statements and transactions, because its destructor finalizes the cached
 * statements and closes the handle.
 */
#include "platform/sqlite_connection.h"

#include <sqlite3.h>

#include "velnor7/cp1251.h"
#include "velnor7/exception.h"

namespace velnor::platform {

namespace {
// Long enough to wait out another process's commit, short enough that a
// stuck lock surfaces as an error rather than a hang at the cash desk.
constexpr int kBusyTimeoutMs = 5000;

// Prepares exactly one statement; raises through `connection` otherwise.
sqlite3_stmt* Prepare(SqliteConnection& connection, std::string_view sql, unsigned flags,
                      std::string_view action) {
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v3(connection.Handle(), sql.data(), static_cast<int>(sql.size()), flags, &stmt,
                         &tail) != SQLITE_OK) {
    connection.Fail(action);
  }
  // `tail` points just past the first statement, so `rest` is the unparsed remainder: "SELECT 1; "
  // leaves " " and passes, while "SELECT 1; SELECT 2" leaves text and is rejected.
  std::string_view rest(tail, static_cast<size_t>(sql.data() + sql.size() - tail));
  // Text holding only whitespace or comments prepares to a null statement and is rejected too;
  // finalizing a null statement does nothing.
  if (!stmt || rest.find_first_not_of(" \t\r\n;") != std::string_view::npos) {
    sqlite3_finalize(stmt);
    connection.Fail(action, "the text must hold exactly one statement");
  }
  return stmt;
}

}  // namespace

std::string MessageText(std::string_view utf8) {
  try {
    return Utf8ToCp1251(utf8);
  } catch (const Exception&) {
    return std::string(utf8);
  }
}

SqliteConnection::SqliteConnection(std::string_view role, const std::filesystem::path& file,
                                   int flags)
    : prefix_(std::string(role) + " \"" + MessageText(file.string()) + "\"") {
  int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually returns a handle even when opening fails, and its message is the more
    // specific one; only when no handle was allocated does the generic text for the code apply.
    std::string reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    // The handle is closed first because a constructor that throws never runs the destructor.
    Fail("cannot open", MessageText(reason));
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

SqliteConnection::~SqliteConnection() {
  // Cached statements are finalized before closing, since sqlite3_close refuses to close a handle
  // that still has unfinalized statements.
  for (const auto& [sql, stmt] : kept_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

sqlite3_stmt* SqliteConnection::Kept(std::string_view sql, std::string_view action) {
  const std::string key(sql);
  // The same text always yields the same statement object, so two wrappers must not use one cached
  // statement at once.
  if (auto found = kept_.find(key); found != kept_.end()) return found->second;
  sqlite3_stmt* stmt = Prepare(*this, sql, SQLITE_PREPARE_PERSISTENT, action);
  // The statement is cached only after Prepare succeeds, because Prepare throws otherwise.
  kept_.emplace(key, stmt);
  return stmt;
}

void SqliteConnection::Execute(const char* sql, std::string_view action) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(action);
}

void SqliteConnection::Fail(std::string_view action) const {
  Fail(action, MessageText(sqlite3_errmsg(db_)));
}

void SqliteConnection::Fail(std::string_view action, std::string_view reason) const {
  throw Exception(prefix_ + ": " + std::string(action) + ": " + std::string(reason));
}

SqliteTransaction::SqliteTransaction(SqliteConnection& connection) : connection_(connection) {
  SqliteStatement(connection_, "BEGIN IMMEDIATE", "cannot begin a transaction",
                  SqliteStatement::Preparation::kKept)
      .Step();
}

SqliteTransaction::~SqliteTransaction() {
  // `open_` is still true when Commit was never reached or its COMMIT threw; the result of
  // ROLLBACK is ignored because a destructor cannot raise. If BEGIN fails, the constructor throws
  // and this destructor never runs.
  if (open_) sqlite3_exec(connection_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaction::Commit() {
  SqliteStatement(connection_, "COMMIT", "cannot commit", SqliteStatement::Preparation::kKept).Step();
  // Cleared only after COMMIT has stepped successfully, so a failed COMMIT still leads to a
  // rollback.
  open_ = false;
}

SqliteStatement::SqliteStatement(SqliteConnection& connection, std::string_view sql,
                                 std::string_view action, Preparation preparation)
    : connection_(connection),
      action_(action),
      stmt_(preparation == Preparation::kKept ? connection.Kept(sql, action)
                                              : Prepare(connection, sql, 0, action)),
      kept_(preparation == Preparation::kKept) {}

SqliteStatement::~SqliteStatement() {
  if (!kept_) {
    sqlite3_finalize(stmt_);
    return;
  }
  // Resetting ends the statement's read and its locks; clearing the bindings keeps old parameters
  // out of the next use.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

void SqliteStatement::BindInt64(int index, int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) Fail();
}

void SqliteStatement::BindBlob(int index, std::string_view bytes) {
  // A null pointer would bind NULL, so an empty value is an empty blob.
  int rc = bytes.empty() ? sqlite3_bind_zeroblob(stmt_, index, 0)
                         : sqlite3_bind_blob(stmt_, index, bytes.data(),
                                             static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) Fail();
}

bool SqliteStatement::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Any other code, including SQLITE_BUSY after the busy timeout runs out, raises; Fail never
  // returns.
  Fail();
}

std::string SqliteStatement::ColumnBlob(int column) const {
  const void* data = sqlite3_column_blob(stmt_, column);
  int size = sqlite3_column_bytes(stmt_, column);
  // A NULL value and a zero-length blob both come back as an empty string.
  return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string();
}

}  // namespace velnor::platform
