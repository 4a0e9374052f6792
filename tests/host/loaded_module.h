// SPDX-License-Identifier: MIT
// Velnor7.so as the tests load it: through the host's own loader
// (velnor7/module_loader.h), with the libraries the module brings along kept
// loaded for the whole run, so that only the module itself comes and goes
// (and libraries that leak a little on every load, as Qt's OpenMP runtime
// does, are loaded once).
#pragma once

#include <memory>

#include "velnor7/module_loader.h"

namespace velnor::hosttest {

// The path of the built module (given by the build).
const char* ModulePath();

class LoadedModule {
public:
  // Opens the module and binds every export; raises velnor::Exception with
  // the loader's message when the module or an export is missing.
  LoadedModule();

  const Velnor7Api& Api() const { return module_->Api(); }

  // Closes the module; true when it is no longer mapped in the process.
  bool Unload() { return module_->Unload(); }

private:
  std::unique_ptr<Velnor7Module> module_;
};

}  // namespace velnor::hosttest
