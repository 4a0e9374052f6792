// SPDX-License-Identifier: MIT
#include "velnor7/cp1251.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "velnor7/exception.h"

namespace velnor {
namespace {

// Unicode of the bytes 0x80..0xFF; 0xFFFD marks the one unassigned byte.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411,
    0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C,
    0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432,
    0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D,
    0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448,
    0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Lower-case bytes of 0x80..0xFF and their upper-case partners.
constexpr std::array<std::pair<uint8_t, uint8_t>, 15> kHighUpper = {{
    {0x83, 0x81}, {0x90, 0x80}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D},
    {0x9E, 0x8E}, {0x9F, 0x8F}, {0xA2, 0xA1}, {0xB3, 0xB2}, {0xB4, 0xA5},
    {0xB8, 0xA8}, {0xBA, 0xAA}, {0xBC, 0xA3}, {0xBE, 0xBD}, {0xBF, 0xAF},
}};

// Every byte first maps to itself, so digits, punctuation and caseless bytes pass through
// unchanged. The ASCII letters and the top 32 bytes then map 32 places down. The listed pairs come
// last, so they override the earlier steps for the bytes they name.
constexpr std::array<uint8_t, 256> MakeUpperTable() {
  std::array<uint8_t, 256> table{};
  for (int b = 0; b < 256; ++b) table[b] = static_cast<uint8_t>(b);
  for (int b = 'a'; b <= 'z'; ++b) table[b] = static_cast<uint8_t>(b - 32);
  for (int b = 0xE0; b <= 0xFF; ++b) table[b] = static_cast<uint8_t>(b - 32);
  for (auto [lower, upper] : kHighUpper) table[lower] = upper;
  return table;
}
// It is built at compile time, and both UpperCp1251 and SameTextCp1251 index it by the byte taken
// as unsigned, since a plain char may be negative.
constexpr std::array<uint8_t, 256> kUpper = MakeUpperTable();

// It writes at most three bytes, which covers every value it is given: ASCII bytes and char16_t
// table entries, all below 0x10000.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one UTF-8 sequence at `pos`; raises on malformed input.
char32_t NextCodePoint(std::string_view text, size_t& pos) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(pos);
  int extra = 0;
  char32_t c = 0;
  if (lead < 0x80) {
    c = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    c = lead & 0x1F, extra = 1;
  } else if ((lead & 0xF0) == 0xE0) {
    c = lead & 0x0F, extra = 2;
  } else if ((lead & 0xF8) == 0xF0) {
    c = lead & 0x07, extra = 3;
  } else {
    throw Exception("Malformed UTF-8 text at byte " + std::to_string(pos));
  }
  // The caller must keep pos below text.size(). A lead that promises two followers but sits at the
  // last-but-one byte fails here, before any follower past the end is read.
  if (extra > 0 && pos + extra >= text.size())
    throw Exception("Truncated UTF-8 text at byte " + std::to_string(pos));
  for (int k = 1; k <= extra; ++k) {
    if ((byte(pos + k) & 0xC0) != 0x80)
      throw Exception("Malformed UTF-8 text at byte " + std::to_string(pos));
    c = (c << 6) | (byte(pos + k) & 0x3F);
  }
  // The array is indexed by the number of followers. For example, C0 80 decodes to 0, which is
  // below 0x80, so that two-byte form of the zero byte is refused as overlong.
  constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[extra])
    throw Exception("Overlong UTF-8 sequence at byte " + std::to_string(pos));
  pos += extra + 1;
  return c;
}

// The CP1251 byte of a code point; -1 when CP1251 has none.
int Cp1251Byte(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  // This is a linear search over the 128 entries. U+FFFD is excluded so it never maps back to the
  // unassigned byte; it gets -1 like any code point the table lacks.
  for (size_t i = 0; i < kHighHalf.size(); ++i)
    if (kHighHalf[i] == c && c != 0xFFFD) return static_cast<int>(0x80 + i);
  return -1;
}

}  // namespace

std::string Cp1251ToUtf8(std::string_view text) {
  std::string out;
  // Each byte becomes one to three UTF-8 bytes, so reserving twice the input is only a first
  // guess. No input byte can fail.
  out.reserve(text.size() * 2);
  for (char ch : text) {
    const auto b = static_cast<uint8_t>(ch);
    AppendUtf8(out, b < 0x80 ? char32_t(b) : char32_t(kHighHalf[b - 0x80]));
  }
  return out;
}

std::string Utf8ToCp1251(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t at = pos;
    const char32_t c = NextCodePoint(text, pos);
    const int byte = Cp1251Byte(c);
    if (byte < 0) {
      char code[16];
      // %04X only pads, so 0x1F600 prints in full as "U+1F600". The offset in the message is that
      // of the sequence's first byte, not of the byte that was rejected.
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      throw Exception(std::string("Character ") + code + " at byte " + std::to_string(at) +
                      " has no Windows-1251 form");
    }
    out += static_cast<char>(byte);
  }
  return out;
}

// Unlike Utf8ToCp1251, this never throws. Each character CP1251 lacks, and each malformed byte,
// becomes "?", so any text can go into an error message.
std::string MessageCp1251(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t at = pos;
    int byte = -1;
    try {
      byte = Cp1251Byte(NextCodePoint(text, pos));
    } catch (const Exception&) {
      // For example, "\xC3(" gives "?(": the lead fails on its follower, only the lead is skipped,
      // and "(" is then read as ASCII.
      pos = at + 1;  // a malformed lead byte alone; its stray followers each in turn
    }
    out += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return out;
}

std::string UpperCp1251(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = static_cast<char>(kUpper[static_cast<uint8_t>(ch)]);
  return out;
}

// Folding maps each byte to one byte, so texts of different lengths never match. Past the
// byte-exact fast path, each pair is compared through kUpper, so bytes differing only in the case
// it knows compare equal.
bool SameTextCp1251(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Names are mostly written as they are asked for: equal bytes need no folding.
  if (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0) return true;
  for (size_t i = 0; i < a.size(); ++i) {
    if (kUpper[static_cast<uint8_t>(a[i])] != kUpper[static_cast<uint8_t>(b[i])]) return false;
  }
  return true;
}

// Only spaces and tabs are stripped. The result is a view into the caller's text and is empty when
// the text is all blanks.
std::string_view TrimBlanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace velnor
