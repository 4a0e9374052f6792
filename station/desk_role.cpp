// SPDX-License-Identifier: MIT
#include "station/desk_role.h"

#include "sql/identifier.h"
#include "station/errors.h"

namespace velnor::station {

namespace {

// True only for an integer value of 1; any other value, including a null, counts as unset.
bool Holds(const sql::Value& flag) { return flag == sql::Value(int64_t{1}); }

// The rights a desk must not have, as the server sees them after the grants:
// held directly, through PUBLIC or through a role the desk role belongs to.
constexpr const char* kExcessRights =
    "SELECT what FROM (VALUES"
    " ('OrgDog', has_table_privilege($1::name, 'orgdog', 'INSERT, UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER')),"
    " ('vdContractor',"
    "  has_table_privilege($1::name, 'vdcontractor', 'INSERT, UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER')),"
    " ('BonusTable', has_table_privilege($1::name, 'bonustable', 'DELETE, TRUNCATE, REFERENCES, TRIGGER')),"
    " ('the schema ' || current_schema(), has_schema_privilege($1::name, current_schema()::text, 'CREATE'))"
    ") AS excess(what, held) WHERE held";

}  // namespace

DeskRole DeskRole::From(const CommandArguments& given) {
  DeskRole role;
  // Without --desk-role the role keeps its defaults with named false; an empty role name is
  // rejected.
  if (const std::optional<std::string> name = given.Value("--desk-role")) {
    if (name->empty()) throw UsageError("--desk-role needs a role name");
    role = {*name, true};
  }
  return role;
}

std::string GrantDeskRights(StationDatabase& db, const DeskRole& role) {
  const std::string quoted = sql::QuoteIdentifier(role.name);
  if (db.Kind() == DatabaseKind::Sqlite)
    return role.named ? "--desk-role " + quoted + " does not apply: a SQLite file has no roles" : "";

  const std::string where = "Station database " + db.Name() + ": ";
  const std::string action = "cannot give the desk role " + quoted + " its rights";
  // Reads the role, the current schema and the role's USAGE and CREATE rights on that schema in
  // one row; no row means no such role.
  const std::vector<sql::Row> found =
      db.Query("SELECT current_schema()::text, has_schema_privilege(rolname, current_schema()::text, 'USAGE'),"
               " has_schema_privilege(rolname, current_schema()::text, 'CREATE')"
               " FROM pg_roles WHERE rolname = $1::name",
               {role.name}, "cannot look up the role " + quoted);
  if (found.empty())
    throw UsageError(where + "there is no role " + quoted +
                     " (create the desks' role first, or name it with --desk-role); nothing changed");
  const sql::Row& schema = found.front();
  const std::string quotedSchema = sql::QuoteIdentifier(std::get<std::string>(schema.at(0)));

  // REVOKE ALL comes before the GRANTs, so rights given to the role earlier are dropped and the
  // role is left with only SELECT on the contracts and SELECT, INSERT and UPDATE on BonusTable.
  db.RunScript("REVOKE ALL ON OrgDog, vdContractor, BonusTable FROM " + quoted +
                   ";GRANT SELECT ON OrgDog, vdContractor TO " + quoted +
                   ";GRANT SELECT, INSERT, UPDATE ON BonusTable TO " + quoted,
               action);
  // The chain tables are granted only on a station that has StationIdentity.
  const bool chained = db.HasTable("StationIdentity");
  if (chained)
    db.RunScript("REVOKE ALL ON StationIdentity, StationConfig, DeskConfig FROM " + quoted +
                     ";GRANT SELECT ON StationIdentity, StationConfig TO " + quoted +
                     ";GRANT SELECT, INSERT, UPDATE ON DeskConfig TO " + quoted,
                 action);
  // Only what is missing, so an administrator without rights on a schema
  // that already fits (PostgreSQL 15's public) needs none.
  if (!Holds(schema.at(1))) db.RunScript("GRANT USAGE ON SCHEMA " + quotedSchema + " TO " + quoted, action);
  // CREATE is taken from PUBLIC as well, since kExcessRights also counts a right the role receives
  // through PUBLIC.
  if (Holds(schema.at(2)))
    db.RunScript("REVOKE CREATE ON SCHEMA " + quotedSchema + " FROM PUBLIC, " + quoted, action);

  std::string excess;
  // The check runs after the grants, so it sees the role's effective rights. Any right still
  // coming from elsewhere, such as superuser status or membership in an owning role, is listed and
  // raised as a UsageError.
  for (const sql::Row& row : db.Query(kExcessRights, {role.name}, "cannot check the rights of " + quoted))
    excess += (excess.empty() ? "" : ", ") + std::get<std::string>(row.at(0));
  if (!excess.empty())
    throw UsageError(where + "the role " + quoted + " would keep more than a desk's rights on " + excess +
                     " (a superuser, or a member of a role that owns them); nothing changed");
  return "Desk role " + quoted + ": reads the contracts; reads, adds and changes bonus rows" +
         (chained ? "; reads the chain's configurations and records what its desk did with them" : "") +
         "; nothing else.";
}

}  // namespace velnor::station
