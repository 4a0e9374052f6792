// SPDX-License-Identifier: MIT
// One loaded module serving one station: the station's configuration read,
// the module's environment pointed at the station directory, the module
// loaded (dlopen, the 17 exports bound by name) and initialised (Init with
// LoadFile true, RegCallBack 0), and unloaded when the session ends.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "station/host_callbacks.h"
#include "station/station_config.h"
#include "velnor7/module_loader.h"

namespace velnor::station {

// The files of a station directory.
struct StationPaths {
  explicit StationPaths(const std::filesystem::path& directory);

  std::filesystem::path root;
  std::filesystem::path conf;      // station.conf
  std::filesystem::path windows;   // holds cnf.INI
  std::filesystem::path registry;  // registry.db
};

// The station database that station.conf names (a URI, or a file taken from
// the station directory), else azs.db in the station directory.
std::string StationDatabaseLocation(const std::filesystem::path& station, const StationConfig& config);

// Points what the engine opens by environment at the station, as the module
// loaded for it finds them: $VELNOR_WINDIR (windows/), $VELNOR_REGISTRY
// (registry.db) and $VELNOR_DB_AZS (`database`). Raises HostError when the
// environment cannot be set.
void PointAtStation(const StationPaths& paths, const std::string& database);

// The station directory: `option`, else $VELNOR_STATION, else the current
// directory; made absolute. One that does not exist raises UsageError.
std::filesystem::path ResolveStation(const std::optional<std::string>& option);

// The module: `option`, else $VELNOR_MODULE, else the installed one beside
// this program (or, in the build tree, the one this build made; see
// install_layout.h), else "Velnor7.so" on the loader's path.
std::string ResolveModule(const std::optional<std::string>& option);

class Session {
public:
  // Failures of Init reach the caller as velnor::Exception; a bad
  // station.conf as UsageError.
  Session(const std::filesystem::path& station, const std::string& modulePath);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const Velnor7Api& Api() const { return module_->Api(); }
  const StationConfig& Config() const { return config_; }
  const StationPaths& Paths() const { return paths_; }
  // See StationDatabaseLocation.
  const std::string& Database() const { return database_; }

  // The number of rules the latest Init handed back.
  int RulesLoaded() const;
  // Init again (LoadFile true), as a host does to reload the rules.
  void Init();
  // Whether a command has run on this session: `init` as the first command
  // reports the session's own Init instead of repeating it.
  bool Used() const { return used_; }
  void MarkUsed() { used_ = true; }

private:
  StationPaths paths_;
  StationConfig config_;
  std::string database_;
  StationCallbacks callbacks_;
  std::unique_ptr<Velnor7Module> module_;
  Variant rules_;
  bool used_ = false;
};

}  // namespace velnor::station
