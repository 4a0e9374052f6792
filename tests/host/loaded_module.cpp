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
  module_ = std::make_unique<Velnor7Module>(ModulePath());
}

}  // namespace velnor::hosttest
