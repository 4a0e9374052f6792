#include "station/bonus_dataset.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "station/module_text.h"
#include "velnor7/cp1251.h"
#include "velnor7/currency.h"
#include "velnor7/exception.h"
#include "velnor7/numtext.h"

namespace velnor::station {

namespace {

constexpr const char* kTable = "BonusTable";

// The fields the host keeps as money with four decimals.
bool IsCurrencyColumn(const std::string& name) {
  return SameTextCp1251(name, "Price") || SameTextCp1251(name, "Summa");
}

double StoredCurrency(Currency value) { return static_cast<double>(value.Scaled()) / 10000.0; }

std::vector<std::string> SplitKeyFields(const std::string& keyFields) {
  std::vector<std::string> names;
  size_t start = 0;
  while (true) {
    const size_t semicolon = keyFields.find(';', start);
    names.emplace_back(TrimBlanks(std::string_view(keyFields).substr(start, semicolon - start)));
    if (semicolon == std::string::npos) return names;
    start = semicolon + 1;
  }
}

// Resets a kept statement when its use ends, so that no read snapshot
// outlives the use.
class Reuse {
public:
  explicit Reuse(SqliteStatement& statement) : statement_(statement) {}
  ~Reuse() { statement_.Reset(); }
  Reuse(const Reuse&) = delete;
  Reuse& operator=(const Reuse&) = delete;

private:
  SqliteStatement& statement_;
};

// Puts every post committed on `db` on disk: a sync of the write-ahead log,
// which holds each commit not yet copied into the database file (a
// checkpoint syncs the log before it copies and the file after).
void SyncLog(SqliteDb& db, const std::filesystem::path& file) {
  sqlite3_file* log = nullptr;
  if (sqlite3_file_control(db.Handle(), "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK)
    db.Fail("cannot reach the write-ahead log");
  if (!log || !log->pMethods) return;  // never opened: this connection wrote nothing
  const int rc = log->pMethods->xSync(log, SQLITE_SYNC_NORMAL);
  if (rc != SQLITE_OK)
    throw Exception(MessageText(file.string() + ": cannot write the posted rows to disk: " + sqlite3_errstr(rc)));
}

}  // namespace

class SqliteBonusTable::Field : public HostField {
public:
  Field(SqliteBonusTable& table, size_t column, std::string sqlName)
      : table_(table),
        column_(column),
        sqlName_(std::move(sqlName)),
        name_(MessageText(sqlName_)),
        currency_(IsCurrencyColumn(name_)) {}

  const std::string& Name() const { return name_; }
  const std::string& SqlName() const { return sqlName_; }

  int32_t AsInteger() const override {
    const Value& value = Get();
    if (std::holds_alternative<std::monostate>(value)) return 0;
    if (const auto* text = std::get_if<std::string>(&value)) {
      int64_t number = 0;
      if (!TryStrToInt(*text, number)) Fail("'" + *text + "' is not a valid integer");
      return Fit(number);
    }
    if (const auto* real = std::get_if<double>(&value)) {
      if (!std::isfinite(*real) || std::fabs(*real) > std::numeric_limits<int32_t>::max())
        Fail(FloatToStr(*real) + " does not fit an Integer");
      return static_cast<int32_t>(std::nearbyint(*real));
    }
    return Fit(std::get<int64_t>(value));
  }

  double AsFloat() const override {
    const double raw = RawFloat();
    return currency_ ? static_cast<double>(Currency::FromDouble(raw).ToDouble()) : raw;
  }

  std::string AsString() const override {
    const Value& value = Get();
    if (std::holds_alternative<std::monostate>(value)) return {};
    if (const auto* number = std::get_if<int64_t>(&value)) return IntToStr(*number);
    if (std::holds_alternative<double>(value)) return FloatToStr(AsFloat());
    try {
      return Utf8ToCp1251(std::get<std::string>(value));
    } catch (const Exception& e) {
      Fail("text cannot be given to the module: " + Cp1251ToUtf8(e.what()));
    }
  }

  Currency AsCurrency() const override { return Currency::FromDouble(RawFloat()); }

  void SetAsInteger(int32_t value) override { Set(static_cast<int64_t>(value)); }

  void SetAsFloat(double value) override {
    Set(currency_ ? StoredCurrency(Currency::FromDouble(value)) : value);
  }

  void SetAsString(const std::string& value) override { Set(Cp1251ToUtf8(value)); }

  void SetAsCurrency(Currency value) override { Set(StoredCurrency(value)); }

private:
  [[noreturn]] void Fail(const std::string& message) const {
    table_.Fail("field " + Cp1251ToUtf8(name_) + ": " + message);
  }

  const Value& Get() const {
    table_.CheckActive("reading a field");
    return table_.values_[column_];
  }

  void Set(Value value) {
    table_.CheckActive("writing a field");
    if (table_.mode_ == Mode::Browse) Fail("the dataset is not in Edit or Insert mode");
    table_.values_[column_] = std::move(value);
    table_.changed_[column_] = true;
  }

  double RawFloat() const {
    const Value& value = Get();
    if (std::holds_alternative<std::monostate>(value)) return 0;
    if (const auto* number = std::get_if<int64_t>(&value)) return static_cast<double>(*number);
    if (const auto* real = std::get_if<double>(&value)) return *real;
    long double parsed = 0;
    const auto& text = std::get<std::string>(value);
    if (!TryStrToFloat(text, parsed)) Fail("'" + text + "' is not a valid floating point value");
    return static_cast<double>(parsed);
  }

  int32_t Fit(int64_t number) const {
    if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max())
      Fail(IntToStr(number) + " does not fit an Integer");
    return static_cast<int32_t>(number);
  }

  SqliteBonusTable& table_;
  size_t column_;
  std::string sqlName_;  // UTF-8, as the table names it
  std::string name_;     // CP1251, as the module names it
  bool currency_;
};

SqliteBonusTable::SqliteBonusTable(std::filesystem::path database)
    : database_(std::move(database)) {}

SqliteBonusTable::~SqliteBonusTable() = default;

void SqliteBonusTable::Fail(const std::string& message) const {
  throw Exception(MessageText(std::string(kTable) + ": " + message));
}

void SqliteBonusTable::CheckActive(const char* operation) const {
  if (!db_) Fail(std::string(operation) + ": the dataset is not open");
}

SqliteStatement& SqliteBonusTable::Statement(const std::string& sql, const std::string& what) {
  std::unique_ptr<SqliteStatement>& kept = statements_[sql];
  if (!kept) kept = std::make_unique<SqliteStatement>(*db_, sql, what);
  return *kept;
}

void SqliteBonusTable::Open() {
  if (db_) return;
  auto db = std::make_unique<SqliteDb>(database_, SQLITE_OPEN_READWRITE);
  {
    // A file SQLite cannot switch (read-only, say) stays as it is, each
    // commit synced as before.
    SqliteStatement mode(*db, "PRAGMA journal_mode=WAL", "cannot set the journal mode");
    wal_ = mode.Step() && mode.ColumnBytes(0) == "wal";
  }
  if (wal_) db->Execute("PRAGMA synchronous=NORMAL", "cannot set the synchronous mode");
  std::vector<std::string> columns;
  {
    SqliteStatement info(*db, "PRAGMA table_info(" + QuoteIdentifier(kTable) + ")",
                         "cannot read the columns of BonusTable");
    while (info.Step()) columns.push_back(info.ColumnBytes(1));
  }
  if (columns.empty()) throw Exception(MessageText(database_.string() + ": there is no table BonusTable"));
  fields_.clear();
  for (size_t i = 0; i < columns.size(); ++i)
    fields_.push_back(std::make_unique<Field>(*this, i, columns[i]));
  values_.assign(columns.size(), Value());
  changed_.assign(columns.size(), false);
  db_ = std::move(db);
  mode_ = Mode::Browse;
  LoadFirstRow();
}

void SqliteBonusTable::Close() {
  statements_.clear();
  std::unique_ptr<SqliteDb> db = std::move(db_);
  mode_ = Mode::Browse;
  rowid_.reset();
  if (db && wal_) SyncLog(*db, database_);
}

HostField* SqliteBonusTable::FindField(const std::string& name) {
  CheckActive("FindField");
  for (const auto& field : fields_)
    if (SameTextCp1251(field->Name(), name)) return field.get();
  return nullptr;
}

HostField& SqliteBonusTable::FieldByName(const std::string& name) {
  if (HostField* field = FindField(name)) return *field;
  Fail("field '" + Cp1251ToUtf8(name) + "' not found");
}

namespace {

// "rowid", then every column, in table order.
template <typename Fields>
std::string SelectList(const Fields& fields) {
  std::string list = "rowid";
  for (const auto& field : fields) list += ", " + QuoteIdentifier(field->SqlName());
  return list;
}

void BindKey(SqliteStatement& st, int index, const Variant& value) {
  switch (value.Type()) {
    case VarType::Boolean:
      st.BindInt64(index, value.ToBool() ? 1 : 0);
      break;
    case VarType::Byte:
    case VarType::Word:
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Int64:
      st.BindInt64(index, value.ToInt64());
      break;
    case VarType::Double:
    case VarType::Date:
    case VarType::Currency:
      st.BindDouble(index, static_cast<double>(value.ToDouble()));
      break;
    case VarType::String:
      st.BindText(index, Cp1251ToUtf8(value.StringRef()));
      break;
    default:
      throw Exception(std::string("BonusTable: Locate: a key value of type ") + value.TypeName() +
                      " cannot be compared");
  }
}

}  // namespace

void SqliteBonusTable::LoadRow(SqliteStatement& row) {
  rowid_ = row.ColumnInt64(0);
  for (size_t i = 0; i < values_.size(); ++i) {
    const int column = static_cast<int>(i) + 1;
    switch (row.ColumnType(column)) {
      case SQLITE_INTEGER:
        values_[i] = row.ColumnInt64(column);
        break;
      case SQLITE_FLOAT:
        values_[i] = row.ColumnDouble(column);
        break;
      case SQLITE_NULL:
        values_[i] = std::monostate();
        break;
      default:
        values_[i] = row.ColumnBytes(column);
        break;
    }
  }
  changed_.assign(values_.size(), false);
}

void SqliteBonusTable::LoadFirstRow() {
  SqliteStatement& first = Statement(
      "SELECT " + SelectList(fields_) + " FROM " + QuoteIdentifier(kTable) + " ORDER BY rowid LIMIT 1",
      "cannot read BonusTable");
  Reuse reuse(first);
  if (first.Step()) {
    LoadRow(first);
  } else {
    rowid_.reset();
    values_.assign(values_.size(), Value());
  }
}

void SqliteBonusTable::ReloadCurrentRow() {
  SqliteStatement& row = Statement(
      "SELECT " + SelectList(fields_) + " FROM " + QuoteIdentifier(kTable) + " WHERE rowid = ?",
      "cannot read BonusTable");
  Reuse reuse(row);
  row.BindInt64(1, *rowid_);
  if (row.Step()) {
    LoadRow(row);
  } else {
    rowid_.reset();
    values_.assign(values_.size(), Value());
  }
}

void SqliteBonusTable::DropPending() {
  if (mode_ == Mode::Browse) return;
  mode_ = Mode::Browse;
  if (rowid_) {
    ReloadCurrentRow();
  } else {
    values_.assign(values_.size(), Value());
    changed_.assign(values_.size(), false);
  }
}

bool SqliteBonusTable::Locate(const std::string& keyFields, const Variant& keyValues) {
  CheckActive("Locate");
  DropPending();
  std::vector<Field*> keys;
  for (const std::string& name : SplitKeyFields(keyFields))
    keys.push_back(static_cast<Field*>(&FieldByName(name)));
  std::vector<const Variant*> values;
  if (keyValues.IsArray()) {
    for (int i = keyValues.LowBound(); i <= keyValues.HighBound(); ++i) values.push_back(&keyValues[i]);
  } else {
    values.push_back(&keyValues);
  }
  if (values.size() != keys.size())
    Fail("Locate: " + std::to_string(keys.size()) + " key fields but " +
         std::to_string(values.size()) + " key values");

  std::string where;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) where += " AND ";
    const bool null = values[i]->IsNull() || values[i]->IsEmpty();
    where += QuoteIdentifier(keys[i]->SqlName()) + (null ? " IS NULL" : " = ? COLLATE BINARY");
  }
  SqliteStatement& find = Statement("SELECT " + SelectList(fields_) + " FROM " + QuoteIdentifier(kTable) +
                                        " WHERE " + where + " ORDER BY rowid LIMIT 1",
                                    "cannot locate a row of BonusTable");
  Reuse reuse(find);
  int parameter = 0;
  for (const Variant* value : values)
    if (!value->IsNull() && !value->IsEmpty()) BindKey(find, ++parameter, *value);
  if (!find.Step()) return false;
  LoadRow(find);
  return true;
}

void SqliteBonusTable::Edit() {
  CheckActive("Edit");
  if (mode_ != Mode::Browse) return;
  if (!rowid_) Fail("Edit: there is no current row");
  mode_ = Mode::Edit;
  changed_.assign(values_.size(), false);
}

void SqliteBonusTable::Insert() {
  CheckActive("Insert");
  DropPending();
  mode_ = Mode::Insert;
  values_.assign(values_.size(), Value());
  changed_.assign(values_.size(), false);
}

namespace {

void BindValue(SqliteStatement& st, int index, const SqliteBonusTable::Value& value) {
  if (const auto* number = std::get_if<int64_t>(&value)) return st.BindInt64(index, *number);
  if (const auto* real = std::get_if<double>(&value)) return st.BindDouble(index, *real);
  if (const auto* text = std::get_if<std::string>(&value)) return st.BindText(index, *text);
  st.BindNull(index);
}

}  // namespace

void SqliteBonusTable::Post() {
  CheckActive("Post");
  if (mode_ == Mode::Browse) Fail("Post: the dataset is not in Edit or Insert mode");
  std::vector<size_t> changed;
  for (size_t i = 0; i < changed_.size(); ++i)
    if (changed_[i]) changed.push_back(i);

  const std::string table = QuoteIdentifier(kTable);
  // The stored row is read back inside the transaction, which spares a read
  // transaction of its own; a post that fails leaves the buffer as it was.
  const std::vector<Value> buffer = values_;
  const std::vector<bool> bufferChanged = changed_;
  const std::optional<int64_t> current = rowid_;
  try {
    SqliteTransaction transaction(*db_);
    if (mode_ == Mode::Insert) {
      std::string columns, parameters;
      for (size_t i : changed) {
        columns += (columns.empty() ? "" : ", ") + QuoteIdentifier(fields_[i]->SqlName());
        parameters += parameters.empty() ? "?" : ", ?";
      }
      SqliteStatement& insert = Statement(changed.empty() ? "INSERT INTO " + table + " DEFAULT VALUES"
                                                          : "INSERT INTO " + table + "(" + columns +
                                                                ") VALUES(" + parameters + ")",
                                          "cannot insert a row into BonusTable");
      Reuse reuse(insert);
      for (size_t k = 0; k < changed.size(); ++k)
        BindValue(insert, static_cast<int>(k) + 1, values_[changed[k]]);
      insert.Step();
      rowid_ = sqlite3_last_insert_rowid(db_->Handle());
    } else if (!changed.empty()) {
      std::string assignments;
      for (size_t i : changed)
        assignments += (assignments.empty() ? "" : ", ") + QuoteIdentifier(fields_[i]->SqlName()) + " = ?";
      SqliteStatement& update = Statement("UPDATE " + table + " SET " + assignments + " WHERE rowid = ?",
                                          "cannot update a row of BonusTable");
      Reuse reuse(update);
      for (size_t k = 0; k < changed.size(); ++k)
        BindValue(update, static_cast<int>(k) + 1, values_[changed[k]]);
      update.BindInt64(static_cast<int>(changed.size()) + 1, *rowid_);
      update.Step();
    }
    ReloadCurrentRow();
    transaction.Commit();
  } catch (...) {
    values_ = buffer;
    changed_ = bufferChanged;
    rowid_ = current;
    throw;
  }
  mode_ = Mode::Browse;
}

}  // namespace velnor::station
