// SPDX-License-Identifier: MIT
#include "station/station_config.h"

#include <array>
#include <cerrno>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>

#include "postgres/uri.h"
#include "station/errors.h"
#include "velnor7/cp1251.h"
#include "velnor7/exception.h"
#include "velnor7/numtext.h"

namespace velnor::station {

namespace {

// The host's standard kinds of the base codes 0..13.
constexpr std::array<int32_t, 14> kStandardKinds = {0, 1, 0, 0, 3, 2, 1, 2, 3, 0, 1, 2, 1, 2};
constexpr int32_t kOtherKind = 2;

// Only spaces and tabs separate words; any other character, a form feed say, belongs to a word.
// Parse strips a trailing '\r' before a line gets here.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The text is a view into the line being parsed, so a Word is usable only while that line's string
// lives.
struct Word {
  std::string_view text;
  size_t end = 0;  // position just after the word in its line
};

// Runs of blanks are skipped, then each run of non-blanks becomes a word. For example "  kind
// 3\t2" yields "kind" (end 6), "3" (end 8) and "2" (end 10).
std::vector<Word> SplitWords(std::string_view line) {
  std::vector<Word> words;
  size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    const size_t start = pos;
    while (pos < line.size() && !IsBlank(line[pos])) ++pos;
    // Trailing blanks leave an empty run, which this check drops.
    if (pos > start) words.push_back({line.substr(start, pos - start), pos});
  }
  return words;
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The array's bounds are 0 to size - 1, so its elements are indexed as the vector's are.
Variant ArrayOfTexts(const std::vector<std::string>& texts) {
  Variant array = Variant::Array(0, static_cast<int>(texts.size()) - 1);
  for (size_t i = 0; i < texts.size(); ++i) array[static_cast<int>(i)] = Variant(texts[i]);
  return array;
}

}  // namespace

// Reads station.conf line by line into a StationConfig; every error names
// the file and the line.
class ConfigParser {
public:
  ConfigParser(StationConfig& config, std::string fileName)
      : config_(config), fileName_(std::move(fileName)) {}

  // A line that is empty after trimming, or whose first non-blank is '#', is skipped before any
  // word is read. A '#' later in a line is an ordinary word, so "office yes # note" has four words
  // and fails.
  void ParseLine(std::string_view line, int number) {
    line_ = number;
    const std::string_view trimmed = TrimBlanks(line);
    if (trimmed.empty() || trimmed.front() == '#') return;
    // line_text_ and words_ are views into `line`, valid only during this call; every handler uses
    // them before it returns.
    line_text_ = line;
    words_ = SplitWords(line);
    const std::string_view directive = words_[0].text;
    // Directives match case-sensitively. Each handler returns void, so `return Office();` also
    // ends the dispatch.
    if (directive == "office") return Office();
    if (directive == "merge-bonus") return MergeBonus();
    if (directive == "payment") return Payment();
    if (directive == "kind") return Kind();
    if (directive == "name") return Name();
    if (directive == "fuel") return Fuel();
    if (directive == "own") return Own();
    if (directive == "subtypes") return SubTypes();
    if (directive == "ka") return Ka();
    if (directive == "database") return Database();
    Fail("unknown directive " + Quoted(directive));
  }

  // Checks that need the whole file: entries named by index must exist.
  void Finish() {
    const int count = static_cast<int>(config_.payments_.size());
    for (const auto& [index, line] : indexLines_) {
      if (index.second < count) continue;
      // The stored line of the offending directive replaces the last line read, so the message
      // points at that directive; the first bad one in file order is reported.
      line_ = line;
      Fail(index.first + ": there is no payment entry " + std::to_string(index.second) +
           " (the station has " + std::to_string(count) + ")");
    }
  }

private:
  // line_ has been set by ParseLine, or by Finish, before any check that can fail.
  [[noreturn]] void Fail(const std::string& message) const {
    throw UsageError(fileName_ + ":" + std::to_string(line_) + ": " + message);
  }

  // The count includes the directive itself: "kind INDEX KIND" needs exactly three words.
  void ExpectWords(size_t least, size_t most, const char* form) const {
    if (words_.size() < least || words_.size() > most)
      Fail(std::string(words_[0].text) + ": expected " + form);
  }

  // The rest of the line after word `index`, blanks trimmed.
  std::string_view RestAfter(size_t index) const {
    // The text starts just after the word, and blanks inside it are kept: after "name 2 Fuel
    // card", RestAfter(1) is "Fuel  card" with both spaces.
    return TrimBlanks(line_text_.substr(words_[index].end));
  }

  // The text is parsed into 64 bits and then range-checked, so "3000000000" fails here instead of
  // wrapping.
  int32_t Integer(std::string_view text, const char* what) const {
    int64_t value = 0;
    if (!TryStrToInt(text, value) || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max())
      Fail(std::string(words_[0].text) + ": " + what + " " + Quoted(text) +
           " is not a 32-bit integer");
    return static_cast<int32_t>(value);
  }

  long double Number(std::string_view text, const char* what) const {
    long double value = 0;
    if (!TryStrToFloat(text, value))
      Fail(std::string(words_[0].text) + ": " + what + " " + Quoted(text) + " is not a number");
    return value;
  }

  // The comparison is exact and case-sensitive, so "Yes" fails. Fail never returns, so no return
  // follows it.
  bool Choice(std::string_view text, const char* yes, const char* no) const {
    if (text == yes) return true;
    if (text == no) return false;
    Fail(std::string(words_[0].text) + ": expected " + yes + " or " + no + ", not " + Quoted(text));
  }

  // A character with no CP1251 form raises; that Exception's message is CP1251, so it goes back to
  // UTF-8 for the usage error.
  std::string Text(std::string_view utf8) const {
    try {
      return Utf8ToCp1251(utf8);
    } catch (const Exception& e) {
      Fail(std::string(words_[0].text) + ": " + Cp1251ToUtf8(e.what()) +
           " (the module's text is CP1251)");
    }
  }

  // A directive that may appear once per key.
  template <typename Key>
  void Once(std::set<Key>& seen, const Key& key, const std::string& what) const {
    // insert reports false for a key already present, which makes the directive a repeat.
    if (!seen.insert(key).second) Fail(what + " is given twice");
  }

  void Office() {
    ExpectWords(2, 2, "office yes|no");
    Once(singles_, std::string("office"), "office");
    config_.office_ = Choice(words_[1].text, "yes", "no");
  }

  void Database() {
    ExpectWords(2, 2, "database URI|FILE");
    Once(singles_, std::string("database"), "database");
    // A misspelt URI is no file name: taken for one, it would create a file
    // named after its password and keep the totals there.
    try {
      // Only the exception matters here; the result is discarded. The location is stored as
      // written, and StationDatabase::Open decides its kind again.
      postgres::NamesPostgres(words_[1].text);
    } catch (const Exception& e) {
      Fail("database: " + Cp1251ToUtf8(e.what()));
    }
    config_.database_ = std::string(words_[1].text);
  }

  // "true", "false" and "none" are tested before any number, so the answer is a bool, an empty
  // Variant or an int32. Without this directive it stays Variant(false).
  void MergeBonus() {
    ExpectWords(2, 2, "merge-bonus true|false|INTEGER|none");
    Once(singles_, std::string("merge-bonus"), "merge-bonus");
    const std::string_view value = words_[1].text;
    if (value == "true" || value == "false") {
      config_.mergeBonus_ = Variant(value == "true");
    } else if (value == "none") {
      config_.mergeBonus_ = Variant();
    } else {
      config_.mergeBonus_ = Variant(Integer(value, "VALUE"));
    }
  }

  // Payment lines are not deduplicated: each appends, so entry 0 is the first payment line and
  // codes may repeat. "payment 5" alone gives an empty name.
  void Payment() {
    ExpectWords(2, std::numeric_limits<size_t>::max(), "payment CODE NAME...");
    const int32_t code = Integer(words_[1].text, "CODE");
    config_.payments_.push_back({code, Text(RestAfter(1))});
  }

  // Shared by kind and name. The key pairs the directive with the index, so "kind 2" and "name 2"
  // coexist but a second "kind 2" fails. Whether the entry exists is checked in Finish.
  int Index(const char* directive) {
    const int32_t index = Integer(words_[1].text, "INDEX");
    if (index < 0) Fail(std::string(directive) + ": INDEX " + std::to_string(index) + " is negative");
    Once(indexes_, std::make_pair(std::string(directive), index),
         std::string(directive) + " " + std::to_string(index));
    indexLines_.emplace_back(std::make_pair(std::string(directive), index), line_);
    return index;
  }

  void Kind() {
    ExpectWords(3, 3, "kind INDEX KIND");
    const int index = Index("kind");
    // KIND may be any int32; no range is enforced.
    config_.kinds_[index] = Integer(words_[2].text, "KIND");
  }

  void Name() {
    ExpectWords(3, std::numeric_limits<size_t>::max(), "name INDEX NAME...");
    const int index = Index("name");
    config_.names_[index] = Text(RestAfter(1));
  }

  // NAME is a single word. The duplicate check compares CP1251 names, as every later lookup does.
  // For "fuel A92 52.5 3=51 7=50", base is 52.5 and prices are {3: 51, 7: 50}.
  void Fuel() {
    ExpectWords(3, std::numeric_limits<size_t>::max(), "fuel NAME BASE [CODE=PRICE...]");
    StationConfig::Fuel fuel;
    fuel.name = Text(words_[1].text);
    if (config_.FindFuel(fuel.name)) Fail("fuel " + std::string(words_[1].text) + " is defined twice");
    fuel.base = Number(words_[2].text, "BASE");
    for (size_t i = 3; i < words_.size(); ++i) {
      const std::string_view pair = words_[i].text;
      const size_t equals = pair.find('=');
      if (equals == std::string_view::npos) Fail("fuel: " + Quoted(pair) + " is not CODE=PRICE");
      const int32_t code = Integer(pair.substr(0, equals), "CODE");
      // Code 0 has no entry of its own because Price falls back to BASE for any code without one.
      if (code == 0) Fail("fuel: code 0 is the base price; give it as BASE");
      if (!fuel.prices.emplace(code, Number(pair.substr(equals + 1), "PRICE")).second)
        Fail("fuel: the price of code " + std::to_string(code) + " is given twice");
    }
    config_.fuels_.push_back(std::move(fuel));
  }

  // Four words set the price for any argument; five set it for one ARG. FUEL need not be defined
  // by a fuel line.
  void Own() {
    ExpectWords(4, 5, "own FUEL CODE PRICE [ARG]");
    const std::string fuel = Text(words_[1].text);
    const int32_t code = Integer(words_[2].text, "CODE");
    const long double price = Number(words_[3].text, "PRICE");
    // operator[] creates the entry before the duplicate checks; a failure throws out of the whole
    // parse, so the half-made entry never survives.
    StationConfig::OwnPrices& prices = config_.ownPrices_[{fuel, code}];
    const std::string what = "own " + std::string(words_[1].text) + " " + std::to_string(code);
    if (words_.size() == 4) {
      if (prices.any) Fail(what + " for any argument is given twice");
      prices.any = price;
    } else {
      const int32_t arg = Integer(words_[4].text, "ARG");
      if (!prices.byArg.emplace(arg, price).second)
        Fail(what + " for argument " + std::to_string(arg) + " is given twice");
    }
  }

  // Names are split at ';' and blank pieces are dropped: "subtypes 4 Visa; ; Master;" gives
  // {"Visa", "Master"}. "subtypes 4" alone records the code with no names.
  void SubTypes() {
    ExpectWords(2, std::numeric_limits<size_t>::max(), "subtypes CODE NAME; NAME...");
    const int32_t code = Integer(words_[1].text, "CODE");
    Once(subTypeCodes_, code, "subtypes " + std::to_string(code));
    std::vector<std::string>& names = config_.subTypes_[code];
    std::string_view rest = RestAfter(1);
    while (!rest.empty()) {
      const size_t semicolon = rest.find(';');
      const std::string_view name = TrimBlanks(rest.substr(0, semicolon));
      if (!name.empty()) names.push_back(Text(name));
      // Without another ';', rest becomes empty, which ends the loop.
      rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
    }
  }

  void Ka() {
    ExpectWords(3, 3, "ka ARG true|false");
    const int32_t arg = Integer(words_[1].text, "ARG");
    Once(kaArgs_, arg, "ka " + std::to_string(arg));
    config_.ka_[arg] = Choice(words_[2].text, "true", "false");
  }

  StationConfig& config_;
  std::string fileName_;
  int line_ = 0;
  std::string_view line_text_;
  std::vector<Word> words_;
  // singles_ guards the once-only directives; indexes_, subTypeCodes_ and kaArgs_ guard repeats of
  // their keys.
  std::set<std::string> singles_;
  std::set<std::pair<std::string, int32_t>> indexes_;
  // Each kind or name index with its line, in file order, for Finish.
  std::vector<std::pair<std::pair<std::string, int32_t>, int>> indexLines_;
  std::set<int32_t> subTypeCodes_;
  std::set<int32_t> kaArgs_;
};

// Numbering starts at 1 and counts blank and comment lines, so messages match an editor's line
// numbers.
StationConfig StationConfig::Parse(std::istream& in, const std::string& fileName) {
  StationConfig config;
  ConfigParser parser(config, fileName);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Left in place, the BOM would stick to the first directive and make it unknown.
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);  // UTF-8 BOM
    parser.ParseLine(line, number);
  }
  parser.Finish();
  return config;
}

StationConfig StationConfig::Load(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  const std::string cannotRead = file.string() + ": cannot read the station configuration";
  // A directory opens as a stream that reads nothing; it must not pass for
  // an empty configuration.
  std::error_code statusError;
  // Without the error code, status cannot throw. On an error the status does not count as
  // existing, so this check is skipped and the open below reports the failure.
  const fs::file_status status = fs::status(file, statusError);
  if (fs::exists(status) && !fs::is_regular_file(status))
    throw UsageError(cannotRead + (fs::is_directory(status) ? ": it is a directory"
                                                            : ": it is not a regular file"));
  // errno is cleared so that a failed open that sets no errno reads as a missing file.
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    const int reason = errno;
    // A missing file needs no reason; any other failure says why.
    if (reason == 0 || reason == ENOENT) throw UsageError(cannotRead);
    throw UsageError(cannotRead + ": " + std::generic_category().message(reason));
  }
  // Read whole before parsing, so that a read error is never taken for the
  // end of the file.
  std::string text;
  char buffer[1 << 14];
  // The last, partial chunk fails read but still has gcount > 0, so it is appended. End of file
  // sets failbit only, so only bad() means a read error.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    text.append(buffer, static_cast<size_t>(in.gcount()));
  if (in.bad()) throw UsageError(cannotRead + ": read error");
  std::istringstream lines(std::move(text));
  return Parse(lines, file.string());
}

int32_t StationConfig::StandardKind(int32_t code) {
  // For example, code 105 has base 5 and kind 2, and code 113 has base 13 and kind 2. Code -3 has
  // base -3, which falls outside the table, giving kOtherKind.
  const int32_t base = code % 100;  // negative for a negative code: no standard kind
  return base >= 0 && base < static_cast<int32_t>(kStandardKinds.size()) ? kStandardKinds[base]
                                                                         : kOtherKind;
}

Variant StationConfig::FuelNames() const {
  std::vector<std::string> names;
  for (const Fuel& fuel : fuels_) names.push_back(fuel.name);
  return ArrayOfTexts(names);
}

// A name directive overrides its entry's own name. With payments "1 Cash" and "2 Card" plus "name
// 1 Bank card", the answer is ["Cash", "Bank card"].
Variant StationConfig::PaymentNames() const {
  std::vector<std::string> names;
  for (size_t i = 0; i < payments_.size(); ++i) {
    const auto named = names_.find(static_cast<int>(i));
    names.push_back(named != names_.end() ? named->second : payments_[i].name);
  }
  return ArrayOfTexts(names);
}

// Without a kind directive, the entry's kind comes from its code: code 104 has base 4, giving kind
// 3.
Variant StationConfig::PaymentKinds() const {
  Variant kinds = Variant::Array(0, static_cast<int>(payments_.size()) - 1);
  for (size_t i = 0; i < payments_.size(); ++i) {
    const auto given = kinds_.find(static_cast<int>(i));
    kinds[static_cast<int>(i)] =
        Variant(given != kinds_.end() ? given->second : StandardKind(payments_[i].code));
  }
  return kinds;
}

Variant StationConfig::SubTypes(int32_t code) const {
  const auto found = subTypes_.find(code);
  // A code without a subtypes line gets an empty array.
  return ArrayOfTexts(found != subTypes_.end() ? found->second : std::vector<std::string>());
}

bool StationConfig::Ka(int32_t kaArg) const {
  const auto found = ka_.find(kaArg);
  // An ARG without a ka line answers false.
  return found != ka_.end() && found->second;
}

// A linear search; the fuel handler keeps names unique, so at most one fuel matches. The pointer
// is valid until fuels_ changes.
const StationConfig::Fuel* StationConfig::FindFuel(const std::string& name) const {
  for (const Fuel& fuel : fuels_)
    if (fuel.name == name) return &fuel;
  return nullptr;
}

long double StationConfig::Price(const std::string& fuel, int32_t code) const {
  const Fuel* found = FindFuel(fuel);
  if (!found) return 0;
  const auto price = found->prices.find(code);
  // Known fuel, unlisted code: BASE. With A92 above, Price("A92", 5) is 52.5.
  return price != found->prices.end() ? price->second : found->base;
}

// The order is the price for this exact argument, then the price for any argument, then Price.
// After "own A92 3 49" and "own A92 3 48 7", argument 7 gets 48, argument 1 gets 49, and code 5
// gets Price("A92", 5).
long double StationConfig::OwnPrice(const std::string& fuel, int32_t code,
                                    int32_t ownPriceArg) const {
  const auto own = ownPrices_.find({fuel, code});
  if (own != ownPrices_.end()) {
    const auto forArg = own->second.byArg.find(ownPriceArg);
    if (forArg != own->second.byArg.end()) return forArg->second;
    if (own->second.any) return *own->second.any;
  }
  return Price(fuel, code);
}

}  // namespace velnor::station
