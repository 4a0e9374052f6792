// SPDX-License-Identifier: MIT
#include "engine/transfer_failures.h"

#include "velnor7/exception.h"
#include "velnor7/numtext.h"

namespace velnor {

void TransferFailures::Kept(const std::string& what, const std::string& why) {
  // Only Kept raises kept_, so the count in the message covers records and pending entries, never
  // Failed problems.
  ++kept_;
  problems_.push_back(what + ": " + why);
}

void TransferFailures::Failed(const std::string& why) { problems_.push_back(why); }

// Appends after this object's own problems, so the order of the Add calls decides which three
// RaiseIfAny shows.
void TransferFailures::Add(const TransferFailures& other) {
  kept_ += other.kept_;
  problems_.insert(problems_.end(), other.problems_.begin(), other.problems_.end());
}

// Five problems with two kept give "<operation>: 2 sale totals were not transferred; they stay in
// the registry for a later call: a; b; c; and 2 more".
void TransferFailures::RaiseIfAny(const std::string& operation) const {
  if (problems_.empty()) return;
  constexpr size_t kShown = 3;
  std::string message = operation + ": ";
  if (kept_ > 0)
    message += IntToStr(kept_) +
               (kept_ == 1 ? " sale total was not transferred; it stays"
                           : " sale totals were not transferred; they stay") +
               " in the registry for a later call: ";
  for (size_t i = 0; i < problems_.size() && i < kShown; ++i)
    message += (i ? "; " : "") + problems_[i];
  if (problems_.size() > kShown) message += "; and " + IntToStr(problems_.size() - kShown) + " more";
  throw Exception(message);
}

}  // namespace velnor
