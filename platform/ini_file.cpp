#include "platform/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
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

// Section and key names are compared in this form.
std::string Fold(std::string_view name) { return UpperCp1251(TrimBlanks(name)); }

bool IsBlank(std::string_view line) { return TrimBlanks(line).empty(); }

// "[name]" with blanks allowed around; the name ends at the first "]".
bool SplitHeader(std::string_view line, std::string_view& name) {
  std::string_view text = TrimBlanks(line);
  if (text.empty() || text.front() != '[') return false;
  size_t close = text.find(']');
  if (close == std::string_view::npos) return false;
  name = text.substr(1, close - 1);
  return true;
}

// "key=value"; comments, lines without "=" and lines without a key are not entries.
bool SplitEntry(std::string_view line, std::string_view& key, std::string_view& value) {
  std::string_view text = TrimBlanks(line);
  if (text.empty() || text.front() == ';') return false;
  size_t eq = text.find('=');
  if (eq == std::string_view::npos) return false;
  key = TrimBlanks(text.substr(0, eq));
  value = TrimBlanks(text.substr(eq + 1));
  return !key.empty();
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// Messages are module text; a path that CP1251 cannot spell is shown as it is.
std::string FileNameText(const std::filesystem::path& file) {
  try {
    return ModuleTextFromPath(file);
  } catch (...) {
    return file.string();
  }
}

[[noreturn]] void RaiseOsError(std::string_view action, const std::filesystem::path& file, int error) {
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

}  // namespace

struct IniFile::Data {
  static constexpr size_t kNone = static_cast<size_t>(-1);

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
    size_t next = kNone;  // the next section of the same name
  };
  struct SameName {
    size_t first, last;
  };
  struct KeyName {
    size_t section;
    std::string folded;
    bool operator==(const KeyName&) const = default;
  };
  struct KeyNameHash {
    size_t operator()(const KeyName& name) const noexcept {
      return std::hash<std::string>()(name.folded) ^ (name.section * 0x9E3779B97F4A7C15ull);
    }
  };

  // The file's bytes followed by every line written since; replaced lines
  // stay behind unused until the data goes.
  std::string bytes;
  // sections[0] holds the lines before the first header. Erased sections stay
  // as empty slots so that positions remain valid.
  std::deque<Section> sections;
  std::unordered_map<std::string, SameName> index;  // folded section name
  // Section position and folded key -> position in that section's body of
  // the first line with that key.
  std::unordered_map<KeyName, size_t, KeyNameHash> keys;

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
  std::optional<std::string_view> Value(std::string_view section, std::string_view key) const;
  std::vector<std::pair<std::string, std::string>> Values(std::string_view section) const;
  // False when the line already read so.
  bool Write(std::string_view section, std::string_view key, std::string_view line);
  // False when there was no such section.
  bool Erase(std::string_view section);
  std::string Text() const;

private:
  size_t AddSection(std::string folded, Span header);
  void IndexKeys(size_t position);
  void MoveTrailingBlanksToTail(Section& section) const;
};

IniFile::Data::Data(std::string text) : bytes(std::move(text)) {
  keys.reserve(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
  sections.emplace_back();
  size_t current = 0;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find('\n', pos);
    if (end == std::string::npos) end = bytes.size();
    Span line{pos, end - pos};
    pos = end + 1;
    if (line.size > 0 && bytes[line.offset + line.size - 1] == '\r') --line.size;

    std::string_view name;
    if (SplitHeader(View(line), name)) {
      IndexKeys(current);
      current = AddSection(Fold(name), line);
    } else {
      sections[current].body.push_back(line);
    }
  }
  IndexKeys(current);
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

// Indexes a section once all its lines are read; the first of duplicate keys wins.
void IniFile::Data::IndexKeys(size_t position) {
  Section& section = sections[position];
  MoveTrailingBlanksToTail(section);
  if (!section.hasHeader) return;
  for (size_t i = 0; i < section.body.size(); ++i) {
    std::string_view key, value;
    if (SplitEntry(View(section.body[i]), key, value)) keys.try_emplace(KeyName{position, Fold(key)}, i);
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
  auto found = keys.find(KeyName{position, Fold(key)});
  if (found == keys.end()) return std::nullopt;
  std::string_view name, value;
  SplitEntry(View(sections[position].body[found->second]), name, value);
  return value;
}

std::vector<std::pair<std::string, std::string>> IniFile::Data::Values(
    std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> values;
  if (const Section* s = Find(section)) {
    for (Span line : s->body) {
      std::string_view key, value;
      if (SplitEntry(View(line), key, value)) values.emplace_back(key, value);
    }
  }
  return values;
}

bool IniFile::Data::Write(std::string_view section, std::string_view key, std::string_view line) {
  std::string folded = Fold(section);
  auto found = index.find(folded);
  size_t position = found != index.end()
                        ? found->second.first
                        : AddSection(std::move(folded), Store("[" + std::string(TrimBlanks(section)) + "]"));
  Section& s = sections[position];
  auto [entry, added] = keys.try_emplace(KeyName{position, Fold(key)}, s.body.size());
  if (added) {
    s.body.push_back(Store(line));
  } else if (View(s.body[entry->second]) != line) {
    s.body[entry->second] = Store(line);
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
    for (Span line : s.body) {
      std::string_view key, value;
      if (SplitEntry(View(line), key, value)) keys.erase(KeyName{position, Fold(key)});
    }
    position = s.next;
    s = Section();
    s.erased = true;
  }
  index.erase(found);
  return true;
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
  return TryStrToInt(data_->Value(section, key).value_or(""), value) ? value : def;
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
  std::string_view name = TrimBlanks(key);
  const char* fault = nullptr;
  if (HasLineBreak(section) || section.find(']') != std::string_view::npos)
    fault = "the section name cannot be written on one header line";
  else if (name.empty() || HasLineBreak(name) || name.find('=') != std::string_view::npos ||
           name.front() == ';' || name.front() == '[')
    fault = "the key name cannot be written as a key";
  else if (HasLineBreak(value))
    fault = "the value holds a line break";
  if (fault) {
    throw Exception("Cannot write key \"" + std::string(key) + "\" of section \"" +
                    std::string(section) + "\" in file \"" + FileNameText(path_) + "\": " + fault);
  }
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  CheckWritable(section, key, value);
  if (Own().Write(section, key, std::string(TrimBlanks(key)) + "=" + std::string(value))) {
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
