// `velnor-host init-db`: creates the station tables in the station database
// that the station's station.conf names (a new SQLite file, or an existing
// PostgreSQL database), optionally with the demo's contracts. The module is
// not loaded.
#pragma once

#include <filesystem>
#include <ostream>

namespace velnor::station {

// Raises UsageError for a bad station.conf, velnor::Exception when the
// tables cannot be made (e.g. they exist already; then nothing changes).
void InitStationDatabase(const std::filesystem::path& station, bool demoContracts, std::ostream& out);

}  // namespace velnor::station
