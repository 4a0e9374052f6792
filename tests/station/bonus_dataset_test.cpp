// SPDX-License-Identifier: MIT
// The bonus table dataset over both station databases, SQLite and the
// suite's PostgreSQL server, on one table of cases: Locate's exact matching,
// Insert/Edit and Post, currency fields, the fields a table has, merges of
// two desks into one row, and its errors.
#include "station/bonus_dataset.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <strings.h>

#include <charconv>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <stdexcept>
#include <thread>

#include "postgres/connection.h"
#include "postgres/test_database.h"
#include "temp_dir.h"
#include "velnor7/cp1251.h"
#include "velnor7/exception.h"

namespace velnor::station {
namespace {

constexpr const char* kFullTable =
    "CREATE TABLE BonusTable(SmenaNum INTEGER, VidOpl INTEGER, SubVidOpl TEXT, GSM TEXT,"
    " Porog REAL, NameBonus TEXT, KA INTEGER, Price REAL, ProdanoL REAL, BonusL REAL,"
    " Summa REAL);";

std::string Cp(const char* utf8) { return Utf8ToCp1251(utf8); }

struct CaseInsensitiveLess {
  bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};
// A row as column -> value text ("NULL" for null; numbers in their shortest
// form, so both databases' texts compare), names in any case.
using RowMap = std::map<std::string, std::string, CaseInsensitiveLess>;

std::string NumberForm(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return text;
  char shortest[32];
  return std::string(shortest, std::to_chars(shortest, shortest + sizeof shortest, value).ptr);
}

// The table reached without the dataset: SQLite itself, or a PostgreSQL
// connection of the test's own.
class Database {
public:
  virtual ~Database() = default;
  virtual void Execute(const std::string& sql) = 0;
  // Every row in insertion order, without PostgreSQL's row identity.
  virtual std::vector<RowMap> Rows() = 0;
};

class SqliteDatabase : public Database {
public:
  explicit SqliteDatabase(const std::filesystem::path& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("open");
  }
  ~SqliteDatabase() override { sqlite3_close(db_); }

  void Execute(const std::string& sql) override {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string message = error ? error : "?";
      sqlite3_free(error);
      throw std::runtime_error(message);
    }
  }

  std::vector<RowMap> Rows() override {
    std::vector<RowMap> rows;
    char* error = nullptr;
    sqlite3_exec(
        db_, "SELECT * FROM BonusTable ORDER BY rowid",
        [](void* out, int n, char** values, char** names) {
          RowMap row;
          for (int i = 0; i < n; ++i) row[names[i]] = values[i] ? NumberForm(values[i]) : "NULL";
          static_cast<std::vector<RowMap>*>(out)->push_back(row);
          return 0;
        },
        &rows, &error);
    sqlite3_free(error);
    return rows;
  }

private:
  sqlite3* db_ = nullptr;
};

class PostgresDatabase : public Database {
public:
  explicit PostgresDatabase(const std::string& uri) : db_("test", uri, false) {}

  // The SQLite forms of the cases in PostgreSQL's words: REAL is a double,
  // a written table gets the row identity the station schema gives it, and
  // PostgreSQL's default collation compares exactly already.
  void Execute(const std::string& sql) override {
    std::string text = std::regex_replace(sql, std::regex("\\bREAL\\b"), "DOUBLE PRECISION");
    text = std::regex_replace(text, std::regex(" COLLATE NOCASE"), "");
    text = std::regex_replace(text, std::regex("CREATE TABLE BonusTable\\("),
                              "CREATE TABLE BonusTable(id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY, ");
    db_.RunScript(text, "test set-up");
  }

  std::vector<RowMap> Rows() override {
    const postgres::Result result = db_.Run("SELECT * FROM BonusTable ORDER BY id", "test read");
    std::vector<RowMap> rows;
    for (int r = 0; r < result.Rows(); ++r) {
      RowMap row;
      for (int c = 0; c < result.Columns(); ++c) {
        if (result.ColumnName(c) == "id") continue;
        row[result.ColumnName(c)] = result.IsNull(r, c) ? "NULL" : NumberForm(std::string(result.Text(r, c)));
      }
      rows.push_back(row);
    }
    return rows;
  }

private:
  postgres::Connection db_;
};

enum class Backend { Sqlite, Postgres };

std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

class BonusDatasetTest : public ::testing::TestWithParam<Backend> {
protected:
  BonusDatasetTest() {
    if (GetParam() == Backend::Postgres) {
      server_ = std::make_unique<testing::TestDatabase>();
      location_ = server_->Uri();
    } else {
      location_ = (dir_ / "azs.db").string();
    }
  }

  bool OnSqlite() const { return GetParam() == Backend::Sqlite; }

  std::unique_ptr<Database> Raw() const {
    if (OnSqlite()) return std::make_unique<SqliteDatabase>(location_);
    return std::make_unique<PostgresDatabase>(location_);
  }

  void Create(const std::string& schema, const std::string& rows = "") { Raw()->Execute(schema + rows); }
  std::vector<RowMap> Rows() const { return Raw()->Rows(); }

  // A row as the module inserts it.
  void InsertRow(BonusTableDataSet& table, int32_t shift, int32_t code, const char* sub,
                 const char* fuel, double threshold, const char* name, double sold) {
    table.Insert();
    table.FieldByName("SmenaNum").SetAsInteger(shift);
    table.FieldByName("VidOpl").SetAsInteger(code);
    if (HostField* field = table.FindField("SubVidOpl")) field->SetAsString(Cp(sub));
    table.FieldByName("GSM").SetAsString(Cp(fuel));
    table.FieldByName("Porog").SetAsFloat(threshold);
    table.FieldByName("NameBonus").SetAsString(Cp(name));
    table.FieldByName("ProdanoL").SetAsFloat(sold);
    table.Post();
  }

  testing::TempDir dir_;
  std::unique_ptr<testing::TestDatabase> server_;
  std::string location_;
};

INSTANTIATE_TEST_SUITE_P(Databases, BonusDatasetTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendName);

TEST_P(BonusDatasetTest, InsertPostWritesTheRowInUtf8WithCurrencyToFourDecimals) {
  Create(kFullTable);
  BonusTableDataSet table(location_);
  EXPECT_FALSE(table.Active());
  table.Open();
  EXPECT_TRUE(table.Active());
  table.Insert();
  table.FieldByName("SmenaNum").SetAsInteger(12);
  table.FieldByName("GSM").SetAsString(Cp("А-92"));
  table.FieldByName("NameBonus").SetAsString(Cp("1.50р"));
  table.FieldByName("Price").SetAsCurrency(Currency::FromDouble(52.4));
  table.FieldByName("Summa").SetAsFloat(1283.123456);  // a currency field keeps four decimals
  table.FieldByName("ProdanoL").SetAsFloat(24.123456789);
  table.Post();

  // The posted row stays current, read back as the module reads it.
  EXPECT_EQ(table.FieldByName("GSM").AsString(), Cp("А-92"));
  EXPECT_EQ(table.FieldByName("Summa").AsCurrency().Scaled(), 12831235);
  EXPECT_DOUBLE_EQ(table.FieldByName("Summa").AsFloat(), 1283.1235);
  EXPECT_EQ(table.FieldByName("VidOpl").AsInteger(), 0);
  EXPECT_EQ(table.FieldByName("VidOpl").AsString(), "");

  table.Close();
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("SmenaNum"), "12");
  EXPECT_EQ(rows[0].at("GSM"), "А-92");
  EXPECT_EQ(rows[0].at("NameBonus"), "1.50р");
  EXPECT_EQ(rows[0].at("Price"), "52.4");
  EXPECT_EQ(rows[0].at("Summa"), "1283.1235");
  EXPECT_EQ(rows[0].at("ProdanoL"), "24.123456789");
  EXPECT_EQ(rows[0].at("VidOpl"), "NULL");  // not set, not written
}

// The posts of one opening are stored together when it closes, in WAL mode;
// a post the table refuses keeps the row being inserted, so it can be mended
// and posted.
TEST_P(BonusDatasetTest, PostsAreStoredAtCloseAndARefusedPostKeepsItsRow) {
  Create("CREATE TABLE BonusTable(SmenaNum INTEGER, GSM TEXT, ProdanoL REAL CHECK (ProdanoL > 0));");
  BonusTableDataSet table(location_);
  table.Open();
  table.Insert();
  table.FieldByName("SmenaNum").SetAsInteger(3);
  table.FieldByName("GSM").SetAsString(Cp("ДТ"));
  table.FieldByName("ProdanoL").SetAsFloat(-1);
  EXPECT_THROW(table.Post(), Exception);
  table.FieldByName("ProdanoL").SetAsFloat(20);
  table.Post();
  EXPECT_EQ(table.FieldByName("ProdanoL").AsFloat(), 20);
  EXPECT_TRUE(Rows().empty()) << "seen before Close";
  table.Close();
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].size(), 3u);
  EXPECT_EQ(rows[0].at("SmenaNum"), "3");
  EXPECT_EQ(rows[0].at("GSM"), "ДТ");
  EXPECT_EQ(rows[0].at("ProdanoL"), "20");
  if (OnSqlite()) {
    std::ifstream header(location_, std::ios::binary);
    char bytes[20] = {};
    header.read(bytes, sizeof bytes);
    EXPECT_EQ(bytes[18], 2) << "write version 2 is WAL";
  }
}

TEST_P(BonusDatasetTest, LocateMatchesExactlyAndCaseSensitively) {
  // Even a column declared case-insensitive is matched exactly.
  Create("CREATE TABLE BonusTable(SmenaNum INTEGER, VidOpl INTEGER, SubVidOpl TEXT,"
         " GSM TEXT COLLATE NOCASE, Porog REAL, NameBonus TEXT, KA INTEGER, Price REAL,"
         " ProdanoL REAL, BonusL REAL, Summa REAL);");
  BonusTableDataSet table(location_);
  table.Open();
  InsertRow(table, 1, 4, "Alfa", "A92", 100, "5.0%", 10);
  InsertRow(table, 1, 4, "Alfa", "a92", 100, "5.0%", 20);
  InsertRow(table, 1, 4, "Alfa", "A92", 100.5, "5.0%", 30);
  InsertRow(table, 1, 4, "", "A92", 100, "5.0%", 40);
  InsertRow(table, 2, 4, "Alfa", "A92", 100, "5.0%", 50);

  const std::string keys = "SmenaNum;VidOpl;SubVidOpl;GSM;Porog;NameBonus";
  struct Case {
    Variant values;
    double sold;  // 0: not found
  };
  const Case cases[] = {
      {Variant::ArrayOf({1, 4, "Alfa", "A92", 100.0, "5.0%"}), 10},
      {Variant::ArrayOf({1, 4, "Alfa", "a92", 100.0, "5.0%"}), 20},
      {Variant::ArrayOf({1, 4, "Alfa", "A92", 100.5L, "5.0%"}), 30},
      {Variant::ArrayOf({1, 4, "", "A92", 100.0, "5.0%"}), 40},
      {Variant::ArrayOf({2, 4, "Alfa", "A92", 100.0, "5.0%"}), 50},
      {Variant::ArrayOf({1, 4, "alfa", "A92", 100.0, "5.0%"}), 0},
      {Variant::ArrayOf({1, 4, "Alfa", "A92", 100.25, "5.0%"}), 0},
      {Variant::ArrayOf({1, 4, "Alfa", "A92", 100.0, "5.0"}), 0},
      {Variant::ArrayOf({1, 8, "Alfa", "A92", 100.0, "5.0%"}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sold);
    ASSERT_EQ(table.Locate(keys, c.values), c.sold != 0);
    if (c.sold != 0) {
      EXPECT_DOUBLE_EQ(table.FieldByName("ProdanoL").AsFloat(), c.sold);
    }
  }
  // A key list without the sub-type, as for a table without SubVidOpl.
  ASSERT_TRUE(table.Locate("SmenaNum;VidOpl;GSM;Porog;NameBonus",
                           Variant::ArrayOf({2, 4, "A92", 100, "5.0%"})));
  EXPECT_DOUBLE_EQ(table.FieldByName("ProdanoL").AsFloat(), 50);
}

TEST_P(BonusDatasetTest, LocateCyrillicKeysGivenInCp1251) {
  Create(kFullTable);
  BonusTableDataSet table(location_);
  table.Open();
  InsertRow(table, 3, 8, "АО Заря", "ДТ", 0, "3.5%", 150);
  InsertRow(table, 3, 8, "ао заря", "ДТ", 0, "3.5%", 60);
  ASSERT_TRUE(table.Locate("SmenaNum;VidOpl;SubVidOpl;GSM;Porog;NameBonus",
                           Variant::ArrayOf({3, 8, Cp("ао заря"), Cp("ДТ"), 0.0, "3.5%"})));
  EXPECT_DOUBLE_EQ(table.FieldByName("ProdanoL").AsFloat(), 60);
}

TEST_P(BonusDatasetTest, EditPostUpdatesOnlyTheLocatedRow) {
  Create(kFullTable,
         "INSERT INTO BonusTable(SmenaNum, VidOpl, GSM, Porog, NameBonus, ProdanoL, BonusL, Summa)"
         " VALUES (5, 0, 'А-92', 20, '2.0%', 25, 0.5, 1283.75),"
         "        (5, 0, 'ДТ', 40, '3.0%', 60, 1.8, 3678),"
         "        (6, 0, 'А-92', 20, '2.0%', 10, 0.2, 513.5);");
  BonusTableDataSet table(location_);
  table.Open();
  ASSERT_TRUE(table.Locate("SmenaNum;GSM", Variant::ArrayOf({5, Cp("А-92")})));
  table.Edit();
  HostField& sold = table.FieldByName("ProdanoL");
  sold.SetAsFloat(sold.AsFloat() + 15);
  HostField& money = table.FieldByName("Summa");
  money.SetAsCurrency(money.AsCurrency() + Currency::FromDouble(770.25));
  table.Post();
  table.Close();

  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].at("ProdanoL"), "40");
  EXPECT_EQ(rows[0].at("Summa"), "2054");
  EXPECT_EQ(rows[0].at("BonusL"), "0.5");
  EXPECT_EQ(rows[1].at("ProdanoL"), "60");
  EXPECT_EQ(rows[2].at("ProdanoL"), "10");
  EXPECT_EQ(rows[2].at("Summa"), "513.5");
}

TEST_P(BonusDatasetTest, FieldsAreExactlyTheTableColumns) {
  Create("CREATE TABLE BonusTable(SmenaNum INTEGER, VidOpl INTEGER, GSM TEXT, Porog REAL,"
         " NameBonus TEXT, Price REAL, ProdanoL REAL, BonusL REAL);");
  BonusTableDataSet table(location_);
  table.Open();
  for (const char* missing : {"SubVidOpl", "KA", "Summa", "Other"}) {
    EXPECT_EQ(table.FindField(missing), nullptr) << missing;
    EXPECT_THROW(table.FieldByName(missing), Exception) << missing;
  }
  for (const char* present : {"SmenaNum", "Porog", "prodanol", "BONUSL"})
    EXPECT_NE(table.FindField(present), nullptr) << present;
}

// The interface has no Cancel: a row the module abandons after a failure is
// never posted, whatever comes next.
TEST_P(BonusDatasetTest, OnlyPostWritesAnAbandonedRowIsDropped) {
  Create(kFullTable, "INSERT INTO BonusTable(SmenaNum, GSM) VALUES (1, 'А-92');");
  const auto abandon = [](BonusTableDataSet& table, int32_t shift) {
    table.Insert();
    table.FieldByName("SmenaNum").SetAsInteger(shift);
  };
  BonusTableDataSet table(location_);
  table.Open();
  abandon(table, 2);
  table.Insert();  // the next record's row
  table.FieldByName("SmenaNum").SetAsInteger(3);
  table.Post();
  abandon(table, 4);
  EXPECT_TRUE(table.Locate("SmenaNum", Variant(1)));
  EXPECT_EQ(table.FieldByName("GSM").AsString(), Cp("А-92"));
  table.Edit();
  table.FieldByName("GSM").SetAsString("x");
  abandon(table, 5);  // drops the unposted Edit, then is dropped itself
  EXPECT_TRUE(table.Locate("SmenaNum", Variant(3)));
  abandon(table, 6);
  // A dropped Insert goes back to the row that was current.
  EXPECT_FALSE(table.Locate("SmenaNum", Variant(6)));
  EXPECT_EQ(table.FieldByName("SmenaNum").AsInteger(), 3);
  abandon(table, 7);
  table.Close();

  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].at("SmenaNum"), "1");
  EXPECT_EQ(rows[0].at("GSM"), "А-92");
  EXPECT_EQ(rows[1].at("SmenaNum"), "3");
}

TEST_P(BonusDatasetTest, MisuseRaisesExceptions) {
  Create(kFullTable);
  BonusTableDataSet table(location_);
  EXPECT_THROW(table.FindField("GSM"), Exception);  // not open
  table.Open();
  EXPECT_THROW(table.Post(), Exception);                                     // not editing
  EXPECT_THROW(table.FieldByName("GSM").SetAsString("x"), Exception);        // not editing
  EXPECT_THROW(table.Edit(), Exception);                                     // no current row
  EXPECT_THROW(table.Locate("SmenaNum;GSM", Variant::ArrayOf({1})), Exception);
  EXPECT_THROW(table.Locate("SmenaNum;Nope", Variant::ArrayOf({1, 2})), Exception);
  EXPECT_THROW(table.Locate("SmenaNum", Variant::ArrayOf({Variant::ArrayOf({1})})), Exception);

  if (OnSqlite()) {  // only SQLite keeps text in an INTEGER column
    table.Close();
    Raw()->Execute("INSERT INTO BonusTable(SmenaNum, GSM) VALUES ('x', 'abc');");
    table.Open();
    ASSERT_TRUE(table.Locate("GSM", Variant("abc")));
    EXPECT_THROW(table.FieldByName("SmenaNum").AsInteger(), Exception);
    EXPECT_THROW(table.FieldByName("SmenaNum").AsFloat(), Exception);
  }
}

TEST_P(BonusDatasetTest, OpenNamesWhatIsMissing) {
  if (OnSqlite()) {
    BonusTableDataSet absent(location_);
    try {
      absent.Open();
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find("azs.db"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(absent.Active());
  }

  Create("CREATE TABLE OrgDog(Name TEXT);");
  BonusTableDataSet table(location_);
  try {
    table.Open();
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("no table BonusTable"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(table.Active());
}

// Two desks merge into one row at once, each as a transfer does it: Locate,
// Edit, add, Post. Edit holds the row until Post, so neither update is lost.
TEST_P(BonusDatasetTest, TwoDesksMergingIntoOneRowLoseNeitherUpdate) {
  Create(kFullTable, "INSERT INTO BonusTable(SmenaNum, VidOpl, GSM, ProdanoL, Summa) VALUES (9, 0, 'ДТ', 0, 0);");
  constexpr int kRounds = 40;
  const auto desk = [&](double litres) {
    BonusTableDataSet table(location_);
    table.Open();
    for (int round = 0; round < kRounds; ++round) {
      if (!table.Locate("SmenaNum;VidOpl;GSM", Variant::ArrayOf({9, 0, Cp("ДТ")}))) throw std::runtime_error("row gone");
      table.Edit();
      HostField& sold = table.FieldByName("ProdanoL");
      sold.SetAsFloat(sold.AsFloat() + litres);
      HostField& money = table.FieldByName("Summa");
      money.SetAsCurrency(money.AsCurrency() + Currency::FromDouble(litres * 50));
      table.Post();
    }
    table.Close();
  };
  std::exception_ptr failures[2];
  std::thread first([&] {
    try {
      desk(1);
    } catch (...) {
      failures[0] = std::current_exception();
    }
  });
  std::thread second([&] {
    try {
      desk(0.5);
    } catch (...) {
      failures[1] = std::current_exception();
    }
  });
  first.join();
  second.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("ProdanoL"), NumberForm(std::to_string(kRounds * 1.5)));
  EXPECT_EQ(rows[0].at("Summa"), NumberForm(std::to_string(kRounds * 75)));
}

// An edit that is never posted writes nothing, and the opening goes on.
TEST_P(BonusDatasetTest, ADroppedEditWritesNothing) {
  Create(kFullTable, "INSERT INTO BonusTable(SmenaNum, GSM, ProdanoL) VALUES (1, 'ДТ', 5);");
  BonusTableDataSet table(location_);
  table.Open();
  ASSERT_TRUE(table.Locate("SmenaNum", Variant(1)));
  table.Edit();
  table.FieldByName("ProdanoL").SetAsFloat(99);
  ASSERT_TRUE(table.Locate("SmenaNum", Variant(1)));  // drops the edit
  EXPECT_EQ(table.FieldByName("ProdanoL").AsFloat(), 5);
  InsertRow(table, 2, 0, "", "ДТ", 0, "", 6);
  table.Close();
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].at("ProdanoL"), "5");
  EXPECT_EQ(rows[1].at("ProdanoL"), "6");
}

// A post the table refuses inside an edit is undone alone: the edit keeps
// its row locked, so another desk's merge waits for it instead of reading the
// row before this one adds to it.
TEST_P(BonusDatasetTest, ARefusedPostKeepsTheEditsLock) {
  Create("CREATE TABLE BonusTable(SmenaNum INTEGER, GSM TEXT, ProdanoL REAL CHECK (ProdanoL > 0));",
         "INSERT INTO BonusTable(SmenaNum, GSM, ProdanoL) VALUES (1, 'ДТ', 5);");
  BonusTableDataSet first(location_);
  first.Open();
  ASSERT_TRUE(first.Locate("SmenaNum", Variant(1)));
  first.Edit();
  first.FieldByName("ProdanoL").SetAsFloat(-1);
  EXPECT_THROW(first.Post(), Exception);

  std::exception_ptr failure;
  std::thread other([&] {
    try {
      BonusTableDataSet second(location_);
      second.Open();
      if (!second.Locate("SmenaNum", Variant(1))) throw std::runtime_error("row gone");
      second.Edit();  // waits for the first desk's lock
      HostField& sold = second.FieldByName("ProdanoL");
      sold.SetAsFloat(sold.AsFloat() + 1);
      second.Post();
      second.Close();
    } catch (...) {
      failure = std::current_exception();
    }
  });
  // Time for the other desk to read the row, were it not locked.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  first.FieldByName("ProdanoL").SetAsFloat(5 + 10);
  first.Post();
  first.Close();
  other.join();
  if (failure) std::rethrow_exception(failure);
  EXPECT_EQ(Rows().at(0).at("ProdanoL"), "16");
}

// A close whose commit fails raises and stores none of the opening's rows;
// the next opening posts them again, stored once. On SQLite another
// connection reads a file that is not in WAL mode (a reader keeps a commit
// from its lock); on PostgreSQL a deferred constraint refuses the commit.
TEST_P(BonusDatasetTest, ACloseWhoseCommitFailsStoresNothing) {
  std::unique_ptr<Database> reader;
  if (OnSqlite()) {
    Create(kFullTable);
    reader = Raw();
    reader->Execute("BEGIN; SELECT count(*) FROM BonusTable;");
  } else {
    Create(kFullTable + std::string("ALTER TABLE BonusTable ADD UNIQUE (SmenaNum) DEFERRABLE INITIALLY DEFERRED;"),
           "INSERT INTO BonusTable(SmenaNum) VALUES (1);");
  }
  const auto postBoth = [&](BonusTableDataSet& table) {
    table.Open();
    InsertRow(table, 2, 0, "", "ДТ", 0, "", 7);
    InsertRow(table, OnSqlite() ? 3 : 1, 0, "", "ДТ", 0, "", 8);
  };
  BonusTableDataSet table(location_);
  postBoth(table);
  try {
    table.Close();
    ADD_FAILURE() << "the commit did not fail";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("commit"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(table.Active());
  if (reader) reader->Execute("COMMIT;");
  EXPECT_EQ(Rows().size(), OnSqlite() ? 0u : 1u);

  if (!OnSqlite()) Raw()->Execute("UPDATE BonusTable SET SmenaNum = 0 WHERE SmenaNum = 1;");
  postBoth(table);
  table.Close();
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), OnSqlite() ? 2u : 3u);
  EXPECT_EQ(rows[rows.size() - 2].at("ProdanoL"), "7");
  EXPECT_EQ(rows.back().at("ProdanoL"), "8");
}

// A statement that fails outside a post ends a PostgreSQL transaction: the
// close's commit is answered with a rollback, so the close raises and no row
// of the opening is stored. SQLite compares the text and finds no row.
TEST_P(BonusDatasetTest, ACloseAnsweredWithARollbackRaises) {
  Create(kFullTable);
  BonusTableDataSet table(location_);
  table.Open();
  InsertRow(table, 1, 0, "", "ДТ", 0, "", 7);
  if (OnSqlite()) {
    EXPECT_FALSE(table.Locate("SmenaNum", Variant("not a number")));
    table.Close();
    EXPECT_EQ(Rows().size(), 1u);
    return;
  }
  EXPECT_THROW(table.Locate("SmenaNum", Variant("not a number")), Exception);
  try {
    table.Close();
    ADD_FAILURE() << "the close reported success";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("rolled the transaction back"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(Rows().empty());
}

}  // namespace
}  // namespace velnor::station
