// SPDX-License-Identifier: MIT
// station.conf: what the host answers from a well-formed file, and the error
// (file and line) for each kind of malformed line.
#include "station/station_config.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <sstream>

#include "station/errors.h"
#include "temp_dir.h"
#include "velnor7/cp1251.h"

namespace velnor::station {
namespace {

// Parses text from memory under the name "station.conf", which is the prefix the malformed-line
// test expects at the start of every message.
StationConfig ParseText(const std::string& text) {
  std::istringstream in(text);
  return StationConfig::Parse(in, "station.conf");
}

// Configuration text is held in Windows-1251, so each expected UTF-8 literal is converted before
// comparing.
std::string Cp(const char* utf8) { return Utf8ToCp1251(utf8); }

// Reads an array Variant's strings from its low to its high bound, whatever those are, so an empty
// array gives an empty vector.
std::vector<std::string> Texts(const Variant& array) {
  EXPECT_TRUE(array.IsArray());
  std::vector<std::string> texts;
  for (int i = array.LowBound(); i <= array.HighBound(); ++i) texts.push_back(array[i].StringRef());
  return texts;
}

// Same as Texts, for integer elements converted with ToInt32.
std::vector<int32_t> Integers(const Variant& array) {
  EXPECT_TRUE(array.IsArray());
  std::vector<int32_t> values;
  for (int i = array.LowBound(); i <= array.HighBound(); ++i) values.push_back(array[i].ToInt32());
  return values;
}

// The text opens with a UTF-8 byte order mark and mixes CRLF and LF endings. Names keep inner
// blanks and lose trailing ones ("Ведомость +  " becomes "Ведомость +"). All six payment lines,
// the negative code among them, become entries. "name 1" overrides entry 1's name, and "kind 5 1"
// overrides entry 5's kind.
TEST(StationConfigTest, AnswersTheRequestsFromTheDirectives) {
  const StationConfig config = ParseText(
      "\xEF\xBB\xBF# a station\r\n"
      "\r\n"
      "office yes\r\n"
      "merge-bonus -1\n"
      "payment 0 &Наличные\n"
      "payment 4   Ведомость +  \n"
      "payment 104 Ведомость + (опт)\n"
      "payment 14 Прочее\n"
      "payment -3 Возврат\n"
      "payment 0 Наличные 2\n"
      "name 1 Ведомость\n"
      "kind 5 1\n"
      "subtypes 4  ООО Альфа ; ИП Карпов;; \n"
      "ka 1 true\n"
      "ka 2 false\n"
      "  # indented comment\n");
  EXPECT_TRUE(config.Office());
  EXPECT_EQ(config.MergeBonus().ToInt32(), -1);
  // Entries keep file order, so index 1 is the second payment line, the one with code 4.
  ASSERT_EQ(config.Payments().size(), 6u);
  EXPECT_EQ(config.Payments()[1].code, 4);
  EXPECT_EQ(config.Payments()[1].name, Cp("Ведомость +"));
  // Request 23: the entry names ("&" kept), one overridden.
  EXPECT_EQ(Texts(config.PaymentNames()),
            (std::vector<std::string>{Cp("&Наличные"), Cp("Ведомость"), Cp("Ведомость + (опт)"),
                                      Cp("Прочее"), Cp("Возврат"), Cp("Наличные 2")}));
  // Request 24: the standard kind of the base code (104 is a 4, 14 and
  // negative codes have none), one overridden.
  EXPECT_EQ(Integers(config.PaymentKinds()), (std::vector<int32_t>{0, 3, 3, 2, 2, 1}));
  // Subtype names are split at ";" and trimmed; the empty pieces from ";;" and after the last ";"
  // are dropped.
  EXPECT_EQ(Texts(config.SubTypes(4)), (std::vector<std::string>{Cp("ООО Альфа"), Cp("ИП Карпов")}));
  // A code with no subtypes line gives an empty array (high bound -1), not an error.
  EXPECT_EQ(config.SubTypes(8).HighBound(), -1);
  EXPECT_TRUE(config.Ka(1));
  EXPECT_FALSE(config.Ka(2));
  // Ka answers false for a code that no ka line names.
  EXPECT_FALSE(config.Ka(0));
}

// An empty file is a valid station: not an office, merge-bonus the Boolean false, empty name
// arrays and no database.
TEST(StationConfigTest, DefaultsOfAnEmptyFile) {
  const StationConfig config = ParseText("");
  EXPECT_FALSE(config.Office());
  EXPECT_TRUE(config.MergeBonus().IsBoolean());
  EXPECT_FALSE(config.MergeBonus().ToBool());
  EXPECT_EQ(config.PaymentNames().HighBound(), -1);
  EXPECT_EQ(config.FuelNames().HighBound(), -1);
  EXPECT_FALSE(config.Database());
}

// The database value is kept verbatim, the URI query and a relative path alike.
TEST(StationConfigTest, TheDatabaseIsKeptAsWritten) {
  for (const char* database : {"postgresql://desk@db.station/azs?passfile=/etc/velnor7/pgpass", "shared/azs.db"}) {
    const StationConfig config = ParseText(std::string("database ") + database + "\n");
    EXPECT_EQ(config.Database(), database);
  }
}

// merge-bonus keeps which form was written: true or false becomes a Boolean, none an empty
// Variant, and a number an Integer.
TEST(StationConfigTest, MergeBonusAnswers) {
  EXPECT_TRUE(ParseText("merge-bonus true").MergeBonus().ToBool());
  EXPECT_TRUE(ParseText("merge-bonus false").MergeBonus().IsBoolean());
  EXPECT_TRUE(ParseText("merge-bonus none").MergeBonus().IsEmpty());
  EXPECT_EQ(ParseText("merge-bonus 1").MergeBonus().Type(), VarType::Integer);
}

// Pairs of payment code and expected kind; for example 104 and 110 give the kinds of 4 and 10,
// while 14, 99 and -4 give 2 and 300 gives 0.
TEST(StationConfigTest, StandardKinds) {
  const std::vector<std::pair<int32_t, int32_t>> cases = {
      {0, 0}, {1, 1}, {4, 3}, {5, 2}, {8, 3}, {10, 1}, {13, 2},
      {104, 3}, {110, 1}, {14, 2}, {99, 2}, {-4, 2}, {300, 0},
  };
  for (const auto& [code, kind] : cases)
    EXPECT_EQ(StationConfig::StandardKind(code), kind) << "code " << code;
}

// A fuel line gives a base price plus CODE=PRICE overrides. An own line gives a price for one
// code, optionally limited to one argument.
TEST(StationConfigTest, PricesAndOwnPrices) {
  const StationConfig config = ParseText(
      "fuel А-92 52.40 10=50.80 300=49\n"
      "fuel ДТ 63.2\n"
      "own А-92 10 50.30 1\n"
      "own А-92 12 51\n"
      "own А-92 12 50.5 2\n");
  EXPECT_EQ(Texts(config.FuelNames()), (std::vector<std::string>{Cp("А-92"), Cp("ДТ")}));
  const std::string a92 = Cp("А-92");
  EXPECT_DOUBLE_EQ(config.Price(a92, 0), 52.40);
  EXPECT_DOUBLE_EQ(config.Price(a92, 10), 50.80);
  EXPECT_DOUBLE_EQ(config.Price(a92, 7), 52.40);  // other codes: the base price
  EXPECT_DOUBLE_EQ(config.Price(Cp("А-80"), 0), 0);  // unknown fuel
  // OwnPrice tries the own price for this argument first, then the own price for any argument,
  // then falls back to Price for the code.
  EXPECT_DOUBLE_EQ(config.OwnPrice(a92, 10, 1), 50.30);
  EXPECT_DOUBLE_EQ(config.OwnPrice(a92, 10, 0), 50.80);   // no own price: the code's price
  EXPECT_DOUBLE_EQ(config.OwnPrice(a92, 300, 0), 49);     // codes beyond a byte too
  EXPECT_DOUBLE_EQ(config.OwnPrice(a92, 12, 2), 50.5);    // for that argument
  EXPECT_DOUBLE_EQ(config.OwnPrice(a92, 12, 7), 51);      // for any other
  EXPECT_DOUBLE_EQ(config.OwnPrice(Cp("ДТ"), 12, 0), 63.2);
}

// One malformed configuration: its text, the line the error must name, and a part the message must
// contain.
struct BadLine {
  const char* text;
  int line;
  const char* message;
};

TEST(StationConfigTest, MalformedLinesNameTheFileAndLine) {
  const BadLine cases[] = {
      {"frob 1", 1, "unknown directive 'frob'"},
      {"# ok\noffice maybe", 2, "office: expected yes or no, not 'maybe'"},
      {"office", 1, "office: expected office yes|no"},
      {"office yes\noffice no", 2, "office is given twice"},
      {"merge-bonus maybe", 1, "merge-bonus: VALUE 'maybe' is not a 32-bit integer"},
      {"payment", 1, "payment: expected payment CODE NAME..."},
      {"payment x Наличные", 1, "payment: CODE 'x' is not a 32-bit integer"},
      {"payment 4294967296 Наличные", 1, "CODE '4294967296' is not a 32-bit integer"},
      {"payment 0 \xFF\xFE", 1, "payment: Malformed UTF-8"},
      {"payment 0 Cash 😀", 1, "has no Windows-1251 form"},
      {"kind 0", 1, "kind: expected kind INDEX KIND"},
      {"kind -1 2", 1, "kind: INDEX -1 is negative"},
      {"payment 0 A\nkind 0 1\nkind 0 2", 3, "kind 0 is given twice"},
      {"payment 0 A\nname 3 Other", 2, "name: there is no payment entry 3 (the station has 1)"},
      // An index one past the last entry, written after the entries or before them.
      {"payment 0 A\npayment 1 Б\nkind 2 1", 3, "kind: there is no payment entry 2 (the station has 2)"},
      {"payment 0 A\nname 1 Other", 2, "name: there is no payment entry 1 (the station has 1)"},
      {"name 2 X\npayment 0 A\npayment 1 Б", 1, "name: there is no payment entry 2 (the station has 2)"},
      {"kind 0 1", 1, "kind: there is no payment entry 0 (the station has 0)"},
      {"fuel А-92", 1, "fuel: expected fuel NAME BASE [CODE=PRICE...]"},
      {"fuel А-92 abc", 1, "fuel: BASE 'abc' is not a number"},
      {"fuel А-92 50 1:48", 1, "fuel: '1:48' is not CODE=PRICE"},
      {"fuel А-92 50 x=48", 1, "fuel: CODE 'x' is not a 32-bit integer"},
      {"fuel А-92 50 1=", 1, "fuel: PRICE '' is not a number"},
      {"fuel А-92 50 0=49", 1, "fuel: code 0 is the base price"},
      {"fuel А-92 50 1=48 1=47", 1, "fuel: the price of code 1 is given twice"},
      {"fuel А-92 50\nfuel А-92 51", 2, "fuel А-92 is defined twice"},
      {"own А-92 1", 1, "own: expected own FUEL CODE PRICE [ARG]"},
      {"own А-92 1 50 2 3", 1, "own: expected own FUEL CODE PRICE [ARG]"},
      {"own А-92 1 50\nown А-92 1 49", 2, "own А-92 1 for any argument is given twice"},
      {"own А-92 1 50 2\nown А-92 1 49 2", 2, "own А-92 1 for argument 2 is given twice"},
      {"subtypes", 1, "subtypes: expected subtypes CODE NAME; NAME..."},
      {"subtypes 4 A\nsubtypes 4 B", 2, "subtypes 4 is given twice"},
      {"ka 1 yes", 1, "ka: expected true or false, not 'yes'"},
      {"ka 1 true\nka 1 false", 2, "ka 1 is given twice"},
      {"database", 1, "database: expected database URI|FILE"},
      {"database a.db\ndatabase b.db", 2, "database is given twice"},
      // A misspelt URI is no file name, and its password stays hidden.
      {"database postgresql:desk:Wr0ng-Secret@azs", 1, "database: postgresql:***@azs is no file name"},
      {"database postgresq://desk:Wr0ng-Secret@db/azs", 1, "database: postgresq://desk:***@db/azs is no file name"},
      {"database postgresql:/db/azs?password=Wr0ng-Secret", 1, "database: postgresql:/db/azs?password=*** is no"},
  };
  for (const BadLine& bad : cases) {
    SCOPED_TRACE(bad.text);
    try {
      ParseText(bad.text);
      // Reaching this line means the text parsed, which every case must prevent.
      ADD_FAILURE() << "no error";
    } catch (const UsageError& e) {
      const std::string where = "station.conf:" + std::to_string(bad.line) + ": ";
      // Only the prefix is compared, because the location must come first, before any detail.
      EXPECT_EQ(std::string(e.what()).substr(0, where.size()), where) << e.what();
      EXPECT_NE(std::string(e.what()).find(bad.message), std::string::npos) << e.what();
      // The secret appears in only three inputs but is checked for every case; in those three it
      // must be shown as *** instead.
      EXPECT_EQ(std::string(e.what()).find("Wr0ng-Secret"), std::string::npos) << e.what();
    }
  }
}

// Indexes are resolved only after the whole file is read, so kind and name may come first. Entry 0
// keeps its standard kind 0, and entry 1 gets 2 and the name B.
TEST(StationConfigTest, IndexesMayComeBeforeTheirEntries) {
  const StationConfig config = ParseText("kind 1 2\nname 1 B\npayment 0 A\npayment 1 Б");
  EXPECT_EQ(Integers(config.PaymentKinds()), (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(Texts(config.PaymentNames())[1], "B");
}

// A way of putting something other than a readable regular file at the configuration path, with
// the message tail expected for it.
struct UnreadableCase {
  const char* name;
  void (*make)(const std::filesystem::path& file);
  const char* reason;  // what the message says after the file name
  bool stopsOnlyNonRoot;  // permissions do not stop the superuser
};

// Load reads a regular, readable file and nothing else; anything else is a
// usage error (exit status 2) that names the file, never an empty station.
TEST(StationConfigTest, LoadRefusesWhatIsNoReadableRegularFile) {
  // The missing case's reason has no detail after the colon-free text, while the others add the
  // cause after ": ".
  const UnreadableCase cases[] = {
      {"missing", [](const std::filesystem::path&) {},
       ": cannot read the station configuration", false},
      {"directory", [](const std::filesystem::path& file) { std::filesystem::create_directory(file); },
       ": cannot read the station configuration: it is a directory", false},
      {"directory with a station.conf inside",
       [](const std::filesystem::path& file) {
         std::filesystem::create_directory(file);
         // A station.conf inside the directory must not be read in its place.
         testing::WriteFileBytes(file / "station.conf", "office yes\n");
       },
       ": cannot read the station configuration: it is a directory", false},
      {"no read permission",
       [](const std::filesystem::path& file) {
         testing::WriteFileBytes(file, "office yes\n");
         // Leaving only owner_write takes away read permission, so opening fails with Permission
         // denied for anyone but the superuser.
         std::filesystem::permissions(file, std::filesystem::perms::owner_write);
       },
       ": cannot read the station configuration: Permission denied", true},
  };
  for (const UnreadableCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The superuser ignores permission bits, so the case would load a station and fail the test;
    // it is skipped with a note.
    if (c.stopsOnlyNonRoot && geteuid() == 0) {
      std::cout << "[  NOTE    ] case '" << c.name << "' skipped: running as root\n";
      continue;
    }
    testing::TempDir dir;
    const std::filesystem::path file = dir / "station.conf";
    // make gets a path inside a fresh temporary directory where nothing exists yet; the missing
    // case leaves it so.
    c.make(file);
    try {
      StationConfig::Load(file);
      ADD_FAILURE() << "no error";
    } catch (const UsageError& e) {
      // The whole message is compared: the full path followed directly by the reason.
      EXPECT_EQ(std::string(e.what()), file.string() + c.reason);
    }
  }
}

// real.conf is left readable only by its owner to show that Load needs nothing more. The symlink
// must be followed to the regular file, giving the same station.
TEST(StationConfigTest, LoadReadsARegularFileAndAFileReachedThroughALink) {
  testing::TempDir dir;
  const std::string text = "office yes\npayment 0 A\npayment 1 Б\n";
  testing::WriteFileBytes(dir / "real.conf", text);
  std::filesystem::permissions(dir / "real.conf", std::filesystem::perms::owner_read);
  std::filesystem::create_symlink(dir / "real.conf", dir / "station.conf");
  for (const char* name : {"real.conf", "station.conf"}) {
    SCOPED_TRACE(name);
    const StationConfig config = StationConfig::Load(dir / name);
    EXPECT_TRUE(config.Office());
    EXPECT_EQ(Texts(config.PaymentNames()), (std::vector<std::string>{"A", Cp("Б")}));
  }
}

TEST(StationConfigTest, LoadNamesAMissingFile) {
  testing::TempDir dir;
  EXPECT_THROW(StationConfig::Load(dir / "station.conf"), UsageError);
  testing::WriteFileBytes(dir / "station.conf", "payment 0 A\npayment\n");
  try {
    StationConfig::Load(dir / "station.conf");
    ADD_FAILURE() << "no error";
  } catch (const UsageError& e) {
    EXPECT_NE(std::string(e.what()).find((dir / "station.conf").string() + ":2: "),
              std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace velnor::station
