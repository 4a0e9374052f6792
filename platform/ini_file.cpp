#include "platform/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>

#include "platform/paths.h"
#include "velnor7/cp1251.h"
#include "velnor7/exception.h"
#include "velnor7/format.h"
#include "velnor7/numtext.h"

namespace velnor::platform {

namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

// The blanks trimmed around section names, keys and values: space, tab and
// vertical tab, as the profile functions the rule files were written for trim them.
bool IsIniBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\v'; }

std::string_view TrimIniBlanks(std::string_view text) {
  while (!text.empty() && IsIniBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsIniBlank(text.back())) text.remove_suffix(1);
  return text;
}

// True when the text starts and ends with the same quote character, double or
// single, as two distinct characters: a read strips that one pair.
bool IsQuotedPair(std::string_view text) {
  return text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
         text.back() == text.front();
}

// A value as it reads: the text after "=" up to a NUL byte, blanks trimmed,
// then one surrounding pair of matching quotes removed.
std::string_view ValueText(std::string_view raw) {
  std::string_view value = TrimIniBlanks(raw.substr(0, raw.find('\0')));
  if (IsQuotedPair(value)) value = value.substr(1, value.size() - 2);
  return value;
}

// Section and key names are compared in this form.
std::string Fold(std::string_view name) { return UpperCp1251(TrimIniBlanks(name)); }

// A hash of the folded name, computed without building it.
size_t FoldedHash(std::string_view name) {
  static const std::string upper = [] {
    std::string all(256, '\0');
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<char>(i);
    return UpperCp1251(all);
  }();
  uint64_t hash = 14695981039346656037ull;
  for (char ch : TrimIniBlanks(name)) {
    hash = (hash ^ static_cast<uint8_t>(upper[static_cast<uint8_t>(ch)])) * 1099511628211ull;
  }
  hash ^= hash >> 32;
  return static_cast<size_t>(hash * 0x9E3779B97F4A7C15ull);
}

bool IsBlank(std::string_view line) { return TrimIniBlanks(line).empty(); }

// "[name]" with blanks allowed around; the name ends at the first "]".
bool SplitHeader(std::string_view line, std::string_view& name) {
  std::string_view text = TrimIniBlanks(line);
  if (text.empty() || text.front() != '[') return false;
  size_t close = text.find(']');
  if (close == std::string_view::npos) return false;
  name = text.substr(1, close - 1);
  return true;
}

// "key=value"; comments, lines without "=" and lines without a key are not
// entries. `value` is the raw text after "=", for ValueText to finish.
bool SplitEntry(std::string_view line, std::string_view& key, std::string_view& value) {
  std::string_view text = TrimIniBlanks(line);
  if (text.empty() || text.front() == ';') return false;
  size_t eq = text.find('=');
  if (eq == std::string_view::npos) return false;
  key = TrimIniBlanks(text.substr(0, eq));
  value = text.substr(eq + 1);
  return !key.empty();
}

// The value text to store so that a read gives back exactly `value`: one
// extra pair of double quotes whenever the value, blanks trimmed, is itself
// enclosed in a matching pair. A read removes just that outer pair, so
// quoted names such as "\"Ромашка\"" survive a save and load, and blanks
// around such a value are kept as well. Refusing these values instead would
// make text the operator typed impossible to save.
std::string StoredValue(std::string_view value) {
  if (!IsQuotedPair(TrimIniBlanks(value))) return std::string(value);
  return "\"" + std::string(value) + "\"";
}

bool FitsInt32(int64_t value) {
  return value >= std::numeric_limits<int32_t>::min() &&
         value <= std::numeric_limits<int32_t>::max();
}

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// Messages are module text; a path that CP1251 cannot spell is shown as it is.
std::string FileNameText(const std::filesystem::path& file) {
  try {
    return ModuleTextFromPath(file);
  } catch (...) {
    return file.string();
  }
}

[[noreturn]] void RaiseOsError(std::string_view action, const std::filesystem::path& file,
                               int error) {
  throw Exception("Cannot " + std::string(action) + " file \"" + FileNameText(file) +
                  "\": " + std::generic_category().message(error));
}

// Reads the whole file; false when it does not exist.
bool ReadWholeFile(const std::filesystem::path& file, std::string& text) {
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    RaiseOsError("read", file, errno);
  }
  struct stat info {};
  if (fstat(fd, &info) == 0 && info.st_size > 0) text.reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      close(fd);
      RaiseOsError("read", file, error);
    }
    text.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return true;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t done = write(fd, bytes.data(), bytes.size());
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(done));
  }
  return true;
}

bool SyncDirectory(const std::filesystem::path& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool synced = fsync(fd) == 0;
  int error = errno;
  close(fd);
  errno = error;
  return synced;
}

// Replaces the file by one holding `bytes` so that a crash or a failure leaves
// either the old or the new content, never a mix: a temporary file in the same
// directory is written, flushed and renamed over it, then the directory is
// flushed so that the rename itself is durable. The file keeps its mode.
void ReplaceFile(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  struct stat old {};
  bool hadFile = stat(file.c_str(), &old) == 0;

  std::filesystem::path temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp = dir / ("." + file.filename().string() + "." + std::to_string(getpid()) + "." +
                  std::to_string(attempt) + ".tmp");
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt == 100)) RaiseOsError("save", file, errno);
  }
  auto fail = [&](int error) {
    if (fd >= 0) close(fd);
    unlink(temp.c_str());
    RaiseOsError("save", file, error);
  };
  if (hadFile && fchmod(fd, old.st_mode & 07777) != 0) fail(errno);
  if (!WriteAll(fd, bytes) || fsync(fd) != 0) fail(errno);
  int closed = close(fd);
  fd = -1;
  if (closed != 0) fail(errno);
  if (rename(temp.c_str(), file.c_str()) != 0) fail(errno);
  if (!SyncDirectory(dir)) RaiseOsError("save", file, errno);
}

// The first line of each key of one section. Open addressing over the folded
// key's hash; keys are compared on the lines themselves, so a load copies no
// names and allocates per section, not per key.
class KeyTable {
public:
  // The body position of the line with that key, or kNone; keyAt(position)
  // gives the key of a line in the table.
  template <class KeyAt>
  size_t Find(std::string_view key, size_t hash, const KeyAt& keyAt) const {
    if (slots_.empty()) return kNone;
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.line == kNone) return kNone;
      if (slot.hash == hash && SameTextCp1251(keyAt(slot.line), TrimIniBlanks(key))) {
        return slot.line;
      }
    }
  }
  // For a key not yet in the table.
  void Insert(size_t hash, size_t line) {
    if (2 * (count_ + 1) > slots_.size()) Grow();
    Place(hash, line);
    ++count_;
  }

private:
  struct Slot {
    size_t hash = 0;
    size_t line = kNone;
  };
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<size_t>(16, old.size() * 2), Slot());
    for (const Slot& slot : old) {
      if (slot.line != kNone) Place(slot.hash, slot.line);
    }
  }
  void Place(size_t hash, size_t line) {
    const size_t mask = slots_.size() - 1;
    size_t i = hash & mask;
    while (slots_[i].line != kNone) i = (i + 1) & mask;
    slots_[i] = Slot{hash, line};
  }

  std::vector<Slot> slots_;  // a power of two in size, at most half full
  size_t count_ = 0;
};

}  // namespace

struct IniFile::Data {
  // A line of the file, kept in `bytes`; positions stay valid when the
  // lines are copied with the rest of the data.
  struct Span {
    size_t offset = 0, size = 0;
  };
  struct Section {
    bool hasHeader = false;  // false only for the lines before the first header
    bool erased = false;
    Span header;             // the header line as it stands in the file
    // Lines up to the last non-blank one; a new key goes at their end, so
    // the blank lines that part it from the next section stay behind it.
    std::vector<Span> body;
    std::vector<Span> tail;
    KeyTable keys;
    size_t next = kNone;  // the next section of the same name
  };
  struct SameName {
    size_t first, last;
  };

  // The file's bytes followed by every line written since; `unused` counts
  // the bytes of replaced and erased lines among them.
  std::string bytes;
  size_t unused = 0;
  // sections[0] holds the lines before the first header. Erased sections stay
  // as empty slots so that positions remain valid.
  std::deque<Section> sections;
  std::unordered_map<std::string, SameName> index;  // folded section name

  explicit Data(std::string text);

  std::string_view View(Span span) const { return {bytes.data() + span.offset, span.size}; }
  Span Store(std::string_view line) {
    Span span{bytes.size(), line.size()};
    bytes.append(line);
    return span;
  }

  size_t Position(std::string_view section) const {
    auto found = index.find(Fold(section));
    return found == index.end() ? kNone : found->second.first;
  }
  const Section* Find(std::string_view section) const {
    size_t position = Position(section);
    return position == kNone ? nullptr : &sections[position];
  }
  // The body position of the section's first line with that key, or kNone.
  size_t FindKey(const Section& section, std::string_view key, size_t hash) const {
    return section.keys.Find(key, hash, [&](size_t line) { return KeyOf(section.body[line]); });
  }
  std::string_view KeyOf(Span entry) const {
    std::string_view key, value;
    SplitEntry(View(entry), key, value);
    return key;
  }
  std::optional<std::string_view> Value(std::string_view section, std::string_view key) const;
  std::vector<std::pair<std::string, std::string>> Values(std::string_view section) const;
  // False when the line already read so.
  bool Write(std::string_view section, std::string_view key, std::string_view line);
  // False when there was no such section.
  bool Erase(std::string_view section);
  std::string Text() const;

private:
  size_t AddSection(std::string folded, Span header);
  void CloseSection(size_t position);
  void MoveTrailingBlanksToTail(Section& section) const;
  void CompactWhenMostlyUnused();
};

// Lines end at CRLF, LF or a lone CR.
IniFile::Data::Data(std::string text) : bytes(std::move(text)) {
  sections.emplace_back();
  size_t current = 0;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = bytes.size();
    Span line{pos, end - pos};
    pos = end + 1;
    if (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n') ++pos;

    std::string_view name;
    if (SplitHeader(View(line), name)) {
      CloseSection(current);
      current = AddSection(Fold(name), line);
    } else {
      sections[current].body.push_back(line);
    }
  }
  CloseSection(current);
}

size_t IniFile::Data::AddSection(std::string folded, Span header) {
  size_t position = sections.size();
  Section& section = sections.emplace_back();
  section.hasHeader = true;
  section.header = header;
  auto [names, added] = index.try_emplace(std::move(folded), SameName{position, position});
  if (!added) {
    sections[names->second.last].next = position;
    names->second.last = position;
  }
  return position;
}

// Completes a section once all its lines are read: the blank lines at its end
// become its tail and its keys are indexed, the first of duplicate keys winning.
void IniFile::Data::CloseSection(size_t position) {
  Section& section = sections[position];
  MoveTrailingBlanksToTail(section);
  if (!section.hasHeader) return;
  for (size_t i = 0; i < section.body.size(); ++i) {
    std::string_view key, value;
    if (!SplitEntry(View(section.body[i]), key, value)) continue;
    size_t hash = FoldedHash(key);
    if (FindKey(section, key, hash) == kNone) section.keys.Insert(hash, i);
  }
}

void IniFile::Data::MoveTrailingBlanksToTail(Section& section) const {
  size_t end = section.body.size();
  while (end > 0 && IsBlank(View(section.body[end - 1]))) --end;
  section.tail.assign(section.body.begin() + static_cast<ptrdiff_t>(end), section.body.end());
  section.body.resize(end);
}

std::optional<std::string_view> IniFile::Data::Value(std::string_view section,
                                                     std::string_view key) const {
  size_t position = Position(section);
  if (position == kNone) return std::nullopt;
  const Section& s = sections[position];
  size_t line = FindKey(s, key, FoldedHash(key));
  if (line == kNone) return std::nullopt;
  std::string_view name, value;
  SplitEntry(View(s.body[line]), name, value);
  return ValueText(value);
}

std::vector<std::pair<std::string, std::string>> IniFile::Data::Values(
    std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> values;
  if (const Section* s = Find(section)) {
    for (Span line : s->body) {
      std::string_view key, value;
      if (SplitEntry(View(line), key, value)) values.emplace_back(key, ValueText(value));
    }
  }
  return values;
}

bool IniFile::Data::Write(std::string_view section, std::string_view key, std::string_view line) {
  std::string folded = Fold(section);
  auto found = index.find(folded);
  size_t position =
      found != index.end()
          ? found->second.first
          : AddSection(std::move(folded), Store("[" + std::string(TrimIniBlanks(section)) + "]"));
  Section& s = sections[position];
  size_t hash = FoldedHash(key);
  size_t existing = FindKey(s, key, hash);
  if (existing == kNone) {
    s.keys.Insert(hash, s.body.size());
    s.body.push_back(Store(line));
  } else if (View(s.body[existing]) != line) {
    unused += s.body[existing].size;
    s.body[existing] = Store(line);
    CompactWhenMostlyUnused();
  } else {
    return false;
  }
  return true;
}

// Every section of the name goes, not only the first: afterwards the name is
// absent, so the next write starts a fresh section instead of landing in an
// old duplicate and mixing with its stale keys.
bool IniFile::Data::Erase(std::string_view section) {
  auto found = index.find(Fold(section));
  if (found == index.end()) return false;
  for (size_t position = found->second.first; position != kNone;) {
    Section& s = sections[position];
    unused += s.header.size;
    for (Span line : s.body) unused += line.size;
    for (Span line : s.tail) unused += line.size;
    position = s.next;
    s = Section();
    s.erased = true;
  }
  index.erase(found);
  CompactWhenMostlyUnused();
  return true;
}

// Keeps the memory of a long-lived file proportional to its content: once
// replaced and erased lines make up half the bytes, the live lines are packed
// and the erased sections dropped. The cost is linear in what remains, so a
// write stays O(1) on average.
void IniFile::Data::CompactWhenMostlyUnused() {
  if (unused < 4096 || unused < bytes.size() / 2) return;
  std::string packed;
  packed.reserve(bytes.size() - unused);
  auto pack = [&](Span& span) {
    Span moved{packed.size(), span.size};
    packed += View(span);
    span = moved;
  };
  std::deque<Section> kept;
  std::vector<size_t> newPosition(sections.size(), kNone);
  for (size_t i = 0; i < sections.size(); ++i) {
    Section& s = sections[i];
    if (s.erased) continue;
    pack(s.header);
    for (Span& line : s.body) pack(line);
    for (Span& line : s.tail) pack(line);
    newPosition[i] = kept.size();
    kept.push_back(std::move(s));
  }
  for (Section& s : kept) {
    if (s.next != kNone) s.next = newPosition[s.next];
  }
  for (auto& [name, same] : index) same = SameName{newPosition[same.first], newPosition[same.last]};
  bytes = std::move(packed);
  sections = std::move(kept);
  unused = 0;
}

std::string IniFile::Data::Text() const {
  size_t size = 0;
  for (const Section& s : sections) {
    size += s.header.size + 2;
    for (Span line : s.body) size += line.size + 2;
    for (Span line : s.tail) size += line.size + 2;
  }
  std::string text;
  text.reserve(size);
  auto append = [&](Span line) {
    text += View(line);
    text += "\r\n";
  };
  for (const Section& s : sections) {
    if (s.erased) continue;
    if (s.hasHeader) append(s.header);
    for (Span line : s.body) append(line);
    for (Span line : s.tail) append(line);
  }
  return text;
}

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {
  std::string text;
  ReadWholeFile(path_, text);
  data_ = std::make_shared<Data>(std::move(text));
}

IniFile::IniFile(std::filesystem::path path, std::shared_ptr<Data> data, bool modified)
    : path_(std::move(path)), data_(std::move(data)), modified_(modified) {}

IniFile IniFile::FromText(std::filesystem::path path, std::string_view text) {
  return IniFile(std::move(path), std::make_shared<Data>(std::string(text)), true);
}

IniFile::Data& IniFile::Own() {
  if (data_.use_count() > 1) data_ = std::make_shared<Data>(*data_);
  return *data_;
}

bool IniFile::SectionExists(std::string_view section) const {
  return data_->Find(section) != nullptr;
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  return data_->Value(section, key).has_value();
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view def) const {
  return std::string(data_->Value(section, key).value_or(def));
}

int64_t IniFile::ReadInteger(std::string_view section, std::string_view key, int64_t def) const {
  int64_t value = 0;
  const bool number = TryStrToInt(data_->Value(section, key).value_or(""), value);
  return number && FitsInt32(value) ? value : def;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

long double IniFile::ReadFloat(std::string_view section, std::string_view key,
                               long double def) const {
  long double value = 0;
  return TryStrToFloat(data_->Value(section, key).value_or(""), value) ? value : def;
}

TDateTime IniFile::ReadTime(std::string_view section, std::string_view key, TDateTime def) const {
  TDateTime value = 0;
  return TryStrToTime(data_->Value(section, key).value_or(""), value) ? value : def;
}

std::vector<std::pair<std::string, std::string>> IniFile::ReadSectionValues(
    std::string_view section) const {
  return data_->Values(section);
}

void IniFile::CheckWritable(std::string_view section, std::string_view key,
                            std::string_view value) const {
  std::string_view name = TrimIniBlanks(key);
  const char* fault = nullptr;
  if (HasLineBreak(section) || section.find(']') != std::string_view::npos)
    fault = "the section name cannot be written on one header line";
  else if (name.empty() || HasLineBreak(name) || name.find('=') != std::string_view::npos ||
           name.front() == ';' || name.front() == '[')
    fault = "the key name cannot be written as a key";
  else if (HasLineBreak(value))
    fault = "the value holds a line break";
  else if (value.find('\0') != std::string_view::npos)
    fault = "the value holds a NUL byte, where a read would end it";
  if (fault) {
    throw Exception("Cannot write key \"" + std::string(key) + "\" of section \"" +
                    std::string(section) + "\" in file \"" + FileNameText(path_) + "\": " + fault);
  }
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  CheckWritable(section, key, value);
  if (Own().Write(section, key, std::string(TrimIniBlanks(key)) + "=" + StoredValue(value))) {
    modified_ = true;
  }
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int64_t value) {
  WriteString(section, key, IntToStr(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void IniFile::WriteFloat(std::string_view section, std::string_view key, long double value) {
  WriteString(section, key, FloatToStr(value));
}

void IniFile::WriteTime(std::string_view section, std::string_view key, TDateTime value) {
  WriteString(section, key, FormatLongTime(value));
}

void IniFile::EraseSection(std::string_view section) {
  if (SectionExists(section) && Own().Erase(section)) modified_ = true;
}

std::string IniFile::Text() const { return data_->Text(); }

void IniFile::Save() {
  if (!modified_) return;
  ReplaceFile(path_, Text());
  modified_ = false;
}

}  // namespace velnor::platform
