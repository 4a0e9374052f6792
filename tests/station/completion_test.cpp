// SPDX-License-Identifier: MIT
// What the shell completion offers at each place of a command line: the
// words come from the global options and the command table.
#include "station/completion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velnor::station {
namespace {

using Words = std::vector<std::string>;

// Each case is one command line after the program name, the last word being the one under the
// cursor, so an empty last word asks for every word that may stand there.
struct CompletionCase {
  const char* what;
  Words line;  // after the program, the last being completed
  Words expected;
};

// Expected words are compared as whole lists, order included: "p" must give price before pending.
// An empty list stands for places that take a file or a free value, where no words are offered.
TEST(CompletionTest, OffersWhatMayStandAtTheCursor) {
  const CompletionCase cases[] = {
      {"global options", {"--"}, {"--station", "--module", "--exact", "--help", "--version"}},
      {"global options by prefix", {"--st"}, {"--station"}},
      {"a global option's value is a file", {"--station", ""}, {}},
      {"commands after a global option and its value", {"--station", "/srv/azs", "pri"}, {"price"}},
      {"commands by prefix", {"p"}, {"price", "pending"}},
      {"the office once among the commands", {"of"}, {"office"}},
      {"the office's commands", {"office", ""},
       {"init-db", "add-station", "stations", "publish-config", "report", "configs"}},
      {"an office command by prefix", {"office", "st"}, {"stations"}},
      {"an office command's options", {"office", "report", "--"}, {"--from", "--to", "--csv", "--chart", "--office"}},
      {"a command's options", {"discount", "0", "A-92", "10", "--"}, {"--sub", "--wide"}},
      {"options already given are left out", {"discount", "0", "A-92", "10", "--wide", "--"}, {"--sub"}},
      {"an option's value is a file or a value", {"price", "0", "A-92", "10", "--sub", ""}, {}},
      {"literal words of a positional", {"pending", ""}, {"settle", "keep", "drop"}},
      {"literal words by prefix", {"pending", "k"}, {"keep"}},
      {"placeholders are values", {"pending", "keep", ""}, {}},
      {"an option's value does not count as a positional", {"price", "--sub", "S", ""}, {}},
      {"an unknown command offers nothing", {"nosuch", ""}, {}},
      {"an unknown global option offers nothing", {"--nosuch", ""}, {}},
  };
  for (const CompletionCase& c : cases) {
    // CompletionsFor receives the full argument vector, so the program word goes in front and each
    // case line starts at the first argument.
    Words words = {"velnor-host"};
    words.insert(words.end(), c.line.begin(), c.line.end());
    // All cases run in one test, so c.what names the failing one in the message.
    EXPECT_EQ(CompletionsFor(words), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace velnor::station
