// SPDX-License-Identifier: MIT
// The host's bonus table as an in-memory dataset: typed columns, a current
// row, Edit/Insert into a row buffer that Post stores. Writing a field outside
// Edit/Insert, using a closed dataset or a field through the wrong type
// raises velnor::Exception, as a strict database layer would. Locate matches
// exactly (strings byte for byte, so case-sensitive).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "velnor7/currency.h"
#include "velnor7/host_objects.h"

namespace velnor::hosttest {

enum class FieldType { Integer, String, Float, Currency };

// One stored value; the column's type says which member holds it.
struct Cell {
  bool null = true;
  int32_t integer = 0;
  std::string text;
  double real = 0;
  Currency money;
  bool operator==(const Cell&) const = default;
};

using TableRow = std::map<std::string, Cell>;

struct Column {
  std::string name;
  FieldType type;
};

class MemoryDataSet : public HostDataSet {
public:
  // The columns of the bonus table, without those named in `missing`.
  static std::vector<Column> BonusColumns(const std::vector<std::string>& missing = {});

  explicit MemoryDataSet(std::vector<Column> columns);
  ~MemoryDataSet() override;

  bool Active() const override { return active_; }
  void Open() override;
  void Close() override;
  HostField* FindField(const std::string& name) override;
  HostField& FieldByName(const std::string& name) override;
  bool Locate(const std::string& keyFields, const Variant& keyValues) override;
  void Edit() override;
  void Insert() override;
  void Post() override;

  // The test's side.
  const std::vector<TableRow>& Rows() const { return rows_; }
  void AddRow(const TableRow& row) { rows_.push_back(row); }
  // Post raises (and the row is dropped) for rows this accepts.
  void FailPostWhen(std::function<bool(const TableRow&)> rejects) { rejects_ = std::move(rejects); }
  // Close raises (the dataset is closed all the same), as a host's close
  // that cannot put the posted rows on disk.
  void FailClose(bool fail) { failClose_ = fail; }
  // The key field lists Locate was called with, in order.
  const std::vector<std::string>& Locates() const { return locates_; }
  int Opens() const { return opens_; }
  int Closes() const { return closes_; }

private:
  class Field;
  enum class Mode { Browse, Edit, Insert };

  void CheckActive(const char* operation) const;
  Cell& CurrentCell(const Field& field, bool forWriting);

  std::vector<Column> columns_;
  std::map<std::string, std::unique_ptr<Field>> fields_;
  std::vector<TableRow> rows_;
  TableRow buffer_;
  int current_ = -1;
  Mode mode_ = Mode::Browse;
  bool active_ = false;
  int opens_ = 0;
  int closes_ = 0;
  std::vector<std::string> locates_;
  std::function<bool(const TableRow&)> rejects_;
  bool failClose_ = false;
};

// Shorthand for the test's rows.
Cell IntegerCell(int32_t value);
Cell TextCell(const std::string& value);
Cell FloatCell(double value);
Cell MoneyCell(int64_t scaled);

}  // namespace velnor::hosttest
