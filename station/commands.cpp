/*
 * Runs a parsed Command on a loaded Session. ExecuteCommand switches on the command's name and
 * hands each case to a helper, which calls the module's exports through session.Api() and prints
 * to out. RunLines reads FILE or stdin a line at a time and sends each parsed line back through
 * ExecuteCommand on the same session. The session's used flag is the state they share: every
 * command except run sets it, and init calls Init again only once the flag is set. ReportFailure
 * turns any raised failure into one stderr line and an exit status.
 */
#include "station/commands.h"

#include <cstdio>
#include <fstream>
#include <iostream>

#include "station/bonus_dataset.h"
#include "station/check_command.h"
#include "station/errors.h"
#include "station/forecast_command.h"
#include "station/module_text.h"
#include "station/operator_context.h"
#include "station/registry_reader.h"
#include "station/run_line.h"
#include "station/shift_rows.h"
#include "velnor7/cp1251.h"
#include "velnor7/exception.h"
#include "velnor7/numtext.h"

namespace velnor::station {

namespace {

// An empty string reaches the module as a null pointer, not as an empty C string.
const char* Text(const std::string& cp1251) { return cp1251.empty() ? nullptr : cp1251.c_str(); }

std::string NumberText(long double value, const OutputOptions& output) {
  return FloatToStr(value, output.exact ? 21 : 15);
}

long double Query(const Velnor7Api& api, const Command& c, const Variant& params) {
  // The Byte-code exports get the code narrowed to eight bits, so 300 becomes 44; --wide picks the
  // Integer-code exports, which take the code whole.
  const auto byte = static_cast<uint8_t>(c.code);
  const char* fuel = Text(c.fuel);
  switch (c.name) {
    case CommandName::Discount:
      // Discount and bonus pass 0 where price passes its own price argument.
      return c.wide ? api.GetDiscountEx2(c.code, 0, fuel, c.quantity, &params)
                    : api.GetDiscountEx(byte, 0, fuel, c.quantity, &params);
    case CommandName::Price:
      return c.wide ? api.GetDscPriceEx2(c.code, c.ownPriceArg, fuel, c.quantity, &params)
                    : api.GetDscPriceEx(byte, c.ownPriceArg, fuel, c.quantity, &params);
    case CommandName::Bonus:
      return c.wide ? api.GetBonusEx2(c.code, 0, fuel, c.quantity, &params)
                    : api.GetBonusEx(byte, 0, fuel, c.quantity, &params);
    // ExecuteCommand calls Query only for discount, price, bonus and litres, so everything after
    // the switch handles litres.
    default:
      break;
  }
  // Litres. GetLitreEx has only a Byte code; with --wide and no --qty the
  // Integer-code export gets the quantity -1, which compares the thresholds
  // with the amount exactly as GetLitreEx does.
  if (c.litresQuantity || c.wide) {
    const long double quantity = c.litresQuantity.value_or(-1.0L);
    return c.wide ? api.GetLitreEx3(c.code, c.ownPriceArg, fuel, c.amount, quantity, &params)
                  : api.GetLitreEx2(byte, c.ownPriceArg, fuel, c.amount, quantity, &params);
  }
  // Neither --qty nor --wide was given, so the export without a quantity is used.
  return api.GetLitreEx(byte, c.ownPriceArg, fuel, c.amount, &params);
}

void Sale(const Velnor7Api& api, const Command& c) {
  const Variant params = SaleParams(c);
  if (c.wide)
    api.SaveDscInfoEx3(c.code, Text(c.fuel), c.kaArg, c.volume, c.quantity, c.amount, 0, &params);
  else
    api.SaveDscInfoEx2(static_cast<uint8_t>(c.code), Text(c.fuel), c.kaArg, c.volume, c.quantity,
                       c.amount, 0, &params);
}

std::string TotalText(const std::optional<double>& total, const OutputOptions& output) {
  // A total the registry lacks prints as "-", so each line keeps its four columns.
  return total ? NumberText(*total, output) : "-";
}

void PrintTotals(const Session& session, const OutputOptions& output, std::ostream& out) {
  for (const SaleTotal& total : ReadSaleTotals(session.Paths().registry))
    out << Cp1251ToUtf8(total.stem) << ' ' << TotalText(total.sold, output) << ' '
        << TotalText(total.bonus, output) << ' ' << TotalText(total.money, output) << '\n';
}

// The shift's rows are printed also when the module reports totals it could
// not transfer, so the operator sees what did reach the table; the failure
// then gives the exit status.
void CloseShift(const Session& session, const Command& c, std::ostream& out) {
  BonusTableDataSet bonusTable(session.Database());
  std::exception_ptr failure;
  try {
    session.Api().SaveBonusTable(&bonusTable, c.shift, c.final ? 1 : 0);
  } catch (const Exception&) {
    // Only the module's Exception is held back here, to be rethrown after the shift's rows are
    // printed.
    failure = std::current_exception();
  }
  bonusTable.Close();
  try {
    PrintShiftRows(ReadShiftRows(session.Database(), c.shift), out);
  } catch (...) {
    // When the module has already failed, a failure to read the rows is dropped and the module's
    // failure is rethrown below.
    if (!failure) throw;  // else the module's failure is the one to report
  }
  if (failure) std::rethrow_exception(failure);
}

void Configure(const Session& session, const Command& c) {
  bool shown = false;
  if (c.files.empty()) {
    shown = session.Api().ConfigDiscount(0) != 0;
  } else {
    const std::string current = InputText(c.files[0], "CURRENT");
    const std::string fresh = InputText(c.files[1], "NEW");
    shown = session.Api().ConfigDiscountEx(0, Text(current), Text(fresh)) != 0;
  }
  // A zero answer from either export raises HostError, which ReportFailure turns into exit status
  // 1.
  if (!shown)
    throw HostError("no configuration dialog is available: the module answered false");
}

// One command per line on this session; a failing line is reported with its
// place and the next line runs.
int RunLines(Session& session, const Command& c, const OutputOptions& output, std::ostream& out) {
  const std::string& file = c.files.front();
  std::ifstream opened;
  if (file != "-") {
    opened.open(file, std::ios::binary);
    // A file that cannot be opened is a usage error, so ReportFailure gives exit status 2 for it.
    if (!opened) throw UsageError("run: cannot read " + file);
  }
  std::istream& in = file == "-" ? std::cin : opened;
  const std::string name = file == "-" ? "stdin" : file;
  bool failed = false;
  std::string line;
  // number counts every line read, skipped ones included, so a reported place such as "jobs.txt:4"
  // matches the line in the file.
  for (int number = 1; std::getline(in, line); ++number) {
    if (IsSkippedRunLine(line)) continue;
    try {
      const Command command = ParseCommand(SplitRunLine(line));
      // A run line naming run or demo is refused, so runs never nest. The message names the word
      // as it was written on the line.
      if (command.name == CommandName::Run || command.name == CommandName::Demo)
        throw UsageError("'" + SplitRunLine(line).front() + "' cannot be used inside run");
      // A nonzero status only marks the run as failed; the next line still runs.
      failed |= ExecuteCommand(session, command, output, out) != 0;
    } catch (...) {
      // The status ReportFailure returns is ignored here: any failed line, usage error or not,
      // makes the run return 1.
      ReportFailure(std::current_exception(), name + ":" + std::to_string(number));
      failed = true;
    }
    out.flush();  // a reader sees every acknowledgement as it comes
  }
  return failed ? 1 : 0;
}

}  // namespace

Variant SaleParams(const Command& command) {
  if (command.unrounded) return Variant::ArrayOf({Variant(command.subType.value_or("")), Variant(true)});
  if (command.subType) return Variant::ArrayOf({Variant(*command.subType)});
  return Variant::Null();
}

int ExecuteCommand(Session& session, const Command& command, const OutputOptions& output,
                   std::ostream& out) {
  // Read before MarkUsed, so this is true only for the first command on a fresh session.
  const bool first = !session.Used();
  // run itself leaves the flag alone, so an init on the first line of a run on a fresh session
  // still counts as the first command.
  if (command.name != CommandName::Run) session.MarkUsed();
  switch (command.name) {
    case CommandName::Init:
      // The first command on a session does not call Init again; an init after other commands
      // does, then prints the count of rules loaded.
      if (!first) session.Init();
      out << session.RulesLoaded() << '\n';
      break;
    case CommandName::Discount:
    case CommandName::Price:
    case CommandName::Litres:
    case CommandName::Bonus:
      out << NumberText(Query(session.Api(), command, SaleParams(command)), output) << '\n';
      break;
    case CommandName::Sale:
      Sale(session.Api(), command);
      out << "sale ok\n";
      break;
    case CommandName::Totals:
      PrintTotals(session, output, out);
      break;
    case CommandName::CloseShift:
      CloseShift(session, command, out);
      break;
    case CommandName::CopyCnf: {
      const std::string source = InputText(command.files[0], "SOURCE");
      const std::string dest = InputText(command.files[1], "DEST");
      session.Api().CopyCnfFile(Text(source), Text(dest), command.erase ? 1 : 0);
      break;
    }
    case CommandName::Config:
      Configure(session, command);
      break;
    case CommandName::Run:
      return RunLines(session, command, output, out);
    case CommandName::Demo:
      throw UsageError("demo creates its own station and cannot run on a loaded one");
    case CommandName::InitDb:
      throw UsageError("init-db creates the station database and cannot run on a loaded station");
    case CommandName::Forecast: {
      OperatorContext context(session);
      return RunForecast(context, command, out);
    }
    case CommandName::Check: {
      OperatorContext context(session);
      return CheckRuleFile(context, command, out);
    }
  }
  return 0;
}

int ReportFailure(const std::exception_ptr& failure, const std::string& where) {
  // For example "velnor-host: run.txt:4: ", or just "velnor-host: " when where is empty.
  const std::string prefix = "velnor-host: " + (where.empty() ? "" : where + ": ");
  // Flushed first so that output printed before the failure comes before the message when both
  // streams share a terminal.
  std::cout.flush();  // what was printed before the failure comes first
  try {
    std::rethrow_exception(failure);
  } catch (const UsageError& e) {
    std::cerr << prefix << e.what() << std::endl;
    return 2;
  } catch (const Exception& e) {
    // The module's messages are in CP1251 and are converted to UTF-8 for stderr.
    std::cerr << prefix << Cp1251ToUtf8(e.what()) << std::endl;
  } catch (const std::exception& e) {
    std::cerr << prefix << e.what() << std::endl;
  } catch (...) {
    std::cerr << prefix << "unknown failure" << std::endl;
  }
  return 1;
}

}  // namespace velnor::station
