// SPDX-License-Identifier: MIT
#include "engine/sub_payment_names.h"

#include <string>
#include <vector>

#include "platform/database.h"
#include "support/host_context.h"
#include "support/payment_catalogue.h"

namespace velnor {
namespace {

std::vector<std::string> Texts(const Variant& names) {
  std::vector<std::string> texts;
  // A value that is not an array, such as a Null host answer, yields an empty list rather than
  // raising.
  if (!names.IsArray()) return texts;
  for (const Variant& name : names.Elements()) texts.push_back(name.ToString());
  return texts;
}

}  // namespace

Variant LoadSubPaymentNames(int32_t code) {
  const char* sql = nullptr;
  // The base code picks the table, while the full code is the query's parameter. For example, 104
  // reads contractors whose VidOplat is 104. A negative code leaves a negative remainder and falls
  // to the default.
  switch (code % 100) {
    case 4:
      sql = "SELECT Name FROM vdContractor WHERE IsDelete=False and VidOplat = $1";
      break;
    case 8:
      sql = "SELECT DISTINCT Name FROM OrgDog WHERE VidOplat = $1";
      break;
    default:  // no other payment type keeps sub-types in the database
      return Variant::Array(0, -1);
  }
  const std::vector<platform::Row> rows = platform::OpenDatabaseAlias("azs")->Query(sql, {Variant(code)});
  Variant names = Variant::Array(0, static_cast<int>(rows.size()) - 1);
  for (size_t i = 0; i < rows.size(); ++i) {
    const Variant& name = rows[i].at(0);
    // A name the database leaves NULL reads as an empty text, as a field does.
    names[static_cast<int>(i)] = name.IsNull() ? Variant("") : Variant(name.ToString());
  }
  return names;
}

bool HasSubPayments(const CPaymentItem& item, SubPaymentKind kind) {
  // kReported trusts the kind the host reported for this item; kBaseCode uses the fixed kind of
  // its code.
  if (kind == SubPaymentKind::kReported) return item.m_Kind == pkRulesWithSubtypes;
  return TableKind(item.m_Code) == pkRulesWithSubtypes;
}

std::optional<std::vector<std::string>> SubPaymentNames(const HostContext& host, int32_t code,
                                                        const SubPaymentPolicy& policy) {
  // With no request callback, or in office mode, the host is never asked.
  if (host.hostRequest == nullptr || host.officeMode) return Texts(LoadSubPaymentNames(code));
  const Variant answer = host.Request(kRequestSubTypes, code);
  // Under kNoNames, a Null answer gives an empty list, never std::nullopt.
  if (!answer.IsNull() || policy.hostWithoutNames == HostWithoutNames::kNoNames)
    return Texts(answer);
  const Variant stored = LoadSubPaymentNames(code);
  // A high bound below the low bound marks the empty array. Only here do both sources agree on
  // having no names.
  if (stored.HighBound() < stored.LowBound()) return std::nullopt;
  return Texts(stored);
}

}  // namespace velnor
