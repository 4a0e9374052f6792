// SPDX-License-Identifier: MIT
// Start-up of the module: Init and RegCallBack.

#include "engine/record_name.h"
#include "host/module_api.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "support/log.h"
#include "velnor7/exception.h"

namespace velnor {
namespace {

// Init sets officeMode only when the host passes exactly this mode; any other value clears it.
constexpr int32_t kOfficeMode = 11111;

// Warns the operator in a task-modal, topmost box and then raises, so the Init that could not get
// the host's payment list fails.
[[noreturn]] void VersionConflict() {
  platform::ShowMessageBox(
      "Версия Velnor7.dll не совместима с версией Офисной программы\r"
      "Рекомендуется обновить Карвел Офис версии не ниже 8.10\r\r"
      "Сейчас вы можете вести обмен с АЗС, НЕ можете передавать скидки",
      "Конфликт версий!", platform::MbButtons::Ok, platform::MbIcon::None,
      platform::kMbTaskModal | platform::kMbTopMost);
  throw Exception("Конфликт версий!");
}

// The module registry key. Its opening is not a condition of start-up: when
// it fails, the sale records report why on use.
void OpenRegistryKey(ModuleState& state) {
  // The key, the store and the error are cleared first, so a failed reopen keeps no key from an
  // earlier Init and registryError speaks only of this attempt.
  state.registryKey.reset();
  state.registryStore.reset();
  state.registryError.clear();
  try {
    state.registryStore = platform::OpenSqliteRegistry(platform::RegistryPath());
    state.registryKey = state.registryStore->OpenKey(kModuleRegistryKey);
  } catch (const std::exception& e) {
    // A store that opened before OpenKey failed is dropped as well, so the key and its store are
    // either both set or both unset.
    state.registryKey.reset();
    state.registryStore.reset();
    state.registryError = e.what();
  }
}

}  // namespace

const CPayment& Catalogue(const ModuleState& state) { return state.context.Catalogue(); }

bool InitModule(ModuleState& state, bool loadFile, Variant* rules, int32_t mode,
                THostPrice priceProc, THostRequest requestProc) {
  StartLog(".LOG");
  HostContext& host = state.context;
  host.officeMode = mode == kOfficeMode;
  host.hostPrice = priceProc;
  host.hostRequest = requestProc;
  // The payment list is asked of the host only until one call gets it; a host that cannot answer
  // is treated as an incompatible version.
  if (!host.paymentList) {
    try {
      host.paymentList = host.RequestPaymentList();
    } catch (const std::exception&) {
      VersionConflict();
    }
  }
  // The catalogue is made once and lent to the context as a raw pointer, while the state keeps
  // ownership; every Init reloads it from the host.
  if (!state.catalogue) {
    state.catalogue = std::make_unique<CPayment>(host);
    host.catalogue = state.catalogue.get();
  }
  state.catalogue->ReloadFromHost();
  // Only this branch opens the registry key, so after an Init with the host's Variant sale totals
  // cannot be kept and RegistryKeyOf raises.
  if (loadFile) {
    state.currentRules.LoadFromFile(WindowsFile("cnf.INI"));
    if (rules) *rules = state.currentRules.ToVariant();
    OpenRegistryKey(state);
  } else {
    if (!rules) throw Exception("Init: no rule Variant was passed");
    state.currentRules.FromVariant(*rules);
  }
  return true;
}

void RegisterCallback(ModuleState& state, int32_t index, void* proc) {
  // Only index 0 is recognised; any other index is ignored, and the pointer is cast as it comes.
  if (index == 0) state.context.hostOwnPrice = reinterpret_cast<THostOwnPrice>(proc);
}

}  // namespace velnor
