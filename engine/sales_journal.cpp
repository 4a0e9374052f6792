// SPDX-License-Identifier: MIT
#include "engine/sales_journal.h"

#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>

#include "platform/paths.h"
#include "support/rounding.h"
#include "velnor7/currency.h"
#include "velnor7/cp1251.h"
#include "velnor7/exception.h"
#include "velnor7/numtext.h"

namespace velnor {

namespace {

enum Column { kMoment, kCode, kFuel, kLitres, kQuantity, kAmount, kSubType, kKa, kColumns };

constexpr std::array<const char*, kColumns> kColumnNames = {
    "moment", "code", "fuel", "litres", "quantity", "amount", "subtype", "ka"};

// The fields of one CSV line, each as written: an unquoted field keeps its
// blanks (RFC 4180); a quoted one is what lies between its quotes, blanks
// outside them passed over. Raises a plain message (the caller adds the place).
std::vector<std::string> SplitFields(std::string_view line) {
  std::vector<std::string> fields;
  size_t at = 0;
  while (true) {
    std::string field;
    size_t quote = at;
    while (quote < line.size() && (line[quote] == ' ' || line[quote] == '\t')) ++quote;
    if (quote < line.size() && line[quote] == '"') {
      at = quote + 1;
      while (true) {
        if (at >= line.size()) throw Exception("поле в кавычках не закрыто до конца строки");
        if (line[at] == '"') {
          if (at + 1 < line.size() && line[at + 1] == '"') {
            field += '"';
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        field += line[at++];
      }
      while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
      if (at < line.size() && line[at] != ',')
        throw Exception("за закрывающей кавычкой поля идёт текст");
    } else {
      const size_t end = std::min(line.find(',', at), line.size());
      const std::string_view raw = line.substr(at, end - at);
      if (raw.find('"') != std::string_view::npos)
        throw Exception(
            "кавычка внутри поля без кавычек (возьмите поле в кавычки, кавычка в нём: \"\")");
      field = raw;
      at = end;
    }
    fields.push_back(std::move(field));
    if (at >= line.size()) return fields;
    ++at;  // the comma
  }
}

int Digits(std::string_view text, size_t at, size_t count) {
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Each reader below takes one field and raises what is wrong with it; the
// line's reader puts the column's name before the message.

TDateTime Moment(std::string_view text) {
  // YYYY-MM-DD HH:MM:SS
  static constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd";
  bool shaped = text.size() == kShape.size();
  for (size_t i = 0; shaped && i < kShape.size(); ++i)
    shaped = kShape[i] == 'd' ? text[i] >= '0' && text[i] <= '9' : text[i] == kShape[i];
  if (!shaped) throw Exception("'" + MessageCp1251(text) + "' не в виде 2026-12-07 08:15:00");
  try {
    return EncodeDate(Digits(text, 0, 4), Digits(text, 5, 2), Digits(text, 8, 2)) +
           EncodeTime(Digits(text, 11, 2), Digits(text, 14, 2), Digits(text, 17, 2));
  } catch (const Exception&) {
    throw Exception("'" + MessageCp1251(text) + "': такой даты и времени нет в календаре");
  }
}

int32_t Code(std::string_view text) {
  int64_t value = 0;
  if (!TryStrToInt(text, value) || value < std::numeric_limits<int32_t>::min() ||
      value > std::numeric_limits<int32_t>::max())
    throw Exception("'" + MessageCp1251(text) + "' не целый код вида оплаты");
  return static_cast<int32_t>(value);
}

long double NotNegative(std::string_view text) {
  long double value = 0;
  if (!TryStrToFloat(text, value) || !std::isfinite(value) || value < 0)
    throw Exception("'" + MessageCp1251(text) +
                    "' не число от 0 и больше (с десятичной точкой)");
  return value;
}

// Litres and threshold quantities: the engine counts them in thousandths in
// a 64-bit integer (RoundN), and refuses what does not fit.
long double Litres(std::string_view text) {
  const long double value = NotNegative(text);
  try {
    RoundN(3, value);
  } catch (const Exception&) {
    throw Exception("'" + MessageCp1251(text) +
                    "' больше, чем считает модуль (тысячные в 64 битах: не больше "
                    "9223372036854775.807)");
  }
  return value;
}

// Money: what the money type holds (ten-thousandths in 64 bits).
long double Money(std::string_view text) {
  const long double value = NotNegative(text);
  try {
    Currency::FromDouble(value);
  } catch (const Exception&) {
    throw Exception("'" + MessageCp1251(text) +
                    "' больше, чем вмещает денежный тип (не больше 922337203685477.5807)");
  }
  return value;
}

std::string ByteText(unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  return std::string("0x") + kHex[byte >> 4] + kHex[byte & 15];
}

// Text as written, blanks included, in CP1251; a control character (a byte
// below 0x20, or 0x7F) is no part of a fuel grade's or a sub-type's name.
std::string Text(std::string_view utf8) {
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x20 || byte == 0x7F)
      throw Exception("управляющий знак " + ByteText(byte) + " в байте " +
                      std::to_string(i + 1) + " поля");
  }
  try {
    return Utf8ToCp1251(utf8);
  } catch (const Exception&) {
    throw Exception("'" + MessageCp1251(utf8) +
                    "': знаки вне кодировки Windows-1251 или неверный UTF-8 (на их месте ?)");
  }
}

std::string FuelText(std::string_view utf8) {
  std::string fuel = Text(utf8);
  if (fuel.empty()) throw Exception("пусто, а у каждой продажи есть марка ГСМ");
  return fuel;
}

bool Ka(std::string_view text) {
  if (text == "0") return false;
  if (text == "1") return true;
  throw Exception("'" + MessageCp1251(text) + "' не 0 и не 1");
}

// Which field holds each column.
std::array<size_t, kColumns> HeaderPositions(const std::vector<std::string>& header) {
  std::array<std::optional<size_t>, kColumns> found;
  for (size_t i = 0; i < header.size(); ++i) {
    for (int c = 0; c < kColumns; ++c) {
      if (!SameTextCp1251(TrimBlanks(header[i]), kColumnNames[c])) continue;
      if (found[c])
        throw Exception(std::string("заголовок дважды называет колонку ") + kColumnNames[c]);
      found[c] = i;
    }
  }
  std::array<size_t, kColumns> positions{};
  std::string missing;
  for (int c = 0; c < kColumns; ++c) {
    if (found[c])
      positions[c] = *found[c];
    else
      missing += std::string(missing.empty() ? "" : ", ") + kColumnNames[c];
  }
  if (!missing.empty())
    throw Exception(
        "в строке заголовка нет колонок: " + missing +
        "; заголовок журнала называет moment,code,fuel,litres,quantity,amount,subtype,ka");
  return positions;
}

// One column of a sale: its field read by `read`, a failure named with the
// column. Fields other than the text ones may carry blanks around them.
template <class Read>
auto ReadColumn(const std::vector<std::string>& fields, const std::array<size_t, kColumns>& at,
                Column column, Read read) {
  const std::string& field = fields[at[column]];
  const bool text = column == kFuel || column == kSubType;
  try {
    return read(text ? std::string_view(field) : TrimBlanks(field));
  } catch (const Exception& e) {
    throw Exception(std::string(kColumnNames[column]) + ": " + e.what());
  }
}

JournalSale ParseSale(const std::vector<std::string>& fields,
                      const std::array<size_t, kColumns>& at) {
  JournalSale sale;
  sale.moment = ReadColumn(fields, at, kMoment, Moment);
  sale.code = ReadColumn(fields, at, kCode, Code);
  sale.fuel = ReadColumn(fields, at, kFuel, FuelText);
  sale.litres = ReadColumn(fields, at, kLitres, Litres);
  sale.quantity = ReadColumn(fields, at, kQuantity, Litres);
  sale.amount = ReadColumn(fields, at, kAmount, Money);
  sale.subType = ReadColumn(fields, at, kSubType, Text);
  sale.ka = ReadColumn(fields, at, kKa, Ka);
  return sale;
}

// The name messages give a journal file: its path in CP1251, or its bytes as
// they are when the path has no CP1251 form.
std::string JournalName(const std::filesystem::path& file) {
  try {
    return platform::ModuleTextFromPath(file);
  } catch (const Exception&) {
    return file.native();
  }
}

}  // namespace

std::string SalesJournal::Place(int line) const { return name + ":" + std::to_string(line); }

SalesJournal ParseSalesJournal(std::istream& in, const std::string& name) {
  SalesJournal journal{name, {}};
  std::optional<std::array<size_t, kColumns>> positions;
  size_t headerFields = 0;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    if (TrimBlanks(line).empty()) continue;
    try {
      const std::vector<std::string> fields = SplitFields(line);
      if (!positions) {
        positions = HeaderPositions(fields);
        headerFields = fields.size();
        continue;
      }
      if (fields.size() != headerFields)
        throw Exception("полей " + std::to_string(fields.size()) + ", а заголовок называет " +
                        std::to_string(headerFields));
      journal.sales.push_back(ParseSale(fields, *positions));
      journal.sales.back().line = number;
    } catch (const Exception& e) {
      throw Exception(journal.Place(number) + ": " + e.what());
    }
  }
  if (in.bad()) throw Exception(name + ": журнал не удаётся прочитать");
  if (!positions) throw Exception(journal.Place(1) + ": в журнале нет строки заголовка");
  return journal;
}

SalesJournal ReadSalesJournal(const std::filesystem::path& file) {
  const std::string name = JournalName(file);
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error))
    throw Exception(name +
                    ": журнала продаж там нет (нет такого файла, или это не обычный файл)");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Exception(name + ": журнал продаж не удаётся открыть");
  return ParseSalesJournal(in, name);
}

}  // namespace velnor
