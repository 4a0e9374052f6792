// SPDX-License-Identifier: MIT
#include "fuzz_station.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/paths.h"
#include "velnor7/velnor7.h"

namespace velnor::fuzzing {
namespace {

// Fifteen codes in all; an index into this array is what Code and Name answer by, so kPayments is
// 15.
constexpr int32_t kCodes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 104};
constexpr int kPayments = static_cast<int>(std::size(kCodes));

class PaymentList : public HostPaymentList {
public:
  int Count() const override { return kPayments; }
  // Code and Name read kCodes unchecked, so the index must lie in 0..Count()-1.
  int32_t Code(int index) const override { return kCodes[index]; }
  std::string Name(int index) const override { return "&Payment " + std::to_string(kCodes[index]); }
};

// Request kRequestPaymentList hands out this object's address, so it lives for the whole program.
PaymentList payments;

// Zero-based bounds: three items give 0..2; an empty list gives 0..-1.
Variant Strings(std::initializer_list<const char*> items) {
  Variant array = Variant::Array(0, static_cast<int>(items.size()) - 1);
  int i = 0;
  for (const char* item : items) array[i++] = Variant(item);
  return array;
}

void HostRequest(Variant* answer, int32_t request, int32_t param) {
  switch (request) {
    case kRequestPaymentList:
      *answer = Variant(static_cast<int64_t>(reinterpret_cast<intptr_t>(&payments)));
      break;
    case kRequestFuelNames:
      *answer = Strings({kFuels[0], kFuels[1], kFuels[2], kFuels[3]});
      break;
    case kRequestSubTypes:
      // param % 100 is the payment code, so 4 and 104 both get the first two sub-types, 8 the
      // third; any other code leaves *answer as passed in.
      if (param % 100 == 4) *answer = Strings({kSubTypes[0], kSubTypes[1]});
      if (param % 100 == 8) *answer = Strings({kSubTypes[2]});
      break;
    case kRequestMergeBonus:
      *answer = Variant(false);
      break;
    // Unhandled requests leave *answer untouched.
    default:
      break;
  }
}

// Base prices; the own-price payment types pay a little less. The module
// passes no name (nullptr) for an empty fuel.
long double HostPrice(const char* fuel, uint8_t code) {
  long double base = 50.0L;
  for (size_t i = 0; i < std::size(kFuels); ++i)
    if (fuel && std::strcmp(fuel, kFuels[i]) == 0) base = 52.40L + 5.0L * static_cast<long double>(i);
  return code == 0 ? base : base - 0.5L;
}

long double HostOwnPrice(const char* fuel, int32_t code, int32_t ownPriceArg) {
  // Narrowing to uint8_t keeps 104 as 104, but code 256 would read as 0 and get the base price.
  return HostPrice(fuel, static_cast<uint8_t>(code)) - (ownPriceArg == 1 ? 1.25L : 0.0L);
}

// The host database of the contract import: OrgDog with a few contracts,
// one of them nameless (skipped by the import).
void CreateHostDatabase(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  // Either failure aborts in Fail, so sqlite3_close is reached only after the script succeeded.
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK ||
      sqlite3_exec(db,
                   "CREATE TABLE OrgDog(Name TEXT, GSMName TEXT, Skidka REAL);"
                   "INSERT INTO OrgDog VALUES('Alfa', 'A92', 3.5), ('Beta', 'DT', 2),"
                   " ('', 'A95', 1), ('Gamma', 'A95', -1);",
                   nullptr, nullptr, nullptr) != SQLITE_OK) {
    Fail("station", "cannot create the host database " + file.string());
  }
  sqlite3_close(db);
}

}  // namespace

// dir is declared before host and catalogue, so the temporary directory exists before the body
// writes azs.db into it.
Station::Station()
    : host{.hostPrice = HostPrice, .hostRequest = HostRequest, .hostOwnPrice = HostOwnPrice} {
  CreateHostDatabase(dir / "azs.db");
  setenv("VELNOR_DB_AZS", (dir / "azs.db").c_str(), 1);
  host.catalogue = &catalogue;
  catalogue.ReloadFromHost();
}

// Members die in reverse order, catalogue before host, so the pointer is cleared first to keep
// host from holding a dangling one.
Station::~Station() { host.catalogue = nullptr; }

std::string Station::File(const char* name) const { return platform::ModuleTextFromPath(dir / name); }

void WriteFile(const std::string& file, std::string_view bytes) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  // A short write or a failed close counts as a failure too, not just a failed open.
  if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0)
    Fail("station", "cannot write " + file);
}

void Fail(const char* target, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", target, what.c_str());
  std::abort();
}

}  // namespace velnor::fuzzing
