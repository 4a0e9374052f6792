// The host's bonus table (table BonusTable of azs.db) as the dataset the
// module fills in SaveBonusTable: open/close, fields by name (exactly the
// table's columns), Locate with exact case-sensitive matching, Insert/Edit
// into a row buffer that Post writes in its own transaction. The currency
// fields Price and Summa keep four decimals. Text is UTF-8 in the database and
// CP1251 towards the module. Failures raise velnor::Exception.
//
// Durability: Open puts azs.db in WAL mode. A posted row is committed, seen
// by every other connection and kept whatever becomes of the process; it is
// on disk, safe from a power loss, once Close returns (one sync of the log
// for all the posts instead of one each). Close raises when it cannot sync.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "station/sqlite_db.h"
#include "velnor7/host_objects.h"

namespace velnor::station {

class SqliteBonusTable : public HostDataSet {
public:
  // Nothing is opened before Open.
  explicit SqliteBonusTable(std::filesystem::path database);
  ~SqliteBonusTable() override;

  bool Active() const override { return db_ != nullptr; }
  // Opens the database read-write and positions on the first row.
  void Open() override;
  // Drops an unposted row and puts the posted ones on disk; closed also when
  // that raises.
  void Close() override;
  HostField* FindField(const std::string& name) override;
  HostField& FieldByName(const std::string& name) override;
  // Only Post writes: the interface has no Cancel, so a row left unposted
  // (a transfer that failed part-way) is dropped by Locate, Insert and Close.
  bool Locate(const std::string& keyFields, const Variant& keyValues) override;
  void Edit() override;
  void Insert() override;
  void Post() override;

  // A stored value: NULL, INTEGER, REAL or TEXT (UTF-8).
  using Value = std::variant<std::monostate, int64_t, double, std::string>;

private:
  class Field;
  enum class Mode { Browse, Edit, Insert };

  void CheckActive(const char* operation) const;
  // The statement of `sql`, prepared once while the table is open.
  SqliteStatement& Statement(const std::string& sql, const std::string& what);
  void LoadRow(SqliteStatement& row);
  void LoadFirstRow();
  void ReloadCurrentRow();
  void DropPending();
  [[noreturn]] void Fail(const std::string& message) const;

  std::filesystem::path database_;
  std::unique_ptr<SqliteDb> db_;
  bool wal_ = false;  // posts commit without a sync; Close syncs the log
  std::map<std::string, std::unique_ptr<SqliteStatement>> statements_;  // before db_ closes
  std::vector<std::unique_ptr<Field>> fields_;  // one per column, in table order
  std::vector<Value> values_;                   // the row buffer
  std::vector<bool> changed_;
  std::optional<int64_t> rowid_;  // the current row
  Mode mode_ = Mode::Browse;
};

}  // namespace velnor::station
