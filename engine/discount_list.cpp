// SPDX-License-Identifier: MIT
#include "engine/discount_list.h"

#include <utility>

#include "engine/texts.h"
#include "platform/message_box.h"
#include "velnor7/exception.h"

namespace velnor {

const CDiscount* CDiscountList::Get(int index) const {
  // Negative and too-large positions both raise, which lets Delete and Store use Get purely as a
  // bounds check.
  if (index < 0 || index >= Count())
    throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  return m_Discount[static_cast<size_t>(index)].get();
}

int CDiscountList::IndexOf(const CDiscount* rule) const {
  for (int i = 0; i < Count(); ++i) {
    if (m_Discount[static_cast<size_t>(i)].get() == rule) return i;
  }
  return -1;
}

void CDiscountList::Delete(int index) {
  std::as_const(*this).Get(index);  // raises for a position outside the list
  // Counted before erasing so the next query rebuilds the index; when Get raised, nothing is
  // counted or removed.
  Changed();
  m_Discount.erase(m_Discount.begin() + index);
}

CDiscountList::StoreResult CDiscountList::Store(std::unique_ptr<CDiscount>& rule, int index) {
  try {
    // An index at or past Count raises here and becomes kStoreFailed below; a negative index
    // appends, so every listed rule is checked.
    if (index >= Count()) std::as_const(*this).Get(index);  // raises: nothing to replace there
    const CDiscount& fresh = *rule;
    for (int i = 0; i < Count(); ++i) {
      // The rule being replaced is skipped, so a rule never conflicts with its own old version.
      if (i == index) continue;
      const CDiscount& old = *m_Discount[static_cast<size_t>(i)];
      if (old.m_Payment == fresh.m_Payment && old.m_Gsm == fresh.m_Gsm &&
          VarEquals(old.SubType().Value(), fresh.SubType().Value()) && old.Overlaps(fresh))
        return kConflict;
    }
    Changed();
    if (index < 0) {
      m_Discount.push_back(std::move(rule));
    } else {
      m_Discount[static_cast<size_t>(index)] = std::move(rule);
    }
    return kStored;
  } catch (const std::exception&) {
    return kStoreFailed;
  }
}

CDiscount& CDiscountList::Append(std::unique_ptr<CDiscount> rule) {
  Changed();
  m_Discount.push_back(std::move(rule));
  return *m_Discount.back();
}

void CDiscountList::Sort() {
  Changed();
  try {
    for (const auto& rule : m_Discount) rule->SortItems();
    for (size_t i = 0; i < m_Discount.size(); ++i) {
      size_t smallest = i;
      for (size_t j = i + 1; j < m_Discount.size(); ++j) {
        // Strict < keeps the first smallest, yet swaps can reorder equal payments: [A(2), B(2),
        // C(1)] becomes [C, B, A].
        if (m_Discount[j]->m_Payment < m_Discount[smallest]->m_Payment) smallest = j;
      }
      if (smallest != i) std::swap(m_Discount[i], m_Discount[smallest]);
    }
  } catch (const std::exception& e) {
    // The box is shown and the list may stay partly sorted.
    platform::ShowMessageBox(std::string("Произошла ошибка при сортировке m_Discount: ") + e.what(),
                             "");
  }
}

bool CDiscountList::FillFuelNames(std::vector<std::string>& strings) const {
  strings.clear();
  strings.push_back(kAllText);
  if (!host_.hostRequest) return false;
  const Variant names = host_.Request(kRequestFuelNames, 0);
  // A non-array answer is reported yet still returns true, leaving only "ВСЕ" in the list.
  if (!names.IsArray()) {
    platform::ShowMessageBox("Непрочитанны данные о видах ГСМ!", kBoxCaption);
    return true;
  }
  for (const Variant& name : names.Elements()) strings.push_back(name.ToString());
  return true;
}

}  // namespace velnor
