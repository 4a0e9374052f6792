// SPDX-License-Identifier: MIT
// The threshold text parser on arbitrary bytes: the input, split into lines
// at "\n", goes through CDiscount::ItemsFromStrings. Every line must come
// back rewritten in place (normalised, or with one of the marks appended),
// and the rows it yields must format again with ItemsToStrings. A crash, a
// sanitizer report or a broken rule of these is a finding.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/discount.h"

namespace {

void Fail(const char* what, const std::string& line) {
  std::fprintf(stderr, "threshold text: %s: \"%s\"\n", what, line.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  for (size_t begin = 0; begin <= input.size();) {
    size_t end = input.find('\n', begin);
    if (end == std::string_view::npos) end = input.size();
    lines.emplace_back(input.substr(begin, end - begin));
    begin = end + 1;
  }
  const std::vector<std::string> original = lines;

  velnor::CDiscount rule;
  rule.ItemsFromStrings(lines);
  if (lines.size() != original.size()) Fail("the line count changed", "");
  size_t marked = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == original[i] + " : Error" || lines[i] == original[i] + " : Exists") ++marked;
  }
  if (rule.m_Items.size() + marked != lines.size()) Fail("rows and marked lines do not add up", std::string(input));

  std::vector<std::string> shown;
  rule.ItemsToStrings(shown);
  if (shown.size() != rule.m_Items.size()) Fail("ItemsToStrings lost rows", "");
  return 0;
}
