// SPDX-License-Identifier: MIT
// INI files with the semantics the rule files were written with: lines end at
// CRLF, LF or a lone CR; blanks are space, tab and vertical tab; section and
// key names match case-insensitively with surrounding blanks ignored; a value
// ends at a NUL byte, comes back trimmed and loses one enclosing pair of
// matching double or single quotes; the first of duplicate keys wins (and is
// the one replaced); writes keep every other line in place; CP1251 bytes pass
// through. The file is parsed once when opened; Save() rewrites it atomically.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "velnor7/datetime.h"

namespace velnor::platform {

class IniSection;
class IniSectionWriter;

class IniFile {
public:
  // How much a file read from disk is expected to grow. kRewrite is for a
  // save that rewrites about as many lines as the file holds: its tables get
  // room for them from the start, so that they are not copied into fresh
  // memory as they grow (room never used costs no memory).
  enum class Growth { kEdits, kRewrite };

  // Reads the file; a missing file reads as empty. Raises when it cannot be read.
  explicit IniFile(std::filesystem::path path, Growth growth = Growth::kEdits);
  // An unsaved file with the given content.
  static IniFile FromText(std::filesystem::path path, std::string_view text);

  const std::filesystem::path& Path() const { return path_; }

  // The section of that name, looked up once for a run of reads of its keys.
  IniSection Section(std::string_view section) const;

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  // Unreadable or missing values give the default. An integer is decimal
  // text with an optional sign whose number fits in 32 signed bits.
  int64_t ReadInteger(std::string_view section, std::string_view key, int64_t def) const;
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;
  long double ReadFloat(std::string_view section, std::string_view key, long double def) const;
  TDateTime ReadTime(std::string_view section, std::string_view key, TDateTime def) const;
  // The key=value lines of a section in file order, duplicates included; keys
  // trimmed, values as ReadString gives them.
  std::vector<std::pair<std::string, std::string>> ReadSectionValues(std::string_view section) const;

  // The section of that name for a run of writes of its keys, looked up (or
  // added, at its first write) once; see IniSectionWriter.
  IniSectionWriter SectionWriter(std::string_view section);

  // A value holding a line break or a NUL byte raises. A value enclosed in
  // matching quotes (blanks around them allowed) is stored inside one more
  // pair of double quotes, so that it reads back as written; blanks around
  // any other value are trimmed on read.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int64_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);
  void WriteFloat(std::string_view section, std::string_view key, long double value);
  void WriteTime(std::string_view section, std::string_view key, TDateTime value);
  // Removes the section's header and all its lines.
  void EraseSection(std::string_view section);

  // The whole file as it would be saved (CRLF line ends).
  std::string Text() const;
  bool Modified() const { return modified_; }
  // Writes the file if modified: a temporary file beside it, flushed, then
  // renamed over it. Raises on failure; the old file is then untouched.
  void Save();

private:
  // Parsed lines plus an index of sections and keys (folded names), so that
  // every read and write costs O(1) on average and a load stays linear.
  struct Data;
  friend class IniSection;
  friend class IniSectionWriter;
  IniFile(std::filesystem::path path, std::shared_ptr<Data> data, bool modified);
  // Copies share their lines until one of them writes.
  Data& Own();

  std::filesystem::path path_;
  std::shared_ptr<Data> data_;
  bool modified_ = false;
};

// A section of an IniFile (or a missing one): its reads give what the file's
// reads with its name give. Valid until the file is written to or destroyed.
// A section of a few lines (every section of a rule file) is split into its
// entries once, here, and its reads search them.
class IniSection {
public:
  bool Exists() const { return position_ != kMissing; }
  bool ValueExists(std::string_view key) const;
  std::string ReadString(std::string_view key, std::string_view def) const;
  int64_t ReadInteger(std::string_view key, int64_t def) const;
  bool ReadBool(std::string_view key, bool def) const;
  long double ReadFloat(std::string_view key, long double def) const;
  TDateTime ReadTime(std::string_view key, TDateTime def) const;
  // As IniFile::ReadSectionValues, the texts pointing into the file's data.
  std::vector<std::pair<std::string_view, std::string_view>> ReadValues() const;

private:
  friend class IniFile;
  friend struct IniFile::Data;
  static constexpr size_t kMissing = static_cast<size_t>(-1);
  // The most lines a section has that is searched without a key table.
  static constexpr size_t kSplitLines = 64;
  // An entry: its key, trimmed, and its raw value, as offsets into the file's
  // bytes, and the key's signature for a quick first comparison.
  struct Entry {
    uint32_t key, keySize, value, valueSize, signature;
  };
  IniSection(const IniFile::Data& data, size_t position);
  // False when the section or the key is absent; else `value` reads as the
  // key's first line gives it.
  bool Find(std::string_view key, std::string_view& value) const;

  const IniFile::Data* data_;
  size_t position_;
  // The entries in file order when the section has no key table.
  size_t entryCount_ = 0;
  bool split_ = false;
  Entry entries_[kSplitLines];
};

// A section of an IniFile opened for writing: each write does exactly what
// the file's write of the same kind with the section's name does (same lines,
// same faults raised, same messages), without looking the name up again. A
// section that is missing is added at the first write, so a writer that
// writes nothing leaves the file as it was. Writes through the file or other
// writers may come in between, erasing this section too: the next write then
// finds the section anew. Valid while its file is neither destroyed, moved
// nor assigned to, and while the text of the name given stays valid.
class IniSectionWriter {
public:
  void WriteString(std::string_view key, std::string_view value);
  void WriteInteger(std::string_view key, int64_t value);
  void WriteBool(std::string_view key, bool value);
  void WriteFloat(std::string_view key, long double value);
  void WriteTime(std::string_view key, TDateTime value);

private:
  friend class IniFile;
  IniSectionWriter(IniFile& file, std::string_view section);

  IniFile* file_;
  std::string_view section_;    // as given, for the messages
  const char* sectionFault_;    // why the name cannot be written, or null
  size_t position_;             // valid while the file's layout is `layout_`
  size_t layout_ = 0;
};

}  // namespace velnor::platform
