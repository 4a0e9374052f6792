// SPDX-License-Identifier: MIT
// The office database of a chain of stations (PostgreSQL): the stations it
// subscribes to, every station's bonus rows, the configurations it publishes
// and what the stations' desks did with them (office/sql/office.sql).
// Failures raise velnor::Exception (CP1251 message) naming the database
// without its password.
#pragma once

#include <string>

#include "postgres/connection.h"

namespace velnor::office {

class OfficeDatabase {
public:
  // Connects to the office database at `uri` (a postgresql:// URI).
  explicit OfficeDatabase(const std::string& uri);

  // The URI as given: the stations' servers reach the office by it.
  const std::string& Uri() const { return uri_; }
  // The URI without its password, for messages.
  const std::string& Name() const { return name_; }
  postgres::Connection& Connection() { return connection_; }

  // Creates the office tables in one transaction; raises, with nothing
  // changed, when one of them is there already.
  void CreateTables();
  // Raises when the office tables are not there (init-db makes them).
  void RequireTables();

private:
  std::string uri_;
  std::string name_;
  postgres::Connection connection_;
};

}  // namespace velnor::office
