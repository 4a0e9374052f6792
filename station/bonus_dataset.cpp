// SPDX-License-Identifier: MIT
#include "station/bonus_dataset.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "sql/identifier.h"
#include "sql/parameter.h"
#include "sql/transaction.h"
#include "velnor7/cp1251.h"
#include "velnor7/currency.h"
#include "velnor7/exception.h"
#include "velnor7/numtext.h"

namespace velnor::station {

namespace {

using sql::QuoteIdentifier;

// Unquoted, as every statement on the station tables names them: PostgreSQL
// keeps such names in lower case, SQLite ignores their case.
constexpr const char* kTable = "BonusTable";

// The fields the host keeps as money with four decimals.
bool IsCurrencyColumn(const std::string& name) {
  // The comparison runs on the module-side CP1251 name with SameTextCp1251, the same test
  // FindField applies to field names.
  return SameTextCp1251(name, "Price") || SameTextCp1251(name, "Summa");
}

// Scaled() is divided by 10000 to match the four decimals, so a scaled value of 123450 is stored
// as 12.345.
double StoredCurrency(Currency value) { return static_cast<double>(value.Scaled()) / 10000.0; }

// Splits on ';' and trims each piece, so "Price ; Summa" gives {"Price", "Summa"}. An empty string
// gives one empty name, and a trailing ';' gives a trailing empty name; FieldByName then has to
// resolve each of them.
std::vector<std::string> SplitKeyFields(const std::string& keyFields) {
  std::vector<std::string> names;
  size_t start = 0;
  while (true) {
    const size_t semicolon = keyFields.find(';', start);
    // For the last piece semicolon is npos, so the length is huge and substr takes the rest of the
    // string.
    names.emplace_back(TrimBlanks(std::string_view(keyFields).substr(start, semicolon - start)));
    // The return comes after the push, so the text after the last ';' is kept as well.
    if (semicolon == std::string::npos) return names;
    start = semicolon + 1;
  }
}

// A key value as Locate compares it; Null is asked for with IS NULL.
sql::Value KeyValue(const Variant& value) {
  // A value that cannot become a parameter is raised again with the table and the method in front
  // of the message.
  try {
    return sql::ParameterOf(value);
  } catch (const Exception& e) {
    throw Exception(std::string("BonusTable: Locate: ") + e.what());
  }
}

}  // namespace

// A typed view of one column of the dataset's shared row buffer. Reads and writes go through
// table_.values_[column_], and a write marks changed_[column_] for Post.
class BonusTableDataSet::Field : public HostField {
public:
  // name_ is the CP1251 form of the UTF-8 column name. currency_ is decided once, from that name.
  Field(BonusTableDataSet& table, size_t column, std::string sqlName)
      : table_(table),
        column_(column),
        sqlName_(std::move(sqlName)),
        name_(MessageCp1251(sqlName_)),
        currency_(IsCurrencyColumn(name_)) {}

  const std::string& Name() const { return name_; }
  const std::string& SqlName() const { return sqlName_; }

  // Null reads as 0. Text is parsed and range-checked. A double is rounded with nearbyint in the
  // current rounding mode, which by default rounds 2.5 to 2 and 3.5 to 4.
  int32_t AsInteger() const override {
    const sql::Value& value = Get();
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
    // The variant's remaining alternative is int64_t; it is narrowed through Fit.
    return Fit(std::get<int64_t>(value));
  }

  // A currency column passes through Currency, so it reads with the same four-decimal precision
  // that SetAsFloat stores.
  double AsFloat() const override {
    const double raw = RawFloat();
    return currency_ ? static_cast<double>(Currency::FromDouble(raw).ToDouble()) : raw;
  }

  // Doubles go through AsFloat, so a currency column prints the same value it reads as. Database
  // text is converted from UTF-8 to CP1251 for the module.
  std::string AsString() const override {
    const sql::Value& value = Get();
    if (std::holds_alternative<std::monostate>(value)) return {};
    if (const auto* number = std::get_if<int64_t>(&value)) return IntToStr(*number);
    if (std::holds_alternative<double>(value)) return FloatToStr(AsFloat());
    try {
      return Utf8ToCp1251(std::get<std::string>(value));
    } catch (const Exception& e) {
      // The converter's message is turned into UTF-8 because Fail builds its text in UTF-8 and
      // converts the whole message once, with MessageCp1251.
      Fail("text cannot be given to the module: " + Cp1251ToUtf8(e.what()));
    }
  }

  // Built from RawFloat, not AsFloat, so the value goes through Currency only once.
  Currency AsCurrency() const override { return Currency::FromDouble(RawFloat()); }

  void SetAsInteger(int32_t value) override { Set(static_cast<int64_t>(value)); }

  // On a currency column the value is rounded through Currency before it is stored; any other
  // column stores the double as given.
  void SetAsFloat(double value) override {
    Set(currency_ ? StoredCurrency(Currency::FromDouble(value)) : value);
  }

  // The module hands over CP1251 text; the database keeps it as UTF-8.
  void SetAsString(const std::string& value) override { Set(Cp1251ToUtf8(value)); }

  void SetAsCurrency(Currency value) override { Set(StoredCurrency(value)); }

private:
  // Adds the field's name, converted to UTF-8 like the rest of the message, in front.
  [[noreturn]] void Fail(const std::string& message) const {
    table_.Fail("field " + Cp1251ToUtf8(name_) + ": " + message);
  }

  // A Field outlives Close, and values_ is not cleared on Close. The check makes a read after
  // Close raise instead of returning the last loaded value.
  const sql::Value& Get() const {
    table_.CheckActive("reading a field");
    return table_.values_[column_];
  }

  // Only Edit or Insert mode accepts a write. The changed flag is what makes Post send this
  // column.
  void Set(sql::Value value) {
    table_.CheckActive("writing a field");
    if (table_.mode_ == Mode::Browse) Fail("the dataset is not in Edit or Insert mode");
    table_.values_[column_] = std::move(value);
    table_.changed_[column_] = true;
  }

  // The shared numeric read behind AsFloat and AsCurrency. Null gives 0, and text must parse as a
  // float or the field fails.
  double RawFloat() const {
    const sql::Value& value = Get();
    if (std::holds_alternative<std::monostate>(value)) return 0;
    if (const auto* number = std::get_if<int64_t>(&value)) return static_cast<double>(*number);
    if (const auto* real = std::get_if<double>(&value)) return *real;
    long double parsed = 0;
    const auto& text = std::get<std::string>(value);
    if (!TryStrToFloat(text, parsed)) Fail("'" + text + "' is not a valid floating point value");
    return static_cast<double>(parsed);
  }

  // Rejects any value outside int32_t, whether it came from stored text or from a stored integer.
  int32_t Fit(int64_t number) const {
    if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max())
      Fail(IntToStr(number) + " does not fit an Integer");
    return static_cast<int32_t>(number);
  }

  BonusTableDataSet& table_;
  size_t column_;
  std::string sqlName_;  // UTF-8, as the table names it
  std::string name_;     // CP1251, as the module names it
  // Fixed at construction. It selects four-decimal rounding in AsFloat and SetAsFloat.
  bool currency_;
};

BonusTableDataSet::BonusTableDataSet(std::string database) : database_(std::move(database)) {}

// The edit's transaction is rolled back first, then the opening's. So when Close never ran, every
// row posted since the first write is discarded.
BonusTableDataSet::~BonusTableDataSet() {
  EndEdit();
  if (writing_) db_->Rollback();
}

// Always raises. The message is built in UTF-8 and converted once for the module.
void BonusTableDataSet::Fail(const std::string& message) const {
  throw Exception(MessageCp1251(std::string(kTable) + ": " + message));
}

void BonusTableDataSet::CheckActive(const char* operation) const {
  if (!db_) Fail(std::string(operation) + ": the dataset is not open");
}

// Does nothing when already open. The field layout comes from the table's actual columns. Field i
// matches values_[i] and sits at position i+1 of every select, after the row identity.
void BonusTableDataSet::Open() {
  if (db_) return;
  std::unique_ptr<StationDatabase> db = StationDatabase::Open(database_);
  // Paired with SyncCommits in Close.
  db->DeferSyncs();
  const std::vector<std::string> columns = db->Columns(kTable);
  // No columns is taken to mean that the table does not exist.
  if (columns.empty()) throw Exception(MessageCp1251(db->Name() + ": there is no table BonusTable"));
  fields_.clear();
  for (size_t i = 0; i < columns.size(); ++i) fields_.push_back(std::make_unique<Field>(*this, i, columns[i]));
  selectList_ = db->RowId();
  for (const auto& field : fields_) selectList_ += ", " + QuoteIdentifier(field->SqlName());
  values_.assign(columns.size(), sql::Value());
  changed_.assign(columns.size(), false);
  // db_ is set only after the layout is built; Active() turns true here.
  db_ = std::move(db);
  mode_ = Mode::Browse;
  editLock_ = false;
  writing_ = false;
  // An empty table leaves rowid_ unset and the buffer all Null.
  LoadFirstRow();
}

// db_ is moved out first, so the dataset is closed even when Commit or SyncCommits raises.
void BonusTableDataSet::Close() {
  EndEdit();
  std::unique_ptr<StationDatabase> db = std::move(db_);
  mode_ = Mode::Browse;
  rowid_.reset();
  if (!db) return;
  if (writing_) {
    // Cleared before Commit. With db_ already null, a destructor that saw writing_ still set would
    // call Rollback through it.
    writing_ = false;
    db->Commit();
  }
  // Runs even when nothing was written in this opening.
  db->SyncCommits();
}

// Takes the table hold once per opening. On failure the flag is cleared and the transaction rolled
// back, so the next Locate, Edit or Insert tries again.
void BonusTableDataSet::HoldForWriting() {
  if (writing_) return;
  db_->Begin();
  writing_ = true;
  try {
    db_->HoldBonusTableForWriting();
  } catch (...) {
    writing_ = false;
    db_->Rollback();
    throw;
  }
}

// A linear search in table order; the first field whose name matches wins.
HostField* BonusTableDataSet::FindField(const std::string& name) {
  CheckActive("FindField");
  for (const auto& field : fields_)
    if (SameTextCp1251(field->Name(), name)) return field.get();
  return nullptr;
}

HostField& BonusTableDataSet::FieldByName(const std::string& name) {
  if (HostField* field = FindField(name)) return *field;
  Fail("field '" + Cp1251ToUtf8(name) + "' not found");
}

std::string BonusTableDataSet::Select(const std::string& rest) const {
  return "SELECT " + selectList_ + " FROM " + std::string(kTable) + " " + rest;
}

// Loads the first of `rows` (row identity, then every column) into the buffer;
// false and an empty buffer when there is none.
bool BonusTableDataSet::LoadRow(const std::vector<sql::Row>& rows) {
  // The changed flags are cleared whether or not a row came back, since the buffer now matches the
  // database.
  changed_.assign(values_.size(), false);
  if (rows.empty()) {
    rowid_.reset();
    values_.assign(values_.size(), sql::Value());
    return false;
  }
  const sql::Row& row = rows.front();
  // Column 0 is the row identity that selectList_ puts first; it must arrive as an integer.
  rowid_ = std::get<int64_t>(row.at(0));
  for (size_t i = 0; i < values_.size(); ++i) values_[i] = row.at(i + 1);
  return true;
}

void BonusTableDataSet::LoadFirstRow() {
  // The lowest row identity is the first row.
  LoadRow(db_->Query(Select(std::string("ORDER BY ") + db_->RowId() + " LIMIT 1"), {}, "cannot read BonusTable"));
}

// Requires rowid_ to be set. When the row is gone, LoadRow returns false and clears rowid_ and the
// buffer.
bool BonusTableDataSet::ReloadCurrentRow(bool lock) {
  return LoadRow(db_->Query(Select(std::string("WHERE ") + db_->RowId() + " = $1" + (lock ? db_->ForUpdate() : "")),
                            {*rowid_}, "cannot read BonusTable"));
}

void BonusTableDataSet::EndEdit() noexcept {
  // The flag is cleared before Rollback, so a second call does nothing.
  if (!editLock_) return;
  editLock_ = false;
  db_->Rollback();
}

// Leaving Edit releases the row lock and rereads the stored values without a lock. Insert keeps
// the rowid_ that was current before it, so dropping an insert goes back to that row; only when
// there was none is the buffer blanked.
void BonusTableDataSet::DropPending() {
  if (mode_ == Mode::Browse) return;
  mode_ = Mode::Browse;
  EndEdit();
  if (rowid_) {
    ReloadCurrentRow(false);
  } else {
    values_.assign(values_.size(), sql::Value());
    changed_.assign(values_.size(), false);
  }
}

bool BonusTableDataSet::Locate(const std::string& keyFields, const Variant& keyValues) {
  CheckActive("Locate");
  // The unposted row is dropped before the hold and the search, so Locate never carries half-set
  // values onto another row.
  DropPending();
  HoldForWriting();
  std::vector<Field*> keys;
  // Every entry in fields_ is a Field, so the downcast of FieldByName's result holds.
  for (const std::string& name : SplitKeyFields(keyFields)) keys.push_back(static_cast<Field*>(&FieldByName(name)));
  std::vector<const Variant*> values;
  if (keyValues.IsArray()) {
    for (const Variant& value : keyValues.Elements()) values.push_back(&value);
  } else {
    values.push_back(&keyValues);
  }
  // A scalar keyValues counts as one value, so one key field takes a plain Variant.
  if (values.size() != keys.size())
    Fail("Locate: " + std::to_string(keys.size()) + " key fields but " + std::to_string(values.size()) +
         " key values");

  std::string where;
  std::vector<sql::Value> parameters;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) where += " AND ";
    where += QuoteIdentifier(keys[i]->SqlName());
    // A Null or empty key adds no parameter, so placeholders count parameters and not keys. Keys
    // A, B, C with B Null give "A = $1 AND B IS NULL AND C = $2".
    if (values[i]->IsNull() || values[i]->IsEmpty()) {
      where += " IS NULL";
    } else {
      parameters.push_back(KeyValue(*values[i]));
      where += " = $" + std::to_string(parameters.size()) + db_->ExactMatch();
    }
  }
  // Among several matching rows, the one with the lowest row identity is taken.
  const std::vector<sql::Row> found = db_->Query(Select("WHERE " + where + " ORDER BY " + db_->RowId() + " LIMIT 1"),
                                              parameters, "cannot locate a row of BonusTable");
  // Not found, the current row stays current.
  return !found.empty() && LoadRow(found);
}

void BonusTableDataSet::Edit() {
  CheckActive("Edit");
  // Does nothing in Edit or in Insert mode; an insert is not switched to an edit.
  if (mode_ != Mode::Browse) return;
  if (!rowid_) Fail("Edit: there is no current row");
  HoldForWriting();
  // The row is read again under a lock that holds until Post or until the
  // edit is dropped, so a desk that merges into it meanwhile waits and then
  // adds to what this one posted.
  db_->Begin();
  // Set right after Begin, so EndEdit in the catch rolls back this inner transaction.
  editLock_ = true;
  try {
    // A row deleted since it was read leaves rowid_ and the buffer cleared.
    if (!ReloadCurrentRow(true)) Fail("Edit: the current row was deleted");
  } catch (...) {
    EndEdit();
    throw;
  }
  // Edit mode starts only once the lock is held.
  mode_ = Mode::Edit;
}

void BonusTableDataSet::Insert() {
  CheckActive("Insert");
  DropPending();
  HoldForWriting();
  mode_ = Mode::Insert;
  // Blanked with no flags set, so Post sends only the columns set afterwards. rowid_ is kept for
  // DropPending.
  values_.assign(values_.size(), sql::Value());
  changed_.assign(values_.size(), false);
}

void BonusTableDataSet::Post() {
  CheckActive("Post");
  if (mode_ == Mode::Browse) Fail("Post: the dataset is not in Edit or Insert mode");
  std::vector<size_t> changed;
  std::vector<sql::Value> parameters;
  // Collected in column order. Parameter k+1 belongs to column changed[k], which the INSERT and
  // UPDATE text below relies on.
  for (size_t i = 0; i < changed_.size(); ++i) {
    if (!changed_[i]) continue;
    changed.push_back(i);
    parameters.push_back(values_[i]);
  }
  const std::string table = kTable;
  // The stored row is read back as stored; a post that fails
  // leaves the buffer as it was, so the row can be mended and posted again.
  const std::vector<sql::Value> buffer = values_;
  const std::vector<bool> bufferChanged = changed_;
  const std::optional<int64_t> current = rowid_;
  try {
    // A transaction of its own, or a savepoint inside the edit's: a write
    // that fails is undone alone, and the edit keeps its lock.
    sql::Transaction post(db_->Transactions());
    if (mode_ == Mode::Insert) {
      std::string columns, placeholders;
      for (size_t k = 0; k < changed.size(); ++k) {
        columns += (k ? ", " : "") + QuoteIdentifier(fields_[changed[k]]->SqlName());
        placeholders += (k ? ", $" : "$") + std::to_string(k + 1);
      }
      // With no column set, the row takes every column's default.
      const std::string insert = changed.empty() ? "INSERT INTO " + table + " DEFAULT VALUES"
                                                 : "INSERT INTO " + table + "(" + columns + ") VALUES(" +
                                                       placeholders + ")";
      // RETURNING selectList_ reads the new row back in select layout, so rowid_ becomes the
      // inserted row's identity.
      LoadRow(db_->Query(insert + " RETURNING " + selectList_, parameters, "cannot insert a row into BonusTable"));
    } else if (!changed.empty()) {
      std::string assignments;
      for (size_t k = 0; k < changed.size(); ++k)
        assignments += (k ? ", " : "") + QuoteIdentifier(fields_[changed[k]]->SqlName()) + " = $" + std::to_string(k + 1);
      // The identity goes last, so its placeholder number is parameters.size(); two changed
      // columns give "WHERE ... = $3".
      parameters.emplace_back(std::in_place_type<int64_t>, *rowid_);
      LoadRow(db_->Query("UPDATE " + table + " SET " + assignments + " WHERE " + db_->RowId() + " = $" +
                             std::to_string(parameters.size()) + " RETURNING " + selectList_,
                         parameters, "cannot update a row of BonusTable"));
    } else {
      // An edit that changed nothing writes nothing and just rereads the stored row.
      ReloadCurrentRow(false);
    }
    post.Commit();
    // Reached only after the post's own commit, so the row lock is released only once the write
    // stands.
    if (editLock_) {
      editLock_ = false;  // the edit's transaction ends with its commit, stored or not
      db_->Commit();
    }
  } catch (...) {
    values_ = buffer;
    changed_ = bufferChanged;
    rowid_ = current;
    // An edit whose transaction ended has lost its lock, so what it read may
    // be stale: it is dropped, and the row must be edited afresh.
    if (mode_ == Mode::Edit && !editLock_) {
      try {
        DropPending();
      } catch (const Exception&) {
        // The failed post is the failure to report; Locate reads the row again.
      }
    }
    throw;
  }
  // Browse mode is reached only on success; a failed post keeps Edit or Insert.
  mode_ = Mode::Browse;
}

}  // namespace velnor::station
