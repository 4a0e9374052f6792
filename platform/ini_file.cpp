// SPDX-License-Identifier: MIT
#include "platform/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/paths.h"
#include "platform/prefault.h"
#include "platform/whole_file.h"
#include "velnor7/cp1251.h"
#include "velnor7/exception.h"
#include "velnor7/format.h"
#include "velnor7/numtext.h"

namespace velnor::platform {

namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

// Positions in the tables below are stored in 32 bits, which halves the
// tables of a large file. A file and its written lines stay below this many
// bytes, so every offset, line and section number fits.
constexpr size_t kMaxBytes = 0xFFFFFFF0u;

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
  size_t end = 0;
  while (end < raw.size() && raw[end] != '\0') ++end;
  std::string_view value = TrimIniBlanks(raw.substr(0, end));
  if (IsQuotedPair(value)) value = value.substr(1, value.size() - 2);
  return value;
}

// The upper case of each byte, as UpperCp1251 gives it.
const std::string kUpperBytes = [] {
  std::string all(256, '\0');
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<char>(i);
  return UpperCp1251(all);
}();

uint8_t UpperByte(const std::string& upper, char ch) {
  return static_cast<uint8_t>(upper[static_cast<uint8_t>(ch)]);
}

// Section and key names compare case-insensitively with surrounding blanks
// ignored: by SameTextCp1251 on the trimmed names, and by this hash of the
// trimmed name in upper case, computed without building that name.
uint32_t FoldedHash(std::string_view name) {
  const std::string& upper = kUpperBytes;
  uint64_t hash = 14695981039346656037ull;
  for (char ch : TrimIniBlanks(name)) hash = (hash ^ UpperByte(upper, ch)) * 1099511628211ull;
  hash ^= hash >> 32;
  return static_cast<uint32_t>((hash * 0x9E3779B97F4A7C15ull) >> 32);
}

// A cheaper digest of a trimmed name, for the search of a small section: its
// length and its first, middle and last bytes in upper case; 0 for no name.
uint32_t NameSignature(std::string_view name) {
  if (name.empty()) return 0;
  const std::string& upper = kUpperBytes;
  return static_cast<uint32_t>(name.size() & 0xFF) |
         static_cast<uint32_t>(UpperByte(upper, name.front())) << 8 |
         static_cast<uint32_t>(UpperByte(upper, name[name.size() / 2])) << 16 |
         static_cast<uint32_t>(UpperByte(upper, name.back())) << 24;
}

bool IsBlank(std::string_view line) { return TrimIniBlanks(line).empty(); }

// The number of CR and LF bytes in the text, sixteen at a time where the
// processor compares as many at once.
size_t LineBreaksIn(std::string_view text) {
  size_t count = 0;
  size_t i = 0;
#if defined(__SSE2__)
  // Each byte lane counts its breaks (a match is -1, subtracted) for up to
  // 255 blocks; then the lanes are summed.
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  while (text.size() - i >= 16) {
    __m128i lanes = _mm_setzero_si128();
    for (int block = 0; block < 255 && text.size() - i >= 16; ++block, i += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
      lanes = _mm_sub_epi8(lanes, _mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
    }
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
#endif
  for (; i < text.size(); ++i) count += text[i] == '\n' || text[i] == '\r';
  return count;
}

// The first CR or LF at or after `pos`, else `size`. Eight bytes at a time
// (each compared by the zero-byte test of a word), as a large file's load
// spends much of its time here.
size_t LineBreakAt(const char* data, size_t pos, size_t size) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    for (; size - pos >= 8; pos += 8) {
      uint64_t word;
      std::memcpy(&word, data + pos, 8);
      const uint64_t lf = word ^ (kOnes * '\n'), cr = word ^ (kOnes * '\r');
      // A byte's high bit marks a zero byte; bits above the first mark may be
      // false, so only the lowest one counts.
      const uint64_t marks = (((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & kHigh;
      if (marks != 0) return pos + static_cast<size_t>(std::countr_zero(marks)) / 8;
    }
  }
  while (pos < size && data[pos] != '\n' && data[pos] != '\r') ++pos;
  return pos;
}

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
// One pass, as every line of a file read goes through here: keys are short,
// so a plain loop beats a call to memchr; blanks after the value stay, as
// ValueText trims them.
bool SplitEntry(std::string_view line, std::string_view& key, std::string_view& value) {
  const char* begin = line.data();
  const char* const end = begin + line.size();
  while (begin != end && IsIniBlank(*begin)) ++begin;
  if (begin == end || *begin == ';') return false;
  const char* eq = begin;
  while (eq != end && *eq != '=') ++eq;
  if (eq == end) return false;
  const char* keyEnd = eq;
  while (keyEnd != begin && IsIniBlank(keyEnd[-1])) --keyEnd;
  if (keyEnd == begin) return false;
  key = std::string_view(begin, static_cast<size_t>(keyEnd - begin));
  value = std::string_view(eq + 1, static_cast<size_t>(end - eq - 1));
  return true;
}

bool FitsInt32(int64_t value) {
  return value >= std::numeric_limits<int32_t>::min() &&
         value <= std::numeric_limits<int32_t>::max();
}

// One pass over the text, as every written name and value is checked.
bool HasLineBreakOr(std::string_view text, char other) {
  for (char ch : text) {
    if (ch == '\r' || ch == '\n' || ch == other) return true;
  }
  return false;
}

bool HasLineBreak(std::string_view text) { return HasLineBreakOr(text, '\n'); }

// Why the section name cannot be written on one header line, or null.
const char* SectionFault(std::string_view section) {
  return HasLineBreakOr(section, ']') ? "the section name cannot be written on one header line"
                                      : nullptr;
}

// Why the entry would not read back as written, or null.
const char* EntryFault(std::string_view key, std::string_view value) {
  const std::string_view name = TrimIniBlanks(key);
  if (name.empty() || HasLineBreakOr(name, '=') || name.front() == ';' || name.front() == '[')
    return "the key name cannot be written as a key";
  if (!HasLineBreakOr(value, '\0')) return nullptr;
  return HasLineBreak(value) ? "the value holds a line break"
                             : "the value holds a NUL byte, where a read would end it";
}

// Hash tables over folded names: open addressing in a range of a slot pool, a
// power of two in size and at most half full. The key tables of the large
// sections share one pool, so that a load allocates per file, not per section.
constexpr uint32_t kFree = UINT32_MAX;      // a slot never used
constexpr uint32_t kRemoved = kFree - 1;     // a slot whose entry was removed
struct Slot {
  uint32_t hash = 0;
  uint32_t value = kFree;
};

struct SlotRange {
  uint32_t begin = 0, capacity = 0, used = 0;  // `used` counts removed entries too
};

// The value of the entry with that hash for which `matches(value)` holds, or kNone.
template <class Matches>
size_t FindSlot(const std::vector<Slot>& pool, const SlotRange& range, uint32_t hash,
                const Matches& matches) {
  if (range.capacity == 0) return kNone;
  const size_t mask = range.capacity - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = pool[range.begin + i];
    if (slot.value == kFree) return kNone;
    if (slot.value != kRemoved && slot.hash == hash && matches(slot.value)) return slot.value;
  }
}

// The first slot on the hash's probe path that is free: never used, or
// (unless only never-used ones are wanted) of a removed entry.
Slot& FreeSlot(std::vector<Slot>& pool, const SlotRange& range, uint32_t hash, bool reuseRemoved) {
  const size_t mask = range.capacity - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = pool[range.begin + i];
    if (slot.value == kFree || (reuseRemoved && slot.value == kRemoved)) return slot;
  }
}

void PlaceSlot(std::vector<Slot>& pool, const SlotRange& range, uint32_t hash, size_t value) {
  FreeSlot(pool, range, hash, false) = Slot{hash, static_cast<uint32_t>(value)};
}

uint32_t CapacityFor(size_t entries) {
  uint32_t capacity = 4;
  while (capacity < 2 * entries) capacity *= 2;
  return capacity;
}

// Gives the range room for `entries` entries at the end of the pool (the old
// slots stay behind unused) and moves its live entries there.
void ReserveSlots(std::vector<Slot>& pool, SlotRange& range, size_t entries) {
  const SlotRange old = range;
  range = SlotRange{static_cast<uint32_t>(pool.size()), CapacityFor(entries), 0};
  if (pool.capacity() < pool.size() + range.capacity) {
    std::vector<Slot> grown;
    grown.reserve(std::max(2 * pool.capacity(), pool.size() + range.capacity));
    PrefaultForWriting(grown.data(), (pool.size() + range.capacity) * sizeof(Slot));
    grown.assign(pool.begin(), pool.end());
    pool = std::move(grown);
  }
  pool.resize(pool.size() + range.capacity);
  for (size_t i = 0; i < old.capacity; ++i) {
    const Slot slot = pool[old.begin + i];
    if (slot.value != kFree && slot.value != kRemoved) {
      PlaceSlot(pool, range, slot.hash, slot.value);
      ++range.used;
    }
  }
}

// For a value not yet in the range. A removed entry's slot is taken again
// first, so that erasing a name and adding it back does not grow the range.
void InsertSlot(std::vector<Slot>& pool, SlotRange& range, uint32_t hash, size_t value) {
  if (range.capacity > 0) {
    Slot& slot = FreeSlot(pool, range, hash, true);
    if (slot.value == kRemoved) {
      slot = Slot{hash, static_cast<uint32_t>(value)};
      return;
    }
  }
  if (2 * (range.used + 1) > range.capacity) ReserveSlots(pool, range, range.used + 1);
  PlaceSlot(pool, range, hash, value);
  ++range.used;
}

void RemoveSlot(std::vector<Slot>& pool, const SlotRange& range, uint32_t hash, size_t value) {
  const size_t mask = range.capacity - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = pool[range.begin + i];
    if (slot.value == kFree) return;
    if (slot.value == value) {
      slot.value = kRemoved;
      return;
    }
  }
}

}  // namespace

struct IniFile::Data {
  // A piece of `bytes`: a line, or a section name within its header line.
  struct Span {
    uint32_t offset = 0, size = 0;
  };
  static constexpr uint32_t kNoSection = UINT32_MAX;
  // One per section of a file: kept small, as a rule file has thousands.
  struct Section {
    Span header;  // the header line as it stands in the file
    Span name;    // the name within it, blanks trimmed
    // The section's lines as the file holds them (up to the next header).
    // A section is read from these bytes until it is written to or found
    // large: then its lines go to `lines` (`inTable`), where writes change
    // them, and a large one gets a key table.
    Span text;
    bool inTable = false;
    bool hasHeader = false;  // false only for the lines before the first header
    bool erased = false;
    // Once in the table, the section's lines, positions in `lines`: the body
    // up to the last non-blank line, then the blank lines that part it from
    // the next section (the tail). Keys written later go after the body, so
    // that the tail stays behind them.
    uint32_t first = 0, bodyEnd = 0, end = 0;
    // Those later keys: an entry of `addedLines`, kNoSection while there are none.
    uint32_t added = kNoSection;
    // The first line of each key, in keyPool, once the section has more than
    // IniSection::kSplitLines lines; a smaller one is searched line by line.
    SlotRange keys;
    uint32_t next = kNoSection;  // the next section of the same name
    uint32_t last = kNoSection;  // in the first section of a name: the last one
  };

  // The file's bytes followed by every line written since; `unused` counts
  // the bytes of replaced and erased lines among them.
  std::string bytes;
  size_t unused = 0;
  // Changes whenever a section is erased or the sections move, so that a
  // position kept across writes is looked up again.
  size_t layout = 0;
  // The lines of the sections in the table.
  std::vector<Span> lines;
  // For each line, the NameSignature of its key (0 for other lines): a search
  // of a small section compares these, which lie together.
  std::vector<uint32_t> keySignatures;
  // sections[0] holds the lines before the first header. Erased sections stay
  // as empty slots so that positions remain valid.
  std::vector<Section> sections;
  std::vector<std::vector<uint32_t>> addedLines;
  std::vector<Slot> keyPool;
  std::vector<Slot> namePool;  // the first section of each name
  SlotRange names;
  // The position after the section found last: a hint that readers on other
  // threads may change at any time, so it is atomic and only ever a guess.
  struct Hint {
    Hint() = default;
    Hint(const Hint& other) : value(other.Load()) {}
    Hint& operator=(const Hint& other) {
      Store(other.Load());
      return *this;
    }
    uint32_t Load() const { return value.load(std::memory_order_relaxed); }
    void Store(uint32_t position) const { value.store(position, std::memory_order_relaxed); }
    mutable std::atomic<uint32_t> value{0};
  };
  Hint nextPosition;

  // `room` is the number of times the file's lines the tables have room for.
  explicit Data(std::string text, size_t room = 1);

  std::string_view View(Span span) const { return {bytes.data() + span.offset, span.size}; }
  // The lines written into the section after it was read.
  std::span<const uint32_t> Added(const Section& s) const {
    if (s.added == kNoSection) return {};
    return addedLines[s.added];
  }
  // Appends the pieces as one line. A piece may lie in `bytes` itself (a
  // value read from this file), so a larger buffer is filled before the old
  // one is given up.
  Span Store(std::initializer_list<std::string_view> pieces) {
    size_t size = 0;
    for (std::string_view piece : pieces) size += piece.size();
    if (size > kMaxBytes - bytes.size()) throw Exception("The file grows beyond 4 GiB");
    const Span span{static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(size)};
    if (bytes.capacity() - bytes.size() >= size) {
      for (std::string_view piece : pieces) bytes.append(piece);
      return span;
    }
    std::string grown;
    grown.reserve(std::max(2 * bytes.capacity(), bytes.size() + size));
    grown.append(bytes);
    for (std::string_view piece : pieces) grown.append(piece);
    bytes = std::move(grown);
    return span;
  }

  // A section's position, or kNone. Readers mostly go through a file's
  // sections in order (a rule list does): the section after the one found
  // last is tried first, without the hash and its scattered probes.
  size_t Position(std::string_view section) const {
    const std::string_view name = TrimIniBlanks(section);
    const uint32_t guess = nextPosition.Load();
    if (guess < sections.size()) {
      const Section& s = sections[guess];
      // Only the first section of a name has `last` set.
      if (s.last != kNoSection && SameTextCp1251(View(s.name), name)) {
        nextPosition.Store(guess + 1);
        return guess;
      }
    }
    const size_t found = FindSlot(namePool, names, FoldedHash(name), [&](size_t position) {
      return SameTextCp1251(View(sections[position].name), name);
    });
    if (found != kNone) nextPosition.Store(static_cast<uint32_t>(found + 1));
    return found;
  }
  // The first line of a section in the table with that key, or kNone.
  size_t FindKey(const Section& section, std::string_view key) const;
  // Whether the line is an entry of that key. The key is trimmed and holds
  // no "=", so the line must be blanks, the key, blanks and "=".
  bool IsKey(size_t line, std::string_view trimmedKey) const {
    std::string_view text = View(lines[line]);
    while (!text.empty() && IsIniBlank(text.front())) text.remove_prefix(1);
    if (text.size() <= trimmedKey.size() ||
        !SameTextCp1251(text.substr(0, trimmedKey.size()), trimmedKey))
      return false;
    text.remove_prefix(trimmedKey.size());
    while (!text.empty() && IsIniBlank(text.front())) text.remove_prefix(1);
    return !text.empty() && text.front() == '=';
  }
  void AddLine(Span line, std::string_view key) {
    lines.push_back(line);
    keySignatures.push_back(NameSignature(key));
  }
  // The line of the bytes from `pos` up to `end` at most; `pos` moves past
  // its line break (CRLF, LF or a lone CR).
  Span NextLine(size_t& pos, size_t end) const {
    const size_t lineEnd = LineBreakAt(bytes.data(), pos, end);
    const Span line{static_cast<uint32_t>(pos), static_cast<uint32_t>(lineEnd - pos)};
    pos = lineEnd + 1;
    if (pos < end && bytes[lineEnd] == '\r' && bytes[pos] == '\n') ++pos;
    return line;
  }
  // Calls `visit` with every line of the section after its header, in file order.
  template <class Visit>
  void ForEachBodyLine(const Section& s, const Visit& visit) const {
    if (!s.inTable) {
      const size_t end = size_t{s.text.offset} + s.text.size;
      for (size_t pos = s.text.offset; pos < end;) visit(NextLine(pos, end));
      return;
    }
    for (size_t i = s.first; i < s.bodyEnd; ++i) visit(lines[i]);
    for (uint32_t line : Added(s)) visit(lines[line]);
    for (size_t i = s.bodyEnd; i < s.end; ++i) visit(lines[i]);
  }
  template <class Visit>
  void ForEachLine(const Section& s, const Visit& visit) const {
    if (s.hasHeader) visit(s.header);
    ForEachBodyLine(s, visit);
  }
  std::vector<std::pair<std::string_view, std::string_view>> Values(const Section& s) const;
  // Adds an empty section of that name after all others; its position.
  size_t AddSection(std::string_view section);
  // Writes key=value in the section at `position`, first adding a section
  // of that name when `position` is kNone; false when the line already read so.
  bool Write(size_t& position, std::string_view section, std::string_view key,
             std::string_view value);
  // False when there was no such section.
  bool Erase(std::string_view section);
  std::string Text() const;

private:
  static constexpr size_t kScannedLines = IniSection::kSplitLines;
  void PutInTable(Section& section);
  void IndexKeys(Section& section);
  void IndexName(size_t position);
  void CompactWhenMostlyUnused();
};

// Lines end at CRLF, LF or a lone CR. Only the headers are looked for here:
// a section's lines are split when it is read (IniSection), so that a large
// file costs no table of its lines. The section table gets its size from a
// count of headers first, so that it is not copied as it grows.
IniFile::Data::Data(std::string text, size_t room) : bytes(std::move(text)) {
  if (bytes.size() > kMaxBytes) throw Exception("The file is larger than 4 GiB");
  if (room > 1) {
    // Room for the lines a rewrite adds.
    const auto lineEnds = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    lines.reserve((room - 1) * (lineEnds + 1));
    keySignatures.reserve((room - 1) * (lineEnds + 1));
  }
  // A header line starts with "[" (a blank before it is allowed but rare:
  // such a section is not counted, and the table grows for it).
  size_t headers = 0;
  for (size_t i = bytes.find('['); i != std::string::npos; i = bytes.find('[', i + 1))
    headers += i == 0 || bytes[i - 1] == '\n' || bytes[i - 1] == '\r';
  sections.reserve(room * (headers + 1));
  PrefaultForWriting(sections.data(), (headers + 1) * sizeof(Section));
  sections.emplace_back();
  // Closes the last section before a header line starting at `at`. A section
  // that may have more lines than a read splits goes to the table at once, to
  // get its key table: each line but the file's last ends in a CR or LF, so
  // their count bounds the lines.
  auto close = [&](size_t at) {
    Section& last = sections.back();
    last.text.size = static_cast<uint32_t>(at - last.text.offset);
    if (last.hasHeader && LineBreaksIn(View(last.text)) >= kScannedLines) PutInTable(last);
  };
  const size_t size = bytes.size();
  for (size_t at = bytes.find('['); at != std::string::npos;) {
    // Only a "[" that the blanks before it part from a line break (or the
    // file's start) begins a line; the line is a header when it holds a "]".
    size_t start = at;
    while (start > 0 && IsIniBlank(bytes[start - 1])) --start;
    if (start > 0 && bytes[start - 1] != '\n' && bytes[start - 1] != '\r') {
      at = bytes.find('[', at + 1);
      continue;
    }
    size_t pos = start;
    const Span line = NextLine(pos, size);
    at = pos < size ? bytes.find('[', pos) : std::string::npos;
    std::string_view name;
    if (!SplitHeader(View(line), name)) continue;
    close(start);
    Section& section = sections.emplace_back();
    section.hasHeader = true;
    section.header = line;
    name = TrimIniBlanks(name);
    section.name = Span{static_cast<uint32_t>(name.data() - bytes.data()),
                        static_cast<uint32_t>(name.size())};
    section.text.offset = static_cast<uint32_t>(std::min(pos, size));
  }
  close(size);
  ReserveSlots(namePool, names, sections.size());
  for (size_t i = 1; i < sections.size(); ++i) IndexName(i);
}

// Moves a section's lines into the table: the blank lines at its end become
// its tail, and a large section gets its key table.
void IniFile::Data::PutInTable(Section& section) {
  section.first = static_cast<uint32_t>(lines.size());
  ForEachBodyLine(section, [&](Span line) {
    std::string_view key, value;
    AddLine(line, SplitEntry(View(line), key, value) ? key : std::string_view());
  });
  section.inTable = true;
  section.end = static_cast<uint32_t>(lines.size());
  section.bodyEnd = section.end;
  while (section.bodyEnd > section.first && IsBlank(View(lines[section.bodyEnd - 1]))) {
    --section.bodyEnd;
  }
  if (section.hasHeader && section.bodyEnd - section.first > kScannedLines) IndexKeys(section);
}

// Builds the key table of a section, the first of duplicate keys winning.
void IniFile::Data::IndexKeys(Section& section) {
  ReserveSlots(keyPool, section.keys, section.bodyEnd - section.first + Added(section).size());
  auto index = [&](size_t line) {
    std::string_view key, value;
    if (!SplitEntry(View(lines[line]), key, value)) return;
    if (FindKey(section, key) == kNone) InsertSlot(keyPool, section.keys, FoldedHash(key), line);
  };
  for (size_t i = section.first; i < section.bodyEnd; ++i) index(i);
  for (uint32_t line : Added(section)) index(line);
}

size_t IniFile::Data::FindKey(const Section& section, std::string_view key) const {
  const std::string_view name = TrimIniBlanks(key);
  // No key of a line is empty, holds "=" or starts a comment.
  if (name.empty() || name.front() == ';' || name.find('=') != std::string_view::npos) return kNone;
  if (section.keys.capacity > 0) {
    return FindSlot(keyPool, section.keys, FoldedHash(name),
                    [&](size_t line) { return IsKey(line, name); });
  }
  const uint32_t signature = NameSignature(name);
  for (size_t i = section.first; i < section.bodyEnd; ++i) {
    if (keySignatures[i] == signature && IsKey(i, name)) return i;
  }
  for (uint32_t line : Added(section)) {
    if (keySignatures[line] == signature && IsKey(line, name)) return line;
  }
  return kNone;
}

// Adds a section to the name index, or to the end of the sections of its name.
void IniFile::Data::IndexName(size_t position) {
  const std::string_view name = View(sections[position].name);
  const uint32_t hash = FoldedHash(name);
  const size_t first = FindSlot(namePool, names, hash, [&](size_t other) {
    return SameTextCp1251(View(sections[other].name), name);
  });
  const auto narrow = static_cast<uint32_t>(position);
  if (first == kNone) {
    InsertSlot(namePool, names, hash, position);
    sections[position].last = narrow;
  } else {
    sections[sections[first].last].next = narrow;
    sections[first].last = narrow;
  }
}

std::vector<std::pair<std::string_view, std::string_view>> IniFile::Data::Values(
    const Section& s) const {
  std::vector<std::pair<std::string_view, std::string_view>> values;
  ForEachBodyLine(s, [&](Span line) {
    std::string_view key, value;
    if (SplitEntry(View(line), key, value)) values.emplace_back(key, ValueText(value));
  });
  return values;
}

size_t IniFile::Data::AddSection(std::string_view section) {
  const size_t position = sections.size();
  Section& added = sections.emplace_back();
  added.hasHeader = true;
  added.header = Store({"[", TrimIniBlanks(section), "]"});
  added.name = Span{added.header.offset + 1, added.header.size - 2};
  added.inTable = true;
  added.first = added.bodyEnd = added.end = static_cast<uint32_t>(lines.size());
  IndexName(position);
  return position;
}

// The value is stored so that a read gives back exactly `value`: inside one
// extra pair of double quotes whenever it is, blanks trimmed, itself enclosed
// in a matching pair. A read removes just that outer pair, so quoted names
// such as "\"Ромашка\"" survive a save and load, and blanks around such a
// value are kept as well. Refusing these values instead would make text the
// operator typed impossible to save.
bool IniFile::Data::Write(size_t& position, std::string_view section, std::string_view key,
                          std::string_view value) {
  const std::string_view name = TrimIniBlanks(key);
  const std::string_view quote = IsQuotedPair(TrimIniBlanks(value)) ? "\"" : "";
  // The line goes first: the key or value may lie in `bytes`, which storing
  // a header may move.
  const Span line = Store({name, "=", quote, value, quote});
  if (position == kNone) position = AddSection(section);
  Section& s = sections[position];
  if (!s.inTable) PutInTable(s);
  const size_t existing = FindKey(s, name);
  if (existing == kNone) {
    const auto added = static_cast<uint32_t>(lines.size());
    // A section whose lines end the table (one being written afresh) grows
    // in place; any other keeps its new lines apart, ahead of its tail.
    if (s.added == kNoSection && s.bodyEnd == s.end && s.end == added) {
      ++s.bodyEnd;
      ++s.end;
    } else {
      if (s.added == kNoSection) {
        s.added = static_cast<uint32_t>(addedLines.size());
        addedLines.emplace_back();
      }
      addedLines[s.added].push_back(added);
    }
    AddLine(line, name);
    if (s.keys.capacity > 0) {
      InsertSlot(keyPool, s.keys, FoldedHash(name), added);
    } else if (s.bodyEnd - s.first + Added(s).size() > kScannedLines) {
      IndexKeys(s);
    }
  } else if (View(lines[existing]) != View(line)) {
    unused += lines[existing].size;
    lines[existing] = line;
    CompactWhenMostlyUnused();
  } else {
    bytes.resize(line.offset);
    return false;
  }
  return true;
}

// Every section of the name goes, not only the first: afterwards the name is
// absent, so the next write starts a fresh section instead of landing in an
// old duplicate and mixing with its stale keys.
bool IniFile::Data::Erase(std::string_view section) {
  const size_t first = Position(section);
  if (first == kNone) return false;
  RemoveSlot(namePool, names, FoldedHash(View(sections[first].name)), first);
  for (uint32_t position = static_cast<uint32_t>(first); position != kNoSection;) {
    Section& s = sections[position];
    ForEachLine(s, [&](Span line) { unused += line.size; });
    position = s.next;
    if (s.added != kNoSection) addedLines[s.added] = {};
    s = Section();
    s.erased = true;
  }
  ++layout;
  CompactWhenMostlyUnused();
  return true;
}

// Keeps the memory of a long-lived file proportional to its content: once
// replaced and erased lines make up half the bytes, the file is parsed anew
// from its text, which holds the live lines only. The cost is linear in what
// remains, so a write stays O(1) on average.
void IniFile::Data::CompactWhenMostlyUnused() {
  if (unused < 4096 || unused < bytes.size() / 2) return;
  const size_t next = layout + 1;
  *this = Data(Text());
  layout = next;
}

std::string IniFile::Data::Text() const {
  size_t size = 0;
  for (const Section& s : sections) {
    if (!s.erased) ForEachLine(s, [&](Span line) { size += line.size + 2; });
  }
  std::string text;
  text.reserve(size);
  for (const Section& s : sections) {
    if (s.erased) continue;
    ForEachLine(s, [&](Span line) {
      text += View(line);
      text += "\r\n";
    });
  }
  return text;
}

IniFile::IniFile(std::filesystem::path path, Growth growth) : path_(std::move(path)) {
  const size_t room = growth == Growth::kRewrite ? 2 : 1;
  std::string text;
  if (room > 1) {
    std::error_code unknown;
    const std::uintmax_t size = std::filesystem::file_size(path_, unknown);
    if (!unknown) text.reserve(room * static_cast<size_t>(size));
  }
  ReadWholeFile(path_, text);
  if (text.size() > kMaxBytes)
    throw Exception("Cannot read file \"" + FileNameText(path_) + "\": it is larger than 4 GiB");
  data_ = std::make_shared<Data>(std::move(text), room);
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

IniSection IniFile::Section(std::string_view section) const {
  return IniSection(*data_, data_->Position(section));
}

bool IniFile::SectionExists(std::string_view section) const {
  return data_->Position(section) != kNone;
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  return Section(section).ValueExists(key);
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view def) const {
  return Section(section).ReadString(key, def);
}

int64_t IniFile::ReadInteger(std::string_view section, std::string_view key, int64_t def) const {
  return Section(section).ReadInteger(key, def);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return Section(section).ReadBool(key, def);
}

long double IniFile::ReadFloat(std::string_view section, std::string_view key,
                               long double def) const {
  return Section(section).ReadFloat(key, def);
}

TDateTime IniFile::ReadTime(std::string_view section, std::string_view key, TDateTime def) const {
  return Section(section).ReadTime(key, def);
}

std::vector<std::pair<std::string, std::string>> IniFile::ReadSectionValues(
    std::string_view section) const {
  const auto views = Section(section).ReadValues();
  return {views.begin(), views.end()};
}

IniSection::IniSection(const IniFile::Data& data, size_t position)
    : data_(&data), position_(position) {
  if (!Exists()) return;
  const IniFile::Data::Section& section = data.sections[position];
  if (section.keys.capacity > 0) return;
  // No key table: at most kSplitLines lines (the file gives a larger
  // section one), so every entry has its place.
  split_ = true;
  const char* const bytes = data.bytes.data();
  data.ForEachBodyLine(section, [&](IniFile::Data::Span line) {
    std::string_view key, raw;
    if (!SplitEntry(data.View(line), key, raw)) return;
    if (entryCount_ == kSplitLines) throw std::logic_error("An INI section without a key table is too large");
    entries_[entryCount_++] = Entry{static_cast<uint32_t>(key.data() - bytes), static_cast<uint32_t>(key.size()),
                                    static_cast<uint32_t>(raw.data() - bytes), static_cast<uint32_t>(raw.size()),
                                    NameSignature(key)};
  });
}

bool IniSection::Find(std::string_view key, std::string_view& value) const {
  if (!Exists()) return false;
  const IniFile::Data& data = *data_;
  if (!split_) {
    const size_t line = data.FindKey(data.sections[position_], key);
    if (line == kNone) return false;
    std::string_view name, raw;
    SplitEntry(data.View(data.lines[line]), name, raw);
    value = ValueText(raw);
    return true;
  }
  const std::string_view name = TrimIniBlanks(key);
  const uint32_t signature = NameSignature(name);
  const char* const bytes = data.bytes.data();
  for (size_t i = 0; i < entryCount_; ++i) {
    const Entry& entry = entries_[i];
    if (entry.signature == signature && SameTextCp1251({bytes + entry.key, entry.keySize}, name)) {
      value = ValueText({bytes + entry.value, entry.valueSize});
      return true;
    }
  }
  return false;
}

bool IniSection::ValueExists(std::string_view key) const {
  std::string_view value;
  return Find(key, value);
}

std::string IniSection::ReadString(std::string_view key, std::string_view def) const {
  std::string_view value;
  return std::string(Find(key, value) ? value : def);
}

int64_t IniSection::ReadInteger(std::string_view key, int64_t def) const {
  std::string_view text;
  int64_t value = 0;
  return Find(key, text) && TryStrToInt(text, value) && FitsInt32(value) ? value : def;
}

bool IniSection::ReadBool(std::string_view key, bool def) const {
  return ReadInteger(key, def ? 1 : 0) != 0;
}

long double IniSection::ReadFloat(std::string_view key, long double def) const {
  std::string_view text;
  long double value = 0;
  return Find(key, text) && TryStrToFloat(text, value) ? value : def;
}

TDateTime IniSection::ReadTime(std::string_view key, TDateTime def) const {
  std::string_view text;
  TDateTime value = 0;
  return Find(key, text) && TryStrToTime(text, value) ? value : def;
}

std::vector<std::pair<std::string_view, std::string_view>> IniSection::ReadValues() const {
  if (!Exists()) return {};
  if (!split_) return data_->Values(data_->sections[position_]);
  std::vector<std::pair<std::string_view, std::string_view>> values;
  values.reserve(entryCount_);
  const char* const bytes = data_->bytes.data();
  for (size_t i = 0; i < entryCount_; ++i) {
    const Entry& entry = entries_[i];
    values.emplace_back(std::string_view(bytes + entry.key, entry.keySize),
                        ValueText({bytes + entry.value, entry.valueSize}));
  }
  return values;
}

IniSectionWriter IniFile::SectionWriter(std::string_view section) {
  return IniSectionWriter(*this, section);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  SectionWriter(section).WriteString(key, value);
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int64_t value) {
  SectionWriter(section).WriteInteger(key, value);
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  SectionWriter(section).WriteBool(key, value);
}

void IniFile::WriteFloat(std::string_view section, std::string_view key, long double value) {
  SectionWriter(section).WriteFloat(key, value);
}

void IniFile::WriteTime(std::string_view section, std::string_view key, TDateTime value) {
  SectionWriter(section).WriteTime(key, value);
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

IniSectionWriter::IniSectionWriter(IniFile& file, std::string_view section)
    : file_(&file), section_(section), sectionFault_(SectionFault(section)), position_(kNone) {}

void IniSectionWriter::WriteString(std::string_view key, std::string_view value) {
  const char* fault = sectionFault_ ? sectionFault_ : EntryFault(key, value);
  if (fault) {
    throw Exception("Cannot write key \"" + std::string(key) + "\" of section \"" + std::string(section_) +
                    "\" in file \"" + FileNameText(file_->path_) + "\": " + fault);
  }
  IniFile::Data& data = file_->Own();
  if (position_ == kNone || layout_ != data.layout) {
    position_ = data.Position(section_);
    layout_ = data.layout;
  }
  if (data.Write(position_, section_, key, value)) file_->modified_ = true;
}

void IniSectionWriter::WriteInteger(std::string_view key, int64_t value) {
  WriteString(key, IntToStr(value));
}

void IniSectionWriter::WriteBool(std::string_view key, bool value) { WriteString(key, value ? "1" : "0"); }

void IniSectionWriter::WriteFloat(std::string_view key, long double value) {
  WriteString(key, FloatToStr(value));
}

void IniSectionWriter::WriteTime(std::string_view key, TDateTime value) {
  WriteString(key, FormatLongTime(value));
}

}  // namespace velnor::platform
