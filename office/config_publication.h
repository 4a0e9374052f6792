// SPDX-License-Identifier: MIT
// Rule configurations sent from the office to its stations: each published
// configuration is a version with its rule file's bytes and their SHA-256,
// one StationConfig row per station it is meant for, which the station's
// subscription receives (its publication carries that station's rows only).
// What the desks did with them comes back in DeskConfig.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "office/office_database.h"
#include "office/station_code.h"

namespace velnor::office {

struct PublishedConfig {
  int64_t version = 0;
  std::string checksum;               // SHA-256 of the rules, hex
  std::vector<std::string> stations;  // by code
};

// Publishes `rules` (a rule file's bytes, already read as one) to
// `stations`, or to every station of the office when none are named, in one
// transaction. Raises, publishing nothing, for a station the office does not
// have and for an office without stations.
PublishedConfig PublishConfig(OfficeDatabase& office, const std::string& rules,
                              const std::vector<StationCode>& stations);

// A configuration at a station: published to it, and what each desk did.
struct ConfigState {
  std::string station;
  std::string desk;                // empty: no desk has staged one yet
  int64_t published = 0;           // the newest version meant for the station
  std::optional<int64_t> staged;   // the newest version the desk staged
  std::optional<int64_t> inForce;  // the newest version a final close put in force
};

// Every station with a configuration, and each of its desks, by station and
// desk.
std::vector<ConfigState> Configs(OfficeDatabase& office);

}  // namespace velnor::office
