// SPDX-License-Identifier: MIT
// The fixture of the module's black-box tests. Each test gets a fresh
// Velnor7.so (opened in SetUp, closed in TearDown, which checks that it really
// left the process), its own Windows directory, registry store and database
// file (VELNOR_WINDIR, VELNOR_REGISTRY, VELNOR_DB_AZS), and a TestHost with
// the standard station's payment types:
//
//   code  name                position  kind
//   0     Наличные            0         0 rules
//   1     Платеж. терминал    1         1 own price
//   4     Ведомость +         2         3 rules with sub-types
//   5     Мерник              3         2 no discount
//
// Tests add payment types and prices before they call Init.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/loaded_module.h"
#include "host/registry_store.h"
#include "host/test_host.h"
#include "host/test_rules.h"
#include "temp_dir.h"
#include "velnor7/velnor7.h"

namespace velnor::hosttest {

class ModuleTest : public ::testing::Test {
public:
  static constexpr int32_t kCash = 0;
  static constexpr int32_t kTerminal = 1;
  static constexpr int32_t kStatement = 4;
  static constexpr int32_t kCan = 5;
  // List positions of those codes, as rules name them.
  static constexpr int32_t kCashPosition = 0;
  static constexpr int32_t kTerminalPosition = 1;
  static constexpr int32_t kStatementPosition = 2;

protected:
  void SetUp() override;
  void TearDown() override;

  // Init with LoadFile false and these rules.
  void InitWithRules(const std::vector<TestRule>& rules, THostPrice price = TestHost::PriceProc,
                     int32_t mode = 0);
  // Writes cnf.INI with these rules and calls Init with LoadFile true; the
  // rule Variant Init handed back.
  Variant InitWithRuleFile(const std::vector<TestRule>& rules,
                           THostPrice price = TestHost::PriceProc);

  std::filesystem::path WindowsPath(const std::string& name) const;
  std::filesystem::path RegistryPath() const;
  // A file path in CP1251, as the exports take it.
  static std::string ModuleText(const std::filesystem::path& path);
  RecordTotals Record(const std::string& stem) const { return ReadRecord(RegistryPath(), stem); }

  // Sets (or, with nullopt, removes) an environment variable until the end of
  // the test.
  void SetEnvironment(const std::string& name, const std::optional<std::string>& value);

  // Sale parameters.
  static Variant NoParams() { return Variant::Null(); }
  static Variant SubType(const std::string& name) { return Variant::ArrayOf({name}); }

  TestHost host;
  const Velnor7Api* api = nullptr;

private:
  testing::TempDir temp_;
  std::optional<LoadedModule> module_;
  std::vector<std::pair<std::string, std::optional<std::string>>> savedEnvironment_;
};

}  // namespace velnor::hosttest
