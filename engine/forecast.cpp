// SPDX-License-Identifier: MIT
#include "engine/forecast.h"

#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include "engine/sale_queries.h"
#include "platform/message_box.h"
#include "support/payment_catalogue.h"
#include "support/rounding.h"
#include "velnor7/exception.h"
#include "velnor7/numtext.h"

namespace velnor {

namespace {

// `value` in whole units of 10^-decimals (kopecks: 2, millilitres: 3), halves
// away from zero: RoundN's bias on the magnitude, the sign kept.
int64_t WholeUnits(long double value, int8_t decimals) {
  const int64_t units =
      std::llroundl(RoundN(decimals, std::fabs(value)) * std::pow(10.0L, decimals));
  return value < 0 ? -units : units;
}
int64_t Kopecks(long double money) {
  try {
    return WholeUnits(money, 2);
  } catch (const Exception&) {
    throw Exception("сумма " + FloatToStr(money) + " не помещается в 64-битный счёт копеек");
  }
}

// Collects the boxes the rule matching shows during a replay, one note per
// distinct text, and answers each with its default button.
class BoxCollector : public platform::MessageBoxer {
public:
  BoxCollector() : previous_(platform::SetMessageBoxer(this)) {}
  ~BoxCollector() override { platform::SetMessageBoxer(previous_); }
  BoxCollector(const BoxCollector&) = delete;
  BoxCollector& operator=(const BoxCollector&) = delete;

  platform::MbResult Show(const platform::MessageBoxRequest& request) override {
    auto [at, fresh] = counts_.try_emplace(request.text, 0);
    if (fresh) order_.push_back(request.text);
    ++at->second;
    return platform::DefaultAnswer(request);
  }

  std::vector<std::string> Notes() const {
    std::vector<std::string> notes;
    for (const std::string& text : order_)
      notes.push_back(text + " (раз: " + IntToStr(counts_.at(text)) + ")");
    return notes;
  }

private:
  platform::MessageBoxer* previous_;
  std::map<std::string, int64_t> counts_;
  std::vector<std::string> order_;
};

// The discount of one sale under `rules`, in kopecks, at the moment the
// context's test clock shows.
int64_t DiscountKopecks(const CDiscountList& rules, const JournalSale& sale, const Variant& params,
                        long double basePrice) {
  // An own-price payment type of a host without the own-price callback has no
  // price to measure: its sales count at the base price.
  const HostContext& host = rules.Host();
  if (!host.hostOwnPrice && host.Catalogue().FindByCode(sale.code).m_Kind == pkOwnPrice)
    return 0;
  const long double price = SalePrice(rules, sale.code, 0, sale.fuel, sale.quantity, params);
  const long double bonus =
      SaleBonus(rules, sale.code, sale.code % 100, sale.fuel, sale.quantity, params);
  return Kopecks(sale.litres * (basePrice - price) + bonus * basePrice);
}

}  // namespace

namespace {

// Sums of 64-bit counts: a journal of sales each within the engine's limits
// can still add up past them.
void AddTo(int64_t& sum, int64_t value) {
  if (__builtin_add_overflow(sum, value, &sum))
    throw Exception("итоги прогноза не помещаются в 64-битные счета копеек и миллилитров");
}

}  // namespace

void ForecastFigures::Add(const ForecastFigures& other) {
  ForecastFigures sum = *this;
  AddTo(sum.sales, other.sales);
  AddTo(sum.millilitres, other.millilitres);
  AddTo(sum.baseMoney, other.baseMoney);
  AddTo(sum.discountNow, other.discountNow);
  AddTo(sum.discountNew, other.discountNew);
  *this = sum;
}

Forecast MakeForecast(const SalesJournal& journal, const CDiscountList& current,
                      const CDiscountList& fresh) {
  std::map<std::pair<int32_t, std::string>, ForecastFigures> byFuel;
  std::map<int32_t, ForecastFigures> byPayment;
  Forecast forecast;
  BoxCollector boxes;
  {
    TestClockScope currentClock(current.Host());
    TestClockScope freshClock(fresh.Host());
    for (const JournalSale& sale : journal.sales) {
      try {
        currentClock.Set(sale.moment);
        freshClock.Set(sale.moment);
        const Variant params =
            sale.subType.empty() ? Variant::Null() : Variant::ArrayOf({Variant(sale.subType)});
        const long double basePrice = current.FuelPrice(sale.fuel);
        ForecastFigures figures;
        figures.sales = 1;
        figures.millilitres = WholeUnits(sale.litres, 3);
        figures.baseMoney = Kopecks(sale.litres * basePrice);
        figures.discountNow = DiscountKopecks(current, sale, params, basePrice);
        figures.discountNew = DiscountKopecks(fresh, sale, params, basePrice);
        byFuel[{sale.code, sale.fuel}].Add(figures);
        byPayment[sale.code].Add(figures);
        forecast.total.Add(figures);
      } catch (const std::exception& e) {
        throw Exception(journal.Place(sale.line) + ": " + e.what());
      }
    }
  }
  // A code is named after its first host payment list entry: the payment
  // type the rule matching finds for it.
  const HostContext& host = current.Host();
  const auto name = [&host](int32_t code) {
    if (!host.catalogue) return std::string();
    const std::optional<int> position = host.PaymentPosition(code);
    const CPayment& catalogue = *host.catalogue;
    return position && *position < catalogue.Count()
               ? catalogue.Items()[static_cast<size_t>(*position)].m_Name
               : catalogue.DefaultItem().m_Name;
  };
  for (const auto& [key, figures] : byFuel)
    forecast.rows.push_back({key.first, name(key.first), key.second, figures});
  for (const auto& [code, figures] : byPayment)
    forecast.payments.push_back({code, name(code), std::string(), figures});
  forecast.notes = boxes.Notes();
  return forecast;
}

const std::vector<std::string>& ForecastColumnTitles() {
  static const std::vector<std::string> titles = {
      "Код",    "Вид оплаты",      "ГСМ",           "Продаж",
      "Литры",  "По базовой цене", "Скидка сейчас", "Скидка с новыми правилами",
      "Разница"};
  return titles;
}

std::string RoublesText(int64_t kopecks, int decimals) {
  return FormatFixed(kopecks / 100.0L, decimals, 0, true);
}

namespace {

std::vector<std::string> FigureCells(const ForecastFigures& f) {
  return {IntToStr(f.sales),          FormatFixed(f.millilitres / 1000.0L, 2),
          RoublesText(f.baseMoney),   RoublesText(f.discountNow),
          RoublesText(f.discountNew), RoublesText(f.Difference())};
}

}  // namespace

std::vector<std::string> ForecastCells(const ForecastRow& row) {
  std::vector<std::string> cells = {IntToStr(row.code), row.payment, row.fuel};
  for (std::string& cell : FigureCells(row.figures)) cells.push_back(std::move(cell));
  return cells;
}

std::vector<std::string> ForecastTotalCells(const ForecastFigures& total) {
  std::vector<std::string> cells = {"", "Итого", ""};
  for (std::string& cell : FigureCells(total)) cells.push_back(std::move(cell));
  return cells;
}

}  // namespace velnor
