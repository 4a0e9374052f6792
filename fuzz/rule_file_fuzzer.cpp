// The rule file loader on arbitrary bytes: the input becomes an INI file that
// CDiscountList::LoadFromFile reads (current format, legacy import over a
// 14-entry payment catalogue, contract import from a small host database).
// The list is then saved to a second file, which is loaded and saved again,
// twice. Failures may only be message boxes, recorded here; a crash, a
// sanitizer report or a broken round trip is a finding.
//
// Round trip checked for lists of up to 1,000 rules when no box was shown:
// every reload has as many rules as the first load, and a file the module
// saved from a file it saved loads and saves to the same text. (The first
// save may still differ from the second: imported rules carry no day list,
// and a rule loaded without one gets the default dates.)

#include <sqlite3.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/discount_list.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "support/host_context.h"
#include "support/payment_catalogue.h"
#include "temp_dir.h"

namespace {

using velnor::testing::ReadFileBytes;
using velnor::testing::TempDir;

constexpr int kRoundTripRules = 1000;

class PaymentList : public velnor::HostPaymentList {
public:
  int Count() const override { return 14; }
  int32_t Code(int index) const override { return index; }
  std::string Name(int index) const override { return "Payment " + std::to_string(index); }
};

PaymentList payments;

void HostRequest(velnor::Variant* answer, int32_t request, int32_t) {
  if (request == kRequestPaymentList)
    *answer = velnor::Variant(static_cast<int64_t>(reinterpret_cast<intptr_t>(&payments)));
}

// The host database of the contract import: OrgDog with a few contracts,
// one of them nameless (skipped by the import).
void CreateHostDatabase(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK ||
      sqlite3_exec(db,
                   "CREATE TABLE OrgDog(Name TEXT, GSMName TEXT, Skidka REAL);"
                   "INSERT INTO OrgDog VALUES('Alfa', 'A92', 3.5), ('Beta', 'DT', 2),"
                   " ('', 'A95', 1), ('Gamma', 'A95', -1);",
                   nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "cannot create the host database %s\n", file.c_str());
    std::abort();
  }
  sqlite3_close(db);
}

struct Fixture {
  Fixture() {
    CreateHostDatabase(dir / "azs.db");
    setenv("VELNOR_DB_AZS", (dir / "azs.db").c_str(), 1);
    host.catalogue = &catalogue;
  }
  std::string File(const char* name) const { return velnor::platform::ModuleTextFromPath(dir / name); }

  TempDir dir;
  velnor::HostContext host{.hostRequest = HostRequest};
  velnor::CPayment catalogue{host};  // asks `host` for the payment list
  velnor::platform::RecordingMessageBoxer boxes;
};

void WriteFile(const std::string& file, const uint8_t* data, size_t size) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out || std::fwrite(data, 1, size, out) != size || std::fclose(out) != 0) {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    std::abort();
  }
}

void Fail(const char* what) {
  std::fprintf(stderr, "round trip broken: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture;  // for the whole run; its directory goes at exit
  const std::string files[] = {fixture.File("input.ini"), fixture.File("saved1.ini"),
                               fixture.File("saved2.ini"), fixture.File("saved3.ini")};
  for (const std::string& file : files) std::filesystem::remove(file);
  WriteFile(files[0], data, size);
  fixture.boxes.ClearBoxes();

  // Generation g loads files[g] and saves it to files[g + 1]. Lists of many
  // rules (a file may claim up to 100,000) go through one generation only, so
  // that such inputs stay within seconds under the sanitizers.
  int counts[3] = {};
  int generations = 3;
  for (int g = 0; g < generations; ++g) {
    velnor::CDiscountList rules(fixture.host);
    rules.LoadFromFile(files[g]);
    rules.SaveToFile(files[g + 1]);
    counts[g] = rules.Count();
    if (counts[g] > kRoundTripRules) generations = 1;
  }
  if (generations == 3 && fixture.boxes.Boxes().empty()) {
    if (counts[1] != counts[0] || counts[2] != counts[0]) Fail("a reloaded list has another rule count");
    if (ReadFileBytes(files[2]) != ReadFileBytes(files[3])) Fail("a saved file does not load and save unchanged");
  }
  return 0;
}
