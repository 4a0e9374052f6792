// SPDX-License-Identifier: MIT
#include "velnor7/format.h"

#include <string>

#include "velnor7/exception.h"
#include "velnor7/numtext.h"

namespace velnor {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of digits; the value stops growing at kNumberCap, so a long run
// cannot overflow (callers refuse such runs by their length or their value).
constexpr int kNumberCap = 1000000;

int ReadNumber(std::string_view pattern, size_t& i) {
  int value = 0;
  while (i < pattern.size() && IsDigit(pattern[i])) {
    // Once the value reaches kNumberCap it stops changing, so it stays at most 9999999.
    if (value < kNumberCap) value = value * 10 + (pattern[i] - '0');
    ++i;
  }
  return value;
}

[[noreturn]] void FormatError(std::string_view pattern, const char* what) {
  throw Exception("Format '" + std::string(pattern) + "': " + what);
}

// A width of 0, the value when none was written, or one no larger than the text leaves the text
// unchanged.
std::string Pad(std::string text, int width, bool left) {
  if (static_cast<int>(text.size()) >= width) return text;
  const std::string blanks(width - text.size(), ' ');
  return left ? text + blanks : blanks + text;
}

// Only the last two digits are kept: 2024 gives "24" and 5 gives "05".
std::string Two(int value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
         static_cast<char>('0' + value % 10);
}

}  // namespace

// Each %[-][width][.precision]kind takes the next argument in order, and "%%" takes none. Width
// pads with blanks, after the text when "-" is given.
std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args) {
  std::string out;
  auto next = args.begin();
  for (size_t i = 0; i < pattern.size();) {
    if (pattern[i] != '%') {
      out += pattern[i++];
      continue;
    }
    ++i;
    if (i < pattern.size() && pattern[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    const bool left = i < pattern.size() && pattern[i] == '-';
    if (left) ++i;
    const int width = ReadNumber(pattern, i);
    int precision = -1;
    if (i < pattern.size() && pattern[i] == '.') {
      ++i;
      precision = ReadNumber(pattern, i);
    }
    if (i >= pattern.size()) FormatError(pattern, "unfinished specifier");
    const char kind = pattern[i++];
    // The argument is taken before the kind is checked, so "missing argument" is reported before
    // "unknown specifier".
    if (next == args.end()) FormatError(pattern, "missing argument");
    const auto& value = next++->Value();
    std::string text;
    switch (kind) {
      case 'd': {
        const auto* number = std::get_if<int64_t>(&value);
        if (!number) FormatError(pattern, "%d needs an integer");
        // The magnitude's digits are zero-padded to the precision before the sign is added. For
        // example, -5 with "%5.3d" gives "-005" and then " -005".
        text = IntToStr(*number < 0 ? -*number : *number);
        if (precision > static_cast<int>(text.size())) text.insert(0, precision - text.size(), '0');
        if (*number < 0) text.insert(0, 1, '-');
        break;
      }
      case 'f':
      case 'n': {
        long double number = 0;
        if (const auto* f = std::get_if<long double>(&value)) {
          number = *f;
        } else if (const auto* n = std::get_if<int64_t>(&value)) {
          number = static_cast<long double>(*n);
        } else {
          FormatError(pattern, "%f and %n need a number");
        }
        // With no precision there are 2 decimals. "n" groups thousands, and an integer argument is
        // accepted as well.
        text = FormatFixed(number, precision < 0 ? 2 : precision, 0, kind == 'n');
        break;
      }
      case 's': {
        const auto* s = std::get_if<std::string_view>(&value);
        if (!s) FormatError(pattern, "%s needs a string");
        // The precision cuts the string to at most that many bytes: "%.2s" with "abc" gives "ab".
        text = precision >= 0 && static_cast<size_t>(precision) < s->size()
                   ? std::string(s->substr(0, precision))
                   : std::string(*s);
        break;
      }
      default:
        FormatError(pattern, "unknown specifier");
    }
    out += Pad(std::move(text), width, left);
  }
  return out;
}

// The pattern is read in runs of one repeated character, and the letters are case-sensitive. Any
// other run is copied as written.
std::string FormatDateTime(std::string_view pattern, TDateTime value) {
  const DateParts date = DecodeDate(value);
  const TimeParts time = DecodeTime(value);
  std::string out;
  bool afterHour = false;
  for (size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    const bool twoDigits = run >= 2;
    switch (c) {
      case 'd':
        out += twoDigits ? Two(date.day) : std::to_string(date.day);
        break;
      case 'm':
        if (afterHour) {
          out += twoDigits ? Two(time.minute) : std::to_string(time.minute);
        } else {
          out += twoDigits ? Two(date.month) : std::to_string(date.month);
        }
        break;
      case 'y':
        // A run of one to three y gives the year's last two digits; four or more give the full
        // year.
        out += run >= 4 ? std::to_string(date.year) : Two(date.year % 100);
        break;
      case 'h':
        out += twoDigits ? Two(time.hour) : std::to_string(time.hour);
        break;
      case 'n':
        out += twoDigits ? Two(time.minute) : std::to_string(time.minute);
        break;
      case 's':
        out += twoDigits ? Two(time.second) : std::to_string(time.second);
        break;
      default:
        out.append(run, c);
        break;
    }
    // An "m" run right after an "h" run means minutes. Separators keep that state, but m, n, d or
    // y clears it, so "h:mm dd.mm" gives minutes, then day, then month.
    if (c == 'h') afterHour = true;
    if (c == 'm' || c == 'n' || c == 'd' || c == 'y') afterHour = false;
    i += run;
  }
  return out;
}

// For example, this gives "9:05:03".
std::string FormatLongTime(TDateTime value) { return FormatDateTime("h:nn:ss", value); }

// The text is accepted as H:M or H:M:S, with one or two digits per field, after trimming spaces.
// For example, "9:5" gives 09:05:00. On false, out is not written.
bool TryStrToTime(std::string_view text, TDateTime& out) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  int parts[3] = {0, 0, 0};
  int count = 0;
  size_t i = 0;
  while (count < 3) {
    const size_t start = i;
    const int number = ReadNumber(text, i);
    // This rejects an empty field, as in "12:", and a field of three or more digits.
    if (i == start || i - start > 2) return false;
    parts[count++] = number;
    if (i == text.size()) break;
    if (text[i] != ':') return false;
    ++i;
  }
  // "12:30:45:00" leaves ":00" unread, and a lone "12" has one field, so both give false.
  if (i != text.size() || count < 2) return false;
  if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return false;
  out = EncodeTime(parts[0], parts[1], parts[2]);
  return true;
}

}  // namespace velnor
