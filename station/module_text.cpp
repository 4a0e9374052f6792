#include "station/module_text.h"

#include "station/errors.h"
#include "velnor7/cp1251.h"
#include "velnor7/exception.h"

namespace velnor::station {

std::string InputText(std::string_view utf8, std::string_view what) {
  try {
    return Utf8ToCp1251(utf8);
  } catch (const Exception& e) {
    throw UsageError(std::string(what) + ": " + Cp1251ToUtf8(e.what()));
  }
}

std::string MessageText(std::string_view utf8) {
  try {
    return Utf8ToCp1251(utf8);
  } catch (const Exception&) {
  }
  // One UTF-8 sequence at a time: its lead byte tells its length (a stray
  // continuation byte counts alone).
  std::string out;
  for (size_t pos = 0; pos < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[pos]);
    const size_t length = lead < 0xC0 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    const std::string_view sequence = utf8.substr(pos, length);
    try {
      out += Utf8ToCp1251(sequence);
    } catch (const Exception&) {
      out += '?';
    }
    pos += sequence.size();
  }
  return out;
}

}  // namespace velnor::station
