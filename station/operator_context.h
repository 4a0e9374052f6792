// SPDX-License-Identifier: MIT
// The host data of a station as the engine sees it, for the operator tools of
// velnor-host (the rule check, the sales forecast). These run the engine's own
// rule matching inside velnor-host instead of through the module's exports,
// so velnor-host links the engine library as well as loading Velnor7.so.
//
// The HostContext built here answers through the very callbacks velnor-host
// registers with the module (StationCallbacks: HostPrice, HostRequest,
// HostOwnPrice) and holds what Init builds from them: office mode from
// station.conf, the host payment list of request 57 and a payment catalogue
// refreshed by requests 23 and 24 (not in office mode). The engine's database
// alias "azs" is pointed at the station database, as for the module. So a rule
// list made over Host() sees exactly the host data the module sees.
//
//   OperatorContext context(ResolveStation(options.station));
//   CDiscountList rules(context.Host());
//   rules.ReadFromFile(context.RuleFile());
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "station/host_callbacks.h"
#include "station/session.h"
#include "station/station_config.h"
#include "support/host_context.h"
#include "support/payment_catalogue.h"

namespace velnor::station {

class OperatorContext {
public:
  // A station of its own, with no module loaded: reads station.conf and
  // answers the callbacks itself, so no Session may live beside it (one
  // station answers at a time; the second raises). Writes no file. A bad
  // station.conf raises UsageError; a failing request 57 velnor::Exception.
  // Requests 23 and 24 that fail are reported as the module reports them
  // (a message box, on stderr without a GUI), the catalogue then keeping the
  // kinds of the payment codes.
  explicit OperatorContext(const std::filesystem::path& station);
  // Beside a loaded session, whose callbacks answer: the engine and the
  // module then share the host data. The session must outlive this object.
  explicit OperatorContext(const Session& session);
  ~OperatorContext();
  OperatorContext(const OperatorContext&) = delete;
  OperatorContext& operator=(const OperatorContext&) = delete;

  // The engine's view of the host. Its clock is the system clock; a tool may
  // set another (or a test clock) for its own rule lists. It lives as long as
  // this object; rule lists made over it must go first.
  HostContext& Host() { return host_; }
  const StationConfig& Config() const { return *config_; }
  const StationPaths& Paths() const { return paths_; }
  // The station's rule file in force, windows/cnf.INI, as the engine names
  // files (CP1251).
  std::string RuleFile() const;

private:
  void Build();

  StationPaths paths_;
  std::optional<StationConfig> ownConfig_;
  std::optional<StationCallbacks> ownCallbacks_;
  const StationConfig* config_ = nullptr;
  HostContext host_;
  std::unique_ptr<CPayment> catalogue_;
};

}  // namespace velnor::station
