// SPDX-License-Identifier: MIT
#include "platform/paths.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <system_error>

#include "velnor7/cp1251.h"
#include "velnor7/exception.h"

namespace velnor::platform {
namespace {

namespace fs = std::filesystem;

// An environment variable that is set and not empty.
const char* Setting(const char* name) {
  const char* value = getenv(name);
  return value && *value ? value : nullptr;
}

fs::path HomeDirectory() {
  if (const char* home = Setting("HOME")) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir)
    return entry->pw_dir;
  throw Exception("Cannot find the Windows directory: neither VELNOR_WINDIR nor HOME is set");
}

// The XDG base directory rules: a relative XDG_DATA_HOME is invalid and ignored.
fs::path DataHome() {
  if (const char* xdg = Setting("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute()) return xdg;
  return HomeDirectory() / ".local" / "share";
}

}  // namespace

fs::path WindowsDirectory() {
  if (const char* dir = Setting("VELNOR_WINDIR")) return dir;
  return DataHome() / "velnor7" / "windows";
}

fs::path RegistryPath() {
  if (const char* file = Setting("VELNOR_REGISTRY")) return file;
  // "/a/windows/" names the same directory as "/a/windows": its parent is "/a".
  fs::path windows = WindowsDirectory().lexically_normal();
  if (!windows.has_filename()) windows = windows.parent_path();
  return windows.parent_path() / "registry.db";
}

fs::path AliasDatabasePath(std::string_view alias) {
  // Aliases are case-insensitive names, as database aliases always were.
  if (!SameTextCp1251(alias, "azs"))
    throw Exception("Unknown database alias '" + std::string(alias) + "'");
  if (const char* file = Setting("VELNOR_DB_AZS")) return file;
  return WindowsDirectory() / "azs.db";
}

fs::path HostProgramPath() {
  std::error_code error;
  fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) throw Exception("Cannot find the host program's path: " + error.message());
  return program;
}

fs::path PathFromModuleText(std::string_view cp1251) { return fs::path(Cp1251ToUtf8(cp1251)); }

std::string ModuleTextFromPath(const fs::path& path) { return Utf8ToCp1251(path.native()); }

}  // namespace velnor::platform
