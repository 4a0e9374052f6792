// SPDX-License-Identifier: MIT
// Objects the host owns and hands to the module: its payment type list
// (answer to request 57) and the bonus table dataset given to SaveBonusTable.
// All text is CP1251. The module calls them only inside an export, on the
// calling thread, and never deletes them. A failing method raises an exception
// derived from std::exception (velnor::Exception); each object says what the
// module does with it.
#pragma once

#include <cstdint>
#include <string>

#include "velnor7/api.h"
#include "velnor7/currency.h"
#include "velnor7/variant.h"

namespace velnor {

// The host's list of payment types, in the host's order. Codes may repeat.
// The module takes its address once per load (request 57) and keeps it until
// unload, so the object must live that long. Read by Init (one catalogue
// item per entry), by every rule match (a code's first index) and by the
// dialogs; `index` is 0 to Count() - 1. Rules name a payment type by its
// index, so the order must stay. A failure while the catalogue is first built
// leaves Init; one during a refresh or a rule match goes to a message box.
class VELNOR_RTL_API HostPaymentList {
public:
  virtual ~HostPaymentList() = default;
  virtual int Count() const = 0;
  virtual int32_t Code(int index) const = 0;
  virtual std::string Name(int index) const = 0;
};

// One field of the current row of a HostDataSet. The module uses a field at
// once, within the call that found it, and keeps no pointer to it; it sets
// fields only between Insert or Edit and Post, and reads ProdanoL and BonusL
// (AsFloat) and Summa (AsCurrency) only to add to them. Integer: SmenaNum,
// VidOpl, KA (0 or 1); string: SubVidOpl, GSM, NameBonus; float: Porog,
// ProdanoL, BonusL; currency: Price, Summa.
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

// The host's bonus table as a dataset with a current row, used only during
// the SaveBonusTable call it is passed to: opened when not Active(), closed at
// the end of a final call; a row is added by Insert, setting its fields, Post,
// or extended by Locate, Edit, setting, Post. SubVidOpl, KA and Summa are
// optional (FindField); the other fields must exist. Failures raise
// velnor::Exception: one in a record's transfer keeps that record's totals in
// the registry for a later call; one in Open or Close leaves SaveBonusTable.
// There is no Cancel: a row a failure left unposted must never be stored (the
// next Insert, Locate or Close drops it).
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
  // row was found; it becomes the current row. Values are Integer, String or
  // Double, and Doubles compare exactly: the module finds a row it posted
  // before (key fields with ProdanoL and BonusL) to settle a broken-off
  // transfer exactly once.
  virtual bool Locate(const std::string& keyFields, const Variant& keyValues) = 0;
  virtual void Edit() = 0;
  virtual void Insert() = 0;
  // Stores the inserted or edited row; returns only once it is stored.
  virtual void Post() = 0;
};

}  // namespace velnor
