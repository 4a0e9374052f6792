// The bonus table dataset over SQLite: Locate's exact matching, Insert/Edit
// and Post, currency fields, the fields a table has, and its errors.
#include "station/bonus_dataset.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <map>
#include <stdexcept>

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

// The database file, reached with SQLite itself (not through the dataset).
class Database {
public:
  explicit Database(const std::filesystem::path& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("open");
  }
  ~Database() { sqlite3_close(db_); }

  void Execute(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string message = error ? error : "?";
      sqlite3_free(error);
      throw std::runtime_error(message);
    }
  }

  // Every row, each as column -> value text ("NULL" for null).
  std::vector<std::map<std::string, std::string>> Rows() {
    std::vector<std::map<std::string, std::string>> rows;
    char* error = nullptr;
    sqlite3_exec(
        db_, "SELECT * FROM BonusTable ORDER BY rowid",
        [](void* out, int n, char** values, char** names) {
          std::map<std::string, std::string> row;
          for (int i = 0; i < n; ++i) row[names[i]] = values[i] ? values[i] : "NULL";
          static_cast<std::vector<std::map<std::string, std::string>>*>(out)->push_back(row);
          return 0;
        },
        &rows, &error);
    sqlite3_free(error);
    return rows;
  }

private:
  sqlite3* db_ = nullptr;
};

class BonusDatasetTest : public ::testing::Test {
protected:
  void Create(const std::string& schema, const std::string& rows = "") {
    Database db(file_);
    db.Execute(schema + rows);
  }

  // A row as the module inserts it.
  void InsertRow(SqliteBonusTable& table, int32_t shift, int32_t code, const char* sub,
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
  std::filesystem::path file_ = dir_ / "azs.db";
};

TEST_F(BonusDatasetTest, InsertPostWritesTheRowInUtf8WithCurrencyToFourDecimals) {
  Create(kFullTable);
  SqliteBonusTable table(file_);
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

  const auto rows = Database(file_).Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("SmenaNum"), "12");
  EXPECT_EQ(rows[0].at("GSM"), "А-92");
  EXPECT_EQ(rows[0].at("NameBonus"), "1.50р");
  EXPECT_EQ(rows[0].at("Price"), "52.4");
  EXPECT_EQ(rows[0].at("Summa"), "1283.1235");
  EXPECT_EQ(rows[0].at("ProdanoL"), "24.123456789");
  EXPECT_EQ(rows[0].at("VidOpl"), "NULL");  // not set, not written

  // The posted row stays current, read back as the module reads it.
  EXPECT_EQ(table.FieldByName("GSM").AsString(), Cp("А-92"));
  EXPECT_EQ(table.FieldByName("Summa").AsCurrency().Scaled(), 12831235);
  EXPECT_DOUBLE_EQ(table.FieldByName("Summa").AsFloat(), 1283.1235);
  EXPECT_EQ(table.FieldByName("VidOpl").AsInteger(), 0);
  EXPECT_EQ(table.FieldByName("VidOpl").AsString(), "");
}

// Posts commit at once for every other connection, in WAL mode; a post the
// table refuses keeps the row being inserted, so it can be mended and posted.
TEST_F(BonusDatasetTest, PostsCommitAtOnceAndARefusedPostKeepsItsRow) {
  Create("CREATE TABLE BonusTable(SmenaNum INTEGER, GSM TEXT, ProdanoL REAL CHECK (ProdanoL > 0));");
  SqliteBonusTable table(file_);
  table.Open();
  table.Insert();
  table.FieldByName("SmenaNum").SetAsInteger(3);
  table.FieldByName("GSM").SetAsString(Cp("ДТ"));
  table.FieldByName("ProdanoL").SetAsFloat(-1);
  EXPECT_THROW(table.Post(), Exception);
  EXPECT_TRUE(Database(file_).Rows().empty());
  table.FieldByName("ProdanoL").SetAsFloat(20);
  table.Post();
  const auto rows = Database(file_).Rows();  // before Close
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (std::map<std::string, std::string>{{"SmenaNum", "3"}, {"GSM", "ДТ"}, {"ProdanoL", "20.0"}}));
  EXPECT_EQ(table.FieldByName("ProdanoL").AsFloat(), 20);
  table.Close();
  Database db(file_);
  EXPECT_EQ(db.Rows().size(), 1u);
  std::ifstream header(file_, std::ios::binary);
  char bytes[20] = {};
  header.read(bytes, sizeof bytes);
  EXPECT_EQ(bytes[18], 2) << "write version 2 is WAL";
}

TEST_F(BonusDatasetTest, LocateMatchesExactlyAndCaseSensitively) {
  // Even a column declared case-insensitive is matched exactly.
  Create("CREATE TABLE BonusTable(SmenaNum INTEGER, VidOpl INTEGER, SubVidOpl TEXT,"
         " GSM TEXT COLLATE NOCASE, Porog REAL, NameBonus TEXT, KA INTEGER, Price REAL,"
         " ProdanoL REAL, BonusL REAL, Summa REAL);");
  SqliteBonusTable table(file_);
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

TEST_F(BonusDatasetTest, LocateCyrillicKeysGivenInCp1251) {
  Create(kFullTable);
  SqliteBonusTable table(file_);
  table.Open();
  InsertRow(table, 3, 8, "АО Заря", "ДТ", 0, "3.5%", 150);
  InsertRow(table, 3, 8, "ао заря", "ДТ", 0, "3.5%", 60);
  ASSERT_TRUE(table.Locate("SmenaNum;VidOpl;SubVidOpl;GSM;Porog;NameBonus",
                           Variant::ArrayOf({3, 8, Cp("ао заря"), Cp("ДТ"), 0.0, "3.5%"})));
  EXPECT_DOUBLE_EQ(table.FieldByName("ProdanoL").AsFloat(), 60);
}

TEST_F(BonusDatasetTest, EditPostUpdatesOnlyTheLocatedRow) {
  Create(kFullTable,
         "INSERT INTO BonusTable(SmenaNum, VidOpl, GSM, Porog, NameBonus, ProdanoL, BonusL, Summa)"
         " VALUES (5, 0, 'А-92', 20, '2.0%', 25, 0.5, 1283.75),"
         "        (5, 0, 'ДТ', 40, '3.0%', 60, 1.8, 3678),"
         "        (6, 0, 'А-92', 20, '2.0%', 10, 0.2, 513.5);");
  SqliteBonusTable table(file_);
  table.Open();
  ASSERT_TRUE(table.Locate("SmenaNum;GSM", Variant::ArrayOf({5, Cp("А-92")})));
  table.Edit();
  HostField& sold = table.FieldByName("ProdanoL");
  sold.SetAsFloat(sold.AsFloat() + 15);
  HostField& money = table.FieldByName("Summa");
  money.SetAsCurrency(money.AsCurrency() + Currency::FromDouble(770.25));
  table.Post();

  const auto rows = Database(file_).Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].at("ProdanoL"), "40.0");
  EXPECT_EQ(rows[0].at("Summa"), "2054.0");
  EXPECT_EQ(rows[0].at("BonusL"), "0.5");
  EXPECT_EQ(rows[1].at("ProdanoL"), "60.0");
  EXPECT_EQ(rows[2].at("ProdanoL"), "10.0");
  EXPECT_EQ(rows[2].at("Summa"), "513.5");
}

TEST_F(BonusDatasetTest, FieldsAreExactlyTheTableColumns) {
  Create("CREATE TABLE BonusTable(SmenaNum INTEGER, VidOpl INTEGER, GSM TEXT, Porog REAL,"
         " NameBonus TEXT, Price REAL, ProdanoL REAL, BonusL REAL);");
  SqliteBonusTable table(file_);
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
TEST_F(BonusDatasetTest, OnlyPostWritesAnAbandonedRowIsDropped) {
  Create(kFullTable, "INSERT INTO BonusTable(SmenaNum, GSM) VALUES (1, 'А-92');");
  const auto abandon = [](SqliteBonusTable& table, int32_t shift) {
    table.Insert();
    table.FieldByName("SmenaNum").SetAsInteger(shift);
  };
  SqliteBonusTable table(file_);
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

  const auto rows = Database(file_).Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].at("SmenaNum"), "1");
  EXPECT_EQ(rows[0].at("GSM"), "А-92");
  EXPECT_EQ(rows[1].at("SmenaNum"), "3");
}

TEST_F(BonusDatasetTest, MisuseRaisesExceptions) {
  Create(kFullTable);
  SqliteBonusTable table(file_);
  EXPECT_THROW(table.FindField("GSM"), Exception);  // not open
  table.Open();
  EXPECT_THROW(table.Post(), Exception);                                     // not editing
  EXPECT_THROW(table.FieldByName("GSM").SetAsString("x"), Exception);        // not editing
  EXPECT_THROW(table.Edit(), Exception);                                     // no current row
  EXPECT_THROW(table.Locate("SmenaNum;GSM", Variant::ArrayOf({1})), Exception);
  EXPECT_THROW(table.Locate("SmenaNum;Nope", Variant::ArrayOf({1, 2})), Exception);
  EXPECT_THROW(table.Locate("SmenaNum", Variant::ArrayOf({Variant::ArrayOf({1})})), Exception);

  Database(file_).Execute("INSERT INTO BonusTable(SmenaNum, GSM) VALUES ('x', 'abc');");
  ASSERT_TRUE(table.Locate("GSM", Variant("abc")));
  EXPECT_THROW(table.FieldByName("SmenaNum").AsInteger(), Exception);
  EXPECT_THROW(table.FieldByName("SmenaNum").AsFloat(), Exception);
}

TEST_F(BonusDatasetTest, OpenNamesWhatIsMissing) {
  SqliteBonusTable absent(file_);
  try {
    absent.Open();
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("azs.db"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(absent.Active());

  Create("CREATE TABLE OrgDog(Name TEXT);");
  SqliteBonusTable table(file_);
  try {
    table.Open();
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("no table BonusTable"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(table.Active());
}

}  // namespace
}  // namespace velnor::station
