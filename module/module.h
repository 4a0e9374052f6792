// SPDX-License-Identifier: MIT
// The loaded module: the one ModuleState of this process, assembled with the
// Qt dialogs as its dialog factory. It is built when the host loads
// Velnor7.so and destroyed when the host unloads it, in the order that
// ModuleState's destructor writes down (the dialogs of the last call, the
// new rule list, the Qt dialog factory with every widget and the module's own
// QApplication, the registry, the rules in force, the catalogue).
//
// Two process-wide services live beside it, each with an owner of its own:
//   - the log (support/log.h, ModuleLog): a function-local static, started by
//     every Init; destroyed at unload before the state, and nothing in the
//     state's teardown writes to it;
//   - the message-box implementation (platform/message_box.h): the Qt dialog
//     factory installs its boxes when the state is built and puts back the
//     previous ones when it is destroyed.
#pragma once

#include "host/module_state.h"

namespace velnor {

ModuleState& Module();

}  // namespace velnor
