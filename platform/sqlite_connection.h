// A SQLite connection and its statements for the platform layers that keep
// their data in SQLite files (registry store, database alias). Every failure
// raises velnor::Exception naming the file and carrying SQLite's message.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace velnor::platform {

class SqliteConnection {
public:
  // `role` names the store in messages ("Registry store", "Database"); `flags`
  // are SQLite's open flags. A busy timeout lets several processes share the file.
  SqliteConnection(std::string_view role, const std::filesystem::path& file, int flags);
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  sqlite3* Handle() const { return db_; }
  // Runs statements that return no rows the caller needs.
  void Execute(const char* sql, std::string_view action);
  // Raises "<role> "<file>": <action>: <SQLite's last message>".
  [[noreturn]] void Fail(std::string_view action) const;
  [[noreturn]] void Fail(std::string_view action, std::string_view reason) const;

  // The statement of `sql` prepared once and kept for the life of the
  // connection, for the fixed statements a store runs on every call.
  sqlite3_stmt* Kept(std::string_view sql, std::string_view action);

private:
  std::string prefix_;
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> kept_;
};

// BEGIN IMMEDIATE .. COMMIT; rolled back when left without Commit.
class SqliteTransaction {
public:
  explicit SqliteTransaction(SqliteConnection& connection);
  ~SqliteTransaction();
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;
  void Commit();

private:
  SqliteConnection& connection_;
  bool open_ = true;
};

class SqliteStatement {
public:
  // kOnce prepares the statement for this use only; kKept uses the
  // connection's kept statement of the same text (SqliteConnection::Kept),
  // reset and cleared of its bindings when this use ends, so it holds no
  // read snapshot between uses. One use of a kept statement at a time.
  enum class Preparation { kOnce, kKept };

  // `sql` is UTF-8 and holds exactly one statement.
  SqliteStatement(SqliteConnection& connection, std::string_view sql, std::string_view action,
                  Preparation preparation = Preparation::kOnce);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  sqlite3_stmt* Handle() const { return stmt_; }
  void BindInt64(int index, int64_t value);
  void BindBlob(int index, std::string_view bytes);
  // True while a row is ready.
  bool Step();
  std::string ColumnBlob(int column) const;
  [[noreturn]] void Fail() const { connection_.Fail(action_); }

private:
  SqliteConnection& connection_;
  std::string action_;
  sqlite3_stmt* stmt_ = nullptr;
  bool kept_ = false;
};

// SQLite's UTF-8 text (messages, file names) as CP1251 for a message; bytes
// that do not convert are kept as they are, so no message is ever lost.
std::string MessageText(std::string_view utf8);

}  // namespace velnor::platform
