#include "host/module_state.h"

#include "platform/paths.h"

namespace velnor {

ModuleState::ModuleState(std::unique_ptr<DialogFactory> factory)
    : dialogFactory(std::move(factory)) {}

ModuleState::~ModuleState() {
  dialogs.reset();
  newRules.reset();
  dialogFactory.reset();
  registryKey.reset();
  registryStore.reset();
  currentRules.Clear();
  catalogue.reset();
}

std::string WindowsFile(const char* name) {
  return platform::ModuleTextFromPath(platform::WindowsDirectory() / name);
}

}  // namespace velnor
