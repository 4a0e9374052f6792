// Objects the host owns and hands to the module: its payment type list
// (answer to request 57) and the bonus table dataset given to SaveBonusTable.
// All text is CP1251.
#pragma once

#include <cstdint>
#include <string>

#include "velnor7/api.h"
#include "velnor7/currency.h"
#include "velnor7/variant.h"

namespace velnor {

// The host's list of payment types, in the host's order. Codes may repeat.
class VELNOR_RTL_API HostPaymentList {
public:
  virtual ~HostPaymentList() = default;
  virtual int Count() const = 0;
  virtual int32_t Code(int index) const = 0;
  virtual std::string Name(int index) const = 0;
};

// One field of the current row of a HostDataSet.
class VELNOR_RTL_API HostField {
public:
  virtual ~HostField() = default;
  virtual int32_t AsInteger() const = 0;
  virtual void SetAsInteger(int32_t value) = 0;
  virtual std::string AsString() const = 0;
  virtual void SetAsString(const std::string& value) = 0;
  virtual double AsFloat() const = 0;
  virtual void SetAsFloat(double value) = 0;
  virtual Currency AsCurrency() const = 0;
  virtual void SetAsCurrency(Currency value) = 0;
};

// The host's bonus table as a dataset with a current row. Failures raise
// velnor::Exception.
class VELNOR_RTL_API HostDataSet {
public:
  virtual ~HostDataSet() = default;
  virtual bool Active() const = 0;
  virtual void Open() = 0;
  virtual void Close() = 0;
  // The field of that name, or nullptr.
  virtual HostField* FindField(const std::string& name) = 0;
  // The field of that name; raises when there is none.
  virtual HostField& FieldByName(const std::string& name) = 0;
  // Exact, case-sensitive match of the fields named in `keyFields` (separated
  // by ";") against `keyValues` (an array, one element per field). True when a
  // row was found; it becomes the current row.
  virtual bool Locate(const std::string& keyFields, const Variant& keyValues) = 0;
  virtual void Edit() = 0;
  virtual void Insert() = 0;
  virtual void Post() = 0;
};

}  // namespace velnor
