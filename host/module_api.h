// SPDX-License-Identifier: MIT
// The exports' work, on the module state, with the payment code widened to
// 32 bits. exports.cpp binds each exported name to one of these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/module_state.h"

namespace velnor {

// The catalogue; raises before the first Init.
const CPayment& Catalogue(const ModuleState& state);

bool InitModule(ModuleState& state, bool loadFile, Variant* rules, int32_t mode,
                THostPrice priceProc, THostRequest requestProc);
void RegisterCallback(ModuleState& state, int32_t index, void* proc);

long double DiscountQuery(ModuleState& state, int32_t code, const std::string& fuel,
                          long double quantity, const Variant& params);
long double PriceQuery(ModuleState& state, int32_t code, uint8_t ownPriceArg,
                       const std::string& fuel, long double quantity, const Variant& params);
// Without a quantity the thresholds are compared with the amount.
long double LitreQuery(ModuleState& state, int32_t code, uint8_t ownPriceArg,
                       const std::string& fuel, long double amount,
                       std::optional<long double> quantity, const Variant& params);
// `baseCode` is the code the catalogue is asked with (code mod 100).
long double BonusQuery(ModuleState& state, int32_t code, int32_t baseCode,
                       const std::string& fuel, long double quantity, const Variant& params);

void SaveSale(ModuleState& state, int32_t code, const std::string& fuel, uint8_t kaArg,
              long double volume, long double quantity, long double amount,
              const Variant& params);
// Moves the sale totals into the host's bonus table (exactly once each, see
// bonus_table.cpp); a final call also applies the staged configuration.
// Raises one velnor::Exception at the end when any total stays in the
// registry or the registry store failed.
void TransferBonusTable(ModuleState& state, HostDataSet* dataSet, int32_t shift, bool final);

bool Configure(ModuleState& state, const std::string& currentFile, const std::string& newFile);
// Raises, leaving Dest as it was, when a Source to copy is missing or cannot
// be read whole, or when Dest cannot be written.
void CopyRuleFile(ModuleState& state, const std::string& source, const std::string& dest,
                  bool eraseOnly);
// A waiting "NewBonus.ini" ("IsUpdate" set in cnf.INI) replaces the rules of
// cnf.INI, the flag is cleared and the rules in force are reloaded. Without
// a readable "NewBonus.ini" nothing changes and the operator is told why.
void ApplyStagedConfiguration(ModuleState& state);

}  // namespace velnor
