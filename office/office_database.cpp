// SPDX-License-Identifier: MIT
#include "office/office_database.h"

#include "office/chain_scripts.h"
#include "office/office_error.h"
#include "postgres/uri.h"

namespace velnor::office {

namespace {

// The names are lower case because to_regclass looks up a name given without quotes in lower-case
// form.
constexpr const char* kTables[] = {"station", "bonustable", "stationconfig", "deskconfig"};

}  // namespace

OfficeDatabase::OfficeDatabase(const std::string& uri)
    : uri_(uri), name_(postgres::RedactedUri(uri)), connection_("Office database", uri, false) {}

// All four tables are looked for first, so the message names every one found, such as "station,
// bonustable".
void OfficeDatabase::CreateTables() {
  std::string found;
  for (const char* table : kTables) {
    const sql::Rows rows = connection_.Query("SELECT to_regclass($1) IS NOT NULL", {std::string(table)},
                                             "cannot look for the office tables");
    // The adapter returns a true result as int64 1.
    if (rows.rows.at(0).at(0) == sql::Value(int64_t{1})) found += (found.empty() ? "" : ", ") + std::string(table);
  }
  if (!found.empty())
    Raise("Office database " + name_ + " holds " + found + " already; nothing changed");
  // The script runs in one transaction, so a statement that fails leaves no tables half made.
  sql::Transaction transaction(connection_);
  connection_.RunScript(OfficeScript(), "cannot create the office tables");
  transaction.Commit();
}

// Only station is looked for; its presence is taken to stand for all the office tables.
void OfficeDatabase::RequireTables() {
  const sql::Rows rows = connection_.Query("SELECT to_regclass('station') IS NOT NULL", {},
                                           "cannot look for the office tables");
  if (rows.rows.at(0).at(0) != sql::Value(int64_t{1}))
    Raise("Office database " + name_ + " has no office tables (velnor-host office init-db creates them)");
}

}  // namespace velnor::office
