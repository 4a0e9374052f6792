// SPDX-License-Identifier: MIT
// The configuration dialogs as the module's entry points see them: created
// for one configuration call over the two rule lists, shown modally, then
// partly released. The Qt dialogs implement this (module/); without them a
// configuration call reports that no configuration dialog is available.
#pragma once

#include <memory>
#include <string>

#include "engine/discount_list.h"

namespace velnor {

class ConfigDialogs {
public:
  virtual ~ConfigDialogs() = default;
  // Shows the main dialog modally; its save command writes `newFile`.
  // Failures raise.
  virtual void ShowModal(const std::string& newFile) = 0;
  // Frees the main dialog and the rule editor; the comparison dialog lives
  // until this object goes.
  virtual void ReleaseEditors() = 0;
};

class DialogFactory {
public:
  virtual ~DialogFactory() = default;
  // Creates the main dialog, the rule editor and the comparison dialog, in
  // this order, over the current and the new rule list.
  virtual std::unique_ptr<ConfigDialogs> Create(CDiscountList& current, CDiscountList& fresh) = 0;
};

// A factory whose dialogs fail to show, saying that this build of the module
// has none.
std::unique_ptr<DialogFactory> NewUnavailableDialogFactory();

}  // namespace velnor
