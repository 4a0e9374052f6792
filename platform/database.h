// SPDX-License-Identifier: MIT
// Database aliases of the host: "azs" names the host's station database, a
// SQLite file or a PostgreSQL server (see AliasDatabasePath). Statements are
// fixed text whose values come apart as parameters $1, $2, ... (the one
// placeholder form both databases read); rows come back as Variants (text
// converted to CP1251, integers, floats, booleans as 0 or 1, Null).
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "velnor7/variant.h"

namespace velnor::platform {

using Row = std::vector<Variant>;

class Database {
public:
  virtual ~Database() = default;
  // Runs one statement (CP1251 text) with its parameters (Null, integers,
  // floats, booleans, CP1251 text) and returns all its rows. Raises
  // velnor::Exception with the database's message (e.g. a missing table).
  virtual std::vector<Row> Query(std::string_view sql, const std::vector<Variant>& parameters) = 0;
  std::vector<Row> Query(std::string_view sql) { return Query(sql, {}); }
};

// Opens a SQLite file read-only; a missing file raises.
std::unique_ptr<Database> OpenSqliteDatabase(const std::filesystem::path& file);
// Connects to a PostgreSQL database by URI; every transaction is read-only. A
// message never shows the URI's password.
std::unique_ptr<Database> OpenPostgresDatabase(const std::string& uri);
// Opens the database an alias names (see AliasDatabasePath): a "postgresql://"
// or "postgres://" URI names a PostgreSQL database, anything else a SQLite
// file. An unknown alias raises.
std::unique_ptr<Database> OpenDatabaseAlias(std::string_view alias);

}  // namespace velnor::platform
