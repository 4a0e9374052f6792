// SPDX-License-Identifier: MIT
#include "sqlite/connection.h"

#include <sqlite3.h>

#include "velnor7/cp1251.h"
#include "velnor7/exception.h"

namespace velnor::sqlite {

namespace {

constexpr int kBusyTimeoutMs = 5000;

// Prepares exactly one statement; raises through `connection` otherwise.
sqlite3_stmt* Prepare(Connection& connection, std::string_view sql, unsigned flags,
                      std::string_view action) {
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  // The explicit length lets `sql` be a view that is not null-terminated. `tail` is set to just
  // past the first statement.
  if (sqlite3_prepare_v3(connection.Handle(), sql.data(), static_cast<int>(sql.size()), flags, &stmt,
                         &tail) != SQLITE_OK) {
    // Fail always throws, so nothing below runs after a failed prepare.
    connection.Fail(action);
  }
  std::string_view rest(tail, static_cast<size_t>(sql.data() + sql.size() - tail));
  // stmt is null when the text holds only whitespace or comments. Anything but whitespace and
  // semicolons after the first statement is refused, so "SELECT 1; SELECT 2" raises.
  if (!stmt || rest.find_first_not_of(" \t\r\n;") != std::string_view::npos) {
    sqlite3_finalize(stmt);
    connection.Fail(action, "the text must hold exactly one statement");
  }
  return stmt;
}

}  // namespace

Connection::Connection(std::string_view role, const std::filesystem::path& file, int flags,
                       std::string_view shown)
    : prefix_(std::string(role) + " \"" + MessageCp1251(shown.empty() ? file.native() : shown) + "\"") {
  const int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a handle carrying the message, which must be closed all
    // the same. Without one, the reason comes from the result code.
    const std::string reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    Fail("cannot open", reason);
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

Connection::~Connection() {
  // Kept statements are finalized first, since sqlite3_close refuses to close a connection with
  // unfinalized statements.
  for (const auto& [sql, stmt] : kept_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

sqlite3_stmt* Connection::Kept(std::string_view sql, std::string_view action) {
  const std::string key(sql);
  if (auto found = kept_.find(key); found != kept_.end()) return found->second;
  // If Prepare raises, nothing is cached, so the next call tries again.
  sqlite3_stmt* stmt = Prepare(*this, sql, SQLITE_PREPARE_PERSISTENT, action);
  kept_.emplace(key, stmt);
  return stmt;
}

void Connection::Execute(const std::string& sql, std::string_view action) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    // The message sqlite3_exec allocates is freed before Fail throws.
    const std::string reason = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    Fail(action, reason);
  }
}

sql::Rows Connection::Query(const std::string& sql, const std::vector<sql::Value>& values,
                            std::string_view action) {
  // The kept statement is reset and cleared by the Statement's destructor, also when a step or
  // bind raises.
  Statement statement(*this, sql, action, Statement::Preparation::kKept);
  statement.BindNumbered(values);
  sql::Rows result;
  // Column names are read before stepping. Each row below is sized to their count.
  for (int c = 0; c < statement.ColumnCount(); ++c) result.columns.push_back(statement.ColumnName(c));
  while (statement.Step()) {
    sql::Row& row = result.rows.emplace_back(result.columns.size());
    for (size_t c = 0; c < row.size(); ++c) row[c] = statement.Column(static_cast<int>(c));
  }
  return result;
}

int64_t Connection::Changes() const { return sqlite3_changes64(db_); }

void Connection::Fail(std::string_view action) const { Fail(action, sqlite3_errmsg(db_)); }

void Connection::Fail(std::string_view action, std::string_view reason) const {
  throw Exception(prefix_ + ": " + std::string(action) + ": " + MessageCp1251(reason));
}

// Both are kept statements: a sale record runs them on every call.
void Connection::BeginOutermost() {
  // The temporary Statement is destroyed at the end of this expression, resetting the kept
  // statement once BEGIN has run.
  Statement(*this, "BEGIN IMMEDIATE", "cannot begin a transaction", Statement::Preparation::kKept).Step();
}

void Connection::CommitOutermost() {
  sqlite3_stmt* commit = Kept("COMMIT", "cannot commit");
  const int rc = sqlite3_step(commit);
  // The reason is read before sqlite3_reset, which can change SQLite's last error.
  const std::string reason = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db_);
  sqlite3_reset(commit);
  if (rc == SQLITE_DONE) return;
  // A commit kept from its lock (a reader of a rollback-journal file) leaves
  // the transaction open: it goes, as the contract of a failed commit says.
  if (!sqlite3_get_autocommit(db_)) RollbackOutermost();
  Fail("cannot commit", reason);
}

void Connection::RollbackOutermost() noexcept {
  // An error here means nothing is open any more (SQLite has rolled back).
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Connection::ExecuteStatement(const std::string& sql, std::string_view action) { Execute(sql, action); }

Statement::Statement(Connection& connection, std::string_view sql, std::string_view action,
                     Preparation preparation)
    : connection_(connection),
      action_(action),
      stmt_(preparation == Preparation::kKept ? connection.Kept(sql, action)
                                              : Prepare(connection, sql, 0, action)),
      kept_(preparation == Preparation::kKept) {}

Statement::~Statement() {
  if (!kept_) {
    sqlite3_finalize(stmt_);
    return;
  }
  // sqlite3_reset repeats the last step's error, which that step reported.
  sqlite3_reset(stmt_);
  // Cleared bindings leave no values from this use in the next one.
  sqlite3_clear_bindings(stmt_);
}

void Statement::BindInt64(int index, int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) Fail();
}

void Statement::BindBlob(int index, std::string_view bytes) {
  // A null pointer would bind NULL, so an empty value is an empty blob.
  const int rc = bytes.empty() ? sqlite3_bind_zeroblob(stmt_, index, 0)
                               : sqlite3_bind_blob(stmt_, index, bytes.data(),
                                                   static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) Fail();
}

void Statement::Bind(int index, const sql::Value& value) {
  int rc = SQLITE_OK;
  if (const auto* integer = std::get_if<int64_t>(&value)) {
    rc = sqlite3_bind_int64(stmt_, index, *integer);
  } else if (const auto* real = std::get_if<double>(&value)) {
    rc = sqlite3_bind_double(stmt_, index, *real);
  } else if (const auto* text = std::get_if<std::string>(&value)) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so `value` need not outlive the bind.
    rc = sqlite3_bind_text(stmt_, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
  } else if (const auto* blob = std::get_if<sql::Blob>(&value)) {
    BindBlob(index, blob->bytes);
    return;
  } else {
    rc = sqlite3_bind_null(stmt_, index);
  }
  if (rc != SQLITE_OK) Fail();
}

void Statement::BindNumbered(const std::vector<sql::Value>& values) {
  for (size_t i = 0; i < values.size(); ++i) {
    // Example: values[0] binds "$1", and values[1] binds "$2".
    const std::string name = "$" + std::to_string(i + 1);
    const int index = sqlite3_bind_parameter_index(stmt_, name.c_str());
    // Index 0 means the statement lacks that name. Parameters the statement has but `values` does
    // not reach stay NULL.
    if (index == 0) connection_.Fail(action_, "the statement has no parameter " + name);
    Bind(index, values[i]);
  }
}

bool Statement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  Fail();
}

int Statement::ColumnCount() const { return sqlite3_column_count(stmt_); }

std::string Statement::ColumnName(int column) const {
  const char* name = sqlite3_column_name(stmt_, column);
  return name ? name : "";
}

int64_t Statement::ColumnInt64(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string Statement::ColumnBytes(int column) const {
  // For a TEXT column these are the stored text bytes. A zero-length value gives a null pointer
  // and thus an empty string.
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
  return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

sql::Value Statement::Column(int column) const {
  switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
      return ColumnInt64(column);
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt_, column);
    case SQLITE_NULL:
      return std::monostate();
    case SQLITE_BLOB:
      return sql::Blob{ColumnBytes(column)};
    default:
      // The default case covers SQLITE_TEXT, returned as its bytes in a std::string.
      return ColumnBytes(column);
  }
}

}  // namespace velnor::sqlite
