// velnor-host forecast JOURNAL [--rules FILE] [--chart FILE.png]: the sales
// of a journal replayed under the station's rules in force (windows/cnf.INI)
// and under FILE (default: the staged windows/NewBonus.ini), through the
// engine's own queries, as a table per payment type and fuel with a total
// line; --chart also draws the discount per payment type as a PNG picture.
#pragma once

#include <ostream>

#include "station/command_line.h"
#include "station/operator_context.h"

namespace velnor::station {

// Prints the table (UTF-8) and returns 0; the rule matching's notes go to
// stderr. Reads the rule files without creating or changing them and records
// nothing. A journal, rule file or chart that cannot be read or written
// raises (exit 1) before anything is printed.
int RunForecast(OperatorContext& context, const Command& command, std::ostream& out);

}  // namespace velnor::station
