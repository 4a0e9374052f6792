// SPDX-License-Identifier: MIT
#include "station/sale_terms.h"

namespace velnor::station {

SaleTerms SaleTerms::From(const CommandArguments& given) {
  SaleTerms terms;
  terms.subType = given.TextValue("--sub");
  terms.wide = given.Flag("--wide");
  terms.code = given.Code(0);
  terms.fuel = given.Text(1);
  return terms;
}

Variant SaleTerms::Params(bool unrounded) const {
  // Unrounded always yields a two-element array: the sub-type, or an empty string when there is
  // none, then True.
  if (unrounded) return Variant::ArrayOf({Variant(subType.value_or("")), Variant(true)});
  if (subType) return Variant::ArrayOf({Variant(*subType)});
  // Without a sub-type and without the unrounded mark, the exports get a Null Variant.
  return Variant::Null();
}

}  // namespace velnor::station
