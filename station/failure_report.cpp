// SPDX-License-Identifier: MIT
#include "station/failure_report.h"

#include <iostream>

#include "station/errors.h"
#include "velnor7/cp1251.h"
#include "velnor7/exception.h"

namespace velnor::station {

// With where "forecast" the prefix is "velnor-host: forecast: "; an empty where leaves only
// "velnor-host: ".
int ReportFailure(const std::exception_ptr& failure, const std::string& where) {
  const std::string prefix = "velnor-host: " + (where.empty() ? "" : where + ": ");
  std::cout.flush();  // what was printed before the failure comes first
  try {
    std::rethrow_exception(failure);
  } catch (const UsageError& e) {
    std::cerr << prefix << e.what() << std::endl;
    return 2;
  } catch (const Exception& e) {
    // Module messages are CP1251 and are converted so that stderr stays UTF-8.
    std::cerr << prefix << Cp1251ToUtf8(e.what()) << std::endl;
  } catch (const std::exception& e) {
    std::cerr << prefix << e.what() << std::endl;
  } catch (...) {
    std::cerr << prefix << "unknown failure" << std::endl;
  }
  return 1;
}

}  // namespace velnor::station
