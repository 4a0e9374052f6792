// SPDX-License-Identifier: MIT
// The rule file loader on arbitrary bytes: the input becomes an INI file that
// CDiscountList::LoadFromFile reads (current format, legacy import over the
// station's payment catalogue, contract import from its host database).
// The list is then saved to a second file, which is loaded and saved again,
// twice. Failures may only be message boxes, recorded here; a crash, a
// sanitizer report or a broken round trip is a finding.
//
// Round trip checked for lists of up to 1,000 rules when no box was shown:
// every reload has as many rules as the first load, and a file the module
// saved from a file it saved loads and saves to the same text. (The first
// save may still differ from the second: imported rules carry no day list,
// and a rule loaded without one gets the default dates.)

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/discount_list.h"
#include "fuzz_station.h"

namespace {

using velnor::fuzzing::Fail;
using velnor::fuzzing::Station;
using velnor::testing::ReadFileBytes;

constexpr int kRoundTripRules = 1000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Station station;  // for the whole run; its directory goes at exit
  const std::string files[] = {station.File("input.ini"), station.File("saved1.ini"),
                               station.File("saved2.ini"), station.File("saved3.ini")};
  for (const std::string& file : files) std::filesystem::remove(file);
  velnor::fuzzing::WriteFile(files[0], velnor::fuzzing::Text(data, size));
  station.boxes.ClearBoxes();

  // Generation g loads files[g] and saves it to files[g + 1]. Lists of many
  // rules (a file may claim up to 100,000) go through one generation only, so
  // that such inputs stay within seconds under the sanitizers.
  int counts[3] = {};
  int generations = 3;
  for (int g = 0; g < generations; ++g) {
    velnor::CDiscountList rules(station.host);
    rules.LoadFromFile(files[g]);
    rules.SaveToFile(files[g + 1]);
    counts[g] = rules.Count();
    if (counts[g] > kRoundTripRules) generations = 1;
  }
  if (generations == 3 && station.boxes.Boxes().empty()) {
    if (counts[1] != counts[0] || counts[2] != counts[0]) Fail("rule_file", "a reloaded list has another rule count");
    if (ReadFileBytes(files[2]) != ReadFileBytes(files[3])) Fail("rule_file", "a saved file does not load and save unchanged");
  }
  return 0;
}
