// A libpq connection for the station database: statements are fixed text with
// parameters ($1, $2, ...) sent apart, text is UTF-8, and every failure raises
// velnor::Exception naming the database by its redacted URI. No message ever
// holds the password of the URI or of the libpq environment (PGPASSWORD).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

namespace velnor::postgres {

// A parameter in PostgreSQL's text form; nullopt is NULL.
using Parameter = std::optional<std::string>;

// What a column's values are, by the column's type.
enum class ColumnKind { Integer, Float, Boolean, Text };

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
  bool Succeeded() const;
  // The number of rows an INSERT, UPDATE or DELETE touched.
  long Affected() const;

private:
  pg_result* result_;
};

class Connection {
public:
  // Connects with the client encoding UTF8; `role` names the database in
  // messages ("Station database"). With `readOnly` every transaction of the
  // session is read-only, so nothing run through it can write.
  Connection(std::string_view role, const std::string& uri, bool readOnly);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs one statement; `action` says what failed in the message.
  Result Run(const std::string& sql, const std::vector<Parameter>& parameters,
             std::string_view action);
  Result Run(const std::string& sql, std::string_view action) { return Run(sql, {}, action); }
  // Runs a script of several statements without parameters (a schema file).
  void RunScript(const std::string& sql, std::string_view action);
  // Raises "<role> <redacted URI>: <action>: <reason>".
  [[noreturn]] void Fail(std::string_view action, std::string_view reason) const;

private:
  std::string Scrubbed(std::string text) const;

  pg_conn* conn_ = nullptr;
  std::string prefix_;                  // role and redacted URI
  std::vector<std::string> secrets_;    // texts never to show
};

// BEGIN .. COMMIT; rolled back when left without Commit (a lost connection
// rolls back on the server by itself).
class Transaction {
public:
  explicit Transaction(Connection& connection);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();

private:
  Connection& connection_;
  bool open_ = true;
};

// A float in a text form the server reads back exactly ("Infinity", "NaN"
// included), whatever the process locale.
std::string FloatText(double value);

// A quoted SQL identifier.
std::string QuoteIdentifier(std::string_view name);

}  // namespace velnor::postgres
