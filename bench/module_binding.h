// Velnor7.so opened by path and its exports bound by name, as a cash-desk
// host does it. Only the exports the benchmarks call are bound.
#pragma once

#include <string>

#include "velnor7/velnor7.h"

namespace velnor::bench {

struct ModuleBinding {
  // Opens the module; raises velnor::Exception with dlerror's text when the
  // file or one of the names cannot be found.
  explicit ModuleBinding(const std::string& path);
  ~ModuleBinding();
  ModuleBinding(const ModuleBinding&) = delete;
  ModuleBinding& operator=(const ModuleBinding&) = delete;

  decltype(&::Init) Init = nullptr;
  decltype(&::GetDiscountEx) GetDiscountEx = nullptr;
  decltype(&::GetDscPriceEx) GetDscPriceEx = nullptr;
  decltype(&::GetLitreEx2) GetLitreEx2 = nullptr;
  decltype(&::SaveDscInfoEx2) SaveDscInfoEx2 = nullptr;
  decltype(&::SaveBonusTable) SaveBonusTable = nullptr;

private:
  void* handle_ = nullptr;
};

}  // namespace velnor::bench
