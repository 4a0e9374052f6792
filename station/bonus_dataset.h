// The host's bonus table (table BonusTable of the station database, SQLite or
// PostgreSQL) as the dataset the module fills in SaveBonusTable: open/close,
// fields by name (exactly the table's columns), Locate with exact
// case-sensitive matching, Insert/Edit into a row buffer that Post writes in
// its own transaction (or, after Edit, in the edit's). The currency fields Price and Summa keep four
// decimals. Text is UTF-8 in the database and CP1251 towards the module.
// Failures raise velnor::Exception; a lost connection fails the operation and
// leaves nothing half-written.
//
// Several desks may fill one table at once: Edit reads the current row again
// under a row lock (the whole file on SQLite) held until Post or until the
// edit is dropped, so two merges into one row never lose either's update. A
// Post that fails leaves the buffer as it was, to be mended and posted again;
// when its commit failed the edit has lost its lock and is dropped too.
//
// Durability: a posted row is committed, seen by every other connection and
// kept whatever becomes of the process. On SQLite (WAL mode) it is on disk,
// safe from a power loss, once Close returns (one sync of the log for all the
// posts instead of one each); Close raises when it cannot sync. PostgreSQL
// commits each post durably.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "station/station_database.h"
#include "velnor7/host_objects.h"

namespace velnor::station {

class BonusTableDataSet : public HostDataSet {
public:
  // `database` is a station database location (StationDatabase::Open);
  // nothing is opened before Open.
  explicit BonusTableDataSet(std::string database);
  ~BonusTableDataSet() override;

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

private:
  class Field;
  enum class Mode { Browse, Edit, Insert };

  void CheckActive(const char* operation) const;
  std::string Select(const std::string& rest) const;
  bool LoadRow(const std::vector<sql::Row>& rows);
  void LoadFirstRow();
  bool ReloadCurrentRow(bool lock);
  void EndEdit() noexcept;
  void DropPending();
  [[noreturn]] void Fail(const std::string& message) const;

  std::string database_;
  std::unique_ptr<StationDatabase> db_;
  std::vector<std::unique_ptr<Field>> fields_;  // one per column, in table order
  std::string selectList_;                      // the row identity, then every column
  std::vector<sql::Value> values_;              // the row buffer
  std::vector<bool> changed_;
  std::optional<int64_t> rowid_;  // the current row
  Mode mode_ = Mode::Browse;
  // The transaction Edit opened, holding the row's lock until Post commits
  // it or the edit is dropped; only in Edit mode.
  bool editLock_ = false;
};

}  // namespace velnor::station
