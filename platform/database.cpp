// SPDX-License-Identifier: MIT
#include "platform/database.h"

#include <sqlite3.h>

#include <cstdint>
#include <limits>

#include "platform/paths.h"
#include "postgres/connection.h"
#include "postgres/uri.h"
#include "sql/parameter.h"
#include "sqlite/connection.h"
#include "velnor7/cp1251.h"
#include "velnor7/exception.h"

namespace velnor::platform {

namespace {

// A cell as the module reads it: an integer that fits is an Integer, text
// is CP1251 (text without a CP1251 form raises naming its column), a blob
// its bytes.
Variant VariantOf(sql::Value&& cell, const std::string& column) {
  if (const auto* integer = std::get_if<int64_t>(&cell)) {
    if (*integer >= std::numeric_limits<int32_t>::min() && *integer <= std::numeric_limits<int32_t>::max())
      return Variant(static_cast<int32_t>(*integer));
    return Variant(*integer);
  }
  if (const auto* real = std::get_if<double>(&cell)) return Variant(*real);
  if (auto* blob = std::get_if<sql::Blob>(&cell)) return Variant(std::move(blob->bytes));
  if (const auto* text = std::get_if<std::string>(&cell)) {
    try {
      return Variant(Utf8ToCp1251(*text));
    } catch (const Exception& e) {
      // The adapter's Fail takes the reason in UTF-8, as the database gives it.
      throw Exception("column " + column + " holds text that has no CP1251 form: " + e.what());
    }
  }
  return Variant::Null();
}

// Either adapter behind the alias: `Connection` gives Query(sql, values,
// action) and Fail(action, reason), in CP1251 messages.
template <typename Connection>
class AdapterDatabase : public Database {
public:
  template <typename... Arguments>
  explicit AdapterDatabase(Arguments&&... arguments) : db_(std::forward<Arguments>(arguments)...) {}

  std::vector<Row> Query(std::string_view sql, const std::vector<Variant>& parameters) override {
    const std::string action = "query \"" + std::string(sql) + "\" failed";
    std::vector<sql::Value> values;
    values.reserve(parameters.size());
    for (const Variant& parameter : parameters) values.push_back(sql::ParameterOf(parameter));
    sql::Rows result = db_.Query(Cp1251ToUtf8(sql), values, action);
    std::vector<Row> rows(result.rows.size());
    try {
      for (size_t r = 0; r < rows.size(); ++r) {
        rows[r].reserve(result.columns.size());
        for (size_t c = 0; c < result.columns.size(); ++c)
          rows[r].push_back(VariantOf(std::move(result.rows[r][c]), result.columns[c]));
      }
    } catch (const Exception& e) {
      db_.Fail(action, e.what());
    }
    return rows;
  }

protected:
  Connection db_;
};

class SqliteDatabase : public AdapterDatabase<sqlite::Connection> {
public:
  // A path may look like a location with a password: shown hidden.
  explicit SqliteDatabase(const std::filesystem::path& file)
      : AdapterDatabase("Database", file, SQLITE_OPEN_READONLY, postgres::RedactedUri(file.native())) {
    // Reading the header now reports a file that is no database at the open.
    db_.Execute("PRAGMA schema_version", "cannot read the database");
  }
};

}  // namespace

std::unique_ptr<Database> OpenSqliteDatabase(const std::filesystem::path& file) {
  return std::make_unique<SqliteDatabase>(file);
}

std::unique_ptr<Database> OpenPostgresDatabase(const std::string& uri) {
  return std::make_unique<AdapterDatabase<postgres::Connection>>("Database", uri, /*readOnly=*/true);
}

std::unique_ptr<Database> OpenDatabaseAlias(std::string_view alias) {
  std::filesystem::path file = AliasDatabasePath(alias);
  try {
    if (postgres::NamesPostgres(file.native())) return OpenPostgresDatabase(file.native());
    return OpenSqliteDatabase(file);
  } catch (const Exception& e) {
    throw Exception("Database alias \"" + std::string(alias) + "\": " + e.what());
  }
}

}  // namespace velnor::platform
