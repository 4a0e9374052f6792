// SPDX-License-Identifier: MIT
// The role the cash desks of a station connect to its shared PostgreSQL
// database as. A desk reads the contracts (OrgDog, vdContractor) and reads,
// adds and changes bonus rows (BonusTable), and on a chain station reads the
// station's code and configurations and records what its desk did with them
// (DeskConfig); it deletes no row, empties no
// table and changes no table's shape, so the desk role owns nothing and
// creates nothing in the tables' schema. SQLite has no roles: a desk alone
// writes its own file.
#pragma once

#include <string>

#include "station/command_arguments.h"
#include "station/station_database.h"

namespace velnor::station {

// The --desk-role option of init-db and upgrade-db.
struct DeskRole {
  std::string name = "velnor_desk";
  bool named = false;  // given on the command line

  // Raises UsageError for an empty name.
  static DeskRole From(const CommandArguments& given);
};

// Gives the role exactly a desk's rights on the station tables of `db`,
// taking back any other right granted to it there, inside the caller's
// transaction; run again, it changes nothing. Returns the line the command
// prints about it (UTF-8): what the role may do on PostgreSQL; on SQLite,
// that the option does not apply when it was given, else nothing. The name
// reaches SQL only as a quoted identifier. Raises UsageError when there is
// no such role, or when it would still hold more than a desk's rights (a
// superuser, or a member of a role that owns the tables, the database or
// the schema); velnor::Exception when the server refuses a grant.
std::string GrantDeskRights(StationDatabase& db, const DeskRole& role);

}  // namespace velnor::station
