// SPDX-License-Identifier: MIT
#include "station/demo.h"

#include <array>
#include <fstream>
#include <map>
#include <optional>

#include "station/bonus_dataset.h"
#include "station/command_arguments.h"
#include "station/demo_station.h"
#include "station/errors.h"
#include "station/failure_report.h"
#include "station/install_layout.h"
#include "station/registry_reader.h"
#include "station/run_line.h"
#include "station/sale_command.h"
#include "station/session.h"
#include "station/shift_rows.h"
#include "station/table_printer.h"
#include "velnor7/cp1251.h"
#include "velnor7/datetime.h"
#include "velnor7/format.h"
#include "velnor7/numtext.h"

namespace velnor::station {

namespace {

// The demo's only shift: the journal's sales fall in it, SaveBonusTable closes it, and
// PrintBonusTable reads its rows back.
constexpr int32_t kShift = 1;

std::string Utf8(const std::string& cp1251) { return Cp1251ToUtf8(cp1251); }

// "4 Ведомость +": the code and the station's name without the host's "&".
std::string PaymentLabel(const StationConfig& config, int32_t code) {
  // The last entry with the code wins. An unknown code gives the number alone; code 4 named
  // "&Ведомость +" gives "4 Ведомость +".
  std::string name;
  for (const PaymentEntry& entry : config.Payments())
    if (entry.code == code) name = entry.name;
  if (name.starts_with("&")) name.erase(0, 1);
  return IntToStr(code) + (name.empty() ? "" : " " + Utf8(name));
}

std::string Moment() {
  static constexpr std::array<const char*, 7> kWeekdays = {
      "воскресенье", "понедельник", "вторник", "среда", "четверг", "пятница", "суббота"};
  const TDateTime now = LocalNow();
  // The weekday array starts at Sunday, so a DayOfWeek of 1 maps to index 0.
  return std::string(kWeekdays[static_cast<size_t>(DayOfWeek(now) - 1)]) + ", " +
         FormatDateTime("dd.mm.yyyy hh:nn", now);
}

// What a sale record's name says after the fuel: threshold, description and
// KA flag ("..._40_3.0%_True_").
std::string RecordDescription(const std::string& stem) {
  // Peels three fields off the right end, after dropping one trailing "_". For "..._40_3.0%_True_"
  // they are "True", "3.0%" and "40", giving "3.0% от 40 л, КА". With fewer than three underscores
  // the stem is returned whole, converted to UTF-8.
  std::string rest = stem.ends_with("_") ? stem.substr(0, stem.size() - 1) : stem;
  std::array<std::string, 3> parts;  // KA flag, description, threshold
  for (std::string& part : parts) {
    const size_t cut = rest.rfind('_');
    if (cut == std::string::npos) return Utf8(stem);
    part = rest.substr(cut + 1);
    rest.erase(cut);
  }
  const auto& [ka, text, threshold] = parts;
  // An empty description means no discount, and a threshold of "0" adds no "от … л".
  std::string description = text.empty() ? "без скидки" : Utf8(text);
  if (threshold != "0") description += " от " + Utf8(threshold) + " л";
  if (ka == "True") description += ", КА";
  return description;
}

std::map<std::string, double> SoldByRecord(const Session& session) {
  std::map<std::string, double> sold;
  for (const SaleTotal& total : ReadSaleTotals(session.Paths().registry))
    sold[total.stem] = total.sold.value_or(0);
  return sold;
}

// The record whose litres grew between two readings of the registry.
std::optional<std::string> GrownRecord(const std::map<std::string, double>& before,
                                       const std::map<std::string, double>& after) {
  // The first stem in map order that is new or has more litres than before; nullopt when none
  // grew, which the sale row shows as "не учитывается".
  for (const auto& [stem, sold] : after) {
    const auto previous = before.find(stem);
    if (previous == before.end() || sold > previous->second) return stem;
  }
  return std::nullopt;
}

// Runs the journal's lines as cash-desk sales against one session and collects one table row per
// sale; the rows and notes are printed together once the journal ends.
class ShiftRun {
public:
  ShiftRun(Session& session, std::ostream& out)
      : session_(session),
        out_(out),
        sales_({{"№", Align::Right},
                {"Оплата", Align::Left},
                {"Подвид", Align::Left},
                {"ГСМ", Align::Left},
                {"Литры", Align::Right},
                {"Сумма", Align::Right},
                {"Скидка", Align::Right},
                {"Цена", Align::Right},
                {"Литры за сумму", Align::Right},
                {"Бонус", Align::Right},
                {"Записано", Align::Left}}) {
    sales_.SetRuleUnderHeader(true);
  }

  // Returns false when a line failed.
  bool RunJournal(const std::filesystem::path& journal) {
    std::ifstream in(journal, std::ios::binary);
    if (!in) throw HostError("cannot read " + journal.string());
    bool ok = true;
    // The legend ends at the first blank line or at the first non-comment line, whichever comes
    // first. Comments after it become notes under the sales table.
    bool legend = true;  // the opening comment block explains the station's rules
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      // Drops a CR, so journals with CRLF line ends read the same as LF ones.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::string_view trimmed = TrimBlanks(line);
      if (trimmed.empty()) {
        if (legend) out_ << '\n';
        legend = false;
        continue;
      }
      if (trimmed.starts_with("#")) {
        std::string_view text = trimmed.substr(1);
        if (text.starts_with(" ")) text.remove_prefix(1);  // keep the comment's own indentation
        if (legend)
          out_ << (TrimBlanks(text).empty() ? "" : "  ") << text << '\n';
        else if (!TrimBlanks(text).empty())
          sales_.AddNote(std::string(TrimBlanks(text)));
        continue;
      }
      if (legend) out_ << '\n';
      legend = false;
      try {
        const CommandArguments given(SplitRunLine(line));
        // Any command other than sale is rejected, so the journal cannot change the station in
        // other ways.
        if (given.Entry().name != "sale") throw UsageError("the demo journal holds sales only");
        Sale(SaleArgs::From(given));
      } catch (...) {
        ReportFailure(std::current_exception(), journal.filename().string() + ":" + std::to_string(number));
        ok = false;
      }
    }
    sales_.Print(out_);
    return ok;
  }

private:
  // The four queries run before SaveDscInfoEx3, so they show the figures the desk would see before
  // the sale is recorded.
  void Sale(const SaleArgs& sale) {
    const Velnor7Api& api = session_.Api();
    const SaleTerms& t = sale.terms;
    const Variant params = t.Params();
    const char* fuel = t.Fuel();
    const long double discount = api.GetDiscountEx2(t.code, 0, fuel, sale.quantity, &params);
    const long double price = api.GetDscPriceEx2(t.code, 0, fuel, sale.quantity, &params);
    // The litre exports measure their threshold quantity in money (the litres
    // it buys at each row's price), so the amount itself is that quantity; the
    // sale's QTY is litres and serves the sale record.
    const long double litres = api.GetLitreEx3(t.code, 0, fuel, sale.amount, sale.amount, &params);
    const long double bonus = api.GetBonusEx2(t.code, 0, fuel, sale.quantity, &params);

    // The registry is read before and after the save; the record whose litres grew is the one this
    // sale was counted in.
    const auto before = SoldByRecord(session_);
    api.SaveDscInfoEx3(t.code, fuel, sale.kaArg, sale.volume, sale.quantity, sale.amount, 0,
                       &params);
    const auto record = GrownRecord(before, SoldByRecord(session_));

    // The row number counts only the sales that succeeded; a bonus of 0 is shown as a dash.
    sales_.AddRow({IntToStr(++sales_count_), PaymentLabel(session_.Config(), t.code),
                   t.subType ? Utf8(*t.subType) : "", Utf8(t.fuel), FormatFixed(sale.volume, 2),
                   FormatFixed(sale.amount, 2), FloatToStr(discount) + " %", FormatFixed(price, 2),
                   FormatFixed(litres, 3), bonus != 0 ? FloatToStr(bonus) + " л" : "—",
                   record ? RecordDescription(*record) : "не учитывается"});
  }

  Session& session_;
  std::ostream& out_;
  TablePrinter sales_;
  int sales_count_ = 0;
};

void PrintBonusTable(const Session& session, std::ostream& out) {
  const ShiftRows shift = ReadShiftRows(session.Database(), kShift);
  TablePrinter table({{"Оплата", Align::Left},
                      {"Подвид", Align::Left},
                      {"ГСМ", Align::Left},
                      {"Порог", Align::Right},
                      {"Скидка/бонус", Align::Left},
                      {"КА", Align::Left},
                      {"Цена", Align::Right},
                      {"Продано, л", Align::Right},
                      {"Бонус, л", Align::Right},
                      {"Сумма", Align::Right}});
  table.SetRuleUnderHeader(true);
  // Running sums of litres, bonus and money feed the closing "Итого" row.
  double sold = 0, bonus = 0, money = 0;
  for (const BonusRow& row : shift.rows) {
    table.AddRow({PaymentLabel(session.Config(), static_cast<int32_t>(row.code)), row.subType,
                  row.fuel, FloatToStr(row.threshold), row.name.empty() ? "—" : row.name,
                  row.ka ? "да" : "", CurrencyText(row.price, 2), FormatFixed(row.sold, 2),
                  FormatFixed(row.bonus, 3), CurrencyText(row.money, 2)});
    sold += row.sold;
    bonus += row.bonus;
    money += row.money;
  }
  table.AddRow({"Итого", "", "", "", "", "", "", FormatFixed(sold, 2), FormatFixed(bonus, 3),
                CurrencyText(money, 2)});
  table.Print(out);
}

}  // namespace

DemoArgs DemoArgs::From(const CommandArguments& given) {
  // With no positional argument the directory is empty, which makes CreateDemoStation use a fresh
  // temporary directory.
  return {given.Count() == 0 ? "" : given.Positional(0)};
}

// Order: lay out the station, load the module on it, run the journal, close the shift, then print
// the bonus table. The shift is closed even when journal lines failed; those only turn the exit
// status into 1.
int RunDemo(const DemoArgs& args, CommandScope& scope) {
  std::ostream& out = scope.out;
  const std::filesystem::path station = CreateDemoStation(DemoSource(), args.directory);
  out << "Демо-станция: " << station.string() << "\n\n";
  Session session(station, scope.module);
  out << "Смена " << kShift << ". Правила действуют по местному времени; смена идёт сейчас: "
      << Moment() << ".\n";
  out << "Правил загружено из windows/cnf.INI: " << session.RulesLoaded() << ".\n\n";

  ShiftRun run(session, out);
  const bool ok = run.RunJournal(station / "journal.txt");

  // The module writes the closed shift's totals through this dataset into the station database's
  // bonus table.
  BonusTableDataSet bonusTable(session.Database());
  session.Api().SaveBonusTable(&bonusTable, kShift, 1);
  out << "\nСмена " << kShift
      << " закрыта (SaveBonusTable, Final): итоги продаж перенесены в бонусную таблицу azs.db.\n\n";
  PrintBonusTable(session, out);
  // Counts the registry's sale totals again after the close, so the output shows what remains in
  // the registry once the shift is closed.
  out << "\nИтогов продаж в реестре после закрытия смены: "
      << ReadSaleTotals(session.Paths().registry).size() << ".\n";
  out << "Станция осталась в " << station.string() << "; например:\n  velnor-host --station "
      << station.string() << " price 0 А-92 25\n";
  return ok ? 0 : 1;
}

}  // namespace velnor::station
