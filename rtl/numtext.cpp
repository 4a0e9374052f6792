// SPDX-License-Identifier: MIT
#include "velnor7/numtext.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "velnor7/exception.h"

namespace velnor {
namespace {

// A finite value as decimal digits: value = 0.d1d2d3... x 10^pointPos, the
// digits without leading zeros (empty for zero).
struct Decimal {
  bool negative = false;
  std::string digits;
  int pointPos = 0;
};

// The runtime takes 18 significant digits of a value before rounding it for
// text; more are asked only for an exact listing of an 80-bit value.
constexpr int kSignificant = 18;

Decimal ToDecimal(long double value, int significant = kSignificant) {
  Decimal d;
  d.negative = std::signbit(value);
  if (value == 0) return d;
  // to_chars, unlike printf, ignores the process locale (a host or Qt may set
  // one whose decimal separator is a comma): "d.ddd...e[+-]xx".
  // A value a double holds exactly gets the same correctly rounded digits
  // from the double's to_chars, which is many times faster than the long
  // double's (that one goes through printf).
  char buf[80];
  const long double magnitude = std::fabs(value);
  const auto narrow = static_cast<double>(magnitude);
  const auto result =
      static_cast<long double>(narrow) == magnitude
          ? std::to_chars(buf, buf + sizeof buf, narrow, std::chars_format::scientific, significant - 1)
          : std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific,
                          significant - 1);
  std::string text(buf, result.ptr);
  const size_t e = text.find('e');
  d.digits = text.substr(0, 1) + text.substr(2, e - 2);
  d.pointPos = std::atoi(text.c_str() + e + 1) + 1;
  return d;
}

// Keeps `keep` leading digits, rounding half up on the magnitude (half away
// from zero); a carry may add a digit in front.
void RoundDigits(Decimal& d, int keep) {
  if (keep < 0 || d.digits.empty()) {
    d.digits.clear();
    return;
  }
  const bool up = static_cast<size_t>(keep) < d.digits.size() && d.digits[keep] >= '5';
  if (static_cast<size_t>(keep) < d.digits.size()) d.digits.resize(keep);
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i >= 0) {
      ++d.digits[i];
    } else {
      d.digits.insert(d.digits.begin(), '1');
      ++d.pointPos;
    }
  }
  const size_t last = d.digits.find_last_not_of('0');
  d.digits.resize(last == std::string::npos ? 0 : last + 1);
}

std::string NonFinite(long double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

char DigitAt(const Decimal& d, int index) {
  return index >= 0 && static_cast<size_t>(index) < d.digits.size() ? d.digits[index] : '0';
}

std::string GroupThousands(const std::string& integer) {
  std::string out;
  for (size_t i = 0; i < integer.size(); ++i) {
    if (i > 0 && (integer.size() - i) % 3 == 0) out += kThousandsSeparator;
    out += integer[i];
  }
  return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Powers of ten a long double holds exactly (5^27 < 2^64), and the largest
// mantissa gathered: 19 digits always fit in 64 bits.
constexpr int kMaxExactPower = 27;
constexpr std::array<long double, kMaxExactPower + 1> kPowersOfTen = [] {
  std::array<long double, kMaxExactPower + 1> powers{};
  long double power = 1;
  for (long double& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();
constexpr uint64_t kMaxExactMantissa = 9999999999999999999ull;

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::string FloatToStr(long double value, int precision) {
  if (!std::isfinite(value)) return NonFinite(value);
  Decimal d = ToDecimal(value, std::max(kSignificant, precision));
  RoundDigits(d, precision);
  if (d.digits.empty()) return "0";
  std::string out = d.negative ? "-" : "";
  const int exponent = d.pointPos - 1;
  if (d.pointPos > precision || exponent < -5) {
    out += d.digits[0];
    if (d.digits.size() > 1) out += "." + d.digits.substr(1);
    out += "E" + std::to_string(exponent);
    return out;
  }
  if (d.pointPos <= 0) {
    out += "0." + std::string(-d.pointPos, '0') + d.digits;
    return out;
  }
  for (int i = 0; i < d.pointPos; ++i) out += DigitAt(d, i);
  if (static_cast<int>(d.digits.size()) > d.pointPos) out += "." + d.digits.substr(d.pointPos);
  return out;
}

std::string FormatFixed(long double value, int decimals, int width, bool grouped) {
  std::string out;
  if (!std::isfinite(value)) {
    out = NonFinite(value);
  } else {
    Decimal d = ToDecimal(value);
    RoundDigits(d, d.pointPos + decimals);
    std::string integer;
    for (int i = 0; i < d.pointPos; ++i) integer += DigitAt(d, i);
    if (integer.empty()) integer = "0";
    std::string fraction;
    for (int i = 0; i < decimals; ++i) fraction += DigitAt(d, d.pointPos + i);
    // A value that rounds to zero carries no sign.
    if (d.negative && !d.digits.empty()) out = "-";
    out += grouped ? GroupThousands(integer) : integer;
    if (decimals > 0) out += "." + fraction;
  }
  if (static_cast<int>(out.size()) < width) out.insert(0, width - out.size(), ' ');
  return out;
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

bool TryStrToFloat(std::string_view text, long double& out, bool allowGrouping) {
  text = TrimSpaces(text);
  // The digits also gather in `mantissa` while they fit, for the exact path below.
  uint64_t mantissa = 0;
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  auto addDigit = [&](char digit) {
    if (mantissa <= kMaxExactMantissa / 10) mantissa = mantissa * 10 + static_cast<uint64_t>(digit - '0');
  };
  size_t groupDigits = 0, intDigits = 0;
  bool grouped = false;
  while (i < text.size()) {
    if (IsDigit(text[i])) {
      addDigit(text[i++]);
      ++groupDigits, ++intDigits;
    } else if (allowGrouping && (text[i] == ' ' || text[i] == kThousandsSeparator) &&
               groupDigits > 0 && (grouped ? groupDigits == 3 : groupDigits <= 3) &&
               i + 1 < text.size() && IsDigit(text[i + 1])) {
      grouped = true;
      groupDigits = 0;
      ++i;
    } else {
      break;
    }
  }
  if (grouped && groupDigits != 3) return false;
  size_t fracDigits = 0;
  bool point = false;
  if (i < text.size() && text[i] == '.') {
    point = true;
    ++i;
    while (i < text.size() && IsDigit(text[i])) addDigit(text[i++]), ++fracDigits;
  }
  if (intDigits + fracDigits == 0) return false;
  int exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    size_t expDigits = 0;
    while (i < text.size() && IsDigit(text[i])) {
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
      ++i, ++expDigits;
    }
    if (expDigits == 0) return false;
    if (negativeExponent) exponent = -exponent;
  }
  if (i != text.size()) return false;
  // Up to 19 digits with a power of ten up to 27 either way: the mantissa and
  // the power are exact long doubles, so one division or multiplication
  // rounds the value once, to the nearest, as from_chars does.
  const int scale = exponent - static_cast<int>(fracDigits);
  if (intDigits > 0 && (!point || fracDigits > 0) && intDigits + fracDigits <= 19 &&
      scale >= -kMaxExactPower && scale <= kMaxExactPower) {
    const long double magnitude = scale < 0 ? static_cast<long double>(mantissa) / kPowersOfTen[-scale]
                                            : static_cast<long double>(mantissa) * kPowersOfTen[scale];
    out = negative ? -magnitude : magnitude;
    return true;
  }
  // Otherwise from_chars reads the text without its "+" and group separators.
  std::string plain;
  plain.reserve(text.size());
  for (size_t k = text.front() == '+' ? 1 : 0; k < text.size(); ++k) {
    const char ch = text[k];
    if (grouped && (ch == ' ' || ch == kThousandsSeparator)) continue;
    plain += ch == 'E' ? 'e' : ch;
  }
  long double value = 0;
  const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (ec != std::errc() || end != plain.data() + plain.size()) return false;
  out = value;
  return true;
}

long double StrToFloat(std::string_view text) {
  long double value = 0;
  if (!TryStrToFloat(text, value))
    throw Exception("'" + std::string(text) + "' is not a valid floating point value");
  return value;
}

bool TryStrToInt(std::string_view text, int64_t& out) {
  text = TrimSpaces(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return false;
  }
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  out = value;
  return true;
}

int64_t StrToInt(std::string_view text) {
  int64_t value = 0;
  if (!TryStrToInt(text, value))
    throw Exception("'" + std::string(text) + "' is not a valid integer value");
  return value;
}

}  // namespace velnor
