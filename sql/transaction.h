// SPDX-License-Identifier: MIT
// Transactions of a database connection, nested by savepoints.
//
// Begin opens a transaction or, inside an open one, a savepoint: nested work
// that can be undone alone. Commit and Rollback end the innermost level that
// is open. A level ends whether or not its Commit stores it: a Commit that
// raises has rolled that level back, so the caller never holds a level the
// database has ended. The outermost Commit succeeds only when the database
// says it committed.
#pragma once

#include <string>
#include <string_view>

namespace velnor::sql {

class Transactional {
public:
  virtual ~Transactional() = default;

  void Begin();
  // Raises velnor::Exception when the level was not stored (it is rolled
  // back then), or when no level is open.
  void Commit();
  // Never raises: a connection that cannot roll back has lost the whole
  // transaction on the server, and every level is then ended.
  void Rollback() noexcept;
  // Levels open: 0 outside a transaction, 1 in one, more in savepoints.
  int Depth() const { return depth_; }

protected:
  // The outermost level, in the database's own statements. CommitOutermost
  // raises unless the database committed, and leaves no transaction open
  // whether it raises or not.
  virtual void BeginOutermost() = 0;
  virtual void CommitOutermost() = 0;
  virtual void RollbackOutermost() noexcept = 0;
  // Runs one statement without parameters and rows (the savepoints).
  virtual void ExecuteStatement(const std::string& sql, std::string_view action) = 0;

private:
  int depth_ = 0;
};

// One level held for a scope: begun on construction, rolled back on leaving
// the scope unless committed.
class Transaction {
public:
  explicit Transaction(Transactional& database);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();

private:
  Transactional& database_;
  bool open_ = true;
};

}  // namespace velnor::sql
