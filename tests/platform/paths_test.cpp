// SPDX-License-Identifier: MIT
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "environment.h"
#include "temp_dir.h"
#include "velnor7/exception.h"

namespace velnor::platform {
namespace {

namespace fs = std::filesystem;
using velnor::testing::Environment;

// UTF-8 text of a u8 literal (u8 literals are not affected by the CP1251
// execution character set of the tests).
std::string Utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

struct WindowsDirectoryCase {
  const char* name;
  const char* windir;
  const char* xdgDataHome;
  const char* home;
  const char* expected;
};

class WindowsDirectoryTest : public ::testing::TestWithParam<WindowsDirectoryCase> {};

TEST_P(WindowsDirectoryTest, FromEnvironmentOrDefault) {
  const WindowsDirectoryCase& c = GetParam();
  Environment env;
  env.Set("VELNOR_WINDIR", c.windir).Set("XDG_DATA_HOME", c.xdgDataHome).Set("HOME", c.home);
  EXPECT_EQ(WindowsDirectory(), fs::path(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsDirectoryTest,
    ::testing::Values(
        WindowsDirectoryCase{"Override", "/srv/azs/windows", "/xdg", "/home/op", "/srv/azs/windows"},
        WindowsDirectoryCase{"EmptyOverrideIsUnset", "", "/xdg", "/home/op",
                             "/xdg/velnor7/windows"},
        WindowsDirectoryCase{"XdgDataHome", nullptr, "/xdg", "/home/op", "/xdg/velnor7/windows"},
        WindowsDirectoryCase{"RelativeXdgIsIgnored", nullptr, "data", "/home/op",
                             "/home/op/.local/share/velnor7/windows"},
        WindowsDirectoryCase{"Home", nullptr, nullptr, "/home/op",
                             "/home/op/.local/share/velnor7/windows"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Paths, RegistryBesideTheWindowsDirectory) {
  Environment env;
  env.Set("VELNOR_REGISTRY", nullptr).Set("VELNOR_WINDIR", "/srv/azs/windows");
  EXPECT_EQ(RegistryPath(), fs::path("/srv/azs/registry.db"));
  env.Set("VELNOR_WINDIR", "/srv/azs/windows/");
  EXPECT_EQ(RegistryPath(), fs::path("/srv/azs/registry.db"));
  env.Set("VELNOR_REGISTRY", "/var/lib/velnor/keys.db");
  EXPECT_EQ(RegistryPath(), fs::path("/var/lib/velnor/keys.db"));
}

TEST(Paths, AzsDatabase) {
  Environment env;
  env.Set("VELNOR_DB_AZS", nullptr).Set("VELNOR_WINDIR", "/srv/azs/windows");
  EXPECT_EQ(AliasDatabasePath("azs"), fs::path("/srv/azs/windows/azs.db"));
  EXPECT_EQ(AliasDatabasePath("AZS"), fs::path("/srv/azs/windows/azs.db"));
  env.Set("VELNOR_DB_AZS", "/srv/office/station.db");
  EXPECT_EQ(AliasDatabasePath("azs"), fs::path("/srv/office/station.db"));
}

TEST(Paths, UnknownAliasRaises) {
  for (const char* alias : {"", "office", "azs2"}) {
    try {
      AliasDatabasePath(alias);
      FAIL() << alias;
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find("'" + std::string(alias) + "'"), std::string::npos)
          << e.what();
    }
  }
}

TEST(Paths, HostProgramIsTheRunningExecutable) {
  const fs::path program = HostProgramPath();
  EXPECT_TRUE(program.is_absolute());
  EXPECT_EQ(program.filename(), "platform_tests");
  EXPECT_TRUE(fs::is_regular_file(program));
}

TEST(Paths, ModuleTextConvertsBetweenCp1251AndUtf8) {
  const struct {
    std::string cp1251;
    std::string utf8;
  } cases[] = {
      {"cnf.INI", "cnf.INI"},
      {"Скидки на топливо.ini", Utf8(u8"Скидки на топливо.ini")},
      {"/srv/АЗС №1/NewBonus.ini", Utf8(u8"/srv/АЗС №1/NewBonus.ini")},
      {"Ёлка ёж", Utf8(u8"Ёлка ёж")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathFromModuleText(c.cp1251).native(), c.utf8);
    EXPECT_EQ(ModuleTextFromPath(fs::path(c.utf8)), c.cp1251);
  }
}

TEST(Paths, CyrillicFileNameRoundTripsThroughTheFileSystem) {
  testing::TempDir dir;
  const std::string name = "Правила №2.ini";  // CP1251
  testing::WriteFileBytes(dir.Path() / PathFromModuleText(name), "[Payments]\r\n");

  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path()))
    names.push_back(entry.path().filename().native());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], Utf8(u8"Правила №2.ini"));
  EXPECT_EQ(ModuleTextFromPath(names[0]), name);
}

TEST(Paths, NameOutsideCp1251Raises) {
  const fs::path japanese = Utf8(u8"日本.ini");  // kept out of the macro's text
  EXPECT_THROW(ModuleTextFromPath(japanese), Exception);
  EXPECT_THROW(ModuleTextFromPath(fs::path("bad\xC3(.ini")), Exception);
}

}  // namespace
}  // namespace velnor::platform
