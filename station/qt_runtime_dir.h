// SPDX-License-Identifier: MIT
// Qt looks for the session's runtime directory, XDG_RUNTIME_DIR (a directory
// of this user's, mode 0700), as soon as a GUI application starts, and warns
// on stderr ("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to ...")
// when it is missing or unfit, as it is for root in a service or a cron job.
// The forecast's chart uses no session service (the offscreen platform, no
// sockets), so while a QtRuntimeDir lives, Qt is given a fresh empty
// directory of its own in place of a missing or unfit one; it is removed,
// and the environment restored, when the object goes. A fit directory is
// left as it is.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace velnor::station {

class QtRuntimeDir {
public:
  // Raises HostError when no private directory can be made.
  QtRuntimeDir();
  ~QtRuntimeDir();
  QtRuntimeDir(const QtRuntimeDir&) = delete;
  QtRuntimeDir& operator=(const QtRuntimeDir&) = delete;

private:
  std::optional<std::string> previous_;  // XDG_RUNTIME_DIR before, when set
  std::filesystem::path made_;           // empty when the given one was fit
};

}  // namespace velnor::station
