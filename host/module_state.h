// The module-wide state: one per loaded module, created at load and freed at
// unload. The host calls every export on one thread, one call at a time, so
// the state has no locks.
#pragma once

#include <memory>
#include <string>

#include "engine/discount_list.h"
#include "host/config_dialogs.h"
#include "platform/registry.h"
#include "support/host_context.h"
#include "support/payment_catalogue.h"

namespace velnor {

struct ModuleState {
  ModuleState();
  ~ModuleState();
  ModuleState(const ModuleState&) = delete;
  ModuleState& operator=(const ModuleState&) = delete;

  // Callbacks, host payment list, office mode, test clock.
  HostContext context;
  // Created by the first Init.
  std::unique_ptr<CPayment> catalogue;
  // The rules in force, which the queries use.
  CDiscountList currentRules{context};
  // The module registry key of the sale totals, opened by Init with LoadFile
  // true; registryError says why it could not be opened.
  std::unique_ptr<platform::RegistryStore> registryStore;
  std::unique_ptr<platform::RegistryKey> registryKey;
  std::string registryError;
  // The configuration being prepared and the dialogs of the last
  // configuration call (its comparison dialog stays until the next call).
  std::unique_ptr<CDiscountList> newRules;
  std::unique_ptr<ConfigDialogs> dialogs;
};

ModuleState& Module();

// The path of a file in the Windows directory, as module text (CP1251).
std::string WindowsFile(const char* name);

}  // namespace velnor
