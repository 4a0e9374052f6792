// The database alias over PostgreSQL: the same rows as from a SQLite file, so
// contracts imported from either give the same rules.
#include <cstdint>
#include <limits>

#include "platform/database.h"
#include "postgres/connection.h"
#include "velnor7/cp1251.h"
#include "velnor7/exception.h"
#include "platform/sqlite_connection.h"

namespace velnor::platform {

namespace {

// Every parameter goes as text or SQL NULL: Empty and Null give NULL, Boolean gives "true" or
// "false", Double, Currency and Date go through FloatText, strings go from CP1251 to UTF-8, and
// every other type goes through ToInt64 as a decimal number.
postgres::Parameter TextParameter(const Variant& value) {
  switch (value.Type()) {
    case VarType::Empty:
    case VarType::Null:
      return std::nullopt;
    case VarType::Boolean:
      return value.ToBool() ? "true" : "false";
    case VarType::Double:
    case VarType::Currency:
    case VarType::Date:
      return postgres::FloatText(static_cast<double>(value.ToDouble()));
    case VarType::String:
      return Cp1251ToUtf8(value.StringRef());
    default:
      return std::to_string(value.ToInt64());
  }
}

// The client speaks UTF-8; the module's messages are CP1251.
[[noreturn]] void Rethrow(const Exception& e) { throw Exception(MessageText(e.what())); }

class PostgresDatabase : public Database {
public:
  // The function try block catches errors from opening the read-only connection and raises them
  // again with their text converted by MessageText.
  explicit PostgresDatabase(const std::string& uri) try : db_("Database", uri, /*readOnly=*/true) {
  } catch (const Exception& e) {
    Rethrow(e);
  }

  std::vector<Row> Query(std::string_view sql, const std::vector<Variant>& parameters) override {
    try {
      // Any Exception from building the rows is raised again with a converted message, the same as
      // in the constructor.
      return Rows(sql, parameters);
    } catch (const Exception& e) {
      Rethrow(e);
    }
  }

private:
  std::vector<Row> Rows(std::string_view sql, const std::vector<Variant>& parameters) {
    // The action text quotes the SQL and is built once; Run and every Cell call receive it, so any
    // failure names the query.
    const std::string action = "query \"" + Cp1251ToUtf8(sql) + "\" failed";
    std::vector<postgres::Parameter> values;
    for (const Variant& parameter : parameters) values.push_back(TextParameter(parameter));
    const postgres::Result result = db_.Run(Cp1251ToUtf8(sql), values, action);
    // Rows are sized to the result first, and each row reserves room for all of its columns.
    std::vector<Row> rows(static_cast<size_t>(result.Rows()));
    for (int r = 0; r < result.Rows(); ++r) {
      Row& row = rows[static_cast<size_t>(r)];
      row.reserve(static_cast<size_t>(result.Columns()));
      for (int c = 0; c < result.Columns(); ++c) row.push_back(Cell(result, r, c, action));
    }
    return rows;
  }

  Variant Cell(const postgres::Result& result, int row, int column, const std::string& action) {
    // NULL becomes Variant::Null whatever the column's kind.
    if (result.IsNull(row, column)) return Variant::Null();
    const std::string text(result.Text(row, column));
    switch (result.Kind(column)) {
      case postgres::ColumnKind::Boolean:
        // "t" gives 1 and any other text gives 0, as a 32-bit integer.
        return Variant(static_cast<int32_t>(text == "t" ? 1 : 0));
      case postgres::ColumnKind::Integer:
      case postgres::ColumnKind::Float:
        try {
          return Number(result, row, column);
        } catch (const Exception& e) {
          db_.Fail(action, e.what());
        }
      case postgres::ColumnKind::Text:
        break;
    }
    try {
      // Text columns are converted from UTF-8 to CP1251; a value with no CP1251 form is reported
      // with its column's name.
      return Variant(Utf8ToCp1251(text));
    } catch (const Exception& e) {
      db_.Fail(action, "column " + result.ColumnName(column) +
                           " holds text that has no CP1251 form: " + Cp1251ToUtf8(e.what()));
    }
  }

  static Variant Number(const postgres::Result& result, int row, int column) {
    // A Float column gives a double; an integer that fits in 32 bits gives int32, otherwise int64,
    // so 42 is int32 and 3000000000 is int64.
    if (result.Kind(column) == postgres::ColumnKind::Float) return Variant(result.Float(row, column));
    const int64_t value = result.Integer(row, column);
    if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max())
      return Variant(static_cast<int32_t>(value));
    return Variant(value);
  }

  postgres::Connection db_;
};

}  // namespace

std::unique_ptr<Database> OpenPostgresDatabase(const std::string& uri) {
  return std::make_unique<PostgresDatabase>(uri);
}

}  // namespace velnor::platform
