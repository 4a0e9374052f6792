// SPDX-License-Identifier: MIT
// The module-wide state: what the exports work on, one per loaded module.
// The host calls every export on one thread, one call at a time, so the
// state has no locks. The loaded module's one instance, its dialog factory
// and the process-wide services beside it are assembled in module/module.cpp.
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
  // `dialogFactory` makes the configuration dialogs; without one, a
  // configuration call reports that no dialog is available.
  explicit ModuleState(std::unique_ptr<DialogFactory> dialogFactory = NewUnavailableDialogFactory());
  // Teardown order: the dialogs of the last configuration call and its new
  // rule list, then the dialog factory (which owns every widget it made),
  // the registry key and store, the rules in force, the catalogue.
  ~ModuleState();
  ModuleState(const ModuleState&) = delete;
  ModuleState& operator=(const ModuleState&) = delete;

  // Callbacks, host payment list, office mode, the moment sales are judged at.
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
  // Makes the dialogs of each configuration call; lives as long as the state.
  std::unique_ptr<DialogFactory> dialogFactory;
  // The configuration being prepared and the dialogs of the last
  // configuration call (its comparison dialog stays until the next call).
  std::unique_ptr<CDiscountList> newRules;
  std::unique_ptr<ConfigDialogs> dialogs;
};

// Makes the Windows directory when it is missing: a fresh installation has
// none, and the rule files the module creates or writes lie in it whether
// Init read them or took the host's rule Variant. A failure is left to the
// file operation that follows, which reports it in its own words.
void MakeWindowsDirectory();

// The path of a file in the Windows directory, as module text (CP1251); the
// directory is made first when missing.
std::string WindowsFile(const char* name);

}  // namespace velnor
