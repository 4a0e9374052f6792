// SPDX-License-Identifier: MIT
// A list of discount rules in a significant order: the tie-break of rule
// matching, the numbering of the rule file's sections and the display order.
// The list owns its rules; the CDiscount pointers it hands out are identity
// handles ("cells") that stay valid while the rule is in the list.
//
// Matching goes through an index over the rules, built on the first query
// after a change. Every way to change the list or a listed rule passes through
// a non-const member (Append and the non-const Get hand out a rule to change
// in place), and each such call counts as a change. A rule changed through a
// pointer kept across a later query is not seen by that index: change it
// through a fresh Get, or replace it with Store.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/discount.h"
#include "engine/rule_index.h"
#include "platform/ini_file.h"
#include "support/host_context.h"

namespace velnor {

class CDiscountList {
public:
  // Bounds on the counts a rule file may claim, far above any station; a
  // larger count stops the load with an error.
  static constexpr int64_t kMaxRules = 100000;
  static constexpr int64_t kMaxRowsPerRule = 10000;

  // Results of Store.
  enum StoreResult { kStored = 0, kConflict = 1, kStoreFailed = 2 };

  // The host context supplies callbacks, the payment list and catalogue, and
  // the moment of matching; it must outlive the list.
  explicit CDiscountList(HostContext& host) : host_(host) {}
  CDiscountList(const CDiscountList&) = delete;
  CDiscountList& operator=(const CDiscountList&) = delete;

  HostContext& Host() const { return host_; }

  int Count() const { return static_cast<int>(m_Discount.size()); }
  // The rule at a position; raises for a position outside the list. The
  // non-const form hands the rule out to be changed and counts as a change.
  const CDiscount* Get(int index) const;
  CDiscount* Get(int index) {
    Changed();
    return const_cast<CDiscount*>(std::as_const(*this).Get(index));
  }
  // The rules in list order.
  const std::vector<std::unique_ptr<CDiscount>>& Rules() const { return m_Discount; }
  // The first position holding that very rule (identity, not equal
  // contents), or -1.
  int IndexOf(const CDiscount* rule) const;
  // Destroys the rule at a position; raises for a position outside the list.
  void Delete(int index);
  // Appends (index < 0) or replaces the rule at `index`, unless another
  // rule of the same payment, fuel and sub-type overlaps it. On kStored the
  // list takes the rule; otherwise `rule` stays with the caller, unchanged.
  StoreResult Store(std::unique_ptr<CDiscount>& rule, int index);
  // Appends a rule unchecked (loaders).
  CDiscount& Append(std::unique_ptr<CDiscount> rule);
  // Removes every rule.
  void Clear() {
    Changed();
    m_Discount.clear();
  }
  // Rules by payment position and each rule's rows by level, both by the
  // selection sort whose swaps decide the order of equal payments.
  void Sort();
  // "ВСЕ" followed by the host's fuel grade names (request 22). False when
  // no request callback is registered.
  bool FillFuelNames(std::vector<std::string>& strings) const;

  // Matching and calculation for a sale at the host context's moment.
  // The best rule for a payment code, fuel and sub-type: highest score, ties
  // to the earlier rule. Failures are shown in a box; the answer is then the
  // best rule found so far in list order (nothing for an unknown payment
  // code). May build the index: one thread at a time, as for every member.
  const CDiscount* FindRule(int32_t paymentCode, const std::string& fuel,
                            const Variant& params) const;
  // The same answer, boxes and order of boxes by testing every rule in list
  // order: the reference the index is held to.
  const CDiscount* FindRuleByScan(int32_t paymentCode, const std::string& fuel,
                                  const Variant& params) const;
  // The row of the best rule that applies to the quantity, or nullptr.
  const CDiscountItem* FindItem(int32_t paymentCode, const std::string& fuel,
                                long double quantity, const Variant& params) const;
  // The base price: HostPrice(fuel, 0), or 1.0 without a price callback.
  long double FuelPrice(const std::string& fuel) const;
  // Price per litre after the best rule's discount (unrounded for a row).
  long double GetPrice(int32_t paymentCode, const std::string& fuel, long double quantity,
                       const Variant& params) const;
  // Litres `amount` buys; a negative quantity stands for the amount.
  long double GetLitres(int32_t paymentCode, const std::string& fuel, long double amount,
                        const Variant& params, long double quantity) const;
  // Describes the discount a finished sale received and hands the record to
  // `record` (level 0 and an empty text when no rule or row applied).
  void SaveDscInfo(int32_t paymentCode, const std::string& fuel, long double volume,
                   long double quantity, long double amount, const Variant& params, bool flag,
                   const SaleRecorder& record) const;

  // The rule file (INI). Each reports its failures in a message box and
  // stops there.
  void LoadFromFile(const std::string& fileName);
  // The rules of an existing rule file, read as LoadFromFile reads them, for
  // tools that must leave the file alone: creates and changes no file and
  // shows nothing. A missing or unreadable file and a failing load raise
  // velnor::Exception; the list is then empty.
  void ReadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName) const;
  // As SaveToFile, raising velnor::Exception instead of showing the failure;
  // the file is then as it was.
  void WriteToFile(const std::string& fileName) const;
  void ClearFile(const std::string& fileName) const;
  // The rule list in the host's Variant form, and back. Failures raise.
  Variant ToVariant() const;
  void FromVariant(const Variant& rules);

private:
  enum class Chooser { kIndex, kScan };
  const CDiscount* ChooseRule(int32_t paymentCode, const std::string& fuel, const Variant& params,
                              Chooser chooser) const;
  // The index of the rules as they are now.
  const RuleIndex& Index() const;
  void Changed() { ++version_; }
  void LoadRules(const std::filesystem::path& path);
  void ImportLegacy(const platform::IniFile& ini);
  void ImportContracts();

  HostContext& host_;
  std::vector<std::unique_ptr<CDiscount>> m_Discount;
  uint64_t version_ = 0;
  mutable uint64_t indexedVersion_ = UINT64_MAX;
  mutable RuleIndex index_;
};

}  // namespace velnor
