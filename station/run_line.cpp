// SPDX-License-Identifier: MIT
#include "station/run_line.h"

#include "station/errors.h"
#include "velnor7/cp1251.h"

namespace velnor::station {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
}  // namespace

bool IsSkippedRunLine(std::string_view line) {
  const std::string_view trimmed = TrimBlanks(line);
  // Blanks are trimmed first, so a line of only spaces, tabs or carriage returns is skipped, and
  // so is a comment whose # follows leading blanks.
  return trimmed.empty() || trimmed == "\r" || trimmed.front() == '#';
}

std::vector<std::string> SplitRunLine(std::string_view line) {
  std::vector<std::string> arguments;
  std::string current;
  bool inArgument = false;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      // A quote toggles quoting and marks an argument as started, so "" alone yields one empty
      // argument, and a"b c" yields the single argument ab c.
      quoted = !quoted;
      inArgument = true;
    } else if (!quoted && IsBlank(c)) {
      // A blank ends an argument only when one was started, so runs of blanks produce no empty
      // arguments.
      if (inArgument) arguments.push_back(std::move(current));
      current.clear();
      inArgument = false;
    } else {
      current += c;
      inArgument = true;
    }
  }
  if (quoted) throw UsageError("unterminated quote in: " + std::string(line));
  if (inArgument) arguments.push_back(std::move(current));
  return arguments;
}

}  // namespace velnor::station
