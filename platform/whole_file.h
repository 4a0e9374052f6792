// SPDX-License-Identifier: MIT
// Whole files as bytes: read at once, and replaced so that a crash or a
// failure leaves either the old content or the new, never a mix. Failures
// raise velnor::Exception naming the file (CP1251, as module text).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velnor::platform {

// The file's name for a message (module text); a path that CP1251 cannot
// spell is shown as it is.
std::string FileNameText(const std::filesystem::path& file);

// Reads the whole file into `text`; false when it does not exist.
bool ReadWholeFile(const std::filesystem::path& file, std::string& text);

// Replaces the file by one holding `bytes`: a temporary file in the same
// directory is written, flushed and renamed over it, then the directory is
// flushed so that the rename itself is durable. The file keeps its mode.
void ReplaceFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace velnor::platform
