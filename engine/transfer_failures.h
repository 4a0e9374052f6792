// SPDX-License-Identifier: MIT
// What an end-of-shift transfer could not do: the totals it left in the
// registry and why, raised as one velnor::Exception when the transfer ends,
// after everything else it could do is done.
#pragma once

#include <string>
#include <vector>

namespace velnor {

class TransferFailures {
public:
  // A record or pending entry whose totals stay in the registry.
  void Kept(const std::string& what, const std::string& why);
  // A failure that is not one record's (the registry store, the staged rules).
  void Failed(const std::string& why);
  void Add(const TransferFailures& other);

  // "<operation>: N sale totals were not transferred; they stay in the
  // registry for a later call: <the first reasons>".
  void RaiseIfAny(const std::string& operation = "SaveBonusTable") const;

private:
  int kept_ = 0;
  std::vector<std::string> problems_;
};

}  // namespace velnor
