// The configuration dialogs as the module's entry points see them: created
// for one configuration call over the two rule lists, shown modally, then
// partly released. The Qt dialogs implement this; without them the default
// factory reports that no configuration dialog is available.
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

// The factory in use; the default one's dialogs fail to show.
DialogFactory& CurrentDialogFactory();
// Installs a factory (nullptr restores the default); the caller keeps it alive.
void SetDialogFactory(DialogFactory* factory);

}  // namespace velnor
