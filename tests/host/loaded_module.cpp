#include "host/loaded_module.h"

#include <dlfcn.h>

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

}  // namespace

const char* ModulePath() { return VELNOR_MODULE_PATH; }

LoadedModule::LoadedModule() {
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
