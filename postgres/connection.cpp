// SPDX-License-Identifier: MIT
#include "postgres/connection.h"

#include <libpq-fe.h>
#include <poll.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>

#include "postgres/uri.h"
#include "velnor7/cp1251.h"
#include "velnor7/exception.h"

namespace velnor::postgres {

namespace {

// How long a connection may take to be made.
constexpr int kConnectTimeoutSeconds = 10;

// Type OIDs of the built-in types (pg_type.h).
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701,
              kNumeric = 1700;

std::string TrimEnd(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

void Replace(std::string& text, const std::string& secret) {
  if (secret.empty()) return;
  for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at))
    text.replace(at, secret.size(), "***");
}

// The passwords of the URI as written and, if libpq can parse it, as libpq
// decodes them; and the one of the environment.
std::vector<std::string> Secrets(const std::string& uri) {
  std::vector<std::string> secrets = UriPasswords(uri);
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(uri.c_str(), &error);
  PQfreemem(error);
  if (options) {
    for (PQconninfoOption* option = options; option->keyword; ++option)
      if (std::string_view(option->keyword) == "password" && option->val) secrets.push_back(option->val);
    PQconninfoFree(options);
  }
  if (const char* password = getenv("PGPASSWORD")) secrets.push_back(password);
  // A password that holds another is hidden first.
  std::sort(secrets.begin(), secrets.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  return secrets;
}

// A float in a text form the server reads back exactly ("Infinity", "NaN"
// included), whatever the process locale.
std::string FloatText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// Bytes in bytea's hex text form ("\\x0aff"), which the server reads
// wherever a bytea is wanted and writes for every bytea it gives.
std::string BlobText(const sql::Blob& blob) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text = "\\x";
  text.reserve(2 + 2 * blob.bytes.size());
  for (const unsigned char byte : blob.bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

sql::Blob BlobOf(std::string_view text) {
  const auto digit = [&](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw Exception("a bytea value is not in hex form");
  };
  if (!text.starts_with("\\x") || text.size() % 2 != 0) throw Exception("a bytea value is not in hex form");
  sql::Blob blob;
  blob.bytes.reserve(text.size() / 2 - 1);
  for (size_t at = 2; at < text.size(); at += 2)
    blob.bytes += static_cast<char>(digit(text[at]) * 16 + digit(text[at + 1]));
  return blob;
}

Parameter ParameterOf(const sql::Value& value) {
  if (const auto* integer = std::get_if<int64_t>(&value)) return std::to_string(*integer);
  if (const auto* real = std::get_if<double>(&value)) return FloatText(*real);
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* blob = std::get_if<sql::Blob>(&value)) return BlobText(*blob);
  return std::nullopt;
}

sql::Value CellOf(const Result& result, int row, int column) {
  if (result.IsNull(row, column)) return std::monostate();
  const std::string_view text = result.Text(row, column);
  switch (result.Kind(column)) {
    case ColumnKind::Boolean:
      return int64_t{text == "t" ? 1 : 0};
    case ColumnKind::Integer:
      return result.Integer(row, column);
    case ColumnKind::Float:
      return result.Float(row, column);
    case ColumnKind::Bytes:
      return BlobOf(text);
    case ColumnKind::Text:
      break;
  }
  return std::string(text);
}

}  // namespace

Result::~Result() { PQclear(result_); }
int Result::Rows() const { return PQntuples(result_); }
int Result::Columns() const { return PQnfields(result_); }
std::string Result::ColumnName(int column) const { return PQfname(result_, column); }
bool Result::IsNull(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }

ColumnKind Result::Kind(int column) const {
  switch (PQftype(result_, column)) {
    case kInt2:
    case kInt4:
    case kInt8:
      return ColumnKind::Integer;
    case kFloat4:
    case kFloat8:
    case kNumeric:
      return ColumnKind::Float;
    case kBool:
      return ColumnKind::Boolean;
    case kBytea:
      return ColumnKind::Bytes;
    default:
      return ColumnKind::Text;
  }
}

std::string_view Result::Text(int row, int column) const {
  return std::string_view(PQgetvalue(result_, row, column),
                          static_cast<size_t>(PQgetlength(result_, row, column)));
}

std::string_view Result::CommandTag() const { return result_ ? PQcmdStatus(result_) : ""; }

bool Result::Succeeded() const {
  const ExecStatusType status = PQresultStatus(result_);
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

namespace {

template <typename T>
T Number(const Result& result, int row, int column) {
  const std::string_view text = result.Text(row, column);
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    throw Exception("column " + result.ColumnName(column) + " holds '" + std::string(text) + "', not a number");
  return value;
}

// Drives a started connection to its end, within the connect timeout;
// empty when it is made, else why not.
std::string AwaitConnection(PGconn* conn) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(kConnectTimeoutSeconds);
  PostgresPollingStatusType state = PGRES_POLLING_WRITING;
  while (state != PGRES_POLLING_OK) {
    if (state == PGRES_POLLING_FAILED || PQstatus(conn) == CONNECTION_BAD) return PQerrorMessage(conn);
    pollfd socket{PQsocket(conn), static_cast<short>(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return "timeout expired";
    const int ready = ::poll(&socket, 1, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) return std::strerror(errno);
    if (ready > 0) state = PQconnectPoll(conn);
  }
  return {};
}

}  // namespace

int64_t Result::Integer(int row, int column) const { return Number<int64_t>(*this, row, column); }
double Result::Float(int row, int column) const { return Number<double>(*this, row, column); }

long Result::Affected() const { return strtol(PQcmdTuples(result_), nullptr, 10); }

Connection::Connection(std::string_view role, const std::string& uri, bool readOnly)
    : prefix_(MessageCp1251(std::string(role) + " " + RedactedUri(uri))), secrets_(Secrets(uri)) {
  // The URI is libpq's "dbname"; the later keywords override what it says.
  const char* keywords[] = {"dbname", "client_encoding", "options", "connect_timeout", nullptr};
  const std::string timeout = std::to_string(kConnectTimeoutSeconds);
  const char* values[] = {uri.c_str(), "UTF8",
                          readOnly ? "-c default_transaction_read_only=on" : "", timeout.c_str(), nullptr};
  conn_ = PQconnectStartParams(keywords, values, 1);
  if (!conn_) Fail("cannot connect", "out of memory");
  // Notices (a rolled-back transaction, a server that warns it is shutting
  // down while the connection starts) are no business of the host's terminal.
  PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
  const std::string reason = AwaitConnection(conn_);
  if (!reason.empty()) {
    // No destructor runs for a constructor that raises.
    PQfinish(conn_);
    conn_ = nullptr;
    Fail("cannot connect", reason);
  }
}

Connection::~Connection() { PQfinish(conn_); }

std::string Connection::Scrubbed(std::string text) const {
  for (const std::string& secret : secrets_) Replace(text, secret);
  return text;
}

void Connection::Fail(std::string_view action, std::string_view reason) const {
  // The server's reason is UTF-8: hidden from the passwords as written, then
  // converted like every message.
  throw Exception(prefix_ + ": " + std::string(action) + ": " + MessageCp1251(Scrubbed(TrimEnd(std::string(reason)))));
}

Result Connection::Run(const std::string& sql, const std::vector<Parameter>& parameters,
                       std::string_view action) {
  std::vector<const char*> values;
  values.reserve(parameters.size());
  for (const Parameter& parameter : parameters) values.push_back(parameter ? parameter->c_str() : nullptr);
  if (!deferred_.empty()) return RunAfterDeferred(sql, values, action);
  const int count = static_cast<int>(values.size());
  Result result(count == 0 ? PQexecParams(conn_, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0)
                           : PQexecPrepared(conn_, Prepared(sql, count, action).c_str(), count, values.data(),
                                            nullptr, nullptr, 0));
  if (!result.Succeeded()) Fail(action, PQerrorMessage(conn_));
  return result;
}

const std::string& Connection::Prepared(const std::string& sql, int parameters, std::string_view action) {
  const auto found = prepared_.find(sql);
  if (found != prepared_.end()) return found->second;
  std::string name = "velnor_" + std::to_string(prepared_.size() + 1);
  const Result result(PQprepare(conn_, name.c_str(), sql.c_str(), parameters, nullptr));
  if (!result.Succeeded()) Fail(action, PQerrorMessage(conn_));
  return prepared_.emplace(sql, std::move(name)).first->second;
}

void Connection::ExecuteStatement(const std::string& sql, std::string_view action) {
  if (sql.starts_with("SAVEPOINT ") || sql.starts_with("RELEASE SAVEPOINT ")) {
    deferred_.push_back({sql, std::string(action)});
  } else {
    Run(sql, action);
  }
}

Result Connection::RunAfterDeferred(const std::string& sql, const std::vector<const char*>& values,
                                    std::string_view action) {
  const int count = static_cast<int>(values.size());
  // Prepared before the batch: a statement that does not parse leaves the
  // savepoints waiting.
  const std::string* prepared = count == 0 ? nullptr : &Prepared(sql, count, action);
  std::vector<Deferred> batch;
  batch.swap(deferred_);
  batch.push_back({sql, std::string(action)});
  // Pipeline mode: every statement is sent, then the answers are read in
  // order; after a failure the server skips the rest (PIPELINE_ABORTED).
  if (PQenterPipelineMode(conn_) != 1) Fail(action, PQerrorMessage(conn_));
  bool sent = true;
  for (size_t i = 0; i < batch.size() && sent; ++i) {
    sent = i + 1 == batch.size() && prepared
               ? PQsendQueryPrepared(conn_, prepared->c_str(), count, values.data(), nullptr, nullptr, 0) == 1
               : PQsendQueryParams(conn_, batch[i].sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
  }
  sent = sent && PQpipelineSync(conn_) == 1;
  std::optional<Result> answer;
  std::string failedAction, reason;
  for (size_t i = 0; sent && i < batch.size(); ++i) {
    Result result(PQgetResult(conn_));
    if (!result.Succeeded() && failedAction.empty()) {
      failedAction = batch[i].action;
      reason = PQerrorMessage(conn_);
    }
    // Each statement's answers end with a null result.
    while (PGresult* extra = PQgetResult(conn_)) PQclear(extra);
    if (i + 1 == batch.size()) answer.emplace(std::move(result));
  }
  if (sent) PQclear(PQgetResult(conn_));  // the sync point
  const std::string pipelineError = PQerrorMessage(conn_);
  PQexitPipelineMode(conn_);
  if (!sent) Fail(action, pipelineError);
  if (!failedAction.empty()) Fail(failedAction, reason);
  return std::move(*answer);
}

void Connection::RunDeferred() {
  std::vector<Deferred> batch;
  batch.swap(deferred_);
  for (const Deferred& statement : batch) Run(statement.sql, statement.action);
}

sql::Rows Connection::Query(const std::string& sql, const std::vector<sql::Value>& values,
                            std::string_view action) {
  std::vector<Parameter> parameters;
  parameters.reserve(values.size());
  for (const sql::Value& value : values) parameters.push_back(ParameterOf(value));
  const Result result = Run(sql, parameters, action);
  sql::Rows rows;
  for (int c = 0; c < result.Columns(); ++c) rows.columns.push_back(result.ColumnName(c));
  rows.rows.resize(static_cast<size_t>(result.Rows()));
  // A value that is no number says which statement read it.
  try {
    for (int r = 0; r < result.Rows(); ++r) {
      sql::Row& row = rows.rows[static_cast<size_t>(r)];
      row.resize(rows.columns.size());
      for (int c = 0; c < result.Columns(); ++c) row[static_cast<size_t>(c)] = CellOf(result, r, c);
    }
  } catch (const Exception& e) {
    Fail(action, e.what());
  }
  return rows;
}

void Connection::BeginOutermost() { Run("BEGIN", "cannot begin a transaction"); }

void Connection::CommitOutermost() {
  // The transaction's end ends its savepoints: those not sent need not be.
  deferred_.clear();
  const Result result(PQexec(conn_, "COMMIT"));
  if (!result.Succeeded()) {
    const std::string reason = PQerrorMessage(conn_);
    // A COMMIT that fails ends the transaction on the server; a connection
    // that is still in one (no answer came) is told to roll back.
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE) RollbackOutermost();
    Fail("cannot commit", reason);
  }
  if (result.CommandTag() != "COMMIT")
    Fail("cannot commit", "the server rolled the transaction back (" + std::string(result.CommandTag()) +
                              "): a statement in it failed, and nothing of it was stored");
}

void Connection::RollbackOutermost() noexcept {
  deferred_.clear();
  try {
    Run("ROLLBACK", "cannot roll back");
  } catch (const Exception&) {
    // The server rolls back what a lost connection left open.
  }
}

void Connection::RunScript(const std::string& sql, std::string_view action) {
  RunDeferred();
  Result result(PQexec(conn_, sql.c_str()));
  if (!result.Succeeded()) Fail(action, PQerrorMessage(conn_));
}

}  // namespace velnor::postgres
