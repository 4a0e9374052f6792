// SPDX-License-Identifier: MIT
#include "station/operator_context.h"

#include "station/module_text.h"

namespace velnor::station {

// config_ is set first because both the database location and the callbacks are derived from the
// loaded config. The callbacks are in place before Build, which sends host requests through them.
OperatorContext::OperatorContext(const std::filesystem::path& station) : paths_(station) {
  config_ = &ownConfig_.emplace(StationConfig::Load(paths_.conf));
  PointAtStation(paths_, StationDatabaseLocation(paths_.root, *config_));
  ownCallbacks_.emplace(*config_);
  Build();
}

OperatorContext::OperatorContext(const Session& session)
    : paths_(session.Paths()), config_(&session.Config()) {
  Build();
}

OperatorContext::~OperatorContext() = default;

// What Init does with the callbacks before it loads any rule.
void OperatorContext::Build() {
  // Both constructors install the same static procedures; they answer through whichever
  // StationCallbacks is the live one.
  host_.hostPrice = &StationCallbacks::PriceProc;
  host_.hostRequest = &StationCallbacks::RequestProc;
  host_.hostOwnPrice = &StationCallbacks::OwnPriceProc;
  host_.officeMode = config_->Office();
  // The catalogue is built over host_ and then linked back into it, so the reload that follows
  // runs with a complete HostContext.
  catalogue_ = std::make_unique<CPayment>(host_);
  host_.catalogue = catalogue_.get();
  catalogue_->ReloadFromHost();
}

std::string OperatorContext::RuleFile() const {
  return InputText((paths_.windows / "cnf.INI").string(), "the station directory");
}

}  // namespace velnor::station
