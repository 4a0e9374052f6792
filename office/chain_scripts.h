// SPDX-License-Identifier: MIT
// The SQL that joins databases into a chain of stations (office/sql/*.sql,
// built into the program). The files are what a database administrator runs
// with psql; their psql variables (:'station_code') are filled here with
// quoted literals of values already checked.
#pragma once

#include <string>

#include "office/station_code.h"

namespace velnor::office {

// office/sql/station.sql for the station `code`: its identity, the code on
// every bonus row, the key the office finds rows by, the publication of the
// bonus table.
std::string StationMembershipScript(const StationCode& code);

// office/sql/office.sql: the office's tables.
std::string OfficeScript();

}  // namespace velnor::office
