// SPDX-License-Identifier: MIT
// A rule's sub-type condition (CDiscount::m_Params) as the matching reads it:
// element 0 of the array, whatever bounds the array has.
//
//   Null, ["ВСЕ"]                     any sub-type
//   ["Альфа"]                         the sales whose sub-type equals "Альфа"
//   an array without element 0        unreadable: the matching's reading raises
//   (empty, low bound 1), or whose    for every sale
//   element 0 cannot be compared
//   with "ВСЕ" (a number, a Boolean)
//   neither Null nor an array         unreadable: a sale without a sub-type
//   (unassigned, a bare string)       does not meet it; for any other sale
//                                     the reading raises
//
// Everything that asks what a rule's sub-type is (matching, the rule index,
// the conflict test of Store, the rule file, the rule check, the rule list's
// display) asks it here.
#pragma once

#include <cstdint>
#include <string>

#include "velnor7/variant.h"

namespace velnor {

// Element 0 of a sub-type array (a rule's or a sale's parameters); nullptr
// for Null, for no array and for an array whose bounds leave out index 0.
const Variant* ElementZero(const Variant& params);

// How a sale's sub-type meets a condition, and what it adds to the score.
enum class SubTypeMatch : uint8_t {
  kNo,     // not met
  kAny,    // met by a condition of any sub-type (+100)
  kExact,  // met by the sub-type the condition names (+200)
};

class SubTypeCondition {
public:
  enum class Kind : uint8_t { kAny, kNamed, kUnreadable };

  // Reads `params`, which must outlive the condition: it refers to its
  // element 0.
  explicit SubTypeCondition(const Variant& params);

  Kind kind() const { return kind_; }

  // Element 0 when the array has one (["ВСЕ"] and unreadable elements too);
  // nullptr for Null and for a condition without element 0.
  const Variant* Element() const { return element_; }

  // The sub-type a named condition names as text; nullptr when the condition
  // names none or names a value that is no text (Null, unassigned).
  const std::string* Name() const;

  // Whether a sale with parameters `sale` (Null, or an array whose element 0
  // is the sale's sub-type) meets the condition. Raises velnor::Exception
  // where the matching's comparison fails: an unreadable condition (see
  // above), or a named one and a sale whose element 0 is missing or cannot
  // be compared with the name.
  SubTypeMatch Match(const Variant& sale) const;

  // The value the conflict test of Store compares and the rule file stores:
  // element 0, or "ВСЕ" for Null. Raises velnor::Exception when there is no
  // element 0.
  Variant Value() const;

private:
  Kind kind_ = Kind::kAny;
  bool isArray_ = false;
  const Variant* element_ = nullptr;
  std::string error_;  // why an unreadable condition cannot be read
};

}  // namespace velnor
