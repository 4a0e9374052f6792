#include "engine/sub_payment_names.h"

#include <string>
#include <vector>

#include "platform/database.h"

namespace velnor {

Variant LoadSubPaymentNames(int32_t code) {
  std::string sql;
  switch (code % 100) {
    case 4:
      sql = "SELECT Name FROM vdContractor WHERE IsDelete=False and VidOplat = ";
      break;
    case 8:
      sql = "SELECT DISTINCT Name FROM OrgDog WHERE VidOplat = ";
      break;
    default:  // no other payment type keeps sub-types in the database
      return Variant::Array(0, -1);
  }
  sql += std::to_string(code);
  const std::vector<platform::Row> rows = platform::OpenDatabaseAlias("azs")->Query(sql);
  Variant names = Variant::Array(0, static_cast<int>(rows.size()) - 1);
  for (size_t i = 0; i < rows.size(); ++i) {
    const Variant& name = rows[i].at(0);
    // A name the database leaves NULL reads as an empty text, as a field does.
    names[static_cast<int>(i)] = name.IsNull() ? Variant("") : Variant(name.ToString());
  }
  return names;
}

}  // namespace velnor
