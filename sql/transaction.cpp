// SPDX-License-Identifier: MIT
#include "sql/transaction.h"

#include "velnor7/exception.h"

namespace velnor::sql {

namespace {
// SQLite and PostgreSQL name savepoints alike; one name per depth.
std::string Savepoint(int depth) { return "velnor_level_" + std::to_string(depth); }
}  // namespace

void Transactional::Begin() {
  if (depth_ == 0) {
    BeginOutermost();
  } else {
    ExecuteStatement("SAVEPOINT " + Savepoint(depth_ + 1), "cannot open a savepoint");
  }
  ++depth_;
}

void Transactional::Commit() {
  if (depth_ == 0) throw Exception("cannot commit: no transaction is open (it was rolled back)");
  if (depth_ == 1) {
    depth_ = 0;
    CommitOutermost();
    return;
  }
  try {
    ExecuteStatement("RELEASE SAVEPOINT " + Savepoint(depth_), "cannot release a savepoint");
  } catch (...) {
    Rollback();
    throw;
  }
  --depth_;
}

void Transactional::Rollback() noexcept {
  if (depth_ == 0) return;
  if (depth_ > 1) {
    try {
      const std::string name = Savepoint(depth_);
      ExecuteStatement("ROLLBACK TO SAVEPOINT " + name, "cannot roll back to a savepoint");
      ExecuteStatement("RELEASE SAVEPOINT " + name, "cannot release a savepoint");
      --depth_;
      return;
    } catch (const Exception&) {
      // Without its savepoints the transaction cannot be trusted: all of it goes.
    }
  }
  depth_ = 0;
  RollbackOutermost();
}

Transaction::Transaction(Transactional& database) : database_(database) { database_.Begin(); }

Transaction::~Transaction() {
  if (open_) database_.Rollback();
}

void Transaction::Commit() {
  open_ = false;  // the level ends whether or not it is stored
  database_.Commit();
}

}  // namespace velnor::sql
