// SPDX-License-Identifier: MIT
// The station database that several desks share: PostgreSQL through libpq.
#include "postgres/connection.h"
#include "postgres/uri.h"
#include "station/station_database.h"
#include "velnor7/cp1251.h"
#include "velnor7/exception.h"

namespace velnor::station {

namespace {

// The transaction-scoped advisory lock that desks writing the bonus table
// hold, one at a time: the bytes "VLN7BTBL" as a number.
constexpr int64_t kBonusTableWriters = 0x564C4E374254424C;

class PostgresStationDatabase : public StationDatabase {
public:
  explicit PostgresStationDatabase(const std::string& uri)
      : name_(postgres::RedactedUri(uri)), db_("Station database", uri, /*readOnly=*/false) {}

  DatabaseKind Kind() const override { return DatabaseKind::Postgres; }
  const std::string& Name() const override { return name_; }

  std::vector<sql::Row> Query(const std::string& sql, const std::vector<sql::Value>& parameters,
                              const std::string& action) override {
    return db_.Query(sql, parameters, action).rows;
  }

  void RunScript(const std::string& sql, const std::string& action) override { db_.RunScript(sql, action); }

  sql::Transactional& Transactions() override { return db_; }

  bool HasTable(const std::string& table) override {
    return !Query("SELECT 1 FROM information_schema.tables"
                  " WHERE table_schema = current_schema() AND table_name::text = lower($1::text)",
                  {table}, "cannot look for the table " + table)
                .empty();
  }

  std::vector<std::string> Columns(const std::string& table) override {
    // The table as an unquoted name reaches it: kept in lower case.
    const std::vector<sql::Row> rows =
        Query("SELECT column_name FROM information_schema.columns"
              " WHERE table_schema = current_schema() AND table_name::text = lower($1::text)"
              " ORDER BY ordinal_position",
              {table}, "cannot read the columns of " + table);
    std::vector<std::string> columns;
    bool identity = false;
    for (const sql::Row& row : rows) {
      const std::string& column = std::get<std::string>(row.at(0));
      if (column == RowId()) {
        identity = true;
      } else {
        columns.push_back(column);
      }
    }
    if (!rows.empty() && !identity)
      throw Exception(MessageCp1251(name_ + ": table " + table + " has no row identity column \"" + RowId() +
                                    "\" (create the station tables with velnor-host init-db)"));
    return columns;
  }

  void HoldBonusTableForWriting() override {
    // A desk that holds the table for longer than this is stuck: the wait
    // fails instead of hanging the close.
    Query("SET LOCAL lock_timeout = '30s'", {}, "cannot wait for the bonus table");
    Query("SELECT pg_advisory_xact_lock($1)", {kBonusTableWriters},
          "cannot wait for the bonus table, which another desk holds for writing");
  }

  const char* RowId() const override { return "id"; }
  const char* ForUpdate() const override { return " FOR UPDATE"; }
  const char* ExactMatch() const override { return ""; }  // deterministic collations compare bytes

private:
  std::string name_;
  postgres::Connection db_;
};

}  // namespace

std::unique_ptr<StationDatabase> OpenPostgresStationDatabase(const std::string& uri) {
  return std::make_unique<PostgresStationDatabase>(uri);
}

}  // namespace velnor::station
