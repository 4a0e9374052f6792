// SPDX-License-Identifier: MIT
#include "platform/ini_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "temp_dir.h"
#include "velnor7/datetime.h"
#include "velnor7/exception.h"

namespace velnor::platform {
namespace {

using namespace std::string_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Pair;
using velnor::testing::ReadFileBytes;
using velnor::testing::TempDir;
using velnor::testing::WriteFileBytes;

// Default passed to every read. Getting it back means the key was not found or its text could not
// be read, which lets the cases tell found from missing.
constexpr const char* kMissing = "<default>";

// Builds an IniFile from text in memory under the name test.ini, without touching the disk.
IniFile Parse(std::string_view text) { return IniFile::FromText("test.ini", text); }

// Section and key names match without regard to case, Cyrillic letters included, after blanks are
// trimmed. The first of duplicate keys and the first of duplicate sections win, so keys that exist
// only in the later [main] are not seen. A line before any header, a line without "=", a comment
// line and a line with an empty key carry no value.
TEST(IniFileReadTest, NamesMatchWithoutCaseOrSurroundingBlanks) {
  const IniFile ini = Parse(
      "; header comment\r\n"
      "orphan=before any section\r\n"
      "[Main]\r\n"
      "Key=first\r\n"
      "  Spaced Key  =  value with blanks \t\r\n"
      "DscDays = 255\r\n"
      "key=second\r\n"
      "noequals\r\n"
      ";Commented=1\r\n"
      "=no key\r\n"
      "Empty=\r\n"
      "[ Раздел ]\r\n"
      "Ключ=Значение\r\n"
      "Ёлка=ёж\r\n"
      "[main]\r\n"
      "Key=third\r\n"
      "Other=only in the duplicate\r\n"
      "[Blank]\r\n");
  struct Case {
    const char* section;
    const char* key;
    std::string expected;
  } cases[] = {
      {"Main", "Key", "first"},
      {"MAIN", "KEY", "first"},
      {" main\t", "  key ", "first"},
      {"Main", "Spaced Key", "value with blanks"},
      {"Main", " DscDays", "255"},
      {"Main", "Empty", ""},
      {"раздел", "КЛЮЧ", "Значение"},
      {"РАЗДЕЛ", "ёлка", "ёж"},
      {"Main", "noequals", kMissing},
      {"Main", ";Commented", kMissing},
      {"Main", "", kMissing},
      {"Main", "Other", kMissing},
      {"Main", "orphan", kMissing},
      {"", "orphan", kMissing},
      {"Blank", "Key", kMissing},
      {"Missing", "Key", kMissing},
  };
  // ValueExists must agree with ReadString: it is true exactly when the read does not fall back to
  // the default.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(ini.ReadString(c.section, c.key, kMissing), c.expected);
    EXPECT_EQ(ini.ValueExists(c.section, c.key), c.expected != kMissing);
  }
  EXPECT_TRUE(ini.SectionExists("MAIN"));
  EXPECT_TRUE(ini.SectionExists(" раздел "));
  EXPECT_TRUE(ini.SectionExists("blank"));
  EXPECT_FALSE(ini.SectionExists("Missing"));
  // An empty name matches no section, even though the text has lines before its first header.
  EXPECT_FALSE(ini.SectionExists(""));
}

// Bytes above 0x7F and a control byte 0x01 come back exactly as they are in the text. The two
// checks on gsm require the source literal and the escaped bytes to be the same bytes.
TEST(IniFileReadTest, Cp1251BytesPassThrough) {
  const IniFile ini = Parse("[S]\r\nGsm=\xC2\xD1\xC5\r\nRaw=\x98\xFF\xA0\x01\r\n");
  EXPECT_EQ(ini.ReadString("s", "gsm", ""), "ВСЕ");
  EXPECT_EQ(ini.ReadString("s", "gsm", ""), "\xC2\xD1\xC5");
  EXPECT_EQ(ini.ReadString("s", "raw", ""), "\x98\xFF\xA0\x01");
}

// CRLF, LF and a lone CR each end one line. LF followed by CR is two line ends, so it gives an
// empty line, and so is CR followed by CRLF. Text() writes CRLF after every line, including an
// unended last one. For example, "[A]\r\r\n" is saved as "[A]\r\n\r\n".
TEST(IniFileReadTest, CrLfLfAndALoneCrEachEndALine) {
  struct Case {
    const char* name;
    std::string text;
    std::string saved;
  } cases[] = {
      {"CRLF", "[A]\r\nx=1\r\n[B]\r\ny=2\r\nz=3\r\n",
       "[A]\r\nx=1\r\n[B]\r\ny=2\r\nz=3\r\n"},
      {"LF, last line unended", "[A]\nx=1\n[B]\ny=2\nz=3",
       "[A]\r\nx=1\r\n[B]\r\ny=2\r\nz=3\r\n"},
      {"lone CR", "[A]\rx=1\r[B]\ry=2\rz=3\r", "[A]\r\nx=1\r\n[B]\r\ny=2\r\nz=3\r\n"},
      {"all three mixed", "[A]\rx=1\n[B]\r\ny=2\rz=3",
       "[A]\r\nx=1\r\n[B]\r\ny=2\r\nz=3\r\n"},
      {"LF CR is two line ends", "[A]\n\rx=1\n\r[B]\ny=2\rz=3",
       "[A]\r\n\r\nx=1\r\n\r\n[B]\r\ny=2\r\nz=3\r\n"},
      {"CR before CRLF leaves a blank line", "[A]\r\r\nx=1\r\r\n[B]\ny=2\r\r\nz=3\r\r",
       "[A]\r\n\r\nx=1\r\n\r\n[B]\r\ny=2\r\n\r\nz=3\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const IniFile ini = Parse(c.text);
    EXPECT_EQ(ini.ReadString("A", "x", kMissing), "1");
    EXPECT_EQ(ini.ReadString("B", "y", kMissing), "2");
    EXPECT_EQ(ini.ReadString("B", "z", kMissing), "3");
    // y belongs to B, so it must not be seen through A. This shows the header of B starts its
    // section at the right line whatever break came before it.
    EXPECT_FALSE(ini.ValueExists("A", "y"));
    EXPECT_EQ(ini.Text(), c.saved);
  }
}

// Line breaks are found a word at a time: a break at every position of a
// word, next to bytes one bit or one step away from CR and LF, ends its line
// exactly where a byte-by-byte reading does; a key ends at the first "=".
TEST(IniFileReadTest, EveryLineBreakIsFoundWhereverItFallsInAWord) {
  // None of these bytes ends a line, so every generated value must come back whole. The set
  // includes tab and vertical tab, which a read trims when they sit at the ends of a value.
  const std::string near = "\x0B\x0C\x0E\x09\x8A\x8D\x1A\x1D\x01\xFF=<>\xBD"s;
  const char* const breaks[] = {"\r\n", "\n", "\r"};
  // A fixed seed makes each run build the same 400 texts, so any failure repeats.
  std::mt19937 random(20261214);
  for (int round = 0; round < 400; ++round) {
    std::vector<std::string> values;
    // The bound is drawn again at each check of the loop. The first check always passes, so each
    // round has between 1 and 6 lines.
    for (size_t line = 0; line < 1 + random() % 6; ++line) {
      std::string value(random() % 20, ' ');
      for (char& ch : value) ch = near[random() % near.size()];
      // Angle brackets close the value at both ends, so trimmable bytes in it are compared in full
      // instead of being trimmed away.
      values.push_back("<" + value + ">");
    }
    // A run of up to seven semicolons forms a comment line before the header. When the run is
    // empty, it still leaves a blank first line.
    const std::string comment(random() % 8, ';');
    std::string text = comment + breaks[random() % 3] + "[S]" + breaks[random() % 3];
    // The expected text uses CRLF everywhere, since Text() writes every line end as CRLF.
    std::string saved = comment + "\r\n[S]\r\n";
    for (size_t i = 0; i < values.size(); ++i) {
      const std::string line = "k" + std::to_string(i) + "=" + values[i];
      text += line + breaks[random() % 3];
      saved += line + "\r\n";
    }
    SCOPED_TRACE(::testing::PrintToString(text));
    const IniFile ini = Parse(text);
    EXPECT_EQ(ini.Text(), saved);
    // A break found in the wrong place would merge or split key lines and change this count.
    EXPECT_EQ(ini.ReadSectionValues("S").size(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
      EXPECT_EQ(ini.ReadString("S", "k" + std::to_string(i), kMissing), values[i]);
  }
}

// Blanks are trimmed first. Then one pair of the same quote character at both ends is removed.
// Mismatched quotes, a lone quote, a quote at one end only, or text after the closing quote leave
// the value as it is. Only one pair goes, so ""x"" reads as "x" with its quotes.
TEST(IniFileReadTest, OneMatchingPairOfQuotesIsStrippedAfterTrimming) {
  struct Case {
    std::string line;
    std::string expected;
  } cases[] = {
      {"DscGsm=\"А-92\"", "А-92"},
      {"DscGsm='x'", "x"},
      {"DscGsm=  \"x\"\t ", "x"},
      {"DscGsm=\" padded \"", " padded "},
      {"DscGsm=\"\"x\"\"", "\"x\""},
      {"DscGsm='\"x\"'", "\"x\""},
      {"DscGsm=\"a\" \"b\"", "a\" \"b"},
      {"DscGsm=\"\"", ""},
      {"DscGsm=''", ""},
      {"DscGsm=\"x'", "\"x'"},
      {"DscGsm='x\"", "'x\""},
      {"DscGsm=\"x", "\"x"},
      {"DscGsm=x\"", "x\""},
      {"DscGsm=\"x\"y", "\"x\"y"},
      {"DscGsm=\"", "\""},
      {"DscGsm='", "'"},
      {"DscGsm=x \"y\" z", "x \"y\" z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The After line checks that the quoted line did not swallow the line after it.
    const IniFile ini = Parse("[DISCOUNT_0]\r\n" + c.line + "\r\nAfter=1\r\n");
    EXPECT_EQ(ini.ReadString("DISCOUNT_0", "DscGsm", kMissing), c.expected);
    EXPECT_THAT(ini.ReadSectionValues("DISCOUNT_0"),
                ElementsAre(Pair("DscGsm", c.expected), Pair("After", "1")));
    EXPECT_EQ(ini.ReadString("DISCOUNT_0", "After", kMissing), "1");
  }
}

// Typed reads parse the value after its quotes are stripped, so "42", '1' and " 1.5 " read as
// numbers. A value with an unmatched quote, or with a doubled pair, keeps a quote and gives the
// default.
TEST(IniFileReadTest, TypedValuesAreReadInsideQuotes) {
  const IniFile ini = Parse(
      "[S]\r\nint=\"42\"\r\nflag='1'\r\nfloat=\" 1.5 \"\r\ntime='9:30:00'\r\n"
      "half=\"7\r\ndouble=\"\"8\"\"\r\n");
  EXPECT_EQ(ini.ReadInteger("S", "int", -1), 42);
  EXPECT_TRUE(ini.ReadBool("S", "flag", false));
  EXPECT_EQ(ini.ReadFloat("S", "float", -1), 1.5L);
  EXPECT_DOUBLE_EQ(ini.ReadTime("S", "time", 0), EncodeTime(9, 30, 0));
  EXPECT_EQ(ini.ReadInteger("S", "half", -1), -1);
  EXPECT_EQ(ini.ReadInteger("S", "double", -1), -1);
}

// Vertical tab counts as a blank wherever space and tab do.
TEST(IniFileReadTest, VerticalTabIsTrimmedLikeSpaceAndTab) {
  // Vertical tab is trimmed around the header, the key, the value, before ";" and on the
  // blank-only line. Inside a value it stays. Form feed is not a blank, so "\f" is a key of its
  // own. In Quoted the outer blanks go first, then the quotes, which keeps the \v that sits inside
  // them.
  const IniFile ini = Parse(
      "\v[\vMain\v]\v\r\n"
      "\vKey\v=\vvalue\v\r\n"
      "Quoted= \v\"inner\v\"\v\r\n"
      "\v;Commented=1\r\n"
      "Inside=a\vb\r\n"
      "\f=form feed is no blank\r\n"
      "[Other]\r\n"
      "\v\t \r\n");
  struct Case {
    std::string section;
    std::string key;
    std::string expected;
  } cases[] = {
      {"Main", "Key", "value"},
      {"\vmain\v", "\v key \v", "value"},
      {"Main", "Quoted", "inner\v"},
      {"Main", "Inside", "a\vb"},
      {"Main", ";Commented", kMissing},
      {"Main", "\f", "form feed is no blank"},
      {"Main", "", kMissing},
  };
  // Names passed to a read may carry \v as well, and it is trimmed the same way.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.section + "/" + c.key));
    EXPECT_EQ(ini.ReadString(c.section, c.key, kMissing), c.expected);
  }
  EXPECT_TRUE(ini.SectionExists("\tMAIN\v"));
  EXPECT_THAT(ini.ReadSectionValues("main"),
              ElementsAre(Pair("Key", "value"), Pair("Quoted", "inner\v"), Pair("Inside", "a\vb"),
                          Pair("\f", "form feed is no blank")));

  // Writes find the same lines; a blank-only line stays behind a new key.
  IniFile edited = ini;
  // The replaced line is written as key=value, with the key trimmed and spelled as the write gives
  // it ("key"). The header line keeps its \v.
  edited.WriteString("main\v", "\vkey", "new");
  // The new key follows the header of Other, and the blank-only line after it stays behind the new
  // key.
  edited.WriteString("\vOther", "Added", "1");
  EXPECT_EQ(edited.Text(),
            "\v[\vMain\v]\v\r\n"
            "key=new\r\n"
            "Quoted= \v\"inner\v\"\v\r\n"
            "\v;Commented=1\r\n"
            "Inside=a\vb\r\n"
            "\f=form feed is no blank\r\n"
            "[Other]\r\n"
            "Added=1\r\n"
            "\v\t \r\n");
}

// The rest of the line after a NUL byte does not belong to the value; the
// line itself is kept whole.
TEST(IniFileReadTest, AValueEndsAtANulByte) {
  // Trimming and quote stripping apply only to the part before the NUL. So "x" followed by a NUL
  // reads as x, while 'x followed by a NUL keeps its quote because no pair is left. A second "="
  // after the NUL changes nothing.
  struct Case {
    std::string line;
    std::string expected;
  } cases[] = {
      {"k=v\0rest"s, "v"},
      {"k=  v \0 rest"s, "v"},
      {"k=\0v"s, ""},
      {"k=\"x\"\0junk\""s, "x"},
      {"k='x\0'"s, "'x"},
      {"k=a b\0\0c"s, "a b"},
      {"k=v\0=w"s, "v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.line));
    const std::string text = "[S]\r\n" + c.line + "\r\nnext=2\r\n";
    const IniFile ini = Parse(text);
    EXPECT_EQ(ini.ReadString("S", "k", kMissing), c.expected);
    EXPECT_THAT(ini.ReadSectionValues("S"), ElementsAre(Pair("k", c.expected), Pair("next", "2")));
    EXPECT_EQ(ini.ReadString("S", "next", kMissing), "2");
    // Text() gives the line back unchanged, NUL and all; only the value that is read is cut.
    EXPECT_EQ(ini.Text(), text);
  }
  // Typed reads also stop at the NUL, giving 42, 1.5 and false rather than the defaults.
  const IniFile numbers = Parse("[S]\r\ni=42\0 7\r\nf=1.5\0x\r\nb=0\0 1\r\n"s);
  EXPECT_EQ(numbers.ReadInteger("S", "i", -1), 42);
  EXPECT_EQ(numbers.ReadFloat("S", "f", -1), 1.5L);
  EXPECT_FALSE(numbers.ReadBool("S", "b", true));
}

// A missing file reads as an empty one: every read gives its default and the file is not marked
// modified. Save with no change writes nothing, so the file still does not exist.
TEST(IniFileReadTest, MissingFileReadsEmptyAndIsNotCreated) {
  TempDir dir;
  IniFile ini(dir / "absent.ini");
  EXPECT_FALSE(ini.SectionExists("DISCOUNT_MAIN"));
  EXPECT_EQ(ini.ReadInteger("DISCOUNT_MAIN", "DscCount", 7), 7);
  EXPECT_THAT(ini.ReadSectionValues("DISCOUNT_MAIN"), IsEmpty());
  EXPECT_EQ(ini.Text(), "");
  EXPECT_FALSE(ini.Modified());
  ini.Save();
  EXPECT_FALSE(std::filesystem::exists(dir / "absent.ini"));
}

// A directory at the path cannot be read as a file, so the constructor throws with the path in its
// message. A missing file, as in the test above, is not an error.
TEST(IniFileReadTest, UnreadableFileRaises) {
  TempDir dir;
  std::filesystem::create_directory(dir / "folder.ini");
  try {
    IniFile ini(dir / "folder.ini");
    FAIL() << "a directory was read as an INI file";
  } catch (const Exception& e) {
    EXPECT_THAT(e.what(), HasSubstr("folder.ini"));
  }
}

// The whole trimmed value must be a decimal integer with an optional sign that fits in 32 bits.
// Trailing text, a decimal point or an empty value gives the default. In these cases only 0 reads
// as false; any other number is true, and text that does not parse gives the default, as the check
// after the loop shows with false.
TEST(IniFileReadTest, IntegersAndBooleans) {
  struct Case {
    const char* line;
    int64_t integer;  // with default 7
    bool boolean;     // with default true
  } cases[] = {
      {"v=42", 42, true},     {"v=-5", -5, true},      {"v = 0 ", 0, false},
      {"v=2", 2, true},       {"v=", 7, true},         {"v=abc", 7, true},
      {"v=12abc", 7, true},   {"v=1.5", 7, true},      {"other=1", 7, true},
      {"v=2147483647", 2147483647, true},
      {"v=+2147483647", 2147483647, true},
      {"v=-2147483648", -2147483647 - 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const IniFile ini = Parse("[S]\r\n"s + c.line + "\r\n");
    EXPECT_EQ(ini.ReadInteger("S", "v", 7), c.integer);
    EXPECT_EQ(ini.ReadBool("S", "v", true), c.boolean);
  }
  // Unreadable text gives the default whichever it is.
  EXPECT_FALSE(Parse("[S]\r\nv=yes\r\n").ReadBool("S", "v", false));
}

// Integers are 32-bit: a number outside that range is no number at all, so
// the caller's default comes back instead of a wrapped or widened value.
TEST(IniFileReadTest, IntegersOutsideThirtyTwoBitsGiveTheDefault) {
  // The lines hold values just past either end of the 32-bit range, values next to 2^32, values
  // far beyond it, and one such value inside quotes.
  const char* const lines[] = {
      "v=2147483648",  "v=-2147483649",         "v=4294967296", "v=4294967297",
      "v=-4294967295", "v=9223372036854775807", "v=99999999999999999999",
      "v=\"4294967297\"",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    const IniFile ini = Parse("[S]\r\n"s + line + "\r\n");
    EXPECT_EQ(ini.ReadInteger("S", "v", 7), 7);
    EXPECT_EQ(ini.ReadInteger("S", "v", -3), -3);
    // ReadBool parses the same way, so a number out of range does not parse and gives whichever
    // default is passed.
    EXPECT_FALSE(ini.ReadBool("S", "v", false));
    EXPECT_TRUE(ini.ReadBool("S", "v", true));
  }
}

// Only a dot works as the decimal separator, so "1,5" gives the default. Blanks around the value
// are trimmed, and a whole number reads as a float.
TEST(IniFileReadTest, Floats) {
  struct Case {
    const char* line;
    long double expected;  // with default -1
  } cases[] = {
      {"v=1.5", 1.5L}, {"v=-0.25", -0.25L}, {"v=5", 5.0L}, {"v= 1500 ", 1500.0L},
      {"v=1,5", -1.0L}, {"v=x", -1.0L},     {"v=", -1.0L},  {"other=3", -1.0L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Parse("[S]\r\n"s + c.line + "\r\n").ReadFloat("S", "v", -1.0L), c.expected);
  }
}

// The default 1:02:03 differs from midnight, so the 0:00:00 case shows that a real zero is
// returned rather than the default. Both H:MM:SS and H:MM are accepted.
TEST(IniFileReadTest, Times) {
  const TDateTime def = EncodeTime(1, 2, 3);
  struct Case {
    const char* line;
    TDateTime expected;
  } cases[] = {
      {"v=9:30:00", EncodeTime(9, 30, 0)}, {"v=23:59", EncodeTime(23, 59, 0)},
      {"v=0:00:00", 0.0},                  {"v=noon", def},
      {"v=", def},                         {"other=9:30:00", def},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_DOUBLE_EQ(Parse("[S]\r\n"s + c.line + "\r\n").ReadTime("S", "v", def), c.expected);
  }
}

// Only the first section named S is listed, so c=4 in the later [s] is not included. Its pairs
// come in file order, duplicates included, with keys and values trimmed. Comments, blank lines and
// lines without "=" are skipped.
TEST(IniFileReadTest, SectionValuesComeInFileOrder) {
  IniFile ini = Parse(
      "[S]\r\nb=2\r\n; note\r\n  a  =  1  \r\nnoequals\r\nb=3\r\n\r\n[T]\r\nz=0\r\n[s]\r\nc=4\r\n");
  EXPECT_THAT(ini.ReadSectionValues("s"),
              ElementsAre(Pair("b", "2"), Pair("a", "1"), Pair("b", "3")));
  EXPECT_THAT(ini.ReadSectionValues("missing"), IsEmpty());

  // "new" goes after b=3, the last non-blank line of S. Writing "B" replaces the first b in place
  // and takes the new spelling.
  ini.WriteString("S", "new", "5");
  ini.WriteString("S", "B", "9");
  EXPECT_THAT(ini.ReadSectionValues("S"),
              ElementsAre(Pair("B", "9"), Pair("a", "1"), Pair("b", "3"), Pair("new", "5")));
}

// Each edit is checked on the exact bytes: in memory, in the saved file and
// after reading the saved file again.
// Sections of any size find the first of duplicate keys, before and after
// writes that replace keys and add enough new ones to grow the section.
TEST(IniFileReadTest, FirstOfDuplicateKeysInSectionsOfEverySize) {
  // The sizes run from a single key to 300, so both small and large sections are covered.
  for (int keys : {1, 10, 33, 300}) {
    SCOPED_TRACE(keys);
    auto key = [](const char* stem, int i) { return stem + std::to_string(i); };
    std::string text = "[S]\r\n";
    for (int i = 0; i < keys; ++i) text += key("Key", i) + "=first\r\n";
    // The second copies differ only in case and surrounding blanks, so each one matches an earlier
    // key and must lose to it.
    for (int i = 0; i < keys; ++i) text += key(" kEY", i) + " = second\r\n";
    IniFile ini = Parse(text + "\r\n[T]\r\n");
    // Section() gives a view found the same way, by name without case or surrounding blanks. Its
    // reads follow the same first-match rule.
    const IniSection section = ini.Section(" s ");
    ASSERT_TRUE(section.Exists());
    for (int i = 0; i < keys; ++i) EXPECT_EQ(section.ReadString(key("KEY", i), ""), "first");
    // Key<keys> is one past the last index, so it exists in neither half.
    EXPECT_FALSE(section.ValueExists(key("key", keys)));
    EXPECT_FALSE(ini.Section("U").Exists());
    EXPECT_EQ(ini.Section("U").ReadInteger("k", 7), 7);

    // The first `keys` writes replace the "first" lines. The remaining keys+40 writes are new and
    // grow the section beyond its original size. That gives 2*keys + keys + 40 = keys + written
    // values in all.
    const int written = 2 * keys + 40;
    for (int i = 0; i < written; ++i) ini.WriteInteger("S", key("key", i), i);
    for (int i = 0; i < written; ++i) EXPECT_EQ(ini.ReadInteger("s", key("KEY", i), -1), i);
    const auto values = ini.ReadSectionValues("S");
    ASSERT_EQ(values.size(), static_cast<size_t>(keys + written));
    // Index `keys` holds the first of the untouched second copies, which still reads "second"
    // under its trimmed key kEY0.
    EXPECT_THAT(values[static_cast<size_t>(keys)], Pair(key("kEY", 0), "second"));
    EXPECT_THAT(values.back(), Pair(key("key", written - 1), std::to_string(written - 1)));
    // The new keys go before the blank line that ends S, so the blank line and [T] stay last.
    EXPECT_THAT(ini.Text(), ::testing::EndsWith("\r\n\r\n[T]\r\n"));
  }
}

// A section of a few lines is read from the file's bytes and one of many
// from a table of its lines; around that limit, and after a write that puts a
// small section into the table, every key reads the same.
TEST(IniFileReadTest, SectionsAroundTheSizeOfAKeyTableReadAlike) {
  // Key counts straddle 32 and 64. Zero to two blank lines then move the point where S ends
  // relative to [T].
  for (int keys : {31, 32, 33, 63, 64, 65}) {
    for (int blanks : {0, 1, 2}) {
      SCOPED_TRACE(std::to_string(keys) + " keys, " + std::to_string(blanks) + " blank lines");
      std::string text = "[S]\r\n";
      for (int i = 0; i < keys; ++i) text += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
      std::string tail;
      for (int i = 0; i < blanks; ++i) tail += "\r\n";
      IniFile ini = Parse(text + tail + "[T]\r\nKey0=t\r\n");
      // Checks that every key reads back and the next one is absent. It also checks that the
      // section lists exactly `count` values and that T's Key0 is not mixed up with S's.
      auto readsAll = [&](int count) {
        const IniSection section = ini.Section("s");
        for (int i = 0; i < count; ++i) EXPECT_EQ(section.ReadInteger("KEY" + std::to_string(i), -1), i);
        EXPECT_FALSE(section.ValueExists("Key" + std::to_string(count)));
        EXPECT_EQ(section.ReadValues().size(), static_cast<size_t>(count));
        EXPECT_EQ(ini.ReadString("T", "key0", kMissing), "t");
      };
      readsAll(keys);
      // One more key, added before the blank tail as the EndsWith check shows, must read like the
      // others.
      ini.WriteInteger("S", "Key" + std::to_string(keys), keys);
      readsAll(keys + 1);
      EXPECT_THAT(ini.Text(), ::testing::EndsWith("Key" + std::to_string(keys) + "=" + std::to_string(keys) +
                                                  "\r\n" + tail + "[T]\r\nKey0=t\r\n"));
    }
  }
}

// Sections read in file order are found without the name index, so reads in
// any order, names met twice and erased sections must give what the index
// gives: the first section of the name, or none.
TEST(IniFileReadTest, SectionsReadInAnyOrderGiveTheFirstOfTheirName) {
  // [A] and [a] share a name. The w key exists only in the second one, so it must stay unseen.
  IniFile ini = Parse("[A]\r\nx=1\r\n[B]\r\ny=2\r\n[a]\r\nx=3\r\nw=5\r\n[C]\r\nz=4\r\n");
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } reads[] = {
      {"A", "x", "1"}, {"B", "y", "2"}, {"a", "x", "1"}, {"A", "w", kMissing}, {"C", "z", "4"},
      {"C", "z", "4"}, {"B", "y", "2"}, {"c", "z", "4"}, {"A", "x", "1"},    {"D", "x", kMissing},
  };
  for (const auto& read : reads) {
    SCOPED_TRACE(std::string(read.section) + "." + read.key);
    EXPECT_EQ(ini.ReadString(read.section, read.key, kMissing), read.value);
    // A read through a Section view must agree with the read through the file.
    EXPECT_EQ(ini.Section(read.section).ReadString(read.key, kMissing), read.value);
  }
  ini.ReadString("A", "x", kMissing);  // the next section in order is B
  // B is erased right after A has been read.
  ini.EraseSection("B");
  EXPECT_FALSE(ini.SectionExists("B"));
  EXPECT_EQ(ini.ReadString("B", "y", kMissing), kMissing);
  ini.EraseSection("A");  // both of the name
  EXPECT_EQ(ini.ReadString("a", "x", kMissing), kMissing);
  // Writing A after its erasure creates a new section at the end. C, read next, must still be
  // found, and A must then give the new value.
  ini.WriteString("A", "x", "6");
  EXPECT_EQ(ini.ReadString("C", "z", kMissing), "4");
  EXPECT_EQ(ini.ReadString("A", "x", kMissing), "6");
}

// Each case gives the text before an edit, the edit itself, and the exact text after it. Comments,
// blank lines and unknown sections must come through byte for byte, with only their line ends
// changed to CRLF.
TEST(IniFileWriteTest, EditsKeepEveryOtherLine) {
  struct Case {
    const char* name;
    std::string before;
    std::function<void(IniFile&)> edit;
    std::string after;
  } cases[] = {
      {"replacing a value keeps comments and unknown sections",
       "; head\r\n[Other]\r\nz=9\r\n\r\n[Main]\r\n; c\r\nKey=old\r\nNext=2\r\n",
       [](IniFile& ini) { ini.WriteString("main", " key ", "new"); },
       "; head\r\n[Other]\r\nz=9\r\n\r\n[Main]\r\n; c\r\nkey=new\r\nNext=2\r\n"},
      {"a new key follows the last non-blank line of its section",
       "[A]\r\nx=1\r\n; note\r\n\r\n \t\r\n[B]\r\ny=2\r\n",
       [](IniFile& ini) { ini.WriteString("a", "New", "v"); },
       "[A]\r\nx=1\r\n; note\r\nNew=v\r\n\r\n \t\r\n[B]\r\ny=2\r\n"},
      {"a new key in a section without lines follows its header",
       "[A]\r\n\r\n[B]\r\n",
       [](IniFile& ini) { ini.WriteInteger("A", "k", 1); },
       "[A]\r\nk=1\r\n\r\n[B]\r\n"},
      {"a new section goes at the end of the file",
       "x=0\n[A]\na=1",
       [](IniFile& ini) { ini.WriteString(" Новый ", "K", "V"); },
       "x=0\r\n[A]\r\na=1\r\n[Новый]\r\nK=V\r\n"},
      {"the first of duplicate keys is replaced",
       "[A]\r\nk=1\r\nK=2\r\n",
       [](IniFile& ini) { ini.WriteString("a", "k", "3"); },
       "[A]\r\nk=3\r\nK=2\r\n"},
      {"the first of duplicate sections is written",
       "[A]\r\nx=1\r\n[B]\r\n[a]\r\ny=2\r\n",
       [](IniFile& ini) { ini.WriteString("A", "y", "9"); },
       "[A]\r\nx=1\r\ny=9\r\n[B]\r\n[a]\r\ny=2\r\n"},
      {"the key line loses the blanks around the key",
       "[S]\r\n  DscDays = 1 \r\n",
       [](IniFile& ini) { ini.WriteInteger("S", " DscDays", 255); },
       "[S]\r\nDscDays=255\r\n"},
      {"erasing removes the header and the lines of the section",
       "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n; end\r\n\r\n[C]\r\nz=3\r\n",
       [](IniFile& ini) { ini.EraseSection(" b "); },
       "[A]\r\nx=1\r\n\r\n[C]\r\nz=3\r\n"},
      {"erasing removes every section of the name",
       "[A]\r\nx=1\r\n[B]\r\n[a]\r\ny=2\r\n",
       [](IniFile& ini) { ini.EraseSection("A"); },
       "[B]\r\n"},
      {"a section written after its erasure starts afresh at the end",
       "[A]\r\nx=1\r\nold=1\r\n[B]\r\ny=2\r\n",
       [](IniFile& ini) {
         // The erased section is gone whole, old=1 included. The write then starts a new [A] after
         // B that holds only x.
         ini.EraseSection("A");
         ini.WriteString("A", "x", "5");
       },
       "[B]\r\ny=2\r\n[A]\r\nx=5\r\n"},
      {"typed values",
       "",
       [](IniFile& ini) {
         // Booleans are written as 1 and 0, and floats with no trailing zeros, so 5 and not 5.0.
         // Times are written as H:MM:SS without a leading zero on the hour.
         ini.WriteInteger("T", "i", -12);
         ini.WriteBool("T", "yes", true);
         ini.WriteBool("T", "no", false);
         ini.WriteFloat("T", "f", 1.5L);
         ini.WriteFloat("T", "whole", 5);
         ini.WriteTime("T", "t", EncodeTime(9, 30, 0));
       },
       "[T]\r\ni=-12\r\nyes=1\r\nno=0\r\nf=1.5\r\nwhole=5\r\nt=9:30:00\r\n"},
      {"CP1251 and other bytes of untouched lines stay as they are",
       "[S]\r\nGsm=\xC2\xD1\xC5\r\nraw=\x98\xFF\0z\r\n"s,
       [](IniFile& ini) { ini.WriteString("S", "Params", "ВСЕ"); },
       "[S]\r\nGsm=\xC2\xD1\xC5\r\nraw=\x98\xFF\0z\r\nParams=\xC2\xD1\xC5\r\n"s},
      {"a rule list saved over a longer one",
       "[DISCOUNT_MAIN]\r\nDscCount=2\r\nVersion=2\r\n\r\n"
       "[DISCOUNT_0]\r\nDscCount=1\r\nDscGsm=*\r\nDscLevel0=0\r\n\r\n"
       "[Unknown]\r\nkeep=me\r\n\r\n"
       "[DISCOUNT_1]\r\nDscCount=0\r\n",
       [](IniFile& ini) {
         // Each rewritten section is erased and then written again, so DISCOUNT_MAIN and
         // DISCOUNT_0 move to the end in the order they are written. [Unknown] and [DISCOUNT_1]
         // keep their lines and come first. Blank lines at the end of an erased section go with
         // it.
         ini.EraseSection("DISCOUNT_MAIN");
         ini.WriteInteger("DISCOUNT_MAIN", "DscCount", 1);
         ini.WriteInteger("DISCOUNT_MAIN", "Version", 2);
         ini.EraseSection("DISCOUNT_0");
         ini.WriteInteger("DISCOUNT_0", "DscCount", 0);
         ini.WriteString("DISCOUNT_0", "DscGsm", "ВСЕ");
         // The key is trimmed before it is written, so the line reads DscDays=255.
         ini.WriteInteger("DISCOUNT_0", " DscDays", 255);
       },
       "[Unknown]\r\nkeep=me\r\n\r\n"
       "[DISCOUNT_1]\r\nDscCount=0\r\n"
       "[DISCOUNT_MAIN]\r\nDscCount=1\r\nVersion=2\r\n"
       "[DISCOUNT_0]\r\nDscCount=0\r\nDscGsm=\xC2\xD1\xC5\r\nDscDays=255\r\n"},
  };
  // One file serves every case; each case writes its own starting text into it first.
  TempDir dir;
  const std::filesystem::path file = dir / "cnf.INI";
  // The room a file is opened with changes no byte of what it writes.
  for (const IniFile::Growth growth : {IniFile::Growth::kEdits, IniFile::Growth::kRewrite}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (growth == IniFile::Growth::kRewrite ? " (rewrite)" : ""));
      WriteFileBytes(file, c.before);
      IniFile ini(file, growth);
      c.edit(ini);
      // Every case changes something, so Modified is true before Save and false after it.
      EXPECT_TRUE(ini.Modified());
      EXPECT_EQ(ini.Text(), c.after);
      ini.Save();
      EXPECT_FALSE(ini.Modified());
      EXPECT_EQ(ReadFileBytes(file), c.after);
      // Reading the saved file again must give the same text, so the edits survive the round trip
      // through the disk.
      EXPECT_EQ(IniFile(file).Text(), c.after);
    }
  }
}

// A value enclosed in matching quotes goes into the file inside one more pair
// of double quotes, so that the read, which strips one pair, gives it back;
// every other value is stored as it is.
TEST(IniFileWriteTest, QuotedValuesReadBackAsWritten) {
  // A value whose ends are a matching pair of quotes, even with blanks outside them, gets one more
  // pair of double quotes. A value with unmatched quotes or a single quote is stored bare, because
  // the read would not strip it.
  struct Case {
    std::string value;
    std::string line;
  } cases[] = {
      {"А-92", "k=А-92"},
      {"\"А-92\"", "k=\"\"А-92\"\""},
      {"'x'", "k=\"'x'\""},
      {"\"\"", "k=\"\"\"\""},
      {"''", "k=\"''\""},
      {"\"\"x\"\"", "k=\"\"\"x\"\"\""},
      {"\"a\" \"b\"", "k=\"\"a\" \"b\"\""},
      {"  \"x\"\t", "k=\"  \"x\"\t\""},
      {"\v'x'\v", "k=\"\v'x'\v\""},
      {"\"x'", "k=\"x'"},
      {"\"x", "k=\"x"},
      {"x\"", "k=x\""},
      {"\"", "k=\""},
      {"'", "k='"},
      {"x \"y\" z", "k=x \"y\" z"},
  };
  TempDir dir;
  const std::filesystem::path file = dir / "cnf.INI";
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.value));
    WriteFileBytes(file, "[S]\r\nk=old\r\n");
    IniFile ini(file);
    ini.WriteString("S", "k", c.value);
    EXPECT_EQ(ini.ReadString("S", "k", kMissing), c.value);
    EXPECT_EQ(ini.Text(), "[S]\r\n" + c.line + "\r\n");
    ini.Save();
    EXPECT_EQ(IniFile(file).ReadString("S", "k", kMissing), c.value);

    // Writing the same value again leaves the file unmodified.
    IniFile reopened(file);
    reopened.WriteString("S", "k", c.value);
    EXPECT_FALSE(reopened.Modified());
  }
}

// Any value without a blank at either end and without line breaks or NUL
// bytes reads back exactly, from memory and from the saved text.
TEST(IniFileWriteTest, RandomValuesReadBackAsWritten) {
  // The alphabet holds quotes, "=", ";", brackets, space, tab, vertical tab and two high bytes.
  // Each quote appears twice, so it is drawn more often than the other bytes.
  const std::string alphabet = "\"\"''a =;[]\t\v\xC0\xE0"s;
  const auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\v'; };
  std::mt19937 random(20240612);
  IniFile ini = Parse("[S]\r\n");
  for (int round = 0; round < 3000; ++round) {
    std::string value(1 + random() % 8, ' ');
    for (char& ch : value) ch = alphabet[random() % alphabet.size()];
    // Values with a blank at either end are skipped, because the read trims them and they could
    // not come back.
    if (blank(value.front()) || blank(value.back())) continue;
    SCOPED_TRACE(::testing::PrintToString(value));
    ini.WriteString("S", "k", value);
    EXPECT_EQ(ini.ReadString("S", "k", kMissing), value);
    // Parsing the saved text anew must give the same value as the object in memory.
    EXPECT_EQ(Parse(ini.Text()).ReadString("S", "k", kMissing), value);
  }
}

// Reads made right after writes and an erasure see the change. The new key sits in A and the new
// section C goes at the end. After B is erased, neither [B] nor [b] is found. A later write of B
// adds a new section after C.
TEST(IniFileWriteTest, ReadsFollowWritesAndErasures) {
  IniFile ini = Parse("[A]\r\nx=1\r\n[B]\r\ny=2\r\n[b]\r\nz=3\r\n");
  ini.WriteString("A", "New", "n");
  ini.WriteString("C", "k", "c");
  EXPECT_EQ(ini.ReadString("a", "NEW", ""), "n");
  EXPECT_EQ(ini.ReadString("c", "K", ""), "c");

  ini.EraseSection("B");
  EXPECT_FALSE(ini.SectionExists("b"));
  EXPECT_FALSE(ini.ValueExists("B", "y"));
  EXPECT_FALSE(ini.ValueExists("B", "z"));
  EXPECT_EQ(ini.ReadInteger("B", "z", -1), -1);
  EXPECT_THAT(ini.ReadSectionValues("B"), IsEmpty());

  ini.WriteInteger("B", "w", 4);
  EXPECT_THAT(ini.ReadSectionValues("b"), ElementsAre(Pair("w", "4")));
  EXPECT_EQ(ini.ReadString("A", "x", ""), "1");
  EXPECT_EQ(ini.ReadString("C", "k", ""), "c");
  EXPECT_EQ(ini.Text(), "[A]\r\nx=1\r\nNew=n\r\n[C]\r\nk=c\r\n[B]\r\nw=4\r\n");
}

// Many replacements and erasures make the file repack its lines; positions of
// sections, duplicates and keys must survive that.
TEST(IniFileWriteTest, LongSeriesOfEditsKeepsTheContent) {
  // Each of the 5000 rounds replaces x in A and erases and recreates T, so T always ends last. The
  // two sections named D must keep their first-match rule throughout.
  IniFile ini =
      Parse("; top\r\n[D]\r\nv=first\r\n\r\n[A]\r\nx=0\r\ny=keep\r\n[d]\r\nv=second\r\nw=2\r\n");
  for (int i = 1; i <= 5000; ++i) {
    ini.WriteInteger("A", "x", i);
    ini.EraseSection("T");
    ini.WriteInteger("T", "k", i);
  }
  EXPECT_EQ(ini.ReadString("d", "v", ""), "first");
  // w lives only in the second section, [d], so it is not seen through D.
  EXPECT_FALSE(ini.ValueExists("D", "w"));
  EXPECT_EQ(ini.Text(),
            "; top\r\n[D]\r\nv=first\r\n\r\n[A]\r\nx=5000\r\ny=keep\r\n[d]\r\nv=second\r\nw=2\r\n"
            "[T]\r\nk=5000\r\n");

  // Erasing D removes both [D] and [d], together with the blank line after v=first. The new z goes
  // after y=keep in A.
  ini.EraseSection("D");
  ini.WriteString("A", "z", "new");
  EXPECT_EQ(ini.Text(), "; top\r\n[A]\r\nx=5000\r\ny=keep\r\nz=new\r\n[T]\r\nk=5000\r\n");
}

// None of these could read back as written. The values hold a line break or NUL; some keys contain
// "=", are empty or blank-only, start with ";" or "[", or end in a line break; and the section
// names hold "]" or a line break.
TEST(IniFileWriteTest, RejectsWhatWouldNotReadBack) {
  struct Case {
    std::string section;
    std::string key;
    std::string value;
  } cases[] = {
      {"A", "k", "two\r\nlines"}, {"A", "k", "lone\rreturn"}, {"A", "k", "[B]\n"},
      {"A", "k=x", "v"},          {"A", "", "v"},             {"A", "   ", "v"},
      {"A", ";k", "v"},           {"A", "[k]", "v"},          {"A", "k\n", "v"},
      {"A]", "k", "v"},           {"A\nB", "k", "v"},          {"A", "k", "v\0tail"s},
      {"A", "k", "\0"s},           {"A", "k", "\"x\0\""s},       {"A", "\v\t", "v"},
  };
  TempDir dir;
  const std::string before = "[A]\r\nk=1\r\n";
  WriteFileBytes(dir / "cnf.INI", before);
  IniFile ini(dir / "cnf.INI");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.section + "/" + c.key + "/" + c.value));
    try {
      ini.WriteString(c.section, c.key, c.value);
      ADD_FAILURE() << "written";
    } catch (const Exception& e) {
      // Each refusal throws an Exception whose message names the file.
      EXPECT_THAT(e.what(), HasSubstr("cnf.INI"));
    }
  }
  // After all the refused writes the file is not marked modified and its text is unchanged, so a
  // failed write leaves nothing behind.
  EXPECT_FALSE(ini.Modified());
  EXPECT_EQ(ini.Text(), before);
}

// Edits, erasures and new sections on the copy leave the original's reads and text as they were.
TEST(IniFileWriteTest, CopiesAreIndependent) {
  const IniFile original = Parse("[A]\r\nx=1\r\n");
  IniFile copy = original;
  copy.WriteString("A", "x", "2");
  copy.EraseSection("A");
  copy.WriteString("B", "y", "3");
  EXPECT_EQ(original.ReadString("A", "x", ""), "1");
  EXPECT_FALSE(original.SectionExists("B"));
  EXPECT_EQ(original.Text(), "[A]\r\nx=1\r\n");
  EXPECT_EQ(copy.Text(), "[B]\r\ny=3\r\n");
}

// A writer's writes give the bytes the file's writes with the section name
// give, in every place the lines can go: a run of them is compared with the
// same run through the file, and with the text expected.
TEST(IniSectionWriterTest, WritesWhatTheFileWritesGive) {
  struct Case {
    const char* name;
    std::string before;
    const char* section;
    // Each step writes through `write`, with file writes in between.
    std::function<void(IniFile&, const std::function<void(std::string_view, std::string_view)>&)>
        edit;
    std::string after;
  } cases[] = {
      {"new keys go before the blank tail, a replaced one stays in place",
       "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", " a ",
       [](IniFile&, const auto& write) { write("n1", "v1"); write("x", "9"); write("n2", "\"q\""); },
       "[A]\r\nx=9\r\nn1=v1\r\nn2=\"\"q\"\"\r\n\r\n[B]\r\ny=2\r\n"},
      {"a missing section is added at its first write, after a section added later",
       "[A]\r\nx=1\r\n", "New",
       [](IniFile& ini, const auto& write) { write("k1", "1"); ini.WriteString("Later", "z", "0"); write("k2", "2"); },
       "[A]\r\nx=1\r\n[New]\r\nk1=1\r\nk2=2\r\n[Later]\r\nz=0\r\n"},
      {"the last section of the file takes keys in place, then after a section added later",
       "[A]\r\nx=1", "A",
       [](IniFile& ini, const auto& write) { write("k1", "1"); ini.WriteString("B", "z", "0"); write("k2", "2"); write("k1", "3"); },
       "[A]\r\nx=1\r\nk1=3\r\nk2=2\r\n[B]\r\nz=0\r\n"},
      {"an erased section is written afresh at the end",
       "[A]\r\nx=1\r\n[a]\r\ny=2\r\n[B]\r\nz=3\r\n", "A",
       [](IniFile& ini, const auto& write) { write("w", "0"); ini.EraseSection("A"); write("x", "4"); },
       "[B]\r\nz=3\r\n[A]\r\nx=4\r\n"},
      {"a section past the scanned size gets its key table while written",
       "[S]\r\nk0=old\r\n", "S",
       [](IniFile&, const auto& write) { for (int i = 0; i < 40; ++i) write("k" + std::to_string(i), std::to_string(i)); write("K0", "first"); },
       [] {
         std::string text = "[S]\r\nK0=first\r\n";
         for (int i = 1; i < 40; ++i) text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
         return text;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IniFile byWriter = Parse(c.before);
    IniSectionWriter writer = byWriter.SectionWriter(c.section);
    // The writer is taken once, before the steps run. It must keep writing the right section while
    // the file adds and erases sections in between.
    c.edit(byWriter, [&](std::string_view key, std::string_view value) { writer.WriteString(key, value); });
    IniFile byFile = Parse(c.before);
    // The same steps, run through IniFile::WriteString with the section name, give the reference
    // text.
    c.edit(byFile, [&](std::string_view key, std::string_view value) {
      byFile.WriteString(c.section, key, value);
    });
    EXPECT_EQ(byWriter.Text(), c.after);
    EXPECT_EQ(byFile.Text(), c.after);
  }
}

// The typed writes give the text the file's typed writes have always given.
TEST(IniSectionWriterTest, TypedWritesGiveTheFilesText) {
  // Writes through a section writer go after the existing key. The 32-bit minimum is written in
  // full, 0.1 is written as 0.1, and the time's minutes and seconds are zero-padded.
  IniFile ini = Parse("[T]\r\nold=1\r\n");
  IniSectionWriter writer = ini.SectionWriter("T");
  writer.WriteInteger("i", -2147483648LL);
  writer.WriteBool("b", true);
  writer.WriteFloat("f", 0.1L);
  writer.WriteFloat("h", -2.5L);
  writer.WriteTime("t", EncodeTime(7, 5, 9, 0));
  EXPECT_EQ(ini.Text(), "[T]\r\nold=1\r\ni=-2147483648\r\nb=1\r\nf=0.1\r\nh=-2.5\r\nt=7:05:09\r\n");
}

TEST(IniSectionWriterTest, WritingNothingOrTheSameLeavesTheFileUnmodified) {
  IniFile ini = Parse("[A]\r\nk=v\r\n");
  ini.Save();  // FromText gives a modified file; nothing is written here.
  // Taking a writer for a missing section adds nothing. The writer cases above show that a section
  // appears only at its first write.
  [[maybe_unused]] const IniSectionWriter missing = ini.SectionWriter("Missing");
  IniSectionWriter existing = ini.SectionWriter("A");
  // Writing the value the key already has does not mark the file modified.
  existing.WriteString("k", "v");
  EXPECT_FALSE(ini.Modified());
  EXPECT_EQ(ini.Text(), "[A]\r\nk=v\r\n");
  EXPECT_FALSE(ini.SectionExists("Missing"));
}

// The writer's error message must match the file's word for word, and neither refused write may
// change the text.
TEST(IniSectionWriterTest, FaultsRaiseTheFileWritesMessage) {
  struct Case {
    std::string section, key, value;
  } cases[] = {{"A]", "k", "v"}, {"A", "k=", "v"}, {"A", "k", "a\nb"}, {"A", "k", "a\0b"s}};
  IniFile ini = Parse("[A]\r\nk=1\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section + "/" + c.key);
    std::string byFile, byWriter;
    try {
      ini.WriteString(c.section, c.key, c.value);
    } catch (const Exception& e) {
      byFile = e.what();
    }
    try {
      ini.SectionWriter(c.section).WriteString(c.key, c.value);
    } catch (const Exception& e) {
      byWriter = e.what();
    }
    EXPECT_THAT(byFile, HasSubstr("Cannot write key \"" + c.key + "\" of section \"" + c.section));
    EXPECT_EQ(byWriter, byFile);
  }
  EXPECT_EQ(ini.Text(), "[A]\r\nk=1\r\n");
}

// Values read from the file itself point into its lines; storing them while
// the lines' buffer grows must copy them before the old buffer goes.
TEST(IniSectionWriterTest, ValuesReadFromTheFileItselfAreCopiedWhole) {
  // One long value sits in Src. The writer then adds 50 keys to Dst, which grows the file's lines
  // while they are read.
  IniFile ini = Parse("[Src]\r\nlong=" + std::string(300, 'x') + "\r\n");
  const std::string expected = ini.ReadString("Src", "long", "");
  IniSectionWriter writer = ini.SectionWriter("Dst");
  for (int i = 0; i < 50; ++i) {
    // The values are read fresh each round, so every write is handed a value taken from the file's
    // current lines.
    const auto values = ini.Section("Src").ReadValues();
    writer.WriteString("k" + std::to_string(i), values.front().second);
  }
  for (int i = 0; i < 50; ++i) EXPECT_EQ(ini.ReadString("Dst", "k" + std::to_string(i), ""), expected);
}

// Sections erased and written again, many times over, keep every name found:
// the slots of erased names are taken again.
TEST(IniSectionWriterTest, SectionsErasedAndWrittenAgainStayFound) {
  // Over five rounds, each of 300 names is erased and written again. At the end every name must
  // read round 4.
  IniFile ini = Parse("");
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < 300; ++i) {
      const std::string name = "S" + std::to_string(i);
      ini.EraseSection(name);
      ini.SectionWriter(name).WriteInteger("round", round);
    }
  }
  for (int i = 0; i < 300; ++i) EXPECT_EQ(ini.ReadInteger("S" + std::to_string(i), "round", -1), 4);
  // S299 holds one key only, so the erasures left no older section or value behind.
  EXPECT_EQ(ini.ReadSectionValues("S299").size(), 1u);
}

// The inode number shows whether Save replaced the file or left it alone.
ino_t InodeOf(const std::filesystem::path& file) {
  struct stat info {};
  EXPECT_EQ(stat(file.c_str(), &info), 0);
  return info.st_ino;
}

// A Save with no change, a write of the value a key already has, and an erasure of a missing
// section do not mark the file modified. The file keeps its inode and its LF line ends. A real
// change makes Save replace the file, giving a new inode, and write CRLF.
TEST(IniFileSaveTest, OnlyAChangeRewritesTheFile) {
  TempDir dir;
  const std::filesystem::path file = dir / "cnf.INI";
  const std::string lf = "[A]\nx=1\n";
  WriteFileBytes(file, lf);
  const ino_t inode = InodeOf(file);

  IniFile ini(file);
  ini.Save();
  ini.WriteString("a", "x", "1");  // the line already reads so
  ini.EraseSection("missing");
  EXPECT_FALSE(ini.Modified());
  ini.Save();
  EXPECT_EQ(InodeOf(file), inode);
  EXPECT_EQ(ReadFileBytes(file), lf);

  ini.WriteString("A", "x", "2");
  ini.Save();
  EXPECT_NE(InodeOf(file), inode);
  EXPECT_EQ(ReadFileBytes(file), "[A]\r\nx=2\r\n");
}

// Save creates a missing file. For an existing file the new one takes the old mode, owner read and
// write plus group read, rather than a default mode.
TEST(IniFileSaveTest, CreatesAMissingFileAndKeepsTheModeOfAnExistingOne) {
  TempDir dir;
  IniFile created(dir / "new.ini");
  created.WriteBool("S", "On", true);
  created.Save();
  EXPECT_EQ(ReadFileBytes(dir / "new.ini"), "[S]\r\nOn=1\r\n");

  const std::filesystem::path file = dir / "cnf.INI";
  WriteFileBytes(file, "[S]\r\n");
  std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read);
  IniFile ini(file);
  ini.WriteString("S", "k", "v");
  ini.Save();
  EXPECT_EQ(std::filesystem::status(file).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
  EXPECT_EQ(ReadFileBytes(file), "[S]\r\nk=v\r\n");
}

// Lists the entries of a directory, to show that no temporary file was left next to the target.
std::vector<std::string> NamesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// Root passes over directory permissions; for the duration of the save it
// takes the file system identity of an ordinary user.
class OrdinaryUserFiles {
public:
  // Nothing changes unless the effective uid is 0, and then Ok stays true. setfsuid returns the
  // previous id, so a second call with -1, which is not a valid id, returns the id now in force.
  // Ok is true only when that id is 65534.
  OrdinaryUserFiles() {
    if (geteuid() != 0) return;
    constexpr uid_t kNobody = 65534;
    setfsuid(kNobody);
    switched_ = true;
    ok_ = setfsuid(static_cast<uid_t>(-1)) == static_cast<int>(kNobody);
  }
  // Gives root its file system id back, but only if the constructor switched it.
  ~OrdinaryUserFiles() {
    if (switched_) setfsuid(0);
  }
  OrdinaryUserFiles(const OrdinaryUserFiles&) = delete;
  OrdinaryUserFiles& operator=(const OrdinaryUserFiles&) = delete;
  bool Ok() const { return ok_; }

private:
  bool switched_ = false;
  bool ok_ = true;
};

// The directory allows reading and listing but no new entries, so nothing can be created next to
// cnf.INI. Save must throw with the file name and "Permission denied". The old bytes must stay,
// with no leftover file. The change in memory must be kept, with Modified still true.
TEST(IniFileSaveTest, FailureInAReadOnlyDirectoryRaisesAndKeepsTheOldFile) {
  TempDir dir;
  const std::filesystem::path file = dir / "cnf.INI";
  const std::string before = "[DISCOUNT_MAIN]\r\nDscCount=0\r\n";
  WriteFileBytes(file, before);
  IniFile ini(file);
  ini.WriteInteger("DISCOUNT_MAIN", "DscCount", 3);
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_read |
                                               std::filesystem::perms::owner_exec |
                                               std::filesystem::perms::others_read |
                                               std::filesystem::perms::others_exec);
  {
    OrdinaryUserFiles user;
    // If the switch to an ordinary user did not take effect, the test is skipped.
    if (!user.Ok()) GTEST_SKIP() << "cannot take an ordinary user's file system identity";
    try {
      ini.Save();
      ADD_FAILURE() << "saved into a read-only directory";
    } catch (const Exception& e) {
      EXPECT_THAT(e.what(), HasSubstr("cnf.INI"));
      EXPECT_THAT(e.what(), HasSubstr("Permission denied"));
    }
  }
  EXPECT_EQ(ReadFileBytes(file), before);
  EXPECT_THAT(NamesIn(dir.Path()), ElementsAre("cnf.INI"));
  EXPECT_TRUE(ini.Modified());
  EXPECT_EQ(ini.ReadInteger("DISCOUNT_MAIN", "DscCount", 0), 3);
}

// The target path is a directory that is not empty, so replacing it with a file fails. Save must
// throw, and the directory must remain with nothing else beside it.
TEST(IniFileSaveTest, FailedReplaceLeavesNoTemporaryFile) {
  TempDir dir;
  const std::filesystem::path target = dir / "busy.ini";
  std::filesystem::create_directory(target);
  WriteFileBytes(target / "inside", "x");
  // FromText gives a modified file, so Save really tries to write to the target.
  IniFile ini = IniFile::FromText(target, "[A]\r\nx=1\r\n");
  EXPECT_THROW(ini.Save(), Exception);
  EXPECT_TRUE(std::filesystem::is_directory(target));
  EXPECT_THAT(NamesIn(dir.Path()), ElementsAre("busy.ini"));
}

// Every line keeps its bytes, and only its end becomes CRLF. An empty text stays empty, but any
// other text, even an unended "a", gets CRLF after its last line. NUL and \v inside lines are
// kept.
TEST(IniFileFromTextTest, KeepsEveryLineByteForByte) {
  struct Case {
    std::string text;
    std::string saved;
  } cases[] = {
      {"", ""},
      {"\n", "\r\n"},
      {"a", "a\r\n"},
      {"\r", "\r\n"},
      {"[A]\rx=1\n", "[A]\r\nx=1\r\n"},
      {"a=1\r\r\n\r", "a=1\r\n\r\n\r\n"},
      {"k\0=\0v\n"s, "k\0=\0v\r\n"s},
      {" \v\"q\"\v \n"s, " \v\"q\"\v \r\n"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    EXPECT_EQ(Parse(c.text).Text(), c.saved);
  }
  // NUL bytes in names are part of the name.
  const IniFile nul = Parse("[S\0]\r\nk\0=v\0\r\n"s);
  EXPECT_EQ(nul.ReadString("S\0"s, "k\0"s, kMissing), "v");
  EXPECT_EQ(nul.ReadString("S"s, "k"s, kMissing), kMissing);

  // A section name, key and value of 1 MiB each must still be read back.
  const std::string longLine(1 << 20, 'k');
  IniFile big = Parse("[" + longLine + "]\n" + longLine + "=" + longLine + "\n");
  EXPECT_EQ(big.ReadString(longLine, longLine, ""), longLine);
}

// Random bytes drawn from the characters that carry INI structure: the parse
// never fails, saving and parsing again changes nothing, and a written key
// reads back.
TEST(IniFileFromTextTest, ArbitraryBytesParseAndWriteConsistently) {
  const std::string alphabet = "[]=; \t\v\r\n\0\"'aAzZ\xC0\xE0\xA8\xB8\x98\xFF"s;
  std::mt19937 random(20240611);
  for (int round = 0; round < 3000; ++round) {
    std::string text(random() % 120, ' ');
    for (char& ch : text) ch = alphabet[random() % alphabet.size()];
    SCOPED_TRACE(::testing::PrintToString(text));

    IniFile ini = Parse(text);
    const std::string saved = ini.Text();
    // Saving text that has already been saved once must give the same bytes again.
    EXPECT_EQ(Parse(saved).Text(), saved);
    ini.ReadSectionValues("a");
    // The write uses "\xE0z" and the reads use "\xC0Z". The names must match as one name whatever
    // the random text held.
    ini.WriteString("\xE0z", "Key", "value");
    EXPECT_EQ(ini.ReadString("\xC0Z", "KEY", ""), "value");
    EXPECT_EQ(Parse(ini.Text()).ReadString("\xC0Z", "key", ""), "value");
    // Erasing must remove every section of that name, including any that the random text already
    // held, both in memory and in the saved text.
    ini.EraseSection("\xC0z");
    EXPECT_FALSE(ini.SectionExists("\xE0Z"));
    EXPECT_FALSE(Parse(ini.Text()).SectionExists("\xE0Z"));
  }
}

}  // namespace
}  // namespace velnor::platform
