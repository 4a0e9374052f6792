// SPDX-License-Identifier: MIT
// A fresh database on the suite's PostgreSQL server for one test, dropped
// afterwards. The server is the CTest fixture's: $VELNOR_TEST_POSTGRES names
// the file holding its URI. Without it the test fails; it never skips.
#pragma once

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <stdexcept>
#include <string>

#include "postgres/connection.h"

namespace velnor::testing {

// The URI of the suite's server (its maintenance database "postgres").
inline std::string SuiteServerUri() {
  const char* file = getenv("VELNOR_TEST_POSTGRES");
  if (!file || !*file)
    throw std::runtime_error("VELNOR_TEST_POSTGRES is not set: run this test through ctest, which starts the server");
  std::ifstream in(file);
  std::string uri;
  if (!std::getline(in, uri) || uri.empty())
    throw std::runtime_error(std::string("no server URI in ") + file + ": the server did not start");
  return uri;
}

class TestDatabase {
public:
  TestDatabase() : server_(SuiteServerUri()) {
    static std::atomic<int> counter{0};
    name_ = "velnor_test_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    Admin().Run("CREATE DATABASE " + name_ + " TEMPLATE template0 ENCODING 'UTF8'", "create");
    const size_t database = server_.find("/postgres?");
    if (database == std::string::npos) throw std::runtime_error("unexpected server URI form");
    uri_ = server_;
    uri_.replace(database, 10, "/" + name_ + "?");
  }
  ~TestDatabase() {
    try {
      Admin().Run("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)", "drop");
    } catch (...) {
      // A test that stopped the server leaves its database to the server's removal.
    }
  }
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  const std::string& Uri() const { return uri_; }
  const std::string& ServerUri() const { return server_; }
  // Runs statements as the database's owner.
  void Execute(const std::string& sql) const {
    postgres::Connection("test database", uri_, false).RunScript(sql, "set-up");
  }

private:
  postgres::Connection Admin() const { return postgres::Connection("server", server_, false); }

  std::string server_;
  std::string name_;
  std::string uri_;
};

}  // namespace velnor::testing
