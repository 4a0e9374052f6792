// SPDX-License-Identifier: MIT
#include "host/module_state.h"

#include <filesystem>
#include <system_error>

#include "platform/paths.h"

namespace velnor {

ModuleState::ModuleState(std::unique_ptr<DialogFactory> factory)
    : dialogFactory(std::move(factory)) {}

// The dialogs go before the new rule list they refer to and before the factory that owns their
// widgets, and the catalogue goes last, after everything else that was created alongside the
// context holding a pointer to it.
ModuleState::~ModuleState() {
  dialogs.reset();
  newRules.reset();
  dialogFactory.reset();
  registryKey.reset();
  registryStore.reset();
  currentRules.Clear();
  catalogue.reset();
}

void MakeWindowsDirectory() {
  std::error_code ignored;
  // When the directory already exists this does nothing, and the error code keeps any failure from
  // raising.
  std::filesystem::create_directories(platform::WindowsDirectory(), ignored);
}

std::string WindowsFile(const char* name) {
  MakeWindowsDirectory();
  return platform::ModuleTextFromPath(platform::WindowsDirectory() / name);
}

}  // namespace velnor
