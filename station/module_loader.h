// Velnor7.so opened the way a cash-desk host opens it: dlopen by path and the
// 17 exports bound by name, each to the type the public header declares. The
// module is closed (dlclose) when the object goes.
#pragma once

#include <string>

#include "velnor7/velnor7.h"

namespace velnor::station {

struct ModuleExports {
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

class LoadedModule {
public:
  // A module that cannot be opened, or lacks an export, raises HostError with
  // the loader's message.
  explicit LoadedModule(const std::string& path);
  ~LoadedModule();
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  const ModuleExports& Exports() const { return exports_; }

private:
  void* handle_ = nullptr;
  ModuleExports exports_;
};

}  // namespace velnor::station
