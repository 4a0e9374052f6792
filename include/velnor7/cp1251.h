// SPDX-License-Identifier: MIT
// The module's 8-bit text is Windows-1251. These helpers convert at the edges
// (terminal, file names, Qt) and fold case the way the platform's
// case-insensitive names (INI sections and keys, registry values) do.
#pragma once

#include <string>
#include <string_view>

#include "velnor7/api.h"

namespace velnor {

// Bytes without a CP1251 meaning (0x98) become U+FFFD.
VELNOR_RTL_API std::string Cp1251ToUtf8(std::string_view text);
// Characters outside CP1251, and malformed UTF-8, raise Exception.
VELNOR_RTL_API std::string Utf8ToCp1251(std::string_view text);
// The text of a message (an error, a file name, a database's reason) in
// CP1251: what has no CP1251 form, and each byte of malformed UTF-8, becomes
// "?", so that reporting a failure never fails itself and the message reads
// the same when converted back.
VELNOR_RTL_API std::string MessageCp1251(std::string_view text);

// Upper case of Latin and Cyrillic letters; other bytes unchanged.
VELNOR_RTL_API std::string UpperCp1251(std::string_view text);
VELNOR_RTL_API bool SameTextCp1251(std::string_view a, std::string_view b);

// Blanks (space and tab) removed from both ends.
VELNOR_RTL_API std::string_view TrimBlanks(std::string_view text);

}  // namespace velnor
