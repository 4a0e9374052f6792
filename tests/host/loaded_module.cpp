// SPDX-License-Identifier: MIT
#include "host/loaded_module.h"

namespace velnor::hosttest {

const char* ModulePath() { return VELNOR_MODULE_PATH; }

// The module is opened in the member initializer, so a load failure raises out of this constructor
// and no LoadedModule comes into being.
LoadedModule::LoadedModule()
    : module_(std::make_unique<Velnor7Module>(ModulePath(),
                                              Velnor7Module::Dependencies::kKeepLoaded)) {}

}  // namespace velnor::hosttest
