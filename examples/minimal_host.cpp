// SPDX-License-Identifier: MIT
// The smallest correct Velnor7 host: a station of two payment types and one
// fuel grade held in memory, the module opened by path, one discount and one
// price asked for a sale of 30 litres paid in cash.
//
//   minimal_host [WINDOWS_DIR]
//
// The module reads its rules from cnf.INI in the Windows directory. Given
// WINDOWS_DIR (a station's windows/ folder), the rules come from there;
// otherwise the host writes a one-rule cnf.INI (cash: 2 % from 20 litres)
// into a fresh temporary directory. The module's text is CP1251; this host
// uses ASCII names only, so it needs no conversion.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "velnor7/module_loader.h"
#include "velnor7/numtext.h"
#include "velnor7/velnor7.h"

#ifndef VELNOR7_MODULE  // the build passes the installed module's path
#define VELNOR7_MODULE "Velnor7.so"
#endif

namespace {

struct Payment {
  int32_t code;
  const char* name;
  int32_t kind;  // 0 discount rules, 1 the host's own price, 2 base price
};
const Payment kPayments[] = {{0, "Cash", 0}, {1, "Terminal", 2}};
const char* const kFuel = "AI-95";
const long double kBasePrice = 57.80L;

// Request 57 hands the module this list's address; it keeps it until unload,
// so the list lives as long as the program.
class PaymentList : public velnor::HostPaymentList {
public:
  int Count() const override { return std::size(kPayments); }
  int32_t Code(int index) const override { return kPayments[index].code; }
  std::string Name(int index) const override { return kPayments[index].name; }
};
PaymentList paymentList;

// Every payment type pays the base price of the one fuel grade.
long double HostPrice(const char* fuel, uint8_t /*code*/) {
  return fuel && std::string(fuel) == kFuel ? kBasePrice : 0;
}

void HostRequest(velnor::Variant* answer, int32_t request, int32_t /*param*/) {
  const int last = static_cast<int>(std::size(kPayments)) - 1;
  switch (request) {
    case kRequestPaymentList:
      *answer = velnor::Variant(static_cast<int64_t>(reinterpret_cast<intptr_t>(&paymentList)));
      break;
    case kRequestPaymentNames:
      *answer = velnor::Variant::Array(0, last);
      for (int i = 0; i <= last; ++i) (*answer)[i] = velnor::Variant(kPayments[i].name);
      break;
    case kRequestPaymentKinds:
      *answer = velnor::Variant::Array(0, last);
      for (int i = 0; i <= last; ++i) (*answer)[i] = velnor::Variant(kPayments[i].kind);
      break;
    case kRequestFuelNames:
      *answer = velnor::Variant::ArrayOf({velnor::Variant(kFuel)});
      break;
    default:  // sub-types, KA flag, merge: this station has none; Unassigned says so
      break;
  }
}

std::filesystem::path WindowsWithOneRule() {
  std::string dir = (std::filesystem::temp_directory_path() / "velnor7-host-XXXXXX").string();
  if (!mkdtemp(dir.data())) throw std::runtime_error("cannot create " + dir);
  std::ofstream(std::filesystem::path(dir) / "cnf.INI")
      << "[DISCOUNT_MAIN]\nDscCount=1\nVersion=2\n"
         "[DISCOUNT_0]\nDscCount=1\nDscPayment=0\nDscGsm=*\nDscDays=255\n"
         "DscBegTime=0:00:00\nDscEndTime=23:59:59\n"
         "DscLevel0=20\nDscValue0=2\nDscType0=1\n";
  return dir;
}

// Asks the module for one sale's discount and price, with the rules of
// cnf.INI in `windows`.
void AskForOneSale(const std::filesystem::path& windows) {
  // The module finds its rules and its sale totals through these.
  setenv("VELNOR_WINDIR", windows.c_str(), 1);
  setenv("VELNOR_REGISTRY", (windows / "registry.db").c_str(), 1);

  // Unloaded when it goes out of scope; the libraries it brought along (Qt,
  // SQLite) stay, since some of them leak memory when unloaded.
  velnor::Velnor7Module module(VELNOR7_MODULE, velnor::Velnor7Module::Dependencies::kKeepLoaded);
  const velnor::Velnor7Api& api = module.Api();
  velnor::Variant rules;
  api.Init(1, &rules, 0, &HostPrice, &HostRequest);

  const int32_t cash = kPayments[0].code;
  const long double litres = 30;
  std::cout << "discount "
            << velnor::FloatToStr(api.GetDiscountEx(cash, 0, kFuel, litres, nullptr)) << " %\n";
  std::cout << "price " << velnor::FloatToStr(api.GetDscPriceEx(cash, 0, kFuel, litres, nullptr))
            << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc > 1) {
      AskForOneSale(argv[1]);
    } else {
      const std::filesystem::path windows = WindowsWithOneRule();
      AskForOneSale(windows);
      std::filesystem::remove_all(windows);
    }
    return 0;
  } catch (const std::exception& e) {  // velnor::Exception carries CP1251 text
    std::cerr << "minimal_host: " << e.what() << "\n";
    return 1;
  }
}
