#include "station/station_database.h"

#include "postgres/uri.h"
#include "station/module_text.h"
#include "velnor7/exception.h"

namespace velnor::station {

DatabaseKind StationDatabase::KindOf(const std::string& location) {
  return postgres::IsPostgresUri(location) ? DatabaseKind::Postgres : DatabaseKind::Sqlite;
}

std::unique_ptr<StationDatabase> StationDatabase::Open(const std::string& location, bool create) {
  if (KindOf(location) == DatabaseKind::Postgres) return OpenPostgresStationDatabase(location);
  // A misspelt scheme would otherwise be taken for a file name, and shown
  // with its password in the message that it cannot be opened.
  if (postgres::HasUriScheme(location))
    throw Exception(MessageText("the station database " + postgres::RedactedUri(location) +
                                " is no file and no postgresql:// or postgres:// URI"));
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
