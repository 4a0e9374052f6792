// SPDX-License-Identifier: MIT
#include "station/completion.h"

#include <algorithm>
#include <string_view>

#include "station/command_line.h"
#include "station/command_table.h"

namespace velnor::station {
namespace {

bool IsOption(std::string_view word) { return word.starts_with("--"); }

const CommandOption* FindOption(const std::vector<CommandOption>& options, std::string_view name) {
  const auto found = std::find_if(options.begin(), options.end(),
                                  [name](const CommandOption& option) { return option.name == name; });
  return found == options.end() ? nullptr : &*found;
}

// The literal words of a positional argument: "settle|keep|drop" gives all
// three; placeholders in capitals ("CODE", "FILE|-") give none.
std::vector<std::string> LiteralWords(std::string_view positional) {
  std::vector<std::string> words;
  size_t start = 0;
  // The <= also visits the segment after the last bar, even an empty one, and start passes the
  // size only after that segment, which ends the loop. "settle|keep|drop" yields settle, keep and
  // drop; "FILE|-" yields nothing, since neither segment is all lowercase.
  while (start <= positional.size()) {
    size_t end = positional.find('|', start);
    if (end == std::string_view::npos) end = positional.size();
    const std::string_view word = positional.substr(start, end - start);
    if (!word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
      words.emplace_back(word);
    start = end + 1;
  }
  return words;
}

// The first words of the command names, each once ("office" for all of
// the office's), or the second words of those that begin with `first`.
std::vector<std::string> CommandWords(std::string_view first = {}) {
  std::vector<std::string> words;
  for (const CommandEntry& entry : Commands()) {
    const size_t blank = entry.name.find(' ');
    std::string word;
    // A substr up to npos takes the whole of a one-word name.
    if (first.empty()) {
      word = entry.name.substr(0, blank);
    } else if (blank != std::string_view::npos && entry.name.substr(0, blank) == first) {
      word = entry.name.substr(blank + 1);
    }
    // Each word appears once, in table order: with first "office" the words are init-db,
    // add-station, stations, publish-config, report and configs.
    if (!word.empty() && std::find(words.begin(), words.end(), word) == words.end()) words.push_back(word);
  }
  return words;
}

// The candidates for the word after `used` (the command's words after its
// name, the word being completed left out).
std::vector<std::string> ForCommand(const CommandEntry& entry, const std::vector<std::string>& used,
                                    std::string_view current) {
  if (!used.empty()) {
    // After an option that takes a value, the word is free text, so nothing is offered.
    const CommandOption* option = FindOption(entry.options, used.back());
    if (option && !option->value.empty()) return {};  // its value
  }
  if (IsOption(current)) {
    std::vector<std::string> options;
    // Options already among the used words are not offered again.
    for (const CommandOption& option : entry.options)
      if (std::find(used.begin(), used.end(), option.name) == used.end()) options.emplace_back(option.name);
    return options;
  }
  size_t position = 0;
  // Counts the positional words, skipping each option and the value after it. For price with used
  // "7 --sub S", the position is 1 (FUEL), which has no literal words; for pending with nothing
  // used, the position is 0, giving settle, keep and drop.
  for (size_t i = 0; i < used.size(); ++i) {
    if (const CommandOption* option = FindOption(entry.options, used[i])) {
      if (!option->value.empty()) ++i;
    } else {
      ++position;
    }
  }
  // Past the last positional argument, nothing is offered.
  return position < entry.positional.size() ? LiteralWords(entry.positional[position])
                                            : std::vector<std::string>();
}

std::vector<std::string> Candidates(const std::vector<std::string>& words) {
  // words[0] is the program's name, and the last word is the one being completed, which may be
  // empty.
  const std::string_view current = words.back();
  const size_t last = words.size() - 1;
  // The global options and their values.
  size_t i = 1;
  // Walks the global options before the command. An unknown option or --complete stops completion.
  while (i < last && IsOption(words[i])) {
    const CommandOption* option = FindOption(GlobalOptionTable(), words[i]);
    if (!option || option->name == "--complete") return {};
    if (!option->value.empty()) {
      // The word being completed is that option's value, which is free text.
      if (i + 1 == last) return {};  // its value
      ++i;
    }
    ++i;
  }
  // No command yet, so the candidates are the global options (except --complete) or the first
  // words of the commands.
  if (i == last) {
    if (IsOption(current)) {
      std::vector<std::string> options;
      for (const CommandOption& option : GlobalOptionTable())
        if (option.name != "--complete") options.emplace_back(option.name);
      return options;
    }
    return CommandWords();
  }
  std::string name = words[i++];
  // A first word that has second words, such as office, needs one more word to name the command.
  if (!CommandWords(name).empty()) {  // a command of two words
    if (i == last) return CommandWords(name);
    name += " " + words[i++];
  }
  const CommandEntry* entry = LookUpCommand(name);
  // An unknown command offers nothing.
  if (!entry) return {};
  return ForCommand(*entry, std::vector<std::string>(words.begin() + static_cast<std::ptrdiff_t>(i),
                                                     words.begin() + static_cast<std::ptrdiff_t>(last)),
                    current);
}

}  // namespace

std::vector<std::string> CompletionsFor(const std::vector<std::string>& words) {
  // With fewer than two words there is no word to complete after the program's name.
  if (words.size() < 2) return {};
  std::vector<std::string> matching;
  for (std::string& candidate : Candidates(words))
    if (candidate.starts_with(words.back())) matching.push_back(std::move(candidate));
  return matching;
}

}  // namespace velnor::station
