// Velnor7.so opened the way a cash-desk host opens it: dlopen by path, the 17
// exports bound by name with dlsym. Unload closes it and tells whether the
// module really left the process, so that the next load starts fresh.
#pragma once

#include "velnor7/velnor7.h"

namespace velnor::hosttest {

// The module's exports, typed as the public header declares them.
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

// The path of the built module (given by the build).
const char* ModulePath();

class LoadedModule {
public:
  // Opens the module and binds every export; raises std::runtime_error with
  // the loader's message when the module or an export is missing.
  LoadedModule();
  ~LoadedModule();
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  const Velnor7Api& Api() const { return api_; }

  // Closes the module; true when it is no longer mapped in the process.
  bool Unload();

private:
  void* handle_ = nullptr;
  Velnor7Api api_;
};

}  // namespace velnor::hosttest
