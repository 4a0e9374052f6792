// The configuration entry points: the dialog over the current and a new rule
// list, and the copying or clearing of rule files.

#include "host/module_api.h"

namespace velnor {

bool Configure(ModuleState& state, const std::string& currentFile, const std::string& newFile) {
  // The previous call's dialogs refer to its new rule list: both go now.
  state.dialogs.reset();
  state.newRules = std::make_unique<CDiscountList>(state.context);
  state.currentRules.LoadFromFile(currentFile);
  state.newRules->LoadFromFile(newFile);
  state.dialogs = CurrentDialogFactory().Create(state.currentRules, *state.newRules);
  bool shown = true;
  try {
    state.dialogs->ShowModal(newFile);
  } catch (const std::exception&) {
    shown = false;
  }
  state.dialogs->ReleaseEditors();
  return shown;
}

void CopyRuleFile(ModuleState& state, const std::string& source, const std::string& dest,
                  bool eraseOnly) {
  CDiscountList rules(state.context);
  if (eraseOnly) {
    rules.LoadFromFile(dest);
    rules.ClearFile(dest);
  } else {
    rules.LoadFromFile(source);
    rules.SaveToFile(dest);
  }
}

}  // namespace velnor
