// SPDX-License-Identifier: MIT
#include "station/query_commands.h"

namespace velnor::station {

namespace {

using ByteCodeQuery = decltype(&::GetDiscountEx);
using IntegerCodeQuery = decltype(&::GetDiscountEx2);

int PrintResult(long double result, CommandScope& scope) {
  scope.out << scope.output.Number(result) << '\n';
  return 0;
}

// The discount, price and bonus exports come in pairs alike but for the
// code: the Byte-code one, or with --wide the Integer-code one. Their second
// Byte is the price's --own-arg, reserved (0) for the others, which have no
// such option.
int PrintQuery(ByteCodeQuery byteCode, IntegerCodeQuery integerCode, const QueryArgs& args,
               CommandScope& scope) {
  const SaleTerms& t = args.terms;
  const Variant params = t.Params(args.unrounded);
  return PrintResult(
      t.wide ? integerCode(t.code, args.ownPriceArg, t.Fuel(), args.quantity, &params)
             : byteCode(static_cast<uint8_t>(t.code), args.ownPriceArg, t.Fuel(), args.quantity,
                        &params),
      scope);
}

}  // namespace

QueryArgs QueryArgs::From(const CommandArguments& given) {
  QueryArgs args;
  args.unrounded = given.Flag("--unrounded");
  args.ownPriceArg = given.ByteValue("--own-arg").value_or(0);
  args.litresQuantity = given.NumberValue("--qty");
  args.terms = SaleTerms::From(given);
  args.quantity = given.Number(2);
  return args;
}

int PrintDiscount(const QueryArgs& args, CommandScope& scope) {
  const Velnor7Api& api = scope.session->Api();
  return PrintQuery(api.GetDiscountEx, api.GetDiscountEx2, args, scope);
}

int PrintPrice(const QueryArgs& args, CommandScope& scope) {
  const Velnor7Api& api = scope.session->Api();
  return PrintQuery(api.GetDscPriceEx, api.GetDscPriceEx2, args, scope);
}

int PrintBonus(const QueryArgs& args, CommandScope& scope) {
  const Velnor7Api& api = scope.session->Api();
  return PrintQuery(api.GetBonusEx, api.GetBonusEx2, args, scope);
}

// GetLitreEx has only a Byte code; with --wide and no --qty the Integer-code
// export gets the quantity -1, which compares the thresholds with the amount
// exactly as GetLitreEx does.
int PrintLitres(const QueryArgs& args, CommandScope& scope) {
  const Velnor7Api& api = scope.session->Api();
  const SaleTerms& t = args.terms;
  const Variant params = t.Params();
  const auto byte = static_cast<uint8_t>(t.code);
  const long double amount = args.quantity;
  if (!args.litresQuantity && !t.wide)
    return PrintResult(api.GetLitreEx(byte, args.ownPriceArg, t.Fuel(), amount, &params), scope);
  const long double quantity = args.litresQuantity.value_or(-1.0L);
  return PrintResult(
      t.wide ? api.GetLitreEx3(t.code, args.ownPriceArg, t.Fuel(), amount, quantity, &params)
             : api.GetLitreEx2(byte, args.ownPriceArg, t.Fuel(), amount, quantity, &params),
      scope);
}

}  // namespace velnor::station
