// SPDX-License-Identifier: MIT
// The office's link to each station: the office subscribes to the station's
// bonus rows and desk records (publication velnor_station_totals, slot
// velnor_office_CODE on the station, so a station that was unreachable is
// caught up from where it stopped), and the station subscribes to the
// configurations the office meant for it (publication velnor_config_CODE,
// slot velnor_config_CODE on the office). Connection strings with passwords
// reach the servers' catalogs only: no statement holding one is logged and
// no message shows one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "office/office_database.h"
#include "office/station_code.h"

namespace velnor::office {

// Subscribes the office to chain station `code`, whose database is at
// `stationUri` (its administrator, a superuser), and the station to its
// configurations at the office. Raises, leaving neither side changed, when
// the database there is no chain station `code`, when the office has the
// station already, or when a server is unreachable (libpq's connect_timeout
// of 10 s unless the URI sets one).
void AddStation(OfficeDatabase& office, const StationCode& code, const std::string& stationUri);

// A station as the office's subscription to it stands, as the server
// reports it.
struct StationState {
  std::string code;
  // "streaming" (the apply worker runs), "waiting" (enabled, no worker: the
  // station is unreachable and the server retries), "disabled", or "no
  // subscription".
  std::string state;
  std::optional<std::string> receivedLsn;
  std::optional<double> secondsSinceMessage;  // since the station last sent anything
  std::optional<double> lagSeconds;           // since the last change the office applied was made
  int64_t rows = 0;                           // bonus rows of the station at the office
};

// Every station the office has, by code.
std::vector<StationState> Stations(OfficeDatabase& office);

}  // namespace velnor::office
