#include "station/station_database.h"

#include "postgres/uri.h"

namespace velnor::station {

DatabaseKind StationDatabase::KindOf(const std::string& location) {
  return postgres::IsPostgresUri(location) ? DatabaseKind::Postgres : DatabaseKind::Sqlite;
}

std::unique_ptr<StationDatabase> StationDatabase::Open(const std::string& location, bool create) {
  if (KindOf(location) == DatabaseKind::Postgres) return OpenPostgresStationDatabase(location);
  return OpenSqliteStationDatabase(location, create);
}

void StationDatabase::CreateSchema(const std::string& rows) {
  // All or nothing: a database that holds a station table already stays as it is.
  Begin();
  try {
    RunScript(Kind() == DatabaseKind::Postgres ? kPostgresSchema : kSqliteSchema,
              "cannot create the station tables");
    if (!rows.empty()) RunScript(rows, "cannot fill the station tables");
    Commit();
  } catch (...) {
    Rollback();
    throw;
  }
}

}  // namespace velnor::station
