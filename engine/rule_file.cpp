// SPDX-License-Identifier: MIT
// The rule file: an INI file with the section "DISCOUNT_MAIN" (rule count and
// format version) and one section "DISCOUNT_<i>" per rule, plus the rule's
// day-list section. Files of older installations are imported on load.

#include <algorithm>
#include <charconv>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/compare_time.h"
#include "engine/discount_list.h"
#include "engine/rule_file_rows.h"
#include "engine/shared_variants.h"
#include "engine/texts.h"
#include "platform/ini_file.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "velnor7/exception.h"
#include "velnor7/numtext.h"

namespace velnor {
namespace {

const char kMain[] = "DISCOUNT_MAIN";

std::string RuleSection(int index) { return "DISCOUNT_" + IntToStr(index); }

void ShowFileError(const char* prefix, const std::exception& error) {
  platform::ShowMessageBox(prefix + std::string(error.what()), "", platform::MbButtons::Ok,
                           platform::MbIcon::None, platform::kMbTopMost);
}

void CheckCount(int64_t count, int64_t limit, const std::string& what) {
  if (count > limit)
    throw Exception(what + " " + IntToStr(count) + " exceeds the limit of " + IntToStr(limit));
}

int64_t RowCount(const platform::IniSection& section, const std::string& name) {
  const int64_t rows = section.ReadInteger("DscCount", 0);
  CheckCount(rows, CDiscountList::kMaxRowsPerRule, "Row count of " + name);
  return rows;
}

// A sub-type condition as a rule holds it: a one-element array.
Variant SubTypeArray(const std::string& subType) { return Variant::ArrayOf({subType}); }

// `subTypes` and `tables` share the sub-type conditions and the row arrays
// among the file's rules; `rows` is room for a rule's rows while they are read.
std::unique_ptr<CDiscount> LoadRule(const platform::IniFile& ini, const std::string& name,
                                    SharedVariants& subTypes, ThresholdTables& tables,
                                    ThresholdRows::Rows& rows) {
  const platform::IniSection section = ini.Section(name);
  const int64_t rowCount = RowCount(section, name);
  auto rule = std::make_unique<CDiscount>();
  rule->m_Payment = static_cast<int32_t>(section.ReadInteger("DscPayment", 0));
  rule->m_Gsm = section.ReadString("DscGsm", "");
  if (rule->m_Gsm == "*") rule->m_Gsm = kAllText;
  rule->m_BegTime = section.ReadTime("DscBegTime", 0);
  rule->m_EndTime = section.ReadTime("DscEndTime", 0);
  rule->m_Days = static_cast<uint8_t>(section.ReadInteger(" DscDays", kAllWeekdays));
  rule->m_Enabled = section.ReadBool("DscEnabled", true);
  rule->m_Params = subTypes.For(section.ReadString("DscParams0", kAllText));
  rows.clear();
  for (const WrittenRow& row : ReadWrittenRows(section, rowCount))
    CDiscount::SetItemIn(rows, row.type, row.level, row.value);
  rule->m_Items = tables.For(rows);
  rule->m_DayList.LoadFromIni(ini, section, name);
  return rule;
}

// The path of an existing rule file; raises for a missing one or no file.
std::filesystem::path ExistingRuleFile(const std::string& fileName) {
  const std::filesystem::path path = platform::PathFromModuleText(fileName);
  if (!std::filesystem::is_regular_file(path))
    throw Exception("The rule file " + fileName + " does not exist or is no file");
  return path;
}

int64_t RuleCount(const platform::IniFile& ini) {
  const int64_t count = ini.ReadInteger(kMain, "DscCount", 0);
  CheckCount(count, CDiscountList::kMaxRules, "Rule count");
  return count;
}

void SaveRule(platform::IniFile& ini, const std::string& section, const CDiscount& rule) {
  ini.EraseSection(section);
  platform::IniSectionWriter out = ini.SectionWriter(section);
  out.WriteInteger("DscCount", static_cast<int64_t>(rule.m_Items.size()));
  out.WriteInteger("DscPayment", rule.m_Payment);
  out.WriteString("DscGsm", rule.m_Gsm);
  out.WriteString("DscParams0", rule.SubType().Value().ToString());
  out.WriteTime("DscBegTime", rule.m_BegTime);
  out.WriteTime("DscEndTime", rule.m_EndTime);
  out.WriteInteger(" DscDays", rule.m_Days);
  out.WriteBool("DscEnabled", rule.m_Enabled);
  for (size_t j = 0; j < rule.m_Items.size(); ++j) {
    const std::string n = IntToStr(static_cast<int64_t>(j));
    const CDiscountItem& row = rule.m_Items[j];
    out.WriteFloat("DscLevel" + n, row.m_Level);
    out.WriteFloat("DscValue" + n, row.m_Value);
    out.WriteInteger("DscType" + n, row.m_Type);
  }
  rule.m_DayList.SaveToIni(ini, section);
}

}  // namespace

// A missing rule file is created empty, so that the operator finds it.
void CDiscountList::LoadFromFile(const std::string& fileName) {
  Clear();
  try {
    const std::filesystem::path path = platform::PathFromModuleText(fileName);
    if (!std::filesystem::exists(path)) {
      std::ofstream created(path, std::ios::binary);
      if (!created) throw Exception("Cannot create the file " + fileName);
    }
    LoadRules(path);
  } catch (const std::exception& e) {
    ShowFileError("Ошибка при загрузке скидок: ", e);
  }
}

void CDiscountList::ReadFromFile(const std::string& fileName) {
  Clear();
  try {
    LoadRules(ExistingRuleFile(fileName));
  } catch (...) {
    Clear();
    throw;
  }
}

void CDiscountList::LoadRules(const std::filesystem::path& path) {
  const platform::IniFile ini(path);
  if (!ini.SectionExists(kMain)) {
    ImportLegacy(ini);
    return;
  }
  const int64_t count = RuleCount(ini);
  SharedVariants subTypes(SubTypeArray);
  ThresholdTables tables;
  ThresholdRows::Rows rows;
  for (int64_t i = 0; i < count; ++i)
    Append(LoadRule(ini, RuleSection(static_cast<int>(i)), subTypes, tables, rows));
  if (!ini.ValueExists(kMain, "Version")) ImportContracts();
}

// The whole configuration is built in memory and saved through IniFile::Save
// (a temporary file beside the file, renamed over it): a failure at any rule
// leaves the file as it was.
void CDiscountList::WriteToFile(const std::string& fileName) const {
  platform::IniFile ini(platform::PathFromModuleText(fileName), platform::IniFile::Growth::kRewrite);
  ini.EraseSection(kMain);
  platform::IniSectionWriter main = ini.SectionWriter(kMain);
  main.WriteInteger("DscCount", Count());
  main.WriteInteger("Version", 2);
  for (int i = 0; i < Count(); ++i) SaveRule(ini, RuleSection(i), *m_Discount[static_cast<size_t>(i)]);
  ini.Save();
}

void CDiscountList::SaveToFile(const std::string& fileName) const {
  try {
    WriteToFile(fileName);
  } catch (const std::exception& e) {
    ShowFileError("Ошибка при сохранении скидок: ", e);
  }
}

void CDiscountList::ClearFile(const std::string& fileName) const {
  try {
    platform::IniFile ini(platform::PathFromModuleText(fileName));
    ini.EraseSection(kMain);
    for (int i = 0; i < Count(); ++i) {
      ini.EraseSection(RuleSection(i));
      ini.EraseSection(RuleSection(i) + "_Days");
    }
    ini.Save();
  } catch (const std::exception& e) {
    ShowFileError("Ошибка отчистки файла: ", e);
  }
}

std::vector<WrittenRow> ReadWrittenRows(const platform::IniSection& section, int64_t count) {
  std::vector<WrittenRow> rows;
  rows.reserve(static_cast<size_t>(std::max<int64_t>(count, 0)));
  // The keys of each row, their stems kept and only the number written anew.
  std::string level = "DscLevel", value = "DscValue", type = "DscType";
  for (int64_t j = 0; j < count; ++j) {
    char digits[24];
    const std::string_view n(digits, static_cast<size_t>(std::to_chars(digits, std::end(digits), j).ptr - digits));
    level.replace(8, std::string::npos, n);
    value.replace(8, std::string::npos, n);
    type.replace(7, std::string::npos, n);
    rows.push_back({section.ReadFloat(level, 0), section.ReadFloat(value, -1),
                    static_cast<uint8_t>(section.ReadInteger(type, -1))});
  }
  return rows;
}

std::vector<std::vector<WrittenRow>> ReadRuleFileRows(const std::string& fileName) {
  const platform::IniFile ini(ExistingRuleFile(fileName));
  std::vector<std::vector<WrittenRow>> rules;
  if (!ini.SectionExists(kMain)) return rules;
  const int64_t count = RuleCount(ini);
  for (int64_t i = 0; i < count; ++i) {
    const std::string name = RuleSection(static_cast<int>(i));
    const platform::IniSection section = ini.Section(name);
    rules.push_back(ReadWrittenRows(section, RowCount(section, name)));
  }
  return rules;
}

}  // namespace velnor
