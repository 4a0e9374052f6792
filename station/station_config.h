// SPDX-License-Identifier: MIT
// The host's data of a station, from station.conf (UTF-8, one directive per
// line), and the answers the host gives the module from it. All text it hands
// out is CP1251, as the module speaks it.
//
//   office yes|no                  Init's Mode: 11111 (office) or 0
//   merge-bonus true|false|N|none  answer to request 8 (none: left unfilled)
//   payment CODE NAME...           one host payment list entry, in list order
//   kind INDEX KIND                request 24 for entry INDEX
//   name INDEX NAME...             request 23 for entry INDEX
//   fuel NAME BASE [CODE=PRICE...] a fuel grade and its prices (request 22)
//   own FUEL CODE PRICE [ARG]      HostOwnPrice, for one argument or any
//   subtypes CODE NAME; NAME...    request 26 for a payment code
//   ka ARG true|false              request 55 for a KAArg
//   database URI|FILE              the station database: a postgresql:// URI
//                                  or a SQLite file (relative to the station
//                                  directory); default azs.db
#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "velnor7/variant.h"

namespace velnor::station {

struct PaymentEntry {
  int32_t code = 0;
  std::string name;  // CP1251, may carry the host's leading "&"
};

class StationConfig {
public:
  // A malformed line raises UsageError "FILE:LINE: what is wrong".
  static StationConfig Parse(std::istream& in, const std::string& fileName);
  // A missing file, one that is not a regular file (a directory) and one that
  // cannot be read raise UsageError.
  static StationConfig Load(const std::filesystem::path& file);

  bool Office() const { return office_; }
  // The `database` directive as written, if there is one.
  const std::optional<std::string>& Database() const { return database_; }
  const std::vector<PaymentEntry>& Payments() const { return payments_; }

  // The host's standard kind of a payment code (by its base code, code mod 100).
  static int32_t StandardKind(int32_t code);

  // Answers to the host requests.
  Variant MergeBonus() const { return mergeBonus_; }  // 8
  Variant FuelNames() const;                          // 22
  Variant PaymentNames() const;                       // 23
  Variant PaymentKinds() const;                       // 24
  Variant SubTypes(int32_t code) const;               // 26
  bool Ka(int32_t kaArg) const;                       // 55

  // Prices; an unknown fuel costs 0.
  long double Price(const std::string& fuel, int32_t code) const;
  long double OwnPrice(const std::string& fuel, int32_t code, int32_t ownPriceArg) const;

private:
  friend class ConfigParser;

  struct Fuel {
    std::string name;
    long double base = 0;
    std::map<int32_t, long double> prices;  // by payment code
  };
  struct OwnPrices {
    std::optional<long double> any;
    std::map<int32_t, long double> byArg;
  };

  const Fuel* FindFuel(const std::string& name) const;

  bool office_ = false;
  std::optional<std::string> database_;
  Variant mergeBonus_ = Variant(false);
  std::vector<PaymentEntry> payments_;
  std::map<int, int32_t> kinds_;
  std::map<int, std::string> names_;
  std::vector<Fuel> fuels_;
  std::map<std::pair<std::string, int32_t>, OwnPrices> ownPrices_;
  std::map<int32_t, std::vector<std::string>> subTypes_;
  std::map<int32_t, bool> ka_;
};

}  // namespace velnor::station
