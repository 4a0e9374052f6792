// Database aliases of the host: "azs" names the host's SQLite database. The
// statement text is sent as it stands; rows come back as Variants (text
// converted to CP1251, integers, floats, Null).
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
  // Runs one statement (CP1251 text) and returns all its rows. Raises
  // velnor::Exception with the database's message (e.g. a missing table).
  virtual std::vector<Row> Query(std::string_view sql) = 0;
};

// Opens a SQLite file read-only; a missing file raises.
std::unique_ptr<Database> OpenSqliteDatabase(const std::filesystem::path& file);
// Opens the database an alias names (see AliasDatabasePath); an unknown alias raises.
std::unique_ptr<Database> OpenDatabaseAlias(std::string_view alias);

}  // namespace velnor::platform
