// SPDX-License-Identifier: MIT
// The sales forecast: what a journal's sales would have been given under the
// rules in force and under a new configuration. Each sale is replayed at its
// own moment through the queries a cash desk asks (sale_queries.h), once per
// rule list; nothing is recorded.
//
// Discount of one sale under a rule list, in kopecks:
//   litres x (P0 - price) + bonus x P0
// where P0 is the base price (HostPrice(fuel, 0), 1.0 without the callback),
// price the price per litre the price query gives (rounded to 2 decimals, as
// a desk asks it: sub-type as the only parameter, own-price argument 0) and
// bonus the bonus litres the bonus query gives; both queries are asked with
// the sale's threshold quantity. Money at the base price is litres x P0. Each
// is rounded per sale to whole kopecks, halves away from zero (RoundN), before
// it is summed. A price above the base price gives a negative discount; an
// own-price payment type (kind 1) of a host without the own-price callback
// has no price to measure and no discount.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/discount_list.h"
#include "engine/sales_journal.h"

namespace velnor {

struct ForecastFigures {
  int64_t sales = 0;
  int64_t millilitres = 0;  // litres dispensed, each sale to 3 decimals
  int64_t baseMoney = 0;    // kopecks at the base price
  int64_t discountNow = 0;  // kopecks under the rules in force
  int64_t discountNew = 0;  // kopecks under the new configuration
  int64_t Difference() const { return discountNew - discountNow; }

  void Add(const ForecastFigures& other);
};

struct ForecastRow {
  int32_t code = 0;
  std::string payment;  // the catalogue's name of the code's first host
                        // payment list entry, as the rules find it (CP1251)
  std::string fuel;     // CP1251; empty in the rows per payment type
  ForecastFigures figures;
};

struct Forecast {
  std::vector<ForecastRow> rows;      // per payment code and fuel, by code, then fuel
  std::vector<ForecastRow> payments;  // per payment code, by code
  ForecastFigures total;
  // What the rule matching would have shown in message boxes during the
  // replay, once each, with the number of sales that met it (CP1251).
  std::vector<std::string> notes;
};

// Replays the sales of `journal` under `current` and `fresh`. The lists may
// share a host context; the context(s) must hold the payment catalogue and
// the callbacks. While it runs, the contexts judge sales at each sale's
// moment (their test clock, restored afterwards) and message boxes are
// collected into the notes instead of being shown. A failing host callback, a
// bad parameter, money past a 64-bit count of kopecks or totals past 64 bits
// raise velnor::Exception "NAME:LINE: what is wrong" (CP1251) naming the
// sale's place in the journal.
Forecast MakeForecast(const SalesJournal& journal, const CDiscountList& current,
                      const CDiscountList& fresh);

// The forecast's table as text, for every display of it (CP1251): the column
// titles, the cells of one row and of the total line.
const std::vector<std::string>& ForecastColumnTitles();
std::vector<std::string> ForecastCells(const ForecastRow& row);
std::vector<std::string> ForecastTotalCells(const ForecastFigures& total);

// Kopecks as roubles with `decimals` decimals (rounded half away from zero),
// thousands grouped with the no-break space ("-1 234.50"; CP1251): the money
// of every display of a forecast, its table and its chart.
std::string RoublesText(int64_t kopecks, int decimals = 2);

}  // namespace velnor
