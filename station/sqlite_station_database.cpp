// The station database of a single desk: a SQLite file.
#include <map>
#include <memory>

#include "station/module_text.h"
#include "station/sqlite_db.h"
#include "station/station_database.h"
#include "velnor7/exception.h"

namespace velnor::station {

namespace {

// Resets a kept statement when its use ends, so that no read snapshot
// outlives the use.
class Reuse {
public:
  explicit Reuse(SqliteStatement& statement) : statement_(statement) {}
  ~Reuse() { statement_.Reset(); }
  Reuse(const Reuse&) = delete;
  Reuse& operator=(const Reuse&) = delete;

private:
  SqliteStatement& statement_;
};

class SqliteStationDatabase : public StationDatabase {
public:
  SqliteStationDatabase(const std::filesystem::path& file, bool create)
      : db_(file, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0)), name_(file.string()) {}

  DatabaseKind Kind() const override { return DatabaseKind::Sqlite; }
  const std::string& Name() const override { return name_; }

  std::vector<DbRow> Query(const std::string& sql, const std::vector<DbValue>& parameters,
                           const std::string& action) override {
    SqliteStatement& st = Statement(sql, action);
    Reuse reuse(st);
    for (size_t i = 0; i < parameters.size(); ++i) Bind(st, i + 1, parameters[i], action);
    std::vector<DbRow> rows;
    while (st.Step()) {
      DbRow row(static_cast<size_t>(st.ColumnCount()));
      for (size_t c = 0; c < row.size(); ++c) row[c] = Cell(st, static_cast<int>(c));
      rows.push_back(std::move(row));
    }
    return rows;
  }

  void RunScript(const std::string& sql, const std::string& action) override { db_.Execute(sql, action); }

  void Begin() override { db_.Execute("BEGIN IMMEDIATE", "cannot begin a transaction"); }
  void Commit() override { db_.Execute("COMMIT", "cannot commit"); }
  void Rollback() noexcept override { sqlite3_exec(db_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr); }

  std::vector<std::string> Columns(const std::string& table) override {
    std::vector<std::string> columns;
    for (const DbRow& row : Query("SELECT name FROM pragma_table_info($1)", {table},
                                  "cannot read the columns of " + table))
      columns.push_back(std::get<std::string>(row.at(0)));
    return columns;
  }

  void DeferSyncs() override {
    // A file SQLite cannot switch (read-only, say) stays as it is, each
    // commit synced as before.
    const std::vector<DbRow> mode = Query("PRAGMA journal_mode=WAL", {}, "cannot set the journal mode");
    wal_ = !mode.empty() && mode[0].at(0) == DbValue(std::string("wal"));
    if (wal_) db_.Execute("PRAGMA synchronous=NORMAL", "cannot set the synchronous mode");
  }

  // Puts every commit on disk: a sync of the write-ahead log, which holds
  // each commit not yet copied into the database file (a checkpoint syncs
  // the log before it copies and the file after).
  void SyncCommits() override {
    if (!wal_) return;
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(db_.Handle(), "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK)
      db_.Fail("cannot reach the write-ahead log");
    if (!log || !log->pMethods) return;  // never opened: this connection wrote nothing
    const int rc = log->pMethods->xSync(log, SQLITE_SYNC_NORMAL);
    if (rc != SQLITE_OK)
      throw Exception(MessageText(name_ + ": cannot write the committed rows to disk: " + sqlite3_errstr(rc)));
  }

  const char* RowId() const override { return "rowid"; }
  const char* ForUpdate() const override { return ""; }  // BEGIN IMMEDIATE holds the file
  const char* ExactMatch() const override { return " COLLATE BINARY"; }

private:
  // The statement of `sql`, prepared once for this connection.
  SqliteStatement& Statement(const std::string& sql, const std::string& action) {
    std::unique_ptr<SqliteStatement>& kept = statements_[sql];
    if (!kept) kept = std::make_unique<SqliteStatement>(db_, sql, action);
    return *kept;
  }

  // Binds $n by its name: SQLite numbers named parameters by first appearance.
  void Bind(SqliteStatement& st, size_t number, const DbValue& value, const std::string& action) {
    const std::string name = "$" + std::to_string(number);
    const int index = st.ParameterIndex(name);
    if (index == 0) throw Exception(MessageText(name_ + ": " + action + ": the statement has no parameter " + name));
    if (const auto* integer = std::get_if<int64_t>(&value)) return st.BindInt64(index, *integer);
    if (const auto* real = std::get_if<double>(&value)) return st.BindDouble(index, *real);
    if (const auto* text = std::get_if<std::string>(&value)) return st.BindText(index, *text);
    st.BindNull(index);
  }

  static DbValue Cell(const SqliteStatement& st, int column) {
    switch (st.ColumnType(column)) {
      case SQLITE_INTEGER:
        return st.ColumnInt64(column);
      case SQLITE_FLOAT:
        return st.ColumnDouble(column);
      case SQLITE_NULL:
        return std::monostate();
      default:
        return st.ColumnBytes(column);
    }
  }

  SqliteDb db_;
  std::string name_;
  bool wal_ = false;  // commits skip their sync; SyncCommits syncs the log
  std::map<std::string, std::unique_ptr<SqliteStatement>> statements_;  // finalized before db_ closes
};

}  // namespace

std::unique_ptr<StationDatabase> OpenSqliteStationDatabase(const std::filesystem::path& file, bool create) {
  return std::make_unique<SqliteStationDatabase>(file, create);
}

}  // namespace velnor::station
