// SPDX-License-Identifier: MIT
// Loading Velnor7.so the way a host does: dlopen by path and the 17 exports
// bound by name. Header-only, so a host needs nothing beyond this directory
// and libvelnor_rtl.so.
//
//   velnor::Velnor7Module module("/opt/velnor7/Velnor7.so");
//   module.Api().Init(1, &rules, 0, &HostPrice, &HostRequest);
#pragma once

#include <dlfcn.h>
#include <link.h>

#include <set>
#include <string>

#include "velnor7/exception.h"
#include "velnor7/velnor7.h"

namespace velnor {

// The exports, typed as this header set declares them.
struct Velnor7Api {
  decltype(&::Init) Init = nullptr;
  decltype(&::RegCallBack) RegCallBack = nullptr;
  decltype(&::ConfigDiscount) ConfigDiscount = nullptr;
  decltype(&::ConfigDiscountEx) ConfigDiscountEx = nullptr;
  decltype(&::GetDiscountEx) GetDiscountEx = nullptr;
  decltype(&::GetDiscountEx2) GetDiscountEx2 = nullptr;
  decltype(&::GetDscPriceEx) GetDscPriceEx = nullptr;
  decltype(&::GetDscPriceEx2) GetDscPriceEx2 = nullptr;
  decltype(&::GetLitreEx) GetLitreEx = nullptr;
  decltype(&::GetLitreEx2) GetLitreEx2 = nullptr;
  decltype(&::GetLitreEx3) GetLitreEx3 = nullptr;
  decltype(&::GetBonusEx) GetBonusEx = nullptr;
  decltype(&::GetBonusEx2) GetBonusEx2 = nullptr;
  decltype(&::SaveBonusTable) SaveBonusTable = nullptr;
  decltype(&::SaveDscInfoEx2) SaveDscInfoEx2 = nullptr;
  decltype(&::SaveDscInfoEx3) SaveDscInfoEx3 = nullptr;
  decltype(&::CopyCnfFile) CopyCnfFile = nullptr;
};

class Velnor7Module {
public:
  // What happens to the libraries the module brings along (Qt, SQLite, ...)
  // when it is unloaded: they go with it, or they stay in the process as in a
  // host that uses them itself, so that only Velnor7.so comes and goes.
  enum class Dependencies { kUnloadWithModule, kKeepLoaded };

  // Opens the module and binds every export; raises Exception with the
  // loader's message when the file or an export cannot be found.
  explicit Velnor7Module(const std::string& path,
                         Dependencies dependencies = Dependencies::kUnloadWithModule)
      : path_(path) {
    const std::set<std::string> before = LoadedObjects();
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw Exception(std::string("Cannot load the module: ") + dlerror());
    if (dependencies == Dependencies::kKeepLoaded) KeepLoadedSince(before);
    try {
      Bind(api_.Init, "Init");
      Bind(api_.RegCallBack, "RegCallBack");
      Bind(api_.ConfigDiscount, "ConfigDiscount");
      Bind(api_.ConfigDiscountEx, "ConfigDiscountEx");
      Bind(api_.GetDiscountEx, "GetDiscountEx");
      Bind(api_.GetDiscountEx2, "GetDiscountEx2");
      Bind(api_.GetDscPriceEx, "GetDscPriceEx");
      Bind(api_.GetDscPriceEx2, "GetDscPriceEx2");
      Bind(api_.GetLitreEx, "GetLitreEx");
      Bind(api_.GetLitreEx2, "GetLitreEx2");
      Bind(api_.GetLitreEx3, "GetLitreEx3");
      Bind(api_.GetBonusEx, "GetBonusEx");
      Bind(api_.GetBonusEx2, "GetBonusEx2");
      Bind(api_.SaveBonusTable, "SaveBonusTable");
      Bind(api_.SaveDscInfoEx2, "SaveDscInfoEx2");
      Bind(api_.SaveDscInfoEx3, "SaveDscInfoEx3");
      Bind(api_.CopyCnfFile, "CopyCnfFile");
    } catch (...) {
      dlclose(handle_);
      throw;
    }
  }
  ~Velnor7Module() { Unload(); }
  Velnor7Module(const Velnor7Module&) = delete;
  Velnor7Module& operator=(const Velnor7Module&) = delete;

  const Velnor7Api& Api() const { return api_; }

  // Closes the module (the module's state is freed); true when it is no
  // longer mapped in the process, so a next load starts afresh.
  bool Unload() {
    if (!handle_) return true;
    dlclose(handle_);
    handle_ = nullptr;
    api_ = Velnor7Api{};
    void* still = dlopen(path_.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!still) return true;
    dlclose(still);
    return false;
  }

private:
  static std::set<std::string> LoadedObjects() {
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

  // Pins every library loaded since `before`, except the module itself.
  void KeepLoadedSince(const std::set<std::string>& before) {
    for (const std::string& name : LoadedObjects()) {
      if (before.count(name)) continue;
      void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD);
      if (!library) continue;
      const bool isModule = library == handle_;
      dlclose(library);
      if (!isModule) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
  }

  template <typename F>
  void Bind(F& slot, const char* name) {
    void* symbol = dlsym(handle_, name);
    if (!symbol) throw Exception(std::string("The module has no export ") + name);
    slot = reinterpret_cast<F>(symbol);
  }

  std::string path_;
  void* handle_ = nullptr;
  Velnor7Api api_;
};

}  // namespace velnor
