// SPDX-License-Identifier: MIT
// The one error type of the runtime: raised by the runtime helpers, the module
// and its platform layers, and caught by the host. Its message is CP1251 text.
#pragma once

#include <stdexcept>
#include <string>

#include "velnor7/api.h"

namespace velnor {

class VELNOR_RTL_API Exception : public std::runtime_error {
public:
  explicit Exception(const std::string& message);
  ~Exception() override;
};

}  // namespace velnor
