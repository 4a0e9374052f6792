// The host side of the export benchmarks: a payment list of codes 0..13 with
// the kinds of the payment kind table, the request and price callbacks, and
// the bonus table as a small in-memory dataset.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "velnor7/velnor7.h"

namespace velnor::bench {

// Base price of every grade.
inline constexpr long double kBasePrice = 50.0L;

// The callbacks to pass to Init. Request 55 answers False (no KA sale) and
// request 8 False (the bonus table gets a row per record).
long double HostPriceProc(const char* fuel, uint8_t code);
void HostRequestProc(Variant* answer, int32_t request, int32_t param);

// The bonus table: rows of the fields SaveBonusTable fills, held as Variants.
class MemoryDataSet : public HostDataSet {
public:
  MemoryDataSet();
  MemoryDataSet(const MemoryDataSet&) = delete;
  MemoryDataSet& operator=(const MemoryDataSet&) = delete;

  size_t RowCount() const { return rows_.size(); }
  void Clear();

  bool Active() const override { return active_; }
  void Open() override { active_ = true; }
  void Close() override { active_ = false; }
  HostField* FindField(const std::string& name) override;
  HostField& FieldByName(const std::string& name) override;
  bool Locate(const std::string& keyFields, const Variant& keyValues) override;
  void Edit() override;
  void Insert() override;
  void Post() override;

private:
  class Field;
  // The current row's value; raises when there is no row.
  const Variant& Value(size_t column) const;
  // The current row's value to write; raises unless the row is being edited.
  Variant& Cell(size_t column);

  std::vector<Field> fields_;
  std::vector<std::vector<Variant>> rows_;
  size_t current_ = 0;
  bool active_ = false;
  bool editing_ = false;
};

class MemoryDataSet::Field : public HostField {
public:
  Field(MemoryDataSet& owner, size_t column, std::string name)
      : owner_(&owner), column_(column), name_(std::move(name)) {}
  const std::string& Name() const { return name_; }

  int32_t AsInteger() const override { return owner_->Value(column_).ToInt32(); }
  void SetAsInteger(int32_t value) override { owner_->Cell(column_) = Variant(value); }
  std::string AsString() const override { return owner_->Value(column_).ToString(); }
  void SetAsString(const std::string& value) override { owner_->Cell(column_) = Variant(value); }
  double AsFloat() const override { return static_cast<double>(owner_->Value(column_).ToDouble()); }
  void SetAsFloat(double value) override { owner_->Cell(column_) = Variant(value); }
  Currency AsCurrency() const override { return Currency::FromDouble(owner_->Value(column_).ToDouble()); }
  void SetAsCurrency(Currency value) override { owner_->Cell(column_) = Variant(value); }

private:
  MemoryDataSet* owner_;
  size_t column_;
  std::string name_;
};

}  // namespace velnor::bench
