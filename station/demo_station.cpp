// SPDX-License-Identifier: MIT
#include "station/demo_station.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <utility>
#include <system_error>
#include <vector>

#include "station/errors.h"
#include "station/station_database.h"
#include "velnor7/cp1251.h"
#include "velnor7/exception.h"

namespace velnor::station {

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& file) {
  // Reads the whole file as raw bytes; a file that cannot be opened raises HostError.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw HostError("cannot read " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  // The state is checked after close(), so a failure that happens while the data is flushed is
  // also reported.
  if (!out) throw HostError("cannot write " + file.string());
}

fs::path NewTemporaryDirectory() {
  // Uses TMPDIR when it is set and not empty, otherwise /tmp. mkdtemp fills in the XXXXXX of the
  // pattern itself, so the pattern is then the created directory's path.
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velnor-demo-XXXXXX";
  if (!mkdtemp(pattern.data())) throw HostError("cannot create a temporary directory " + pattern);
  return pattern;
}

// The rule file's opening comment block speaks of the UTF-8 source; the
// station's cnf.INI starts at the first line after it.
std::string RulesWithoutHeader(const std::string& text) {
  size_t pos = 0;
  // Skips leading lines that are blank, are a lone "\r", or start with ";", and keeps everything
  // from the first other line on. For "; utf8 note\n\n[MAIN]\n" the result is "[MAIN]\n".
  while (pos < text.size()) {
    const size_t end = text.find('\n', pos);
    const std::string_view line =
        TrimBlanks(std::string_view(text).substr(pos, end == std::string::npos ? end : end - pos));
    if (!line.empty() && line.front() != ';' && line != "\r") break;
    pos = end == std::string::npos ? text.size() : end + 1;
  }
  return text.substr(pos);
}

}  // namespace

std::string DemoContracts(const fs::path& source) { return ReadFile(source / "azs.sql"); }

fs::path CreateDemoStation(const fs::path& source, const std::string& directory) {
  fs::path station;
  std::error_code error;
  if (directory.empty()) {
    station = NewTemporaryDirectory();
  } else {
    station = fs::absolute(directory).lexically_normal();
    // A directory that exists and holds anything is refused; a new one is created along with its
    // missing parents.
    if (fs::exists(station, error) && !fs::is_empty(station, error))
      throw UsageError("demo: " + station.string() +
                       " is not empty; give a new or an empty directory");
    fs::create_directories(station, error);
    if (error) throw HostError("cannot create " + station.string() + ": " + error.message());
  }
  for (const char* file : {"station.conf", "journal.txt", "sales_journal.csv"}) {
    // The files are copied with overwrite_existing, and the first failed copy stops the layout
    // with HostError.
    fs::copy_file(source / file, station / file, fs::copy_options::overwrite_existing, error);
    if (error) throw HostError("cannot copy " + (source / file).string() + ": " + error.message());
  }

  fs::create_directories(station / "windows", error);
  if (error) throw HostError("cannot create " + (station / "windows").string() + ": " + error.message());
  // The rules in force, and a new configuration staged beside them for the
  // forecast (no "IsUpdate": it is never applied).
  for (const auto& [utf8, cp1251] : {std::pair{"cnf.utf8.ini", "cnf.INI"},
                                     std::pair{"new_bonus.utf8.ini", "NewBonus.ini"}}) {
    const fs::path rules = source / utf8;
    try {
      // The header is cut off and the rest converted to CP1251; a conversion failure is raised as
      // HostError naming the UTF-8 source file.
      WriteFile(station / "windows" / cp1251, Utf8ToCp1251(RulesWithoutHeader(ReadFile(rules))));
    } catch (const Exception& e) {
      throw HostError(rules.string() + ": " + Cp1251ToUtf8(e.what()));
    }
  }

  // The database is made last, with the station schema and the demo contracts of azs.sql.
  StationDatabase::Open((station / "azs.db").string(), /*create=*/true)->CreateSchema(DemoContracts(source));
  return station;
}

}  // namespace velnor::station
