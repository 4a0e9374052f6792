// SPDX-License-Identifier: MIT
#include "host/memory_dataset.h"

#include <algorithm>
#include <sstream>

#include "velnor7/exception.h"

namespace velnor::hosttest {
namespace {

// Only builds the type-mismatch message; "?" appears only for a value outside the four
// enumerators.
const char* TypeName(FieldType type) {
  switch (type) {
    case FieldType::Integer: return "Integer";
    case FieldType::String: return "String";
    case FieldType::Float: return "Float";
    case FieldType::Currency: return "Currency";
  }
  return "?";
}

// Splits a Locate key list on ';'. "A;B" gives {"A","B"}, an empty string gives no names, and a
// trailing ';' adds no empty name.
std::vector<std::string> SplitFields(const std::string& keyFields) {
  std::vector<std::string> names;
  std::stringstream in(keyFields);
  for (std::string name; std::getline(in, name, ';');) names.push_back(name);
  return names;
}

}  // namespace

// Each field is bound to its dataset and its column. Every getter and setter checks the column's
// type, then goes through CurrentCell: in Browse mode it reaches the current row, and in Edit or
// Insert mode the row buffer.
class MemoryDataSet::Field : public HostField {
public:
  Field(MemoryDataSet& set, Column column) : set_(set), column_(std::move(column)) {}

  const Column& Def() const { return column_; }

  int32_t AsInteger() const override { return Read(FieldType::Integer).integer; }
  void SetAsInteger(int32_t value) override { Write(FieldType::Integer).integer = value; }
  std::string AsString() const override { return Read(FieldType::String).text; }
  void SetAsString(const std::string& value) override { Write(FieldType::String).text = value; }
  double AsFloat() const override { return Read(FieldType::Float).real; }
  void SetAsFloat(double value) override { Write(FieldType::Float).real = value; }
  Currency AsCurrency() const override { return Read(FieldType::Currency).money; }
  void SetAsCurrency(Currency value) override { Write(FieldType::Currency).money = value; }

private:
  void CheckType(FieldType asked) const {
    if (asked != column_.type)
      throw Exception("Field '" + column_.name + "' is " + TypeName(column_.type) + ", not " +
                      TypeName(asked));
  }
  const Cell& Read(FieldType asked) const {
    CheckType(asked);
    return set_.CurrentCell(*this, false);
  }
  // A write marks the cell not null, so a field set to 0 or "" still counts as a value for Locate.
  Cell& Write(FieldType asked) {
    CheckType(asked);
    Cell& cell = set_.CurrentCell(*this, true);
    cell.null = false;
    return cell;
  }

  MemoryDataSet& set_;
  Column column_;
};

// Keeps the fixed column order and drops the columns named in missing; names in missing that match
// no column are ignored.
std::vector<Column> MemoryDataSet::BonusColumns(const std::vector<std::string>& missing) {
  const std::vector<Column> all = {
      {"SmenaNum", FieldType::Integer}, {"VidOpl", FieldType::Integer},
      {"SubVidOpl", FieldType::String}, {"GSM", FieldType::String},
      {"Porog", FieldType::Float},      {"NameBonus", FieldType::String},
      {"KA", FieldType::Integer},       {"Price", FieldType::Currency},
      {"ProdanoL", FieldType::Float},   {"BonusL", FieldType::Float},
      {"Summa", FieldType::Currency},
  };
  std::vector<Column> columns;
  for (const Column& column : all) {
    if (std::find(missing.begin(), missing.end(), column.name) == missing.end())
      columns.push_back(column);
  }
  return columns;
}

// One Field per column, keyed by name; when two columns share a name, the later one's Field
// replaces the earlier.
MemoryDataSet::MemoryDataSet(std::vector<Column> columns) : columns_(std::move(columns)) {
  for (const Column& column : columns_)
    fields_[column.name] = std::make_unique<Field>(*this, column);
}

MemoryDataSet::~MemoryDataSet() = default;

// Opening drops any unposted Edit or Insert by returning to Browse, but keeps the rows and the
// current row.
void MemoryDataSet::Open() {
  active_ = true;
  ++opens_;
  mode_ = Mode::Browse;
}

void MemoryDataSet::Close() {
  active_ = false;
  ++closes_;
  mode_ = Mode::Browse;
  // The dataset is already closed and the close counted when this raises.
  if (failClose_) throw Exception("Close: the rows cannot be written to disk");
}

void MemoryDataSet::CheckActive(const char* operation) const {
  if (!active_) throw Exception(std::string(operation) + ": the dataset is closed");
}

HostField* MemoryDataSet::FindField(const std::string& name) {
  const auto found = fields_.find(name);
  return found == fields_.end() ? nullptr : found->second.get();
}

HostField& MemoryDataSet::FieldByName(const std::string& name) {
  HostField* field = FindField(name);
  if (!field) throw Exception("Field '" + name + "' not found");
  return *field;
}

// Every call is recorded, including one that then raises. The key values must be an array indexed
// 0 to names.size()-1, one value per name.
bool MemoryDataSet::Locate(const std::string& keyFields, const Variant& keyValues) {
  CheckActive("Locate");
  locates_.push_back(keyFields);
  const std::vector<std::string> names = SplitFields(keyFields);
  if (keyValues.LowBound() != 0 || keyValues.HighBound() + 1 != static_cast<int>(names.size()))
    throw Exception("Locate: " + std::to_string(names.size()) + " key fields, other key values");
  for (size_t r = 0; r < rows_.size(); ++r) {
    bool all = true;
    for (size_t k = 0; k < names.size() && all; ++k) {
      const Field& field = static_cast<Field&>(FieldByName(names[k]));
      const Variant& key = keyValues[static_cast<int>(k)];
      const auto stored = rows_[r].find(names[k]);
      // A missing cell, a null cell or a null key never matches, so that row is passed over.
      if (stored == rows_[r].end() || stored->second.null || key.IsNull()) {
        all = false;
        continue;
      }
      const Cell& cell = stored->second;
      switch (field.Def().type) {
        case FieldType::Integer: all = key.IsNumeric() && key.ToInt64() == cell.integer; break;
        case FieldType::String: all = key.IsString() && key.StringRef() == cell.text; break;
        case FieldType::Float: all = key.IsNumeric() && static_cast<double>(key.ToDouble()) == cell.real; break;
        // The key is converted to Currency before comparing, so it matches the stored value at
        // Currency's precision, not as a double.
        case FieldType::Currency:
          all = key.IsNumeric() && Currency::FromDouble(key.ToDouble()) == cell.money;
          break;
      }
    }
    // The first matching row becomes current; with no match, current_ keeps its old value.
    if (all) {
      current_ = static_cast<int>(r);
      return true;
    }
  }
  return false;
}

// Edit works on a copy of the current row; rows_ changes only when Post succeeds.
void MemoryDataSet::Edit() {
  CheckActive("Edit");
  if (current_ < 0) throw Exception("Edit: no current row");
  buffer_ = rows_[static_cast<size_t>(current_)];
  mode_ = Mode::Edit;
}

// Insert starts from an empty buffer, so any column left unset is absent from the new row, and
// Locate never matches it on that column.
void MemoryDataSet::Insert() {
  CheckActive("Insert");
  buffer_.clear();
  mode_ = Mode::Insert;
}

void MemoryDataSet::Post() {
  CheckActive("Post");
  if (mode_ == Mode::Browse) throw Exception("Post: the dataset is not in edit or insert mode");
  const Mode mode = mode_;
  mode_ = Mode::Browse;
  // The mode is already back to Browse, so a rejected row is dropped and the dataset leaves edit
  // mode.
  if (rejects_ && rejects_(buffer_)) throw Exception("Post: the host rejected the row");
  // An insert appends the row and makes it current; an edit overwrites the row that was current at
  // Edit.
  if (mode == Mode::Insert) {
    rows_.push_back(buffer_);
    current_ = static_cast<int>(rows_.size()) - 1;
  } else {
    rows_[static_cast<size_t>(current_)] = buffer_;
  }
}

// In Edit or Insert mode, reads and writes both use the buffer, and the first access creates a
// null cell there. In Browse mode writing raises and reading needs a current row. Reading a column
// the row lacks adds a null cell to it.
Cell& MemoryDataSet::CurrentCell(const Field& field, bool forWriting) {
  CheckActive(forWriting ? "Field write" : "Field read");
  if (mode_ != Mode::Browse) return buffer_[field.Def().name];
  if (forWriting) throw Exception("Field '" + field.Def().name + "': not in edit or insert mode");
  if (current_ < 0) throw Exception("Field '" + field.Def().name + "': no current row");
  return rows_[static_cast<size_t>(current_)][field.Def().name];
}

// The test shorthands build non-null cells with only the named member set.
Cell IntegerCell(int32_t value) {
  Cell cell;
  cell.null = false;
  cell.integer = value;
  return cell;
}

Cell TextCell(const std::string& value) {
  Cell cell;
  cell.null = false;
  cell.text = value;
  return cell;
}

Cell FloatCell(double value) {
  Cell cell;
  cell.null = false;
  cell.real = value;
  return cell;
}

// The argument goes to Currency::FromScaled, so it is given in Currency's scaled units, not whole
// money.
Cell MoneyCell(int64_t scaled) {
  Cell cell;
  cell.null = false;
  cell.money = Currency::FromScaled(scaled);
  return cell;
}

}  // namespace velnor::hosttest
