#include "bench/bench_host.h"

#include <algorithm>
#include <sstream>

#include "bench/rule_sets.h"
#include "support/payment_catalogue.h"

namespace velnor::bench {
namespace {

class PaymentList : public HostPaymentList {
public:
  int Count() const override { return kPaymentTypes; }
  int32_t Code(int index) const override { return index; }
  std::string Name(int index) const override { return "Оплата " + std::to_string(index); }
};

PaymentList& Payments() {
  static PaymentList list;
  return list;
}

Variant ArrayOfCount(int count) { return Variant::Array(0, count - 1); }

const char* const kBonusFields[] = {"SmenaNum", "VidOpl", "SubVidOpl", "GSM",   "Porog", "NameBonus",
                                    "KA",       "Price",  "ProdanoL",  "BonusL", "Summa"};

}  // namespace

long double HostPriceProc(const char*, uint8_t) { return kBasePrice; }

void HostRequestProc(Variant* answer, int32_t request, int32_t) {
  switch (request) {
    case kRequestPaymentList:
      *answer = Variant(static_cast<int64_t>(reinterpret_cast<intptr_t>(&Payments())));
      break;
    case kRequestPaymentNames: {
      Variant names = ArrayOfCount(kPaymentTypes);
      for (int i = 0; i < kPaymentTypes; ++i) names[i] = Variant("&" + Payments().Name(i));
      *answer = names;
      break;
    }
    case kRequestPaymentKinds: {
      Variant kinds = ArrayOfCount(kPaymentTypes);
      for (int i = 0; i < kPaymentTypes; ++i) kinds[i] = Variant(static_cast<int32_t>(PaymentKindTable[i]));
      *answer = kinds;
      break;
    }
    case kRequestFuelNames: {
      Variant fuels = ArrayOfCount(5);
      for (int i = 0; i < 5; ++i) fuels[i] = Variant(kFuels[i]);
      *answer = fuels;
      break;
    }
    case kRequestKaFlag:
    case kRequestMergeBonus:
      *answer = Variant(false);
      break;
    default:
      break;
  }
}

MemoryDataSet::MemoryDataSet() {
  for (const char* name : kBonusFields) fields_.emplace_back(*this, fields_.size(), name);
}

void MemoryDataSet::Clear() {
  rows_.clear();
  current_ = 0;
  editing_ = false;
}

HostField* MemoryDataSet::FindField(const std::string& name) {
  for (Field& field : fields_) {
    if (field.Name() == name) return &field;
  }
  return nullptr;
}

HostField& MemoryDataSet::FieldByName(const std::string& name) {
  if (HostField* field = FindField(name)) return *field;
  throw Exception("The bonus table has no field " + name);
}

bool MemoryDataSet::Locate(const std::string& keyFields, const Variant& keyValues) {
  std::vector<size_t> columns;
  std::istringstream names(keyFields);
  for (std::string name; std::getline(names, name, ';');) {
    auto field = std::find_if(fields_.begin(), fields_.end(),
                              [&](const Field& f) { return f.Name() == name; });
    if (field == fields_.end()) throw Exception("The bonus table has no field " + name);
    columns.push_back(static_cast<size_t>(field - fields_.begin()));
  }
  for (size_t row = 0; row < rows_.size(); ++row) {
    bool same = true;
    for (size_t k = 0; k < columns.size() && same; ++k)
      same = VarEquals(rows_[row][columns[k]], keyValues[static_cast<int>(k)]);
    if (same) {
      current_ = row;
      return true;
    }
  }
  return false;
}

void MemoryDataSet::Edit() {
  if (rows_.empty()) throw Exception("The bonus table has no current row");
  editing_ = true;
}

void MemoryDataSet::Insert() {
  rows_.emplace_back(fields_.size());
  current_ = rows_.size() - 1;
  editing_ = true;
}

void MemoryDataSet::Post() {
  if (!editing_) throw Exception("The bonus table is not being edited");
  editing_ = false;
}

const Variant& MemoryDataSet::Value(size_t column) const {
  if (rows_.empty()) throw Exception("The bonus table has no current row");
  return rows_[current_][column];
}

Variant& MemoryDataSet::Cell(size_t column) {
  if (!editing_) throw Exception("The bonus table is not being edited");
  return rows_[current_][column];
}

}  // namespace velnor::bench
