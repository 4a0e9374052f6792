// SPDX-License-Identifier: MIT
// Rules of older installations, imported when a rule file is loaded: the
// legacy file layout (percent tables per payment position, up to three time
// bands) and the contract discounts of the host database.

#include <memory>
#include <string>

#include "engine/compare_time.h"
#include "engine/discount_list.h"
#include "engine/texts.h"
#include "platform/database.h"
#include "platform/ini_file.h"
#include "support/payment_catalogue.h"
#include "velnor7/exception.h"
#include "velnor7/format.h"
#include "velnor7/numtext.h"

namespace velnor {
namespace {

// Contract discounts: all of them belong to the contract payment position.
constexpr int32_t kContractPayment = 8;

// Reads a band time from section Misc; a missing key reads as midnight, and text that does not
// parse as a time raises velnor::Exception.
TDateTime BandTime(const platform::IniFile& ini, const std::string& key) {
  const std::string text = ini.ReadString("Misc", key, "00:00:00");
  TDateTime time = 0;
  if (!TryStrToTime(text, time)) throw Exception("'" + text + "' is not a valid time");
  return time;
}

// The rule is enabled on every weekday from 00:00:00 to 23:59:59; callers then set its payment
// position, fuel and parameters and may narrow the window.
std::unique_ptr<CDiscount> NewAllDayRule() {
  auto rule = std::make_unique<CDiscount>();
  rule->m_BegTime = 0;
  rule->m_EndTime = EncodeTime(23, 59, 59);
  rule->m_Days = kAllWeekdays;
  rule->m_Enabled = true;
  return rule;
}

}  // namespace

void CDiscountList::ImportLegacy(const platform::IniFile& ini) {
  const bool bands = ini.ReadBool("Misc", "CheckTB", false);
  // With CheckTB set there are three bands, read from CheckTBeg<t> and CheckTEnd<t>; otherwise
  // there is one all-day band. Each band yields one rule per payment position that has rows.
  const int bandCount = bands ? 3 : 1;
  // Without a catalogue (no Init yet) there are no payment positions to import.
  const int payments = host_.catalogue ? host_.catalogue->Count() : 0;
  for (int t = 0; t < bandCount; ++t) {
    TDateTime begin = 0, end = EncodeTime(23, 59, 59);
    if (bands) {
      begin = BandTime(ini, "CheckTBeg" + IntToStr(t));
      end = BandTime(ini, "CheckTEnd" + IntToStr(t));
      // A band whose begin and end both read as midnight, including one with both keys missing, is
      // skipped.
      if (CompareTime(begin, 0) == TimeOrder::kSame && CompareTime(end, 0) == TimeOrder::kSame)
        continue;
    }
    for (int p = 0; p < payments; ++p) {
      const std::string section = "Skidka" + IntToStr(p);
      const int64_t count = ini.ReadInteger(section, "Count", 0);
      // A zero or negative count gives no rule for that payment position.
      if (count <= 0) continue;
      if (count > kMaxRowsPerRule)
        throw Exception("Row count of " + section + " " + IntToStr(count) + " exceeds the limit of " +
                        IntToStr(kMaxRowsPerRule));
      auto rule = NewAllDayRule();
      rule->m_Payment = p;
      rule->m_Gsm = kAllText;
      rule->m_Params = Variant::Null();
      rule->m_BegTime = begin;
      rule->m_EndTime = end;
      for (int64_t j = 0; j < count; ++j) {
        const std::string item = "Item" + IntToStr(j);
        const long double level = ini.ReadFloat(section, item + "Porog", 0);
        // The file stores a fraction, so 0.05 becomes 5 percent.
        const long double percent = ini.ReadFloat(section, item + "Skidka", 0) * 100;
        // A row with a positive percent becomes a percent row at its Porog level. Any other row
        // becomes a litre row with the SLiter value.
        if (percent > 0) {
          rule->AddItem(dtPercent, level, percent);
        } else {
          rule->AddItem(dtLitre, level, ini.ReadFloat(section, item + "SLiter", 0));
        }
      }
      // Rules are appended band by band and, within a band, in payment order.
      Append(std::move(rule));
    }
  }
}

void CDiscountList::ImportContracts() {
  const auto database = platform::OpenDatabaseAlias("azs");
  for (const platform::Row& record : database->Query("SELECT  DISTINCT Name, GSMName, Skidka FROM OrgDog")) {
    if (record.size() < 3) throw Exception("The contract query returned fewer than three columns");
    const std::string name = record[0].ToString();
    // A contract with an empty name gives no rule.
    if (name.empty()) continue;
    auto rule = NewAllDayRule();
    rule->m_Payment = kContractPayment;
    rule->m_Gsm = record[1].ToString();
    // The contract name sits at index 0 of the parameters, where the matching reads the sale's
    // sub-type text.
    rule->m_Params = Variant::ArrayOf({name});
    // Each contract rule has a single row at level 0, holding the contract's Skidka percent.
    rule->SetItem(dtPercent, 0, record[2].ToDouble());
    Append(std::move(rule));
  }
}

}  // namespace velnor
