#include "platform/database.h"

#include <sqlite3.h>

#include <cstdint>
#include <limits>

#include "platform/paths.h"
#include "postgres/uri.h"
#include "platform/sqlite_connection.h"
#include "velnor7/cp1251.h"
#include "velnor7/exception.h"

namespace velnor::platform {

namespace {

Variant IntegerCell(sqlite3_int64 value) {
  if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()) {
    return Variant(static_cast<int32_t>(value));
  }
  return Variant(static_cast<int64_t>(value));
}

class SqliteDatabase : public Database {
public:
  explicit SqliteDatabase(const std::filesystem::path& file)
      : db_("Database", file, SQLITE_OPEN_READONLY) {
    // Reading the header now reports a file that is no database at the open.
    db_.Execute("PRAGMA schema_version", "cannot read the database");
  }

  std::vector<Row> Query(std::string_view sql, const std::vector<Variant>& parameters) override {
    std::string action = "query \"" + std::string(sql) + "\" failed";
    SqliteStatement st(db_, Cp1251ToUtf8(sql), action);
    for (size_t i = 0; i < parameters.size(); ++i) Bind(st, i + 1, parameters[i], action);
    std::vector<Row> rows;
    while (st.Step()) {
      int columns = sqlite3_column_count(st.Handle());
      Row row;
      row.reserve(static_cast<size_t>(columns));
      for (int c = 0; c < columns; ++c) row.push_back(Cell(st, c, action));
      rows.push_back(std::move(row));
    }
    return rows;
  }

private:
  // Binds $n by its name: SQLite numbers named parameters by first appearance.
  void Bind(SqliteStatement& st, size_t number, const Variant& value, const std::string& action) {
    const std::string name = "$" + std::to_string(number);
    const int index = sqlite3_bind_parameter_index(st.Handle(), name.c_str());
    if (index == 0) db_.Fail(action, "the statement has no parameter " + name);
    int rc = SQLITE_OK;
    switch (value.Type()) {
      case VarType::Empty:
      case VarType::Null:
        rc = sqlite3_bind_null(st.Handle(), index);
        break;
      case VarType::Boolean:
        rc = sqlite3_bind_int64(st.Handle(), index, value.ToBool() ? 1 : 0);
        break;
      case VarType::Double:
      case VarType::Currency:
      case VarType::Date:
        rc = sqlite3_bind_double(st.Handle(), index, static_cast<double>(value.ToDouble()));
        break;
      case VarType::String: {
        const std::string utf8 = Cp1251ToUtf8(value.StringRef());
        rc = sqlite3_bind_text(st.Handle(), index, utf8.data(), static_cast<int>(utf8.size()),
                               SQLITE_TRANSIENT);
        break;
      }
      default:
        rc = sqlite3_bind_int64(st.Handle(), index, value.ToInt64());
        break;
    }
    if (rc != SQLITE_OK) db_.Fail(action);
  }

  Variant Cell(const SqliteStatement& st, int column, const std::string& action) {
    switch (sqlite3_column_type(st.Handle(), column)) {
      case SQLITE_INTEGER:
        return IntegerCell(sqlite3_column_int64(st.Handle(), column));
      case SQLITE_FLOAT:
        return Variant(sqlite3_column_double(st.Handle(), column));
      case SQLITE_NULL:
        return Variant::Null();
      case SQLITE_BLOB:
        return Variant(st.ColumnBlob(column));
      default:
        return Variant(TextCell(st, column, action));
    }
  }

  std::string TextCell(const SqliteStatement& st, int column, const std::string& action) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.Handle(), column));
    std::string_view utf8(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(st.Handle(), column)));
    try {
      return Utf8ToCp1251(utf8);
    } catch (const Exception& e) {
      std::string name = MessageText(sqlite3_column_name(st.Handle(), column));
      db_.Fail(action, "column " + name + " holds text that has no CP1251 form: " + e.what());
    }
  }

  SqliteConnection db_;
};

}  // namespace

std::unique_ptr<Database> OpenSqliteDatabase(const std::filesystem::path& file) {
  return std::make_unique<SqliteDatabase>(file);
}

std::unique_ptr<Database> OpenDatabaseAlias(std::string_view alias) {
  std::filesystem::path file = AliasDatabasePath(alias);
  try {
    if (postgres::IsPostgresUri(file.native())) return OpenPostgresDatabase(file.native());
    // A misspelt scheme is no file name; its password stays out of the message.
    if (postgres::HasUriScheme(file.native()))
      throw Exception(MessageText(postgres::RedactedUri(file.native()) +
                                  " is no file and no postgresql:// or postgres:// URI"));
    return OpenSqliteDatabase(file);
  } catch (const Exception& e) {
    throw Exception("Database alias \"" + std::string(alias) + "\": " + e.what());
  }
}

}  // namespace velnor::platform
