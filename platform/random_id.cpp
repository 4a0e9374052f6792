// SPDX-License-Identifier: MIT
#include "platform/random_id.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "velnor7/exception.h"

namespace velnor::platform {

std::string RandomId128() {
  unsigned char bytes[16];
  size_t got = 0;
  // getrandom may return fewer bytes than asked for, so the loop continues until all 16 are
  // filled; EINTR is retried and any other error raises.
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Exception(std::string("no random bytes from the system: ") + std::strerror(errno));
    }
    got += static_cast<size_t>(n);
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string id;
  for (const unsigned char byte : bytes) {
    // The high nibble comes first, so byte 0x3f gives "3f"; 16 bytes give 32 digits.
    id += kDigits[byte >> 4];
    id += kDigits[byte & 15];
  }
  return id;
}

}  // namespace velnor::platform
