#include "host/module_state.h"

#include "platform/paths.h"

namespace velnor {
namespace {

// Constructed when the host loads the module, destroyed when it unloads it:
// the dialogs and the new list go first, then the registry key, the current
// rule list and the catalogue, in that order (reverse declaration order).
ModuleState module;

}  // namespace

ModuleState::ModuleState() = default;

ModuleState::~ModuleState() {
  dialogs.reset();
  newRules.reset();
  registryKey.reset();
  registryStore.reset();
  currentRules.Clear();
  catalogue.reset();
}

ModuleState& Module() { return module; }

std::string WindowsFile(const char* name) {
  return platform::ModuleTextFromPath(platform::WindowsDirectory() / name);
}

}  // namespace velnor
