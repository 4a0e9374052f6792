// SPDX-License-Identifier: MIT
// The host's bonus table (table BonusTable of the station database, SQLite or
// PostgreSQL) as the dataset the module fills in SaveBonusTable: open/close,
// fields by name (exactly the table's columns), Locate with exact
// case-sensitive matching, Insert/Edit into a row buffer that Post writes.
// The currency fields Price and Summa keep four decimals. Text is UTF-8 in
// the database and CP1251 towards the module. Failures raise
// velnor::Exception.
//
// One transaction per opening: the first Locate, Edit or Insert begins it
// and waits until no other desk holds the table for writing; Close commits
// every row posted since, and a Close that raises stored none of them (a
// lost connection, a commit the database refused). So a desk's find-or-insert
// of a row is never interleaved with another's: desks merging into one key
// at once give one row holding both totals. Each Post is a savepoint inside
// it: a Post that fails is undone alone and leaves the buffer as it was, to
// be mended and posted again; after Edit the row stays locked until Post.
//
// Durability: the rows are committed, seen by every other connection and
// kept whatever becomes of the process, once Close returns. On SQLite (WAL
// mode) Close also syncs the log and raises when it cannot.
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
  void HoldForWriting();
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
  // it or the edit is dropped; only in Edit mode. Inside `writing_`'s, a
  // savepoint.
  bool editLock_ = false;
  // The opening's transaction, from its first Locate, Edit or Insert until
  // Close, holding the table for writing.
  bool writing_ = false;
};

}  // namespace velnor::station
