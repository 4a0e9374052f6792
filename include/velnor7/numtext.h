// SPDX-License-Identifier: MIT
// The runtime's number text, used for every number the module writes or reads
// (rule files, registry value names, threshold lines, the bonus table).
// Decimal separator ".", thousands separator the no-break space (0xA0).
//
// Digits come from the value's 18 significant decimal digits (correctly
// rounded), which are then rounded half away from zero to the digits asked
// for; so 2.675L with two decimals is "2.68".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "velnor7/api.h"

namespace velnor {

inline constexpr char kThousandsSeparator = '\xA0';

// Shortest general form with up to `precision` significant digits: trailing
// zeros dropped, exponent form (1E15, 1.5E-6) when the integer part needs more
// than `precision` digits or the magnitude is below 0.00001. A precision
// above 18 lists that many correctly rounded digits (21 show an 80-bit value
// exactly enough to read it back).
VELNOR_RTL_API std::string FloatToStr(long double value, int precision = 15);

// Fixed notation with `decimals` digits after the point, padded on the left
// with blanks to `width`; `grouped` separates thousands ("%n").
VELNOR_RTL_API std::string FormatFixed(long double value, int decimals, int width = 0,
                                       bool grouped = false);

VELNOR_RTL_API std::string IntToStr(int64_t value);

// The one number parser: optional sign, digits with an optional "." part, an
// optional exponent, blanks allowed around. With `allowGrouping`, digit groups
// of the integer part may be separated by one blank or no-break space
// ("1 000.00"). Returns false for anything else.
VELNOR_RTL_API bool TryStrToFloat(std::string_view text, long double& out,
                                  bool allowGrouping = false);
// As above, raising Exception ("'x' is not a valid floating point value").
VELNOR_RTL_API long double StrToFloat(std::string_view text);

// Decimal integer with optional sign, blanks allowed around.
VELNOR_RTL_API bool TryStrToInt(std::string_view text, int64_t& out);
VELNOR_RTL_API int64_t StrToInt(std::string_view text);

}  // namespace velnor
