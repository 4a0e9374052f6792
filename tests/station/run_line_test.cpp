// SPDX-License-Identifier: MIT
// Splitting the lines of `run` files and of the demo journal.
#include "station/run_line.h"

#include <gtest/gtest.h>

#include "station/errors.h"

namespace velnor::station {
namespace {

using Arguments = std::vector<std::string>;

// Runs of blanks and tabs count as one separator, and leading or trailing ones give no empty word.
// Quotes may sit inside a word and join its parts ("a\"b c\"d" gives "ab cd"), "" gives an empty
// argument, a quoted "#" stays a word, and a trailing carriage return is dropped.
TEST(RunLineTest, SplitsAtBlanksAndKeepsQuotedBlanks) {
  const std::vector<std::pair<std::string, Arguments>> cases = {
      {"price 0 А-92 10", {"price", "0", "А-92", "10"}},
      {"  sale\t0   А-92  10 10 524  ", {"sale", "0", "А-92", "10", "10", "524"}},
      {"sale 4 ДТ 1 1 61 --sub \"ООО Альфа  Логистик\" --ka 1",
       {"sale", "4", "ДТ", "1", "1", "61", "--sub", "ООО Альфа  Логистик", "--ka", "1"}},
      {"discount 8 ДТ 1 --sub \"\"", {"discount", "8", "ДТ", "1", "--sub", ""}},
      {"a\"b c\"d e", {"ab cd", "e"}},
      {"\"#\" x", {"#", "x"}},
      {"init\r", {"init"}},
      {"", {}},
      {"   ", {}},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(SplitRunLine(line), expected) << line;
}

// An opening quote with no closing one throws UsageError rather than taking the rest of the line
// as one word.
TEST(RunLineTest, AnUnterminatedQuoteIsAnError) {
  EXPECT_THROW(SplitRunLine("sale 4 ДТ 1 1 61 --sub \"ООО Альфа"), UsageError);
  EXPECT_THROW(SplitRunLine("\""), UsageError);
}

// A line is skipped when it is empty, only blanks or a carriage return, or starts with "#" after
// optional blanks; a "#" later in the line does not start a comment.
TEST(RunLineTest, SkipsBlankAndCommentLines) {
  for (const char* line : {"", "   ", "\t", "\r", "# comment", "   # indented", "#"})
    EXPECT_TRUE(IsSkippedRunLine(line)) << "'" << line << "'";
  for (const char* line : {"init", "price 0 А-92 1 # not a comment", " totals"})
    EXPECT_FALSE(IsSkippedRunLine(line)) << "'" << line << "'";
}

}  // namespace
}  // namespace velnor::station
