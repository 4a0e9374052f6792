// SPDX-License-Identifier: MIT
// A libpq connection for the station database: statements are fixed text with
// parameters ($1, $2, ...) sent apart, text is UTF-8, and every failure raises
// velnor::Exception (CP1251, as every message of the module and velnor-host)
// naming the database by its redacted URI. No message ever holds the
// password of the URI or of the libpq environment (PGPASSWORD).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sql/transaction.h"
#include "sql/value.h"

struct pg_conn;
struct pg_result;

namespace velnor::postgres {

// A parameter in PostgreSQL's text form; nullopt is NULL.
using Parameter = std::optional<std::string>;

// What a column's values are, by the column's type.
enum class ColumnKind { Integer, Float, Boolean, Bytes, Text };

class Result {
public:
  explicit Result(pg_result* result) : result_(result) {}
  ~Result();
  Result(Result&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
  Result& operator=(Result&&) = delete;
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;

  int Rows() const;
  int Columns() const;
  std::string ColumnName(int column) const;
  ColumnKind Kind(int column) const;
  bool IsNull(int row, int column) const;
  // The value's text form (integers, "t"/"f", floats with full precision).
  std::string_view Text(int row, int column) const;
  // The value of an Integer or Float column, read whatever the process
  // locale; text that is no such number raises.
  int64_t Integer(int row, int column) const;
  double Float(int row, int column) const;
  // False for a missing result (no memory, lost connection) or an error.
  // A COMMIT that the server turned into a rollback succeeds here: its
  // command tag tells (Connection::Commit reads it).
  bool Succeeded() const;
  // The command tag ("INSERT 0 1", "COMMIT", "ROLLBACK").
  std::string_view CommandTag() const;
  // The number of rows an INSERT, UPDATE or DELETE touched.
  long Affected() const;

private:
  pg_result* result_;
};

class Connection : public sql::Transactional {
public:
  // Connects with the client encoding UTF8; `role` names the database in
  // messages ("Station database"). With `readOnly` every transaction of the
  // session is read-only, so nothing run through it can write.
  Connection(std::string_view role, const std::string& uri, bool readOnly);
  ~Connection() override;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs one statement; `action` says what failed in the message. A
  // statement with parameters is prepared the first time the session runs
  // it, and later runs reuse the server's plan.
  Result Run(const std::string& sql, const std::vector<Parameter>& parameters,
             std::string_view action);
  Result Run(const std::string& sql, std::string_view action) { return Run(sql, {}, action); }
  // Runs one statement with the shared values as its parameters and returns
  // its rows: booleans as 0 or 1, integers, floats (numeric too), bytea as
  // blobs, else text. A blob is a bytea parameter.
  sql::Rows Query(const std::string& sql, const std::vector<sql::Value>& values, std::string_view action);
  // Runs a script of several statements without parameters (a schema file).
  void RunScript(const std::string& sql, std::string_view action);
  // Raises "<role> <redacted URI>: <action>: <reason>"; `action` is CP1251,
  // `reason` the server's UTF-8.
  [[noreturn]] void Fail(std::string_view action, std::string_view reason) const;

protected:
  void BeginOutermost() override;
  // Succeeds only when the server answers "COMMIT": after a failed statement
  // it answers a COMMIT with "ROLLBACK", and nothing was stored.
  void CommitOutermost() override;
  void RollbackOutermost() noexcept override;
  // Opening and releasing a savepoint wait for the next statement and go to
  // the server with it, in one round trip; a rollback to one goes at once.
  void ExecuteStatement(const std::string& sql, std::string_view action) override;

private:
  struct Deferred {
    std::string sql;
    std::string action;
  };

  std::string Scrubbed(std::string text) const;
  // The deferred statements, then `sql`, sent together; raises for the
  // first that failed.
  Result RunAfterDeferred(const std::string& sql, const std::vector<const char*>& values, std::string_view action);
  void RunDeferred();
  // The name of the session's prepared form of `sql`, made when missing.
  const std::string& Prepared(const std::string& sql, int parameters, std::string_view action);

  pg_conn* conn_ = nullptr;
  std::string prefix_;                  // role and redacted URI
  std::vector<std::string> secrets_;    // texts never to show
  std::vector<Deferred> deferred_;      // savepoint statements not sent yet
  std::unordered_map<std::string, std::string> prepared_;  // statement text -> name
};

}  // namespace velnor::postgres
