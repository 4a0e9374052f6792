// SPDX-License-Identifier: MIT
// Schema: one row per key (its path folded to upper case is unique) and one row
// per value; a value's rowid gives the creation order, and a replacement
// updates the row in place so the value keeps its place and first spelling.
// Names are stored as blobs: they are CP1251 bytes, not UTF-8 text.
#include <sqlite3.h>

#include "platform/registry.h"
#include "sql/transaction.h"
#include "sqlite/connection.h"
#include "velnor7/cp1251.h"

namespace velnor::platform {

namespace {

constexpr const char* kRole = "Registry store";
// Every statement of the store is one of a few fixed texts run on every call.
using sqlite::Statement;
constexpr auto kKept = Statement::Preparation::kKept;

constexpr const char* kSetUp =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=FULL;"
    "CREATE TABLE IF NOT EXISTS registry_keys("
    "  id INTEGER PRIMARY KEY,"
    "  path BLOB NOT NULL,"
    "  folded_path BLOB NOT NULL UNIQUE);"
    "CREATE TABLE IF NOT EXISTS registry_values("
    "  id INTEGER PRIMARY KEY,"
    "  key_id INTEGER NOT NULL REFERENCES registry_keys(id),"
    "  name BLOB NOT NULL,"
    "  folded_name BLOB NOT NULL,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  UNIQUE(key_id, folded_name));";

// The statements on one key's values; a single statement is atomic by
// itself, and inside an Update it joins the open transaction.
class SqliteValues : public RegistryValues {
public:
  SqliteValues(std::shared_ptr<sqlite::Connection> db, int64_t id) : db_(std::move(db)), id_(id) {}

  sqlite::Connection& Connection() { return *db_; }

  std::vector<std::string> ValueNames() override {
    Statement st(*db_, "SELECT name FROM registry_values WHERE key_id = ? ORDER BY id",
                       "cannot list value names", kKept);
    st.BindInt64(1, id_);
    std::vector<std::string> names;
    while (st.Step()) names.push_back(st.ColumnBytes(0));
    return names;
  }

  std::vector<std::pair<std::string, RegistryValue>> ReadAll() override {
    Statement st(*db_, "SELECT name, type, data FROM registry_values WHERE key_id = ? ORDER BY id",
                       "cannot read the values", kKept);
    st.BindInt64(1, id_);
    std::vector<std::pair<std::string, RegistryValue>> all;
    while (st.Step())
      all.emplace_back(st.ColumnBytes(0), RegistryValue{static_cast<uint32_t>(st.ColumnInt64(1)),
                                                       st.ColumnBytes(2)});
    return all;
  }

  std::optional<RegistryValue> Read(std::string_view name) override {
    Statement st(*db_,
                       "SELECT type, data FROM registry_values WHERE key_id = ? AND folded_name = ?",
                       "cannot read a value", kKept);
    st.BindInt64(1, id_);
    st.BindBlob(2, UpperCp1251(name));
    if (!st.Step()) return std::nullopt;
    return RegistryValue{static_cast<uint32_t>(st.ColumnInt64(0)),
                         st.ColumnBytes(1)};
  }

  void Write(std::string_view name, const RegistryValue& value) override {
    Statement st(*db_,
                       "INSERT INTO registry_values(key_id, name, folded_name, type, data)"
                       " VALUES(?, ?, ?, ?, ?)"
                       " ON CONFLICT(key_id, folded_name)"
                       " DO UPDATE SET type = excluded.type, data = excluded.data",
                       "cannot write a value", kKept);
    st.BindInt64(1, id_);
    st.BindBlob(2, name);
    st.BindBlob(3, UpperCp1251(name));
    st.BindInt64(4, value.type);
    st.BindBlob(5, value.data);
    st.Step();
  }

  bool Delete(std::string_view name) override {
    Statement st(*db_, "DELETE FROM registry_values WHERE key_id = ? AND folded_name = ?",
                       "cannot delete a value", kKept);
    st.BindInt64(1, id_);
    st.BindBlob(2, UpperCp1251(name));
    st.Step();
    return db_->Changes() > 0;
  }

private:
  std::shared_ptr<sqlite::Connection> db_;
  int64_t id_;
};

class SqliteKey : public RegistryKey {
public:
  SqliteKey(std::shared_ptr<sqlite::Connection> db, int64_t id) : values_(std::move(db), id) {}

  // BEGIN IMMEDIATE takes the write lock before the first read, so what
  // `change` reads cannot be changed by another process before it commits.
  void Update(const std::function<void(RegistryValues&)>& change) override {
    sql::Transaction transaction(values_.Connection());
    change(values_);
    transaction.Commit();
  }

private:
  RegistryValues& Values() override { return values_; }

  SqliteValues values_;
};

class SqliteStore : public RegistryStore {
public:
  explicit SqliteStore(const std::filesystem::path& file)
      : db_(std::make_shared<sqlite::Connection>(
            kRole, file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) {
    db_->Execute(kSetUp, "cannot prepare the store");
  }

  std::unique_ptr<RegistryKey> OpenKey(std::string_view path) override {
    // An existing key opens without writing, so a reader never waits for the
    // write lock; keys are never removed, so a found id stays valid.
    std::string folded = UpperCp1251(path);
    std::optional<int64_t> id = FindKey(folded);
    if (!id) {
      Statement create(*db_,
                             "INSERT INTO registry_keys(path, folded_path) VALUES(?, ?)"
                             " ON CONFLICT(folded_path) DO NOTHING",
                             "cannot create a key", kKept);
      create.BindBlob(1, path);
      create.BindBlob(2, folded);
      create.Step();
      id = FindKey(folded);
      if (!id) db_->Fail("cannot create a key", "the key was not stored");
    }
    return std::make_unique<SqliteKey>(db_, *id);
  }

private:
  std::optional<int64_t> FindKey(const std::string& folded) {
    Statement find(*db_, "SELECT id FROM registry_keys WHERE folded_path = ?",
                         "cannot open a key", kKept);
    find.BindBlob(1, folded);
    if (!find.Step()) return std::nullopt;
    return find.ColumnInt64(0);
  }

  std::shared_ptr<sqlite::Connection> db_;
};

}  // namespace

std::unique_ptr<RegistryStore> OpenSqliteRegistry(const std::filesystem::path& file) {
  return std::make_unique<SqliteStore>(file);
}

}  // namespace velnor::platform
