// The end-of-shift transfer of the sale totals into the host's bonus table,
// and the staged rule configuration a final transfer puts in force.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "host/module_api.h"
#include "host/sale_records.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "velnor7/cp1251.h"
#include "velnor7/exception.h"
#include "velnor7/numtext.h"

namespace velnor {
namespace {

// A sale total record's key, read back from its value name.
struct RecordKey {
  int32_t code = 0;
  std::string subType;
  std::string fuel;
  long double threshold = 0;
  std::string name;
  bool ka = false;
};

// The text up to the next "_", removed from `rest` with its "_".
std::string TakePart(std::string& rest, const std::string& recordName) {
  const size_t end = rest.find('_');
  if (end == std::string::npos) throw Exception("Sale total record name is incomplete: " + recordName);
  std::string part = rest.substr(0, end);
  rest.erase(0, end + 1);
  return part;
}

bool ParseFlag(const std::string& text, const std::string& recordName) {
  if (SameTextCp1251(text, "True")) return true;
  if (SameTextCp1251(text, "False")) return false;
  throw Exception("Sale total record name has no KA flag: " + recordName);
}

// BS_<code>[_<sub-type>]_<fuel>_<level>_<text>_<flag>_A. The sub-type is
// there when, after the code, at least five "_" remain.
RecordKey ParseRecordName(const std::string& recordName) {
  std::string rest = recordName.substr(3);
  RecordKey key;
  key.code = static_cast<int32_t>(StrToInt(TakePart(rest, recordName)));
  if (std::count(rest.begin(), rest.end(), '_') >= 5) key.subType = TakePart(rest, recordName);
  key.fuel = TakePart(rest, recordName);
  key.threshold = StrToFloat(TakePart(rest, recordName));
  key.name = TakePart(rest, recordName);
  key.ka = ParseFlag(TakePart(rest, recordName), recordName);
  return key;
}

double ReadTotal(platform::RegistryKey& registry, const std::string& name) {
  const auto value = ReadTotalValue(registry, name);
  if (!value) throw Exception("Sale total value is missing or malformed: " + name);
  return *value;
}

struct Totals {
  double sold, bonus, money;
};

class BonusTableWriter {
public:
  BonusTableWriter(ModuleState& state, HostDataSet& dataSet, int32_t shift)
      : state_(state), dataSet_(dataSet), shift_(shift) {}

  // Moves one record into the table; false when the record is left alone.
  bool Transfer(const RecordKey& key, const Totals& totals, bool final) {
    if (final) return Insert(key, totals);
    // The answer is negated as a Variant: only True (or -1) selects merging.
    const Variant answer = state_.context.Request(kRequestMergeBonus, 0);
    const bool merge = !VarNot(answer).ToBool();
    const bool hasKa = dataSet_.FindField("KA") != nullptr;
    if (!merge) {
      if (hasKa && key.ka) return false;
      return Insert(key, totals);
    }
    if (!hasKa) return Insert(key, totals);
    const bool found =
        dataSet_.FindField("SubVidOpl")
            ? dataSet_.Locate("SmenaNum;VidOpl;SubVidOpl;GSM;Porog;NameBonus",
                              Variant::ArrayOf({shift_, key.code, key.subType, key.fuel,
                                                key.threshold, key.name}))
            : dataSet_.Locate("SmenaNum;VidOpl;GSM;Porog;NameBonus",
                              Variant::ArrayOf({shift_, key.code, key.fuel, key.threshold, key.name}));
    return found ? AddTo(totals) : Insert(key, totals);
  }

private:
  bool Insert(const RecordKey& key, const Totals& totals) {
    const THostPrice hostPrice = state_.context.hostPrice;
    if (!hostPrice) throw Exception("HostPrice callback is not registered");
    // The price is asked before the row is opened, so a failing host leaves
    // no half-filled row behind.
    const Currency price =
        Currency::FromDouble(hostPrice(key.fuel.empty() ? nullptr : key.fuel.c_str(), 0));
    dataSet_.Insert();
    dataSet_.FieldByName("SmenaNum").SetAsInteger(shift_);
    dataSet_.FieldByName("VidOpl").SetAsInteger(key.code);
    if (HostField* field = dataSet_.FindField("SubVidOpl")) field->SetAsString(key.subType);
    dataSet_.FieldByName("GSM").SetAsString(key.fuel);
    dataSet_.FieldByName("Porog").SetAsFloat(static_cast<double>(key.threshold));
    dataSet_.FieldByName("NameBonus").SetAsString(key.name);
    if (HostField* field = dataSet_.FindField("KA")) field->SetAsInteger(key.ka ? 1 : 0);
    dataSet_.FieldByName("Price").SetAsCurrency(price);
    dataSet_.FieldByName("ProdanoL").SetAsFloat(totals.sold);
    dataSet_.FieldByName("BonusL").SetAsFloat(totals.bonus);
    if (HostField* field = dataSet_.FindField("Summa")) field->SetAsCurrency(Currency::FromDouble(totals.money));
    dataSet_.Post();
    return true;
  }

  bool AddTo(const Totals& totals) {
    dataSet_.Edit();
    HostField& sold = dataSet_.FieldByName("ProdanoL");
    sold.SetAsFloat(sold.AsFloat() + totals.sold);
    HostField& bonus = dataSet_.FieldByName("BonusL");
    bonus.SetAsFloat(bonus.AsFloat() + totals.bonus);
    if (HostField* money = dataSet_.FindField("Summa"))
      money->SetAsCurrency(money->AsCurrency() + Currency::FromDouble(totals.money));
    dataSet_.Post();
    return true;
  }

  ModuleState& state_;
  HostDataSet& dataSet_;
  int32_t shift_;
};

std::vector<std::string> RecordNames(const ModuleState& state) {
  if (!state.registryKey) return {};
  try {
    return state.registryKey->ValueNames();
  } catch (const std::exception&) {
    return {};  // an unreadable key ends the transfer quietly
  }
}

bool IsRecordName(const std::string& name) {
  return name.size() > 3 && name.compare(0, 3, "BS_") == 0 && name.back() == 'A';
}

// A waiting "NewBonus.ini" ("IsUpdate" set in cnf.INI) replaces the rules of
// cnf.INI, the flag is cleared and the rules in force are reloaded.
void ApplyStagedConfiguration(ModuleState& state) {
  const std::string current = WindowsFile("cnf.INI");
  const std::filesystem::path currentPath = platform::PathFromModuleText(current);
  if (!platform::IniFile(currentPath).ReadBool("DISCOUNT_MAIN", "IsUpdate", false)) return;
  const std::string staged = platform::ModuleTextFromPath(currentPath.parent_path() / "NewBonus.ini");
  CopyRuleFile(state, staged, current, false);
  platform::IniFile updated(currentPath);
  updated.WriteInteger("DISCOUNT_MAIN", "IsUpdate", 0);
  updated.Save();
  state.currentRules.LoadFromFile(current);
}

}  // namespace

void TransferBonusTable(ModuleState& state, HostDataSet* dataSet, int32_t shift, bool final) {
  if (!dataSet) throw Exception("SaveBonusTable: no bonus table dataset was passed");
  if (!dataSet->Active()) dataSet->Open();
  BonusTableWriter writer(state, *dataSet, shift);
  for (const std::string& name : RecordNames(state)) {
    if (!IsRecordName(name)) continue;
    const std::string stem = name.substr(0, name.size() - 1);
    try {
      const RecordKey key = ParseRecordName(name);
      const Totals totals{ReadTotal(*state.registryKey, name), ReadTotal(*state.registryKey, stem + "B"),
                          ReadTotal(*state.registryKey, stem + "C")};
      const bool done = totals.sold > 0 ? writer.Transfer(key, totals, final) : true;
      // Only what reached the table (or held nothing) leaves the registry; a
      // record that failed keeps its totals for a later transfer.
      if (final && done) state.registryKey->DeleteBatch({name, stem + "B", stem + "C"});
    } catch (const std::exception&) {
      // This record is passed over; the others go on.
    }
  }
  if (final) {
    dataSet->Close();
    ApplyStagedConfiguration(state);
  }
}

}  // namespace velnor
