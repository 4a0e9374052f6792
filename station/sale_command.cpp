// SPDX-License-Identifier: MIT
#include "station/sale_command.h"

namespace velnor::station {

SaleArgs SaleArgs::From(const CommandArguments& given) {
  SaleArgs args;
  // Without --ka the argument is 0.
  args.kaArg = given.ByteValue("--ka").value_or(0);
  args.terms = SaleTerms::From(given);
  // Positions 0 and 1 are CODE and FUEL, which SaleTerms reads; the three figures follow at
  // positions 2, 3 and 4.
  args.volume = given.Number(2);
  args.quantity = given.Number(3);
  args.amount = given.Number(4);
  return args;
}

int RecordSale(const SaleArgs& args, CommandScope& scope) {
  const Velnor7Api& api = scope.session->Api();
  const SaleTerms& t = args.terms;
  const Variant params = t.Params();
  // With --wide the Integer-code export takes the whole code; otherwise the code is cut to a byte,
  // so a code of 300 reaches the export as 44.
  if (t.wide)
    api.SaveDscInfoEx3(t.code, t.Fuel(), args.kaArg, args.volume, args.quantity, args.amount, 0,
                       &params);
  else
    api.SaveDscInfoEx2(static_cast<uint8_t>(t.code), t.Fuel(), args.kaArg, args.volume,
                       args.quantity, args.amount, 0, &params);
  scope.out << "sale ok\n";
  return 0;
}

}  // namespace velnor::station
