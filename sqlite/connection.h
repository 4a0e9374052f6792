// SPDX-License-Identifier: MIT
// The one SQLite adapter of the module and velnor-host: a connection to a
// file, its statements, transactions nested by savepoints, and the binding
// of the shared values. Statements are fixed text; values go apart as
// parameters, so no value can change what a statement does. Every failure
// raises velnor::Exception "<role> "<file>": <action>: <SQLite's reason>"
// (CP1251).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sql/transaction.h"
#include "sql/value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace velnor::sqlite {

class Connection : public sql::Transactional {
public:
  // `role` names the file in messages ("Registry store", "Station
  // database"), `shown` is the file as they show it (its path when empty);
  // `flags` are SQLite's open flags. A busy timeout of a few seconds lets
  // several processes share the file: long enough to wait out another's
  // commit, short enough that a stuck lock surfaces as an error.
  Connection(std::string_view role, const std::filesystem::path& file, int flags,
             std::string_view shown = {});
  ~Connection() override;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  sqlite3* Handle() const { return db_; }
  // Runs a script of statements without parameters whose rows nobody needs.
  void Execute(const std::string& sql, std::string_view action);
  // Runs one statement whose parameters $1, $2, ... take `values` in turn,
  // and returns its rows. The statement is prepared once per connection.
  sql::Rows Query(const std::string& sql, const std::vector<sql::Value>& values,
                  std::string_view action);
  // Rows changed by the last INSERT, UPDATE or DELETE.
  int64_t Changes() const;

  // Raises the message of the file with SQLite's last reason, or `reason`:
  // `action` is CP1251, `reason` UTF-8 as SQLite gives it.
  [[noreturn]] void Fail(std::string_view action) const;
  [[noreturn]] void Fail(std::string_view action, std::string_view reason) const;

  // The statement of `sql` prepared once and kept for the life of the
  // connection, for the fixed statements run again and again.
  sqlite3_stmt* Kept(std::string_view sql, std::string_view action);

protected:
  // BEGIN IMMEDIATE: the write lock at once, so what the transaction reads
  // cannot change before it commits.
  void BeginOutermost() override;
  void CommitOutermost() override;
  void RollbackOutermost() noexcept override;
  void ExecuteStatement(const std::string& sql, std::string_view action) override;

private:
  std::string prefix_;
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> kept_;
};

class Statement {
public:
  // kOnce prepares the statement for this use only; kKept uses the
  // connection's kept statement of the same text (Connection::Kept), reset
  // and cleared of its bindings when this use ends, so it holds no read
  // snapshot between uses. One use of a kept statement at a time.
  enum class Preparation { kOnce, kKept };

  // `sql` is UTF-8 and holds exactly one statement.
  Statement(Connection& connection, std::string_view sql, std::string_view action,
            Preparation preparation = Preparation::kOnce);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters count from 1.
  void BindInt64(int index, int64_t value);
  void BindBlob(int index, std::string_view bytes);
  void Bind(int index, const sql::Value& value);
  // Binds $1, $2, ... by name (SQLite numbers named parameters by their first
  // appearance); a value without its parameter raises.
  void BindNumbered(const std::vector<sql::Value>& values);
  // True while a row is ready.
  bool Step();

  // Columns count from 0.
  int ColumnCount() const;
  std::string ColumnName(int column) const;
  int64_t ColumnInt64(int column) const;
  // Text or blob bytes as they are stored.
  std::string ColumnBytes(int column) const;
  sql::Value Column(int column) const;

private:
  [[noreturn]] void Fail() const { connection_.Fail(action_); }

  Connection& connection_;
  std::string action_;
  sqlite3_stmt* stmt_ = nullptr;
  bool kept_ = false;
};

}  // namespace velnor::sqlite
