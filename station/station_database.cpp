// SPDX-License-Identifier: MIT
#include "station/station_database.h"

#include "postgres/uri.h"
#include "velnor7/exception.h"

namespace velnor::station {

std::unique_ptr<StationDatabase> StationDatabase::Open(const std::string& location, bool create) {
  bool isPostgres = false;
  try {
    isPostgres = postgres::NamesPostgres(location);
  } catch (const Exception& e) {
    throw Exception("the station database " + std::string(e.what()));
  }
  return isPostgres ? OpenPostgresStationDatabase(location) : OpenSqliteStationDatabase(location, create);
}

void StationDatabase::CreateSchema(const std::string& rows) {
  // All or nothing: a database that holds a station table already stays as it is.
  sql::Transaction transaction(Transactions());
  RunScript(Kind() == DatabaseKind::Postgres ? kPostgresSchema : kSqliteSchema,
            "cannot create the station tables");
  if (!rows.empty()) RunScript(rows, "cannot fill the station tables");
  transaction.Commit();
}

}  // namespace velnor::station
