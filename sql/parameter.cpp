// SPDX-License-Identifier: MIT
#include "sql/parameter.h"

#include "velnor7/cp1251.h"
#include "velnor7/exception.h"

namespace velnor::sql {

Value ParameterOf(const Variant& value) {
  switch (value.Type()) {
    case VarType::Empty:
    case VarType::Null:
      return std::monostate();
    case VarType::Boolean:
      return int64_t{value.ToBool() ? 1 : 0};
    case VarType::Byte:
    case VarType::Word:
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Int64:
      return value.ToInt64();
    case VarType::Double:
    case VarType::Date:
    case VarType::Currency:
      return static_cast<double>(value.ToDouble());
    case VarType::String:
      return Cp1251ToUtf8(value.StringRef());
    case VarType::Array:
      break;
  }
  throw Exception(std::string("a value of type ") + value.TypeName() + " cannot be a statement's parameter");
}

}  // namespace velnor::sql
