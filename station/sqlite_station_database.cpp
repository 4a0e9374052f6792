// The station database of a single desk: a SQLite file.
#include "station/module_text.h"
#include "station/sqlite_db.h"
#include "station/station_database.h"
#include "velnor7/exception.h"

namespace velnor::station {

namespace {

class SqliteStationDatabase : public StationDatabase {
public:
  SqliteStationDatabase(const std::filesystem::path& file, bool create)
      : db_(file, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0)), name_(file.string()) {}

  DatabaseKind Kind() const override { return DatabaseKind::Sqlite; }
  const std::string& Name() const override { return name_; }

  std::vector<DbRow> Query(const std::string& sql, const std::vector<DbValue>& parameters,
                           const std::string& action) override {
    SqliteStatement st(db_, sql, action);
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

  const char* RowId() const override { return "rowid"; }
  const char* ForUpdate() const override { return ""; }  // BEGIN IMMEDIATE holds the file
  const char* ExactMatch() const override { return " COLLATE BINARY"; }

private:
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
};

}  // namespace

std::unique_ptr<StationDatabase> OpenSqliteStationDatabase(const std::filesystem::path& file, bool create) {
  return std::make_unique<SqliteStationDatabase>(file, create);
}

}  // namespace velnor::station
