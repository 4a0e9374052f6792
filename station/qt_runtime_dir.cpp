// SPDX-License-Identifier: MIT
#include "station/qt_runtime_dir.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "station/errors.h"

namespace velnor::station {

namespace {

// What Qt accepts without a word: a directory owned by this user, mode 0700.
bool Fit(const char* dir) {
  // The null and empty checks guard stat. Masking with 0777 drops the type and special bits, so a
  // 0700 directory passes while 0750 fails.
  struct stat info {};
  return dir && *dir && stat(dir, &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == geteuid() && (info.st_mode & 0777) == 0700;
}

}  // namespace

QtRuntimeDir::QtRuntimeDir() {
  const char* given = getenv("XDG_RUNTIME_DIR");
  // A fit directory leaves made_ empty, so the destructor changes nothing.
  if (Fit(given)) return;
  // An unfit value is remembered for the destructor to put back; a missing one leaves previous_
  // empty, so the variable is unset again.
  if (given) previous_ = given;
  const char* tmp = getenv("TMPDIR");
  std::string pattern =
      std::string(tmp && *tmp ? tmp : "/tmp") + "/velnor-host-runtime-XXXXXX";
  // mkdtemp fills in the XXXXXX in place, so afterwards pattern names the directory it created.
  if (!mkdtemp(pattern.data()))  // mode 0700
    throw HostError("forecast: no private runtime directory for Qt: " + pattern + ": " +
                    std::strerror(errno));
  made_ = pattern;
  setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1);
}

QtRuntimeDir::~QtRuntimeDir() {
  if (made_.empty()) return;
  if (previous_)
    setenv("XDG_RUNTIME_DIR", previous_->c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
  std::error_code ignored;
  // Removal errors are ignored so the destructor never throws.
  std::filesystem::remove_all(made_, ignored);
}

}  // namespace velnor::station
