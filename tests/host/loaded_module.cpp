#include "host/loaded_module.h"

#include <dlfcn.h>
#include <link.h>

#include <set>
#include <stdexcept>
#include <string>

namespace velnor::hosttest {
namespace {

std::string LoaderError() {
  const char* error = dlerror();
  return error ? error : "unknown loader error";
}

template <typename Function>
void Bind(void* handle, Function& function, const char* name) {
  void* symbol = dlsym(handle, name);
  if (!symbol) throw std::runtime_error(std::string("export ") + name + ": " + LoaderError());
  function = reinterpret_cast<Function>(symbol);
}

std::set<std::string> LoadedObjects() {
  std::set<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        if (info->dlpi_name && *info->dlpi_name)
          static_cast<std::set<std::string>*>(data)->insert(info->dlpi_name);
        return 0;
      },
      &names);
  return names;
}

// The libraries the module brings along (Qt, SQLite, ...) stay loaded for
// the whole test run, as in a host that uses them itself: only Velnor7.so
// comes and goes, and libraries that leak a little on every load (Qt's
// OpenMP runtime does) are loaded once.
void KeepDependenciesLoaded() {
  static const bool done = [] {
    const std::set<std::string> before = LoadedObjects();
    void* module = dlopen(ModulePath(), RTLD_NOW | RTLD_LOCAL);
    if (!module) throw std::runtime_error("dlopen " + std::string(ModulePath()) + ": " + LoaderError());
    for (const std::string& name : LoadedObjects()) {
      if (before.count(name) || name == ModulePath()) continue;
      if (!dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE))
        throw std::runtime_error("dlopen " + name + ": " + LoaderError());
    }
    dlclose(module);
    return true;
  }();
  (void)done;
}

}  // namespace

const char* ModulePath() { return VELNOR_MODULE_PATH; }

LoadedModule::LoadedModule() {
  KeepDependenciesLoaded();
  handle_ = dlopen(ModulePath(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) throw std::runtime_error("dlopen " + std::string(ModulePath()) + ": " + LoaderError());
  try {
    Bind(handle_, api_.Init, "Init");
    Bind(handle_, api_.RegCallBack, "RegCallBack");
    Bind(handle_, api_.ConfigDiscount, "ConfigDiscount");
    Bind(handle_, api_.ConfigDiscountEx, "ConfigDiscountEx");
    Bind(handle_, api_.GetDiscountEx, "GetDiscountEx");
    Bind(handle_, api_.GetDiscountEx2, "GetDiscountEx2");
    Bind(handle_, api_.GetDscPriceEx, "GetDscPriceEx");
    Bind(handle_, api_.GetDscPriceEx2, "GetDscPriceEx2");
    Bind(handle_, api_.GetLitreEx, "GetLitreEx");
    Bind(handle_, api_.GetLitreEx2, "GetLitreEx2");
    Bind(handle_, api_.GetLitreEx3, "GetLitreEx3");
    Bind(handle_, api_.GetBonusEx, "GetBonusEx");
    Bind(handle_, api_.GetBonusEx2, "GetBonusEx2");
    Bind(handle_, api_.SaveBonusTable, "SaveBonusTable");
    Bind(handle_, api_.SaveDscInfoEx2, "SaveDscInfoEx2");
    Bind(handle_, api_.SaveDscInfoEx3, "SaveDscInfoEx3");
    Bind(handle_, api_.CopyCnfFile, "CopyCnfFile");
  } catch (...) {
    dlclose(handle_);
    throw;
  }
}

LoadedModule::~LoadedModule() {
  if (handle_) dlclose(handle_);
}

bool LoadedModule::Unload() {
  if (handle_) {
    dlclose(handle_);
    handle_ = nullptr;
    api_ = Velnor7Api{};
  }
  void* still = dlopen(ModulePath(), RTLD_NOW | RTLD_NOLOAD);
  if (!still) return true;
  dlclose(still);  // drops the reference NOLOAD took
  return false;
}

}  // namespace velnor::hosttest
