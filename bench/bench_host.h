// SPDX-License-Identifier: MIT
// The host side of the export benchmarks: a payment list of codes 0..13 with
// the kinds of the payment kind table and the request and price callbacks
// (the bonus table is the tests' in-memory dataset).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "velnor7/velnor7.h"

namespace velnor::bench {

// Base price of every grade.
inline constexpr long double kBasePrice = 50.0L;

// The callbacks to pass to Init. Request 55 answers False (no KA sale) and
// request 8 False (the bonus table gets a row per record).
long double HostPriceProc(const char* fuel, uint8_t code);
void HostRequestProc(Variant* answer, int32_t request, int32_t param);

}  // namespace velnor::bench
