// SPDX-License-Identifier: MIT
#include "host/module_test.h"

#include <stdlib.h>

#include "velnor7/cp1251.h"

namespace velnor::hosttest {

// The Windows directory is created before VELNOR_WINDIR points at it, and the environment and
// payment types are all in place before module_.emplace() loads the module and api is taken from
// it.
void ModuleTest::SetUp() {
  std::filesystem::create_directory(temp_ / "windows");
  const std::pair<const char*, std::filesystem::path> settings[] = {
      {"VELNOR_WINDIR", temp_ / "windows"},
      {"VELNOR_REGISTRY", temp_ / "registry.db"},
      {"VELNOR_DB_AZS", temp_ / "azs.db"},
  };
  for (const auto& [name, value] : settings) SetEnvironment(name, value.string());
  // The order of the AddPayment calls sets each type's list position: cash 0, terminal 1,
  // statement 2 and can 3, which is why kStatementPosition is 2 though its code is 4; the last
  // argument is the kind.
  host.AddPayment(kCash, "Наличные", 0);
  host.AddPayment(kTerminal, "Платеж. терминал", 1);
  host.AddPayment(kStatement, "Ведомость +", 3);
  host.AddPayment(kCan, "Мерник", 2);
  module_.emplace();
  api = &module_->Api();
}

void ModuleTest::TearDown() {
  // api points into the module that is about to be unloaded, so it is cleared first.
  api = nullptr;
  // If SetUp failed before module_ was emplaced, there is nothing to unload, and that counts as
  // unloaded.
  const bool unloaded = !module_ || module_->Unload();
  module_.reset();
  // The earliest saved value is the one from before the test.
  for (auto it = savedEnvironment_.rbegin(); it != savedEnvironment_.rend(); ++it) {
    // A variable set in SetUp and again in a test has two entries; walking backwards writes the
    // test's saved value first and the pre-test value last.
    if (it->second) {
      setenv(it->first.c_str(), it->second->c_str(), 1);
    } else {
      unsetenv(it->first.c_str());
    }
  }
  // Checked only after the environment is restored, so a failed unload still leaves the process
  // environment as it was.
  EXPECT_TRUE(unloaded) << "Velnor7.so is still mapped after dlclose";
}

void ModuleTest::SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
  const char* previous = getenv(name.c_str());
  // The previous value is saved before any change, with nullopt for an unset variable; each call
  // adds an entry, even for a name already saved.
  savedEnvironment_.emplace_back(name, previous ? std::optional<std::string>(previous) : std::nullopt);
  if (value) {
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}

void ModuleTest::InitWithRules(const std::vector<TestRule>& rules, THostPrice price, int32_t mode) {
  // The first Init argument 0 makes the module take the rules from this Variant rather than a
  // file; ASSERT_TRUE ends only this helper, so callers go on after a failed Init.
  Variant variant = RulesVariant(rules);
  ASSERT_TRUE(api->Init(0, &variant, mode, price, TestHost::RequestProc));
}

Variant ModuleTest::InitWithRuleFile(const std::vector<TestRule>& rules, THostPrice price) {
  // The rule file lands in the test's own Windows directory, where the module reads cnf.INI when
  // Init's first argument is 1.
  testing::WriteFileBytes(WindowsPath("cnf.INI"), RuleFileText(rules));
  Variant handedBack;
  // EXPECT rather than ASSERT, so the Variant is returned even when Init fails, holding whatever
  // Init left in it.
  EXPECT_TRUE(api->Init(1, &handedBack, 0, price, TestHost::RequestProc));
  return handedBack;
}

std::filesystem::path ModuleTest::WindowsPath(const std::string& name) const {
  return temp_ / "windows" / name;
}

std::filesystem::path ModuleTest::RegistryPath() const { return temp_ / "registry.db"; }

std::string ModuleTest::ModuleText(const std::filesystem::path& path) {
  return Utf8ToCp1251(path.string());
}

}  // namespace velnor::hosttest
