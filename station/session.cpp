// SPDX-License-Identifier: MIT
#include "station/session.h"

#include <stdlib.h>

#include <system_error>

#include "station/errors.h"
#include "postgres/uri.h"
#include "station/install_layout.h"
#include "station/station_database.h"

namespace velnor::station {

namespace fs = std::filesystem;

namespace {

constexpr int32_t kOfficeMode = 11111;

const char* Setting(const char* name) {
  const char* value = getenv(name);
  return value && *value ? value : nullptr;
}

void SetEnvironment(const char* name, const fs::path& value) {
  if (setenv(name, value.c_str(), 1) != 0)
    throw HostError(std::string("cannot set ") + name + " for the module");
}

}  // namespace

StationPaths::StationPaths(const fs::path& directory)
    : root(directory),
      conf(directory / "station.conf"),
      windows(directory / "windows"),
      registry(directory / "registry.db") {}

std::string StationDatabaseLocation(const fs::path& station, const StationConfig& config) {
  if (!config.Database()) return (station / "azs.db").string();
  // A URI, also one of a scheme no database here speaks (which Open refuses
  // without showing its password), is taken as written.
  if (postgres::HasScheme(*config.Database())) return *config.Database();
  return (station / *config.Database()).lexically_normal().string();
}

// A station is self-contained: the module finds everything in its directory,
// and reads the contracts from the host's own station database.
void PointAtStation(const StationPaths& paths, const std::string& database) {
  SetEnvironment("VELNOR_WINDIR", paths.windows);
  SetEnvironment("VELNOR_REGISTRY", paths.registry);
  SetEnvironment("VELNOR_DB_AZS", database);
}

fs::path ResolveStation(const std::optional<std::string>& option) {
  fs::path station;
  if (option) {
    station = *option;
  } else if (const char* fromEnvironment = Setting("VELNOR_STATION")) {
    station = fromEnvironment;
  } else {
    station = fs::current_path();
  }
  std::error_code error;
  if (!fs::is_directory(station, error))
    throw UsageError("the station directory " + station.string() + " does not exist");
  return fs::absolute(station).lexically_normal();
}

std::string ResolveModule(const std::optional<std::string>& option) {
  if (option) return *option;
  if (const char* fromEnvironment = Setting("VELNOR_MODULE")) return fromEnvironment;
  if (const std::optional<fs::path> own = OwnModule()) return own->string();
  return "Velnor7.so";
}

Session::Session(const fs::path& station, const std::string& modulePath)
    : paths_(station),
      config_(StationConfig::Load(paths_.conf)),
      database_(StationDatabaseLocation(paths_.root, config_)),
      callbacks_(config_) {
  PointAtStation(paths_, database_);
  // The libraries the module brings along stay when it is unloaded, as in a
  // host that uses them itself (Qt's OpenMP runtime leaks on every unload).
  module_ = std::make_unique<Velnor7Module>(modulePath, Velnor7Module::Dependencies::kKeepLoaded);
  Init();
  Api().RegCallBack(0, reinterpret_cast<void*>(&StationCallbacks::OwnPriceProc));
}

Session::~Session() { module_.reset(); }

void Session::Init() {
  rules_ = Variant();
  Api().Init(1, &rules_, config_.Office() ? kOfficeMode : 0, &StationCallbacks::PriceProc,
             &StationCallbacks::RequestProc);
}

int Session::RulesLoaded() const {
  return rules_.IsArray() ? static_cast<int>(rules_.Elements().size()) : 0;
}

}  // namespace velnor::station
