// SPDX-License-Identifier: MIT
// The configuration entry points: the dialog over the current and a new rule
// list, the copying or clearing of rule files, and the staged configuration
// that a final transfer puts in force.

#include <filesystem>
#include <fstream>
#include <system_error>

#include "host/module_api.h"
#include "platform/ini_file.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "support/log.h"
#include "velnor7/exception.h"

namespace velnor {
namespace {

namespace fs = std::filesystem;

// Loading a rule file creates it when missing and reads an unreadable one as
// empty, so a copy from such a file would wipe its destination.
bool IsReadableFile(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return false;
  return std::ifstream(path, std::ios::binary).good();
}

}  // namespace

bool Configure(ModuleState& state, const std::string& currentFile, const std::string& newFile) {
  MakeWindowsDirectory();
  // The previous call's dialogs refer to its new rule list: both go now.
  state.dialogs.reset();
  state.newRules = std::make_unique<CDiscountList>(state.context);
  state.currentRules.LoadFromFile(currentFile);
  state.newRules->LoadFromFile(newFile);
  state.dialogs = state.dialogFactory->Create(state.currentRules, *state.newRules);
  bool shown = true;
  try {
    state.dialogs->ShowModal(newFile);
  } catch (const std::exception&) {
    shown = false;
  }
  state.dialogs->ReleaseEditors();
  return shown;
}

// A copy reads the whole source before it writes: a source that is missing,
// unreadable or fails part-way (a read error, a rule that cannot be read)
// would otherwise hand Dest the rules read so far. Dest is then replaced in
// one rename, so a failure on either side leaves it as it was.
void CopyRuleFile(ModuleState& state, const std::string& source, const std::string& dest,
                  bool eraseOnly) {
  MakeWindowsDirectory();
  CDiscountList rules(state.context);
  if (eraseOnly) {
    rules.LoadFromFile(dest);
    rules.ClearFile(dest);
    return;
  }
  try {
    rules.ReadFromFile(source);
    rules.WriteToFile(dest);
  } catch (const std::exception& e) {
    throw Exception("CopyCnfFile from " + source + " to " + dest + ": " + e.what() + "; " + dest +
                    " is left as it is");
  }
}

void ApplyStagedConfiguration(ModuleState& state) {
  const std::string current = WindowsFile("cnf.INI");
  const fs::path currentPath = platform::PathFromModuleText(current);
  if (!platform::IniFile(currentPath).ReadBool("DISCOUNT_MAIN", "IsUpdate", false)) return;
  const fs::path stagedPath = currentPath.parent_path() / "NewBonus.ini";
  const std::string staged = platform::ModuleTextFromPath(stagedPath);
  if (!IsReadableFile(stagedPath)) {
    // The flag stays, so the first final transfer that finds the file applies it.
    const std::string text = "Новая конфигурация скидок не применена: файл " + staged +
                             " не найден или не читается. Действуют прежние скидки.";
    WriteLog(LogLevel::kError, text);
    platform::ShowMessageBox(text, "Бонусы и скидки", platform::MbButtons::Ok,
                             platform::MbIcon::Warning);
    return;
  }
  CopyRuleFile(state, staged, current, false);
  platform::IniFile updated(currentPath);
  updated.WriteInteger("DISCOUNT_MAIN", "IsUpdate", 0);
  updated.Save();
  state.currentRules.LoadFromFile(current);
}

}  // namespace velnor
