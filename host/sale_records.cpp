// SPDX-License-Identifier: MIT
// Sale records: the exports SaveDscInfoEx2/Ex3 and the record writer.

#include "host/sale_records.h"

#include <cmath>

#include "engine/record_name.h"
#include "engine/record_values.h"
#include "host/module_api.h"
#include "support/arithmetic.h"
#include "velnor7/currency.h"
#include "velnor7/exception.h"
#include "velnor7/format.h"
#include "velnor7/numtext.h"

namespace velnor {
namespace {

// Checked before any registry work, so a NaN or infinite amount raises here and never enters a
// stored total.
void CheckFinite(const char* what, long double amount) {
  if (!std::isfinite(amount))
    throw Exception(std::string("The sale cannot be recorded: its ") + what + " (" + FloatToStr(amount) +
                    ") is not a finite number");
}

// The total as stored, a double; raises when it would not be finite.
double NewTotal(const char* what, double previous, long double amount) {
  // The sum is narrowed to a double, the type it is stored in; the narrowing can overflow to
  // infinity, and that case is refused too.
  const double total = static_cast<double>(previous + amount);
  if (!std::isfinite(total))
    throw Exception(std::string("The sale cannot be recorded: the record's ") + what +
                    " would exceed the largest number a total can hold");
  return total;
}

// A "_" in the sub-type or the fuel is read back with the host's fuel
// names; a sale whose name would read back as another key is refused
// rather than booked under the wrong fuel or sub-type.
void CheckReadsBack(const ModuleState& state, const RecordKey& key) {
  // A key with no "_" always reads back as itself, so the host is asked for nothing.
  if (key.subType.find('_') == std::string::npos && key.fuel.find('_') == std::string::npos) return;
  const std::string name = RecordStem(key) + kSoldValue;
  // The host's fuel names are requested on every such sale; if that request raises, the sale is
  // refused.
  const RecordKey read = ParseRecordName(name, [&state] { return state.context.RequestFuelNames(); });
  if (read.subType != key.subType || read.fuel != key.fuel)
    throw Exception("The sale cannot be recorded: its record name " + name +
                    " would read back as sub-type \"" + read.subType + "\" and fuel \"" + read.fuel +
                    "\"; the host's fuel names do not tell them apart");
}

// A sale the host priced itself: the discount is measured against the base
// price. A sale of no litres or at no base price has no discount.
void SaveOwnPriceSale(ModuleState& state, int32_t code, const std::string& fuel, long double volume,
                      long double amount, const Variant& params, bool ka) {
  const HostContext& host = state.context;
  if (!host.hostPrice) throw Exception("HostPrice callback is not registered");
  // An empty fuel reaches the host's price callback as a null pointer.
  const long double price = host.hostPrice(fuel.empty() ? nullptr : fuel.c_str(), 0);
  long double discount = 0;
  long double discountLitres = 0;
  // The sale counts as made at the base price when the money is within 0.01 of price times litres,
  // or the litres the money buys are within 0.01 of the volume.
  const bool paidBasePrice = std::fabs(price * volume - amount) < 0.01L ||
                             std::fabs(DivideOrZero(amount, price) - volume) < 0.01L;
  // Example: price 50, volume 10, amount 495. Neither test passes (500 − 495 = 5, and 495 / 50 =
  // 9.9), so the discount is 1 − 495/10/50 = 0.01 and the discount litres are 5/50 = 0.1. A zero
  // price or volume keeps both at 0 and avoids a division by zero.
  if (!paidBasePrice && price != 0 && volume != 0) {
    discount = 1 - amount / volume / price;
    // The discount is rounded to four decimals, that is, hundredths of a percent.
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
  // In the example above this gives "1.0%".
  sale.text = Format("%1.1f", {discount * 100}) + "%";
  sale.ka = ka;
  RecordSale(state, sale);
}

}  // namespace

// A missing key is explained by the open failure when there was one; otherwise the Init did not
// load the rule file.
platform::RegistryKey& RegistryKeyOf(const ModuleState& state) {
  if (state.registryKey) return *state.registryKey;
  if (!state.registryError.empty())
    throw Exception("Sale totals cannot be kept: the registry store could not be opened: " +
                    state.registryError);
  throw Exception(
      "Sale totals are kept only when the rules come from the rule file (Init with LoadFile true)");
}

SaleTotals ReadSaleTotals(platform::RegistryValues& values, const std::string& stem) {
  const auto sold = TotalOf(values.Read(stem + kSoldValue));
  const auto discountLitres = TotalOf(values.Read(stem + kDiscountLitresValue));
  const auto money = TotalOf(values.Read(stem + kMoneyValue));
  // If any of the three values is missing or malformed, the record reads as all zeros. The next
  // sale then starts it afresh and writes all three values.
  if (!sold || !discountLitres || !money) return {};
  return {*sold, *discountLitres, *money};
}

void RecordSale(ModuleState& state, const SaleRecord& sale) {
  platform::RegistryKey& registry = RegistryKeyOf(state);
  CheckFinite("litres", sale.volume);
  CheckFinite("discount litres", sale.discountLitres);
  CheckFinite("money", sale.amount);
  const RecordKey key = SaleRecordKey(sale);
  CheckReadsBack(state, key);
  const std::string stem = RecordStem(key);
  // Every check that can raise runs before the three writes, so a refused sale leaves the record
  // as it was.
  registry.Update([&](platform::RegistryValues& values) {
    const SaleTotals previous = ReadSaleTotals(values, stem);
    const SaleTotals next{
        NewTotal("litres", previous.sold, sale.volume),
        NewTotal("discount litres", previous.discountLitres, sale.discountLitres),
        NewTotal("money", previous.money, sale.amount),
    };
    // The bonus table keeps the money as currency: a total beyond its range
    // could never be transferred.
    try {
      // The conversion serves only as a range check, and its result is discarded.
      Currency::FromDouble(next.money);
    } catch (const Exception&) {
      throw Exception("The sale cannot be recorded: the record's money would exceed the largest "
                      "amount the bonus table can hold");
    }
    values.Write(stem + kSoldValue, TotalValue(next.sold));
    values.Write(stem + kDiscountLitresValue, TotalValue(next.discountLitres));
    values.Write(stem + kMoneyValue, TotalValue(next.money));
  });
}

void SaveSale(ModuleState& state, int32_t code, const std::string& fuel, uint8_t kaArg,
              long double volume, long double quantity, long double amount,
              const Variant& params) {
  // KA is set only when the host answers with a Boolean true; any other answer counts as false.
  const Variant answer = state.context.Request(kRequestKaFlag, kaArg);
  const bool ka = answer.IsBoolean() && answer.ToBool();
  switch (Catalogue(state).FindByCode(code).m_Kind) {
    case pkRules:
    case pkRulesWithSubtypes:
      // The rules engine builds this sale's records and passes each one to RecordSale.
      state.currentRules.SaveDscInfo(code, fuel, volume, quantity, amount, params, ka,
                                     [&state](const SaleRecord& sale) { RecordSale(state, sale); });
      break;
    case pkOwnPrice:
      SaveOwnPriceSale(state, code, fuel, volume, amount, params, ka);
      break;
    // Codes of any other kind record nothing and raise nothing.
    default:
      break;
  }
}

}  // namespace velnor
