// SPDX-License-Identifier: MIT
#include "host/config_dialogs.h"

#include "velnor7/exception.h"

namespace velnor {
namespace {

// A build without configuration dialogs: showing always raises, which Configure turns into a false
// result, and releasing has nothing to free.
class NoDialogs : public ConfigDialogs {
public:
  void ShowModal(const std::string&) override {
    throw Exception("No configuration dialog is available in this build of the module");
  }
  void ReleaseEditors() override {}
};

class NoDialogFactory : public DialogFactory {
public:
  // Both rule lists are ignored, since these dialogs never show them.
  std::unique_ptr<ConfigDialogs> Create(CDiscountList&, CDiscountList&) override {
    return std::make_unique<NoDialogs>();
  }
};

}  // namespace

std::unique_ptr<DialogFactory> NewUnavailableDialogFactory() {
  return std::make_unique<NoDialogFactory>();
}

}  // namespace velnor
