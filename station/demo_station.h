// SPDX-License-Identifier: MIT
// The demo station laid out from the demo sources (DemoSource below): station.conf,
// journal.txt and sales_journal.csv copied, azs.db built with the station
// tables and the demo contracts of azs.sql, and the rule files cnf.utf8.ini
// and new_bonus.utf8.ini written as CP1251 into windows/cnf.INI and
// windows/NewBonus.ini (a staged configuration, never applied).
#pragma once

#include <filesystem>
#include <string>

namespace velnor::station {

// The folder holding the demo station's files (station.conf, azs.sql,
// cnf.utf8.ini, new_bonus.utf8.ini, journal.txt, sales_journal.csv):
// installed, share/velnor7/demo beside the program; in the build tree, the
// sources' demo/ (install_layout.cpp).
std::filesystem::path DemoSource();

// The demo contracts and contractors: a script of INSERTs for the station tables.
std::string DemoContracts(const std::filesystem::path& source);

// Creates the station in `directory` (which must be new or empty; an empty
// name makes a fresh temporary directory) and returns its path. Raises
// UsageError for a directory in use, HostError when the files cannot be made.
std::filesystem::path CreateDemoStation(const std::filesystem::path& source,
                                        const std::string& directory);

}  // namespace velnor::station
