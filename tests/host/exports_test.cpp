// SPDX-License-Identifier: MIT
// The module as a file: what it exports and that every load starts fresh.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "host/module_test.h"

namespace velnor::hosttest {
namespace {

// The names of the defined dynamic symbols of a shared object.
std::set<std::string> DefinedDynamicSymbols(const std::string& file) {
  const std::string command = "nm -D --defined-only '" + file + "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string output;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0) << command;
  std::set<std::string> names;
  std::istringstream lines(output);
  for (std::string address, type, name; lines >> address >> type >> name;) names.insert(name);
  return names;
}

TEST(Velnor7FileTest, ExportsExactlyTheSeventeenNames) {
  const std::set<std::string> expected = {
      "Init",          "RegCallBack",    "ConfigDiscount", "ConfigDiscountEx", "GetDiscountEx",
      "GetDiscountEx2", "GetDscPriceEx", "GetDscPriceEx2", "GetLitreEx",       "GetLitreEx2",
      "GetLitreEx3",   "GetBonusEx",     "GetBonusEx2",    "SaveBonusTable",   "SaveDscInfoEx2",
      "SaveDscInfoEx3", "CopyCnfFile",
  };
  EXPECT_EQ(DefinedDynamicSymbols(ModulePath()), expected);
}

using FreshModuleTest = ModuleTest;

// Each load is a new module: nothing of an earlier test's Init survives, so a
// query before Init fails for want of the payment catalogue.
TEST_F(FreshModuleTest, AQueryBeforeInitFailsWithAnException) {
  const Variant params = NoParams();
  EXPECT_THROW(api->GetDiscountEx(kCash, 0, "A92", 10, &params), Exception);
  EXPECT_THROW(api->GetLitreEx(kCash, 0, "A92", 100, &params), Exception);
  EXPECT_TRUE(host.Calls().empty());
}

}  // namespace
}  // namespace velnor::hosttest
