// SPDX-License-Identifier: MIT
#include "station/forecast_command.h"

#include <QString>
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>

#include "engine/discount_list.h"
#include "engine/forecast.h"
#include "engine/sales_journal.h"
#include "platform/paths.h"
#include "station/chart_application.h"
#include "station/errors.h"
#include "station/table_printer.h"
#include "chart/forecast_chart.h"
#include "velnor7/cp1251.h"
#include "velnor7/format.h"

namespace velnor::station {

namespace {

// The rules of a file, as the engine reads them, leaving the file alone.
std::unique_ptr<CDiscountList> ReadRules(OperatorContext& context,
                                         const std::filesystem::path& file) {
  // Each file gets its own CDiscountList on the same host context, and its path goes through
  // ModuleTextFromPath because the engine takes module text.
  auto rules = std::make_unique<CDiscountList>(context.Host());
  rules->ReadFromFile(platform::ModuleTextFromPath(file));
  return rules;
}

void PrintForecast(const Forecast& forecast, std::ostream& out) {
  // Payment name and fuel are text; the code and the figures are numbers.
  std::vector<TableColumn> columns;
  for (const std::string& title : ForecastColumnTitles()) {
    // Before the push, columns.size() is the index of the column being added, so the second and
    // third titles go left-aligned and every other column right-aligned.
    const bool text = columns.size() == 1 || columns.size() == 2;
    columns.push_back({Cp1251ToUtf8(title), text ? Align::Left : Align::Right});
  }
  TablePrinter table(std::move(columns));
  table.SetRuleUnderHeader(true);
  // Engine cells are CP1251, so each row is converted to UTF-8 before the printer sees it.
  const auto utf8 = [](const std::vector<std::string>& cells) {
    std::vector<std::string> texts;
    for (const std::string& cell : cells) texts.push_back(Cp1251ToUtf8(cell));
    return texts;
  };
  for (const ForecastRow& row : forecast.rows) table.AddRow(utf8(ForecastCells(row)));
  table.AddRow(utf8(ForecastTotalCells(forecast.total)));
  table.Print(out);
}

}  // namespace

ForecastArgs ForecastArgs::From(const CommandArguments& given) {
  ForecastArgs args;
  args.journal = given.Positional(0);
  if (const auto rules = given.Value("--rules")) args.rules = *rules;
  args.chart = given.Value("--chart");
  return args;
}

int RunForecast(const ForecastArgs& args, CommandScope& scope) {
  const auto context = HostData(scope);
  const std::filesystem::path& journalFile = args.journal;
  // The rules in force are the host context's rule file, turned from module text back into a path.
  const std::filesystem::path current = platform::PathFromModuleText(context->RuleFile());
  const std::filesystem::path fresh =
      args.rules.value_or(context->Paths().windows / "NewBonus.ini");
  // Only the default staged file is checked here, to give the hint about --rules; a missing
  // --rules file fails later in ReadRules.
  if (!args.rules && !std::filesystem::exists(fresh))
    throw HostError("forecast: no staged configuration " + fresh.string() +
                    "; name the new rules with --rules FILE");

  const SalesJournal journal = ReadSalesJournal(journalFile);
  const std::vector<JournalSale>& sales = journal.sales;
  const auto currentRules = ReadRules(*context, current);
  const auto freshRules = ReadRules(*context, fresh);
  const Forecast forecast = MakeForecast(journal, *currentRules, *freshRules);
  // The chart is drawn before anything is printed, so a chart that cannot be written fails while
  // stdout is still empty.
  if (args.chart)
    DrawUnderGuiApplication("forecast", [&] { ui::SaveForecastChart(forecast, QString::fromStdString(*args.chart)); });

  std::ostream& out = scope.out;
  out << "Журнал: " << journalFile.string() << "; продаж: " << sales.size();
  if (!sales.empty()) {
    // Journal order is not assumed: minmax_element finds the earliest and latest sale by moment,
    // which bound the period printed as dd.mm.yyyy.
    const auto [first, last] =
        std::minmax_element(sales.begin(), sales.end(),
                            [](const auto& a, const auto& b) { return a.moment < b.moment; });
    out << "; с " << FormatDateTime("dd.mm.yyyy", first->moment) << " по "
        << FormatDateTime("dd.mm.yyyy", last->moment);
  }
  out << "\nПравила в силе: " << current.string() << "\nНовые правила: " << fresh.string()
      << "\n\n";
  PrintForecast(forecast, out);
  // stdout is flushed before the notes so that the table comes ahead of them when both streams
  // share a terminal.
  out.flush();
  for (const std::string& note : forecast.notes)
    std::cerr << "velnor-host: forecast: " << Cp1251ToUtf8(note) << '\n';
  return 0;
}

}  // namespace velnor::station
