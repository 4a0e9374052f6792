/*
 * Opens the module with dlopen and binds each export by name into ModuleExports, which the rest of
 * the host reads through Exports(); the handle stays open until the object is destroyed. A failure
 * at either step closes any handle already opened and raises HostError carrying dlerror's text.
 */
#include "module_loader.h"

#include <dlfcn.h>

#include "errors.h"

namespace velnor::station {

namespace {

std::string LoaderError() {
  // dlerror gives the latest loader message, or null when none is pending.
  const char* error = dlerror();
  return error ? error : "unknown loader error";
}

template <typename Function>
void Bind(void* handle, Function& function, const char* name) {
  void* symbol = dlsym(handle, name);
  if (!symbol) throw HostError(std::string("the module has no export ") + name + ": " + LoaderError());
  function = reinterpret_cast<Function>(symbol);
}

}  // namespace

LoadedModule::LoadedModule(const std::string& path) {
  // RTLD_NOW resolves all of the module's symbols at load, so an unresolved dependency fails here
  // rather than at a later call; RTLD_LOCAL keeps those symbols out of the global namespace.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) throw HostError("cannot load the module " + path + ": " + LoaderError());
  try {
    Bind(handle_, exports_.Init, "Init");
    Bind(handle_, exports_.RegCallBack, "RegCallBack");
    Bind(handle_, exports_.ConfigDiscount, "ConfigDiscount");
    Bind(handle_, exports_.ConfigDiscountEx, "ConfigDiscountEx");
    Bind(handle_, exports_.GetDiscountEx, "GetDiscountEx");
    Bind(handle_, exports_.GetDiscountEx2, "GetDiscountEx2");
    Bind(handle_, exports_.GetDscPriceEx, "GetDscPriceEx");
    Bind(handle_, exports_.GetDscPriceEx2, "GetDscPriceEx2");
    Bind(handle_, exports_.GetLitreEx, "GetLitreEx");
    Bind(handle_, exports_.GetLitreEx2, "GetLitreEx2");
    Bind(handle_, exports_.GetLitreEx3, "GetLitreEx3");
    Bind(handle_, exports_.GetBonusEx, "GetBonusEx");
    Bind(handle_, exports_.GetBonusEx2, "GetBonusEx2");
    Bind(handle_, exports_.SaveBonusTable, "SaveBonusTable");
    Bind(handle_, exports_.SaveDscInfoEx2, "SaveDscInfoEx2");
    Bind(handle_, exports_.SaveDscInfoEx3, "SaveDscInfoEx3");
    Bind(handle_, exports_.CopyCnfFile, "CopyCnfFile");
  } catch (...) {
    // A throwing constructor never runs the destructor, so the handle is closed here before
    // rethrowing.
    dlclose(handle_);
    throw;
  }
}

LoadedModule::~LoadedModule() { dlclose(handle_); }

}  // namespace velnor::station
