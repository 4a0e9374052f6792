// SPDX-License-Identifier: MIT
#include "engine/bonus_rows.h"

#include <string>
#include <vector>

#include "velnor7/exception.h"


namespace velnor {

namespace {

constexpr char kTransferId[] = "TransferId";

}  // namespace

FuelPrice HostPriceOf(THostPrice hostPrice) {
  // hostPrice is captured by value and checked only when a price is asked for. An empty fuel is
  // passed to the host as a null pointer.
  return [hostPrice](const std::string& fuel) {
    if (!hostPrice) throw Exception("HostPrice callback is not registered");
    return Currency::FromDouble(hostPrice(fuel.empty() ? nullptr : fuel.c_str(), 0));
  };
}

bool BonusRows::Report(const RecordKey& key, const SaleTotals& totals, int32_t shift, bool merge) {
  const bool hasKa = dataSet_.FindField("KA") != nullptr;
  // Without merging, a key marked ka is refused (false) when the data set has a KA field.
  // Otherwise a new row is always added.
  if (!merge) {
    if (hasKa && key.ka) return false;
    Insert(key, totals, shift, {});
    return true;
  }
  // Rows are merged only when the data set has KA. Without KA, each call inserts a new row, even
  // one matching an existing row.
  if (hasKa && LocateRow(key, shift)) {
    // A successful Locate leaves the matching row current, and AddTo edits that row.
    AddTo(totals);
  } else {
    Insert(key, totals, shift, {});
  }
  return true;
}

void BonusRows::Insert(const PendingTransfer& entry) {
  // The transfer's figures become SaleTotals in the order sold, discount litres, money.
  Insert(entry.key, {entry.sold, entry.discountLitres, entry.money}, entry.shift, entry.transferId);
}

bool BonusRows::HasTransferIds() { return dataSet_.FindField(kTransferId) != nullptr; }

bool BonusRows::HoldsTransfer(const std::string& transferId) {
  return dataSet_.Locate(kTransferId, Variant::ArrayOf({transferId}));
}

bool BonusRows::HoldsRow(const PendingTransfer& entry) {
  // Field names and values are appended in step, so position n of the list names the field of
  // values[n]. With both SubVidOpl and KA there are 9 of each, and without them 7.
  std::string fields = "SmenaNum;VidOpl;";
  std::vector<Variant> values{entry.shift, entry.key.code};
  if (dataSet_.FindField("SubVidOpl")) {
    fields += "SubVidOpl;";
    values.emplace_back(entry.key.subType);
  }
  fields += "GSM;Porog;NameBonus;";
  values.insert(values.end(), {Variant(entry.key.fuel), Variant(static_cast<double>(entry.key.level)),
                               Variant(entry.key.text)});
  if (dataSet_.FindField("KA")) {
    fields += "KA;";
    values.emplace_back(entry.key.ka ? 1 : 0);
  }
  fields += "ProdanoL;BonusL";
  values.insert(values.end(), {Variant(entry.sold), Variant(entry.discountLitres)});
  // The variant array is indexed 0 to n-1 and filled position by position from values.
  Variant keys = Variant::Array(0, static_cast<int>(values.size()) - 1);
  for (size_t i = 0; i < values.size(); ++i) keys[static_cast<int>(i)] = values[i];
  return dataSet_.Locate(fields, keys);
}

bool BonusRows::LocateRow(const RecordKey& key, int32_t shift) {
  // Unlike HoldsRow, this key leaves out KA and the totals, so it finds the row whose totals are
  // to grow.
  return dataSet_.FindField("SubVidOpl")
             ? dataSet_.Locate("SmenaNum;VidOpl;SubVidOpl;GSM;Porog;NameBonus",
                               Variant::ArrayOf({shift, key.code, key.subType, key.fuel,
                                                 static_cast<double>(key.level), key.text}))
             : dataSet_.Locate("SmenaNum;VidOpl;GSM;Porog;NameBonus",
                               Variant::ArrayOf({shift, key.code, key.fuel,
                                                 static_cast<double>(key.level), key.text}));
}

void BonusRows::Insert(const RecordKey& key, const SaleTotals& totals, int32_t shift,
                       const std::string& transferId) {
  // The price is asked before the row is opened, so a failing host leaves
  // no half-filled row behind.
  const Currency price = price_(key.fuel);
  dataSet_.Insert();
  dataSet_.FieldByName("SmenaNum").SetAsInteger(shift);
  dataSet_.FieldByName("VidOpl").SetAsInteger(key.code);
  if (HostField* field = dataSet_.FindField("SubVidOpl")) field->SetAsString(key.subType);
  dataSet_.FieldByName("GSM").SetAsString(key.fuel);
  // Porog holds the level as a float, and the Locate keys pass the same double so they compare
  // alike.
  dataSet_.FieldByName("Porog").SetAsFloat(static_cast<double>(key.level));
  dataSet_.FieldByName("NameBonus").SetAsString(key.text);
  if (HostField* field = dataSet_.FindField("KA")) field->SetAsInteger(key.ka ? 1 : 0);
  dataSet_.FieldByName("Price").SetAsCurrency(price);
  dataSet_.FieldByName("ProdanoL").SetAsFloat(totals.sold);
  dataSet_.FieldByName("BonusL").SetAsFloat(totals.discountLitres);
  // Money is stored only where a Summa field exists, and the same holds for the optional SubVidOpl
  // and KA fields.
  if (HostField* field = dataSet_.FindField("Summa"))
    field->SetAsCurrency(Currency::FromDouble(totals.money));
  // A transfer id is written only when it is non-empty and the data set has a TransferId field.
  if (!transferId.empty())
    if (HostField* field = dataSet_.FindField(kTransferId)) field->SetAsString(transferId);
  dataSet_.Post();
}

void BonusRows::AddTo(const SaleTotals& totals) {
  // Sold and discount litres are added to the stored values, and so is money when Summa exists.
  // The row's price is left as it was.
  dataSet_.Edit();
  HostField& sold = dataSet_.FieldByName("ProdanoL");
  sold.SetAsFloat(sold.AsFloat() + totals.sold);
  HostField& bonus = dataSet_.FieldByName("BonusL");
  bonus.SetAsFloat(bonus.AsFloat() + totals.discountLitres);
  if (HostField* money = dataSet_.FindField("Summa"))
    money->SetAsCurrency(money->AsCurrency() + Currency::FromDouble(totals.money));
  dataSet_.Post();
}

}  // namespace velnor
