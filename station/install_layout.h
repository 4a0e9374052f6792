// SPDX-License-Identifier: MIT
// Where velnor-host finds what it did not get on its command line. Installed,
// it looks beside itself through the install layout (bin/../lib/<multiarch>/
// velnor7/Velnor7.so, bin/../share/velnor7/demo), so an installed tree works wherever
// it is unpacked; run from the build tree that made it, it takes the module
// that build made and the demo station in the sources. An installed program
// never reaches into a build tree, even one that still exists.
#pragma once

#include <filesystem>
#include <optional>

namespace velnor::station {

// The folder of the running program (/proc/self/exe), symbolic links resolved.
std::filesystem::path ProgramDirectory();

// True when the running program lies inside the build tree that made it.
bool RunningFromBuildTree();

// The module of this build or installation, when that file exists.
std::optional<std::filesystem::path> OwnModule();

// Where an installed tree keeps the module, from the program's folder
// ("../lib/x86_64-linux-gnu/velnor7/Velnor7.so").
const char* ModuleFromProgramDirectory();

// The project version, "MAJOR.MINOR.PATCH".
const char* Version();

}  // namespace velnor::station
