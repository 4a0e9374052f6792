// SPDX-License-Identifier: MIT
#include "engine/sub_type_condition.h"

#include <exception>

#include "engine/texts.h"
#include "velnor7/exception.h"

namespace velnor {

const Variant* ElementZero(const Variant& params) {
  if (!params.IsArray() || params.LowBound() > 0 || params.HighBound() < 0) return nullptr;
  return &params[0];
}

SubTypeCondition::SubTypeCondition(const Variant& params) {
  if (params.IsNull()) return;
  isArray_ = params.IsArray();
  element_ = ElementZero(params);
  try {
    if (!element_) {
      kind_ = Kind::kUnreadable;
      (void)params[0];  // raises, with the runtime's own message
    } else if (element_->IsString()) {
      kind_ = element_->StringRef() == kAllText ? Kind::kAny : Kind::kNamed;
    } else {
      static const Variant kAll(kAllText);
      kind_ = VarEquals(*element_, kAll) ? Kind::kAny : Kind::kNamed;
    }
  } catch (const std::exception& e) {
    kind_ = Kind::kUnreadable;
    error_ = e.what();
  }
}

const std::string* SubTypeCondition::Name() const {
  return kind_ == Kind::kNamed && element_->IsString() ? &element_->StringRef() : nullptr;
}

SubTypeMatch SubTypeCondition::Match(const Variant& sale) const {
  switch (kind_) {
    case Kind::kAny:
      return SubTypeMatch::kAny;
    case Kind::kNamed:
      if (sale.IsNull()) return SubTypeMatch::kNo;
      return VarEquals(sale[0], *element_) ? SubTypeMatch::kExact : SubTypeMatch::kNo;
    case Kind::kUnreadable:
      // The wildcard test asks for an array before it reads element 0, and a
      // sale without a sub-type is refused before the names are compared.
      if (!isArray_ && sale.IsNull()) return SubTypeMatch::kNo;
      throw Exception(error_);
  }
  return SubTypeMatch::kNo;
}

Variant SubTypeCondition::Value() const {
  if (element_) return *element_;
  if (kind_ == Kind::kAny) return Variant(kAllText);
  throw Exception(error_);
}

}  // namespace velnor
