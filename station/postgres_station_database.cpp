// The station database that several desks share: PostgreSQL through libpq.
#include "postgres/connection.h"
#include "postgres/uri.h"
#include "station/module_text.h"
#include "station/station_database.h"
#include "velnor7/exception.h"

namespace velnor::station {

namespace {

// The client's messages are UTF-8; the station's exceptions carry CP1251.
template <typename F>
auto Translated(F&& action) -> decltype(action()) {
  try {
    return action();
  } catch (const Exception& e) {
    throw Exception(MessageText(e.what()));
  }
}

postgres::Parameter TextOf(const DbValue& value) {
  if (const auto* integer = std::get_if<int64_t>(&value)) return std::to_string(*integer);
  if (const auto* real = std::get_if<double>(&value)) return postgres::FloatText(*real);
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return std::nullopt;
}

class PostgresStationDatabase : public StationDatabase {
public:
  explicit PostgresStationDatabase(const std::string& uri)
      : name_(postgres::RedactedUri(uri)),
        db_(Translated([&] { return std::make_unique<postgres::Connection>("Station database", uri, false); })) {}

  DatabaseKind Kind() const override { return DatabaseKind::Postgres; }
  const std::string& Name() const override { return name_; }

  std::vector<DbRow> Query(const std::string& sql, const std::vector<DbValue>& parameters,
                           const std::string& action) override {
    return Translated([&] {
      std::vector<postgres::Parameter> values;
      for (const DbValue& parameter : parameters) values.push_back(TextOf(parameter));
      const postgres::Result result = db_->Run(sql, values, action);
      // A value that is no number says which statement read it.
      try {
        return Rows(result);
      } catch (const Exception& e) {
        db_->Fail(action, e.what());
      }
    });
  }

  void RunScript(const std::string& sql, const std::string& action) override {
    Translated([&] { db_->RunScript(sql, action); });
  }

  void Begin() override {
    Translated([&] { db_->Run("BEGIN", "cannot begin a transaction"); });
  }
  void Commit() override {
    Translated([&] { db_->Run("COMMIT", "cannot commit"); });
  }
  void Rollback() noexcept override {
    try {
      db_->Run("ROLLBACK", "cannot roll back");
    } catch (const Exception&) {
      // The server rolls back what a lost connection left open.
    }
  }

  std::vector<std::string> Columns(const std::string& table) override {
    // The table as an unquoted name reaches it: kept in lower case.
    const std::vector<DbRow> rows =
        Query("SELECT column_name FROM information_schema.columns"
              " WHERE table_schema = current_schema() AND table_name::text = lower($1::text)"
              " ORDER BY ordinal_position",
              {table}, "cannot read the columns of " + table);
    std::vector<std::string> columns;
    bool identity = false;
    for (const DbRow& row : rows) {
      const std::string& column = std::get<std::string>(row.at(0));
      if (column == RowId()) {
        identity = true;
      } else {
        columns.push_back(column);
      }
    }
    if (!rows.empty() && !identity)
      throw Exception(MessageText(name_ + ": table " + table + " has no row identity column \"" + RowId() +
                                  "\" (create the station tables with velnor-host init-db)"));
    return columns;
  }

  const char* RowId() const override { return "id"; }
  const char* ForUpdate() const override { return " FOR UPDATE"; }
  const char* ExactMatch() const override { return ""; }  // deterministic collations compare bytes

private:
  static std::vector<DbRow> Rows(const postgres::Result& result) {
    std::vector<DbRow> rows(static_cast<size_t>(result.Rows()));
    for (int r = 0; r < result.Rows(); ++r) {
      DbRow& row = rows[static_cast<size_t>(r)];
      row.resize(static_cast<size_t>(result.Columns()));
      for (int c = 0; c < result.Columns(); ++c) row[static_cast<size_t>(c)] = Cell(result, r, c);
    }
    return rows;
  }

  static DbValue Cell(const postgres::Result& result, int row, int column) {
    if (result.IsNull(row, column)) return std::monostate();
    const std::string_view text = result.Text(row, column);
    switch (result.Kind(column)) {
      case postgres::ColumnKind::Boolean:
        return int64_t{text == "t" ? 1 : 0};
      case postgres::ColumnKind::Integer:
        return result.Integer(row, column);
      case postgres::ColumnKind::Float:
        return result.Float(row, column);
      case postgres::ColumnKind::Text:
        break;
    }
    return std::string(text);
  }

  std::string name_;
  std::unique_ptr<postgres::Connection> db_;
};

}  // namespace

std::unique_ptr<StationDatabase> OpenPostgresStationDatabase(const std::string& uri) {
  return std::make_unique<PostgresStationDatabase>(uri);
}

}  // namespace velnor::station
