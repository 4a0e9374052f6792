// SPDX-License-Identifier: MIT
// The rule list a host hands over as a Variant (Init without the rule file,
// CDiscountList::FromVariant) on arbitrary Variant trees, decoded from the
// input (variant_encoding.h). A list that reads is then asked what a desk
// asks, at two moments and for several payment codes, fuels and sub-types:
// the rule index must choose as the scan of every rule does, with the same
// boxes; and the list's own Variant form must read back to the same form. A
// tree that is no rule list may only raise velnor::Exception; a crash, a
// sanitizer report or a broken property is a finding.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/discount.h"
#include "engine/discount_list.h"
#include "fuzz_station.h"
#include "variant_encoding.h"
#include "velnor7/exception.h"

namespace {

using velnor::CDiscountList;
using velnor::Variant;
using velnor::fuzzing::Fail;

// 2026-12-07 (a Monday) at 03:00 and at 14:30.
constexpr velnor::TDateTime kMoments[] = {46363.125, 46363.604166666664};
constexpr int32_t kCodes[] = {0, 3, 4, 8, 104, 1};
constexpr size_t kProbedRules = 4;

std::vector<velnor::platform::MessageBoxRequest> Boxes(velnor::fuzzing::Station& station) {
  auto boxes = station.boxes.Boxes();
  station.boxes.ClearBoxes();
  return boxes;
}

bool SameBoxes(const std::vector<velnor::platform::MessageBoxRequest>& a,
               const std::vector<velnor::platform::MessageBoxRequest>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].text != b[i].text || a[i].caption != b[i].caption) return false;
  return true;
}

// The index against the scan for one query.
void Probe(velnor::fuzzing::Station& station, const CDiscountList& rules, int32_t code,
           const std::string& fuel, const Variant& params) {
  station.boxes.ClearBoxes();
  const velnor::CDiscount* indexed = rules.FindRule(code, fuel, params);
  const auto indexBoxes = Boxes(station);
  const velnor::CDiscount* scanned = rules.FindRuleByScan(code, fuel, params);
  const auto scanBoxes = Boxes(station);
  if (indexed != scanned) Fail("rule_variant", "the index chose another rule than the scan");
  if (!SameBoxes(indexBoxes, scanBoxes)) Fail("rule_variant", "the index showed other boxes than the scan");
  try {
    rules.GetPrice(code, fuel, 25, params);
    rules.GetLitres(code, fuel, 1000, params, -1);
  } catch (const velnor::Exception&) {
    // a parameter the queries refuse is the host's fault, reported to it
  }
  station.boxes.ClearBoxes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static velnor::fuzzing::Station station;
  const Variant tree = velnor::fuzzing::DecodeVariant(velnor::fuzzing::Text(data, size));
  CDiscountList rules(station.host);
  try {
    rules.FromVariant(tree);
  } catch (const velnor::Exception&) {
    return 0;  // no rule list: Init reports it to the host
  }

  {
    velnor::TestClockScope clock(station.host);
    std::vector<std::string> fuels(std::begin(velnor::fuzzing::kFuels), std::end(velnor::fuzzing::kFuels));
    std::vector<Variant> params = {Variant::Null(), Variant::ArrayOf({Variant(velnor::fuzzing::kSubTypes[0])})};
    for (size_t i = 0; i < rules.Rules().size() && i < kProbedRules; ++i) {
      fuels.push_back(rules.Rules()[i]->m_Gsm);
      params.push_back(rules.Rules()[i]->m_Params);
    }
    for (const velnor::TDateTime moment : kMoments) {
      clock.Set(moment);
      for (const int32_t code : kCodes)
        for (const std::string& fuel : fuels)
          for (const Variant& param : params) Probe(station, rules, code, fuel, param);
    }
  }

  // The list's Variant form reads back to itself.
  Variant form;
  try {
    form = rules.ToVariant();
  } catch (const velnor::Exception&) {
    return 0;
  }
  CDiscountList again(station.host);
  again.FromVariant(form);
  if (velnor::fuzzing::EncodeVariant(again.ToVariant()) != velnor::fuzzing::EncodeVariant(form))
    Fail("rule_variant", "the list's Variant form does not read back to itself");
  return 0;
}
