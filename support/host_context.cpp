// SPDX-License-Identifier: MIT
#include "support/host_context.h"

#include <cstdint>
#include <string>

#include "velnor7/format.h"

namespace velnor {

const CPayment& HostContext::Catalogue() const {
  // Any caller before Init gets this Exception instead of a null dereference.
  if (!catalogue) throw Exception("The module is not initialised: Init has not been called");
  return *catalogue;
}

std::optional<int> HostContext::PaymentPosition(int32_t code) const {
  if (!paymentList) return std::nullopt;
  // Linear scan from position 0, so with duplicate codes the lowest position wins.
  for (int i = 0; i < paymentList->Count(); ++i) {
    if (paymentList->Code(i) == code) return i;
  }
  return std::nullopt;
}

Variant HostContext::Request(int32_t request, int32_t param) const {
  if (!hostRequest)
    throw Exception(Format("Host request %d: the host registered no request callback", {request}));
  Variant answer;
  // The callback fills the answer in place; whatever it leaves there is returned, a
  // default-constructed Variant included.
  hostRequest(&answer, request, param);
  return answer;
}

HostPaymentList* HostContext::RequestPaymentList() const {
  const Variant answer = Request(kRequestPaymentList, 0);
  int64_t address = 0;
  try {
    // A non-numeric answer is raised again with the request number, so the message names the
    // request.
    address = answer.ToInt64();
  } catch (const Exception& e) {
    throw Exception(Format("Host request %d answered no payment list address: %s",
                           {kRequestPaymentList, e.what()}));
  }
  // User-space addresses are positive; anything else would crash on first use.
  if (address <= 0)
    throw Exception(Format("Host request %d answered %d, which is no payment list address",
                           {kRequestPaymentList, address}));
  return reinterpret_cast<HostPaymentList*>(static_cast<uintptr_t>(address));
}

std::vector<std::string> HostContext::RequestFuelNames() const {
  const Variant answer = Request(kRequestFuelNames, 0);
  std::vector<std::string> names;
  // An answer that is no array gives no names rather than raising.
  if (!answer.IsArray()) return names;
  // The host's array order is kept; each element is converted by ToString.
  for (const Variant& name : answer.Elements()) names.push_back(name.ToString());
  return names;
}

}  // namespace velnor
