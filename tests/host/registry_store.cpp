// SPDX-License-Identifier: MIT
#include "host/registry_store.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace velnor::hosttest {
namespace {

// The registry type code that ReadRecord requires before it reads a value as an 8-byte double.
constexpr uint32_t kRegBinary = 3;

// Gives two uppercase digits per byte, high nibble first, so a byte 0xA5 gives "A5"; uppercase
// matches what SQLite's hex() returns, which DeleteRegistryValue compares against.
std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

// Reads the digits in pairs; a trailing odd digit is dropped and empty input gives an empty
// string.
std::string Unhex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// Runs one SQL text through the sqlite3 tool; its output lines.
std::vector<std::string> Sqlite(const std::filesystem::path& store, const std::string& sql) {
  // Output has no header and '|' between columns; 2>&1 sends sqlite3's error text into the
  // captured output so it ends up in the exception message.
  const std::string command = "sqlite3 -batch -noheader -separator '|' '" + store.string() +
                              "' \"" + sql + "\" 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run sqlite3");
  std::string output;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int status = pclose(pipe);
  // A failed pclose, an abnormal exit or any nonzero exit status all count as failure.
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("sqlite3 failed on " + store.string() + ": " + output);
  std::vector<std::string> lines;
  std::istringstream in(output);
  // getline splits on newlines, so the final newline does not add an empty line.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

std::vector<RegistryEntry> ReadRegistryStore(const std::filesystem::path& store) {
  // A missing file gives an empty list without running sqlite3.
  if (!std::filesystem::exists(store)) return {};
  std::vector<RegistryEntry> entries;
  for (const std::string& line :
       Sqlite(store, "SELECT hex(name), type, hex(data) FROM registry_values ORDER BY id;")) {
    // Hex digits never contain '|', so the first two separators are exactly the column boundaries.
    const size_t first = line.find('|');
    const size_t second = line.find('|', first + 1);
    if (first == std::string::npos || second == std::string::npos)
      throw std::runtime_error("unexpected sqlite3 output: " + line);
    entries.push_back({Unhex(line.substr(0, first)),
                       static_cast<uint32_t>(std::stoul(line.substr(first + 1, second - first - 1))),
                       Unhex(line.substr(second + 1))});
  }
  return entries;
}

RecordTotals ReadRecord(const std::filesystem::path& store, const std::string& stem) {
  RecordTotals totals;
  for (const RegistryEntry& entry : ReadRegistryStore(store)) {
    // Only names that are the stem plus exactly one letter are kept: for stem
    // "BS_1_A92_0_3.0%_False_", "BS_1_A92_0_3.0%_False_A" passes and any longer name is skipped.
    if (entry.name.size() != stem.size() + 1 || entry.name.compare(0, stem.size(), stem) != 0)
      continue;
    if (entry.type != kRegBinary || entry.data.size() != sizeof(double)) continue;
    double value = 0;
    // The 8 bytes are copied in the machine's own byte order; if a letter occurs twice, the later
    // value wins.
    std::memcpy(&value, entry.data.data(), sizeof value);
    switch (entry.name.back()) {
      case 'A': totals.sold = value; break;
      case 'B': totals.discountLitres = value; break;
      case 'C': totals.money = value; break;
      default: break;
    }
  }
  return totals;
}

std::vector<std::string> RecordValueNames(const std::filesystem::path& store) {
  std::vector<std::string> names;
  for (const RegistryEntry& entry : ReadRegistryStore(store)) {
    // rfind at position 0 is a prefix test for "BS_".
    if (entry.name.rfind("BS_", 0) == 0) names.push_back(entry.name);
  }
  return names;
}

void DeleteRegistryValue(const std::filesystem::path& store, const std::string& name) {
  // The match is on the hex form of the name, so the comparison is byte for byte and the name
  // needs no quoting in the SQL.
  Sqlite(store, "DELETE FROM registry_values WHERE hex(name) = '" + Hex(name) + "';");
}

}  // namespace velnor::hosttest
