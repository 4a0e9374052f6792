// SPDX-License-Identifier: MIT
// Where the module finds its files on Linux.
//
//   Windows directory  $VELNOR_WINDIR, else $XDG_DATA_HOME/velnor7/windows
//                      (~/.local/share/velnor7/windows)
//   registry store     $VELNOR_REGISTRY, else registry.db beside the Windows
//                      directory (in its parent directory)
//   database "azs"     $VELNOR_DB_AZS (a SQLite file or a PostgreSQL URI),
//                      else azs.db in the Windows directory
//   host program       /proc/self/exe
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velnor::platform {

std::filesystem::path WindowsDirectory();
std::filesystem::path RegistryPath();
// Raises for an alias other than "azs".
std::filesystem::path AliasDatabasePath(std::string_view alias);
std::filesystem::path HostProgramPath();

// File names cross the module in CP1251; the file system speaks UTF-8.
std::filesystem::path PathFromModuleText(std::string_view cp1251);
std::string ModuleTextFromPath(const std::filesystem::path& path);

}  // namespace velnor::platform
