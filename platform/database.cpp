#include "platform/database.h"

#include <sqlite3.h>

#include <cstdint>
#include <limits>

#include "platform/paths.h"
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

  std::vector<Row> Query(std::string_view sql) override {
    std::string action = "query \"" + std::string(sql) + "\" failed";
    SqliteStatement st(db_, Cp1251ToUtf8(sql), action);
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
    return OpenSqliteDatabase(file);
  } catch (const Exception& e) {
    throw Exception("Database alias \"" + std::string(alias) + "\": " + e.what());
  }
}

}  // namespace velnor::platform
