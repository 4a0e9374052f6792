// SPDX-License-Identifier: MIT
// The configuration entry points: ConfigDiscount, ConfigDiscountEx and
// CopyCnfFile.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/failing_reads.h"
#include "host/module_test.h"
#include "host/stderr_capture.h"

namespace velnor::hosttest {
namespace {

class ConfigurationTest : public ModuleTest {
protected:
  // No display: the configuration dialog cannot be shown, so the calls end
  // instead of waiting for an operator.
  void SetUp() override {
    ModuleTest::SetUp();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
      SetEnvironment(name, std::nullopt);
  }
  std::string FileText(const std::string& name) const {
    return testing::ReadFileBytes(WindowsPath(name));
  }
  void WriteFile(const std::string& name, const std::string& text) const {
    testing::WriteFileBytes(WindowsPath(name), text);
  }
  std::string Path(const std::string& name) const { return ModuleText(WindowsPath(name)); }
  long double CashDiscount() {
    const Variant params = NoParams();
    return api->GetDiscountEx(kCash, 0, "A92", 10, &params);
  }
};

// Whatever the format of the source, the destination receives its rules in
// the current format.
TEST_F(ConfigurationTest, CopyWritesTheSourceRulesInTheCurrentFormat) {
  InitWithRules({});
  WriteFile("old.ini", "[Skidka0]\r\nCount=1\r\nItem0Porog=0\r\nItem0Skidka=0.05\r\n");
  api->CopyCnfFile(Path("old.ini").c_str(), Path("cnf.INI").c_str(), 0);
  EXPECT_NE(FileText("cnf.INI").find("Version=2"), std::string::npos);

  Variant rules;
  ASSERT_TRUE(api->Init(1, &rules, 0, TestHost::PriceProc, TestHost::RequestProc));
  ASSERT_EQ(rules.HighBound(), 0);
  EXPECT_EQ(rules[0][0].ToInt32(), kCashPosition);
  EXPECT_EQ(rules[0][1].ToString(), "ВСЕ");
  EXPECT_EQ(rules[0][5][0][1].ToDouble(), 5);
  EXPECT_EQ(rules[0][5][0][2].ToInt32(), kPercent);
  EXPECT_EQ(CashDiscount(), 5);
}

// A copy whose source cannot be read would wipe the destination's rules: it
// raises instead and touches no file.
TEST_F(ConfigurationTest, CopyFromASourceThatCannotBeReadRaisesAndKeepsTheDestination) {
  InitWithRules({});
  const std::string rules = RuleFileText({{.rows = {{0, 5, kPercent}}}});
  WriteFile("cnf.INI", rules);
  std::filesystem::create_directory(WindowsPath("folder.ini"));
  for (const char* source : {"missing.ini", "folder.ini"}) {
    SCOPED_TRACE(source);
    try {
      api->CopyCnfFile(Path(source).c_str(), Path("cnf.INI").c_str(), 0);
      ADD_FAILURE() << "copied";
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find(Path(source)), std::string::npos) << e.what();
    }
    EXPECT_EQ(FileText("cnf.INI"), rules);
  }
  EXPECT_FALSE(std::filesystem::exists(WindowsPath("missing.ini")));
}

// A source that fails part-way would hand the destination the rules read so
// far (none after a read error, three of five when the fourth cannot be
// read): the copy raises, naming both files, and the destination keeps its
// bytes; no temporary file is left beside it.
TEST_F(ConfigurationTest, CopyFromASourceThatFailsPartWayKeepsTheDestination) {
  InitWithRules({});
  const std::string kept = RuleFileText({{.rows = {{0, 5, kPercent}}}});
  const std::string five =
      RuleFileText(std::vector<TestRule>(5, TestRule{.rows = {{0, 7, kPercent}}}));
  const std::string brokenAtTheFourth = [&] {
    std::string text = five;
    const std::string rows = "[DISCOUNT_3]\r\nDscCount=1\r\n";
    return text.replace(text.find(rows), rows.size(), "[DISCOUNT_3]\r\nDscCount=10001\r\n");
  }();
  const struct {
    const char* fault;
    std::string source;
    off_t goodBytes;  // read before the disk fails; -1: it never does
    const char* why;
  } cases[] = {
      {"a read error after 100 bytes", five, 100, "Input/output error"},
      {"the fourth rule cannot be read", brokenAtTheFourth, -1,
       "Row count of DISCOUNT_3 10001 exceeds the limit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    WriteFile("cnf.INI", kept);
    WriteFile("source.ini", c.source);
    std::optional<FailingReads> disk;
    if (c.goodBytes >= 0) disk.emplace(WindowsPath("source.ini"), c.goodBytes);
    StderrCapture boxes;
    try {
      api->CopyCnfFile(Path("source.ini").c_str(), Path("cnf.INI").c_str(), 0);
      ADD_FAILURE() << "copied";
    } catch (const Exception& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.why), std::string::npos) << message;
      EXPECT_NE(message.find(Path("source.ini")), std::string::npos) << message;
      EXPECT_NE(message.find(Path("cnf.INI") + " is left as it is"), std::string::npos) << message;
    }
    if (disk) {
      EXPECT_GT(disk->Failures(), 0);
    }
    disk.reset();
    EXPECT_EQ(FileText("cnf.INI"), kept);
    EXPECT_EQ(boxes.Text().find('['), std::string::npos) << boxes.Text();  // no message box
    for (const auto& entry : std::filesystem::directory_iterator(WindowsPath("")))
      EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
}

// Init with the host's rule Variant leaves the Windows directory where it is
// not; the configuration entry points make it when they need it.
TEST_F(ConfigurationTest, AfterInitFromTheHostsVariantTheEntryPointsMakeTheWindowsDirectory) {
  const std::string rules = RuleFileText({{.payment = kCashPosition, .rows = {{0, 7, kPercent}}}});
  const std::filesystem::path elsewhere = WindowsPath("").parent_path().parent_path() / "rules.ini";
  testing::WriteFileBytes(elsewhere, rules);
  const struct {
    const char* entry;
    std::function<void()> call;
  } cases[] = {
      {"ConfigDiscount", [&] { EXPECT_EQ(api->ConfigDiscount(0), 0); }},
      {"CopyCnfFile", [&] {
         api->CopyCnfFile(ModuleText(elsewhere).c_str(), Path("cnf.INI").c_str(), 0);
         EXPECT_NE(FileText("cnf.INI").find("DscCount=1"), std::string::npos);
       }},
      {"ConfigDiscountEx", [&] {
         EXPECT_EQ(api->ConfigDiscountEx(0, Path("cnf.INI").c_str(), Path("new.ini").c_str()), 0);
         EXPECT_TRUE(std::filesystem::exists(WindowsPath("new.ini")));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    std::filesystem::remove_all(WindowsPath(""));
    InitWithRules({});
    ASSERT_FALSE(std::filesystem::exists(WindowsPath("")));
    StderrCapture boxes;
    c.call();
    EXPECT_TRUE(std::filesystem::exists(WindowsPath("cnf.INI")));
    EXPECT_EQ(boxes.Text().find('['), std::string::npos) << boxes.Text();  // no message box
  }
}

// Erasing removes the main section and the sections of the rules the file
// holds, day lists included; the source is not used and other sections stay.
TEST_F(ConfigurationTest, EraseOnlyClearsTheRuleSectionsOfTheDestination) {
  InitWithRules({});
  std::vector<TestRule> five(5, TestRule{.rows = {{0, 5, kPercent}},
                                         .dayListEnabled = true,
                                         .dates = {{8, 3, true}}});
  WriteFile("dest.ini", RuleFileText(five) + "[Other]\r\nKey=1\r\n");
  api->CopyCnfFile(Path("unused.ini").c_str(), Path("dest.ini").c_str(), 1);
  const std::string text = FileText("dest.ini");
  EXPECT_EQ(text.find("DISCOUNT_"), std::string::npos) << text;
  EXPECT_NE(text.find("[Other]"), std::string::npos) << text;
  EXPECT_NE(text.find("Key=1"), std::string::npos) << text;
  EXPECT_FALSE(std::filesystem::exists(WindowsPath("unused.ini")));
}

// Without a dialog to show the call fails, but only after it reloaded the
// rules in force from the current file (a missing file is created empty).
// The failure shows no message box.
TEST_F(ConfigurationTest, ConfigDiscountExReloadsTheCurrentRulesAndFails) {
  InitWithRules({{.payment = kCashPosition, .rows = {{0, 5, kPercent}}}});
  WriteFile("current.ini", RuleFileText({{.payment = kCashPosition, .rows = {{0, 7, kPercent}}}}));
  StderrCapture boxes;
  EXPECT_EQ(api->ConfigDiscountEx(0, Path("current.ini").c_str(), Path("new.ini").c_str()), 0);
  EXPECT_EQ(CashDiscount(), 7);
  EXPECT_TRUE(std::filesystem::exists(WindowsPath("new.ini")));

  EXPECT_EQ(api->ConfigDiscountEx(0, Path("absent.ini").c_str(), Path("new.ini").c_str()), 0);
  ASSERT_TRUE(std::filesystem::exists(WindowsPath("absent.ini")));
  EXPECT_EQ(std::filesystem::file_size(WindowsPath("absent.ini")), 0u);
  EXPECT_EQ(CashDiscount(), 0);
  EXPECT_EQ(boxes.Text().find('['), std::string::npos) << boxes.Text();
}

TEST_F(ConfigurationTest, ConfigDiscountUsesCnfIni) {
  InitWithRules({{.payment = kCashPosition, .rows = {{0, 5, kPercent}}}});
  EXPECT_EQ(api->ConfigDiscount(0), 0);
  ASSERT_TRUE(std::filesystem::exists(WindowsPath("cnf.INI")));
  EXPECT_EQ(CashDiscount(), 0);

  WriteFile("cnf.INI", RuleFileText({{.payment = kCashPosition, .rows = {{0, 7, kPercent}}}}));
  EXPECT_EQ(api->ConfigDiscount(0), 0);
  EXPECT_EQ(CashDiscount(), 7);
}

}  // namespace
}  // namespace velnor::hosttest
