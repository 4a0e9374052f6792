// Sale records: the exports SaveDscInfoEx2/Ex3 and the record writer.

#include "host/sale_records.h"

#include <cmath>
#include <cstring>

#include "engine/texts.h"
#include "host/module_api.h"
#include "support/arithmetic.h"
#include "velnor7/exception.h"
#include "velnor7/format.h"
#include "velnor7/numtext.h"

namespace velnor {
namespace {

platform::RegistryKey& RegistryKeyOf(const ModuleState& state) {
  if (state.registryKey) return *state.registryKey;
  if (!state.registryError.empty())
    throw Exception("Sale totals cannot be kept: the registry store could not be opened: " +
                    state.registryError);
  throw Exception(
      "Sale totals are kept only when the rules come from the rule file (Init with LoadFile true)");
}

// A sale the host priced itself: the discount is measured against the base
// price. A sale of no litres or at no base price has no discount.
void SaveOwnPriceSale(ModuleState& state, int32_t code, const std::string& fuel, long double volume,
                      long double amount, const Variant& params, bool ka) {
  const HostContext& host = state.context;
  if (!host.hostPrice) throw Exception("HostPrice callback is not registered");
  const long double price = host.hostPrice(fuel.empty() ? nullptr : fuel.c_str(), 0);
  long double discount = 0;
  long double discountLitres = 0;
  const bool paidBasePrice = std::fabs(price * volume - amount) < 0.01L ||
                             std::fabs(DivideOrZero(amount, price) - volume) < 0.01L;
  if (!paidBasePrice && price != 0 && volume != 0) {
    discount = 1 - amount / volume / price;
    discount = static_cast<long double>(std::llrintl(discount * 10000)) / 10000;
    discountLitres = (price * volume - amount) / price;
  }
  SaleRecord sale;
  sale.code = code;
  sale.params = params;
  sale.fuel = fuel;
  sale.volume = volume;
  sale.discountLitres = discountLitres;
  sale.amount = amount;
  sale.text = Format("%1.1f", {discount * 100}) + "%";
  sale.ka = ka;
  RecordSale(state, sale);
}

}  // namespace

std::string SaleRecordStem(int32_t code, const Variant& params, const std::string& fuel,
                           long double level, const std::string& text, bool ka) {
  std::string name = "BS_" + IntToStr(code) + "_";
  if (!params.IsNull()) {
    const Variant& subType = params[0];
    if (!subType.IsString())
      throw Exception(std::string("The sale sub-type must be text, not ") + subType.TypeName());
    if (subType.StringRef() != kAllText) name += subType.StringRef() + "_";
  }
  name += fuel + "_" + FloatToStr(level) + "_" + text + "_" + (ka ? "True" : "False") + "_";
  return name;
}

std::optional<double> ReadTotalValue(platform::RegistryKey& key, const std::string& name) {
  const auto value = key.Read(name);
  if (!value || value->type != platform::kRegBinary || value->data.size() != sizeof(double))
    return std::nullopt;
  double number = 0;
  std::memcpy(&number, value->data.data(), sizeof number);
  return number;
}

platform::RegistryValue TotalValue(double value) {
  platform::RegistryValue stored;
  stored.type = platform::kRegBinary;
  stored.data.assign(reinterpret_cast<const char*>(&value), sizeof value);
  return stored;
}

SaleTotals ReadSaleTotals(platform::RegistryKey& key, int32_t code, const Variant& params,
                          const std::string& fuel, long double level, const std::string& text,
                          bool ka) {
  const std::string stem = SaleRecordStem(code, params, fuel, level, text, ka);
  const auto sold = ReadTotalValue(key, stem + "A");
  const auto discountLitres = ReadTotalValue(key, stem + "B");
  const auto money = ReadTotalValue(key, stem + "C");
  if (!sold || !discountLitres || !money) return {};
  return {*sold, *discountLitres, *money};
}

void RecordSale(ModuleState& state, const SaleRecord& sale) {
  platform::RegistryKey& key = RegistryKeyOf(state);
  const SaleTotals previous =
      ReadSaleTotals(key, sale.code, sale.params, sale.fuel, sale.level, sale.text, sale.ka);
  const std::string stem =
      SaleRecordStem(sale.code, sale.params, sale.fuel, sale.level, sale.text, sale.ka);
  key.WriteBatch({
      {stem + "A", TotalValue(static_cast<double>(previous.sold + sale.volume))},
      {stem + "B", TotalValue(static_cast<double>(previous.discountLitres + sale.discountLitres))},
      {stem + "C", TotalValue(static_cast<double>(previous.money + sale.amount))},
  });
}

void SaveSale(ModuleState& state, int32_t code, const std::string& fuel, uint8_t kaArg,
              long double volume, long double quantity, long double amount,
              const Variant& params) {
  const Variant answer = state.context.Request(kRequestKaFlag, kaArg);
  const bool ka = answer.IsBoolean() && answer.ToBool();
  switch (Catalogue(state).FindByCode(code).m_Kind) {
    case pkRules:
    case pkRulesWithSubtypes:
      state.currentRules.SaveDscInfo(code, fuel, volume, quantity, amount, params, ka,
                                     [&state](const SaleRecord& sale) { RecordSale(state, sale); });
      break;
    case pkOwnPrice:
      SaveOwnPriceSale(state, code, fuel, volume, amount, params, ka);
      break;
    default:
      break;
  }
}

}  // namespace velnor
