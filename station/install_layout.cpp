// SPDX-License-Identifier: MIT
#include "station/install_layout.h"

#include "station/demo_station.h"

#include <system_error>

// The build defines these; the fallbacks keep a stray compile working.
#ifndef VELNOR_BUILD_DIR
#define VELNOR_BUILD_DIR ""
#endif
#ifndef VELNOR_BUILT_MODULE
#define VELNOR_BUILT_MODULE ""
#endif
#ifndef VELNOR_DEMO_SOURCE
#define VELNOR_DEMO_SOURCE "demo"
#endif
#ifndef VELNOR_MODULE_FROM_BINDIR
#define VELNOR_MODULE_FROM_BINDIR "../lib/velnor7/Velnor7.so"
#endif
#ifndef VELNOR_DEMO_FROM_BINDIR
#define VELNOR_DEMO_FROM_BINDIR "../share/velnor7/demo"
#endif
#ifndef VELNOR_VERSION
#define VELNOR_VERSION "0.0.0"
#endif

namespace velnor::station {

namespace fs = std::filesystem;

fs::path ProgramDirectory() {
  std::error_code error;
  const fs::path program = fs::canonical("/proc/self/exe", error);
  // When /proc/self/exe cannot be resolved, the current directory stands in; if that also fails,
  // the result is an empty path.
  return error ? fs::current_path(error) : program.parent_path();
}

bool RunningFromBuildTree() {
  const fs::path built = VELNOR_BUILD_DIR;
  if (built.empty()) return false;
  std::error_code error;
  const fs::path buildTree = fs::canonical(built, error);
  if (error) return false;
  // With build tree /src/build and the program in /src/build/station, inside is "station"; from
  // /usr/bin it is "../../usr/bin" and the test fails, as it does for an empty result.
  const fs::path inside = ProgramDirectory().lexically_relative(buildTree);
  return !inside.empty() && *inside.begin() != "..";
}

std::optional<fs::path> OwnModule() {
  // Installed, the module path is built from the program directory: /opt/v/bin with the fallback
  // gives /opt/v/lib/velnor7/Velnor7.so after normalising.
  const fs::path module = RunningFromBuildTree()
                              ? fs::path(VELNOR_BUILT_MODULE)
                              : (ProgramDirectory() / VELNOR_MODULE_FROM_BINDIR).lexically_normal();
  std::error_code error;
  // The error_code overload keeps a failed stat from throwing; it simply yields no module.
  if (module.empty() || !fs::is_regular_file(module, error)) return std::nullopt;
  return module;
}

fs::path DemoSource() {
  if (RunningFromBuildTree()) return VELNOR_DEMO_SOURCE;
  return (ProgramDirectory() / VELNOR_DEMO_FROM_BINDIR).lexically_normal();
}

const char* ModuleFromProgramDirectory() { return VELNOR_MODULE_FROM_BINDIR; }

const char* Version() { return VELNOR_VERSION; }

}  // namespace velnor::station
