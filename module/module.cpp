// SPDX-License-Identifier: MIT
#include "module/module.h"

#include "module/qt_dialog_factory.h"

namespace velnor {
namespace {

ModuleState module{NewQtDialogFactory()};

}  // namespace

ModuleState& Module() { return module; }

}  // namespace velnor
