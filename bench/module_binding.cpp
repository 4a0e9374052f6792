/*
 * Opens the library with dlopen, resolving every symbol at load time and keeping them out of the
 * global namespace, then binds each export through Bind. On any failure the handle is closed
 * before the exception propagates, and the destructor closes it otherwise.
 */
#include "bench/module_binding.h"

#include <dlfcn.h>

namespace velnor::bench {
namespace {

template <class Function>
void Bind(void* handle, const char* name, Function& function) {
  void* symbol = dlsym(handle, name);
  if (!symbol) throw Exception(std::string("Velnor7.so has no export ") + name);
  function = reinterpret_cast<Function>(symbol);
}

}  // namespace

ModuleBinding::ModuleBinding(const std::string& path) {
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) throw Exception("Cannot open the module " + path + ": " + dlerror());
  try {
    Bind(handle_, "Init", Init);
    Bind(handle_, "GetDiscountEx", GetDiscountEx);
    Bind(handle_, "GetDscPriceEx", GetDscPriceEx);
    Bind(handle_, "GetLitreEx2", GetLitreEx2);
    Bind(handle_, "SaveDscInfoEx2", SaveDscInfoEx2);
    Bind(handle_, "SaveBonusTable", SaveBonusTable);
  } catch (...) {
    // A throwing constructor never runs the destructor, so the handle would stay open without
    // this.
    dlclose(handle_);
    throw;
  }
}

ModuleBinding::~ModuleBinding() { dlclose(handle_); }

}  // namespace velnor::bench
