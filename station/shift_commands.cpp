// SPDX-License-Identifier: MIT
#include "station/pending_commands.h"
#include "station/shift_commands.h"

#include <exception>
#include <optional>

#include "station/bonus_dataset.h"
#include "station/config_fetch.h"
#include "station/failure_report.h"
#include "station/registry_reader.h"
#include "station/shift_rows.h"
#include "velnor7/cp1251.h"
#include "velnor7/exception.h"

namespace velnor::station {

namespace {

std::string TotalText(const std::optional<double>& total, const OutputOptions& output) {
  // A figure missing from the registry prints as a dash, so every line keeps four fields.
  return total ? output.Number(*total) : "-";
}

}  // namespace

int PrintTotals(const NoArgs&, CommandScope& scope) {
  for (const SaleTotal& total : ReadSaleTotals(scope.session->Paths().registry))
    scope.out << Cp1251ToUtf8(total.stem) << ' ' << TotalText(total.sold, scope.output) << ' '
              << TotalText(total.bonus, scope.output) << ' '
              << TotalText(total.money, scope.output) << '\n';
  // The pending entries are read from the same registry and follow the totals.
  PrintPendingEntries(scope.session->Paths().registry, scope.output, scope.out);
  return 0;
}

CloseShiftArgs CloseShiftArgs::From(const CommandArguments& given) {
  return {given.Integer(0), given.Flag("--final")};
}

int CloseShift(const CloseShiftArgs& args, CommandScope& scope) {
  const Session& session = *scope.session;
  BonusTableDataSet bonusTable(session.Database());
  // The module's failure is held here rather than thrown, so that the bonus table is closed and
  // the rows are printed before the failure propagates.
  std::exception_ptr failure;
  try {
    session.Api().SaveBonusTable(&bonusTable, args.shift, args.final ? 1 : 0);
  } catch (const Exception&) {
    failure = std::current_exception();
  }
  // The table is closed before the rows are read, because ReadShiftRows opens the database through
  // a connection of its own.
  bonusTable.Close();
  try {
    PrintShiftRows(ReadShiftRows(session.Database(), args.shift), scope.out);
  } catch (...) {
    if (!failure) throw;  // else the module's failure is the one to report
  }
  // Only a module failure caught above is rethrown here, after the rows have been shown.
  if (failure) std::rethrow_exception(failure);
  if (args.final) {
    // The totals are booked: a desk record that cannot be written now is
    // said, and written by the desk's next fetch-config.
    try {
      RecordAppliedConfig(*StationDatabase::Open(session.Database()), session.Paths().root);
    } catch (...) {
      // The failure is reported, not raised, so the command still returns 0 once the shift is
      // closed.
      ReportFailure(std::current_exception(),
                    "close-shift: the shift is closed; the configuration in force is not recorded yet");
    }
  }
  return 0;
}

}  // namespace velnor::station
