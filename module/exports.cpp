// SPDX-License-Identifier: MIT
// The 17 functions a host binds by name. Each turns the C arguments into the
// module's types (nullptr strings are empty, a missing Variant is Null, Byte
// codes are widened) and calls the module's work. Exceptions reach the host.

#include <optional>
#include <string>

#include "host/module_api.h"
#include "module/module.h"
#include "velnor7/velnor7.h"

namespace {

// std::string copies the characters up to the first NUL, so the module keeps none of the host's
// buffer after the call returns.
std::string Text(const char* text) { return text ? std::string(text) : std::string(); }

// A Variant passed by value: the module works on its own copy.
velnor::Variant Copy(const velnor::Variant* value) {
  return value ? *value : velnor::Variant::Null();
}

}  // namespace

using velnor::Module;

// Any nonzero loadFile byte counts as true, so 2 loads just as 1 does; rules goes on as the host's
// pointer, not as a copy.
uint8_t Init(uint8_t loadFile, velnor::Variant* rules, int32_t mode, THostPrice priceProc,
             THostRequest requestProc) {
  return velnor::InitModule(Module(), loadFile != 0, rules, mode, priceProc, requestProc);
}

// The index and the raw procedure pointer go on unchanged; the module's RegisterCallback decides
// what each index means.
void RegCallBack(int32_t index, void* proc) { velnor::RegisterCallback(Module(), index, proc); }

// The int32 argument is not used. The current and the new file are the same path, the one
// WindowsFile gives for cnf.INI.
uint8_t ConfigDiscount(int32_t) {
  const std::string path = velnor::WindowsFile("cnf.INI");
  return velnor::Configure(Module(), path, path);
}

// Here the two files may differ; a null name reaches Configure as an empty string.
uint8_t ConfigDiscountEx(int32_t, const char* currentFile, const char* newFile) {
  return velnor::Configure(Module(), Text(currentFile), Text(newFile));
}

// The second byte is not used. The code arrives as one byte (0 to 255) and is widened for
// DiscountQuery.
long double GetDiscountEx(uint8_t code, uint8_t, const char* fuel, long double quantity,
                          const velnor::Variant* params) {
  return velnor::DiscountQuery(Module(), code, Text(fuel), quantity, Copy(params));
}

// Same query as GetDiscountEx, but the int32 code also lets through codes above 255 and negative
// ones.
long double GetDiscountEx2(int32_t code, uint8_t, const char* fuel, long double quantity,
                           const velnor::Variant* params) {
  return velnor::DiscountQuery(Module(), code, Text(fuel), quantity, Copy(params));
}

// Unlike the discount queries, the second byte is passed on to PriceQuery as ownPriceArg.
long double GetDscPriceEx(uint8_t code, uint8_t ownPriceArg, const char* fuel, long double quantity,
                          const velnor::Variant* params) {
  return velnor::PriceQuery(Module(), code, ownPriceArg, Text(fuel), quantity, Copy(params));
}

long double GetDscPriceEx2(int32_t code, uint8_t ownPriceArg, const char* fuel,
                           long double quantity, const velnor::Variant* params) {
  return velnor::PriceQuery(Module(), code, ownPriceArg, Text(fuel), quantity, Copy(params));
}

// With no quantity argument, std::nullopt tells LitreQuery none was given; a quantity of 0 through
// GetLitreEx2 is a given value.
long double GetLitreEx(uint8_t code, uint8_t ownPriceArg, const char* fuel, long double amount,
                       const velnor::Variant* params) {
  return velnor::LitreQuery(Module(), code, ownPriceArg, Text(fuel), amount, std::nullopt,
                            Copy(params));
}

long double GetLitreEx2(uint8_t code, uint8_t ownPriceArg, const char* fuel, long double amount,
                        long double quantity, const velnor::Variant* params) {
  return velnor::LitreQuery(Module(), code, ownPriceArg, Text(fuel), amount, quantity, Copy(params));
}

long double GetLitreEx3(int32_t code, uint8_t ownPriceArg, const char* fuel, long double amount,
                        long double quantity, const velnor::Variant* params) {
  return velnor::LitreQuery(Module(), code, ownPriceArg, Text(fuel), amount, quantity, Copy(params));
}

// For example, code 205 gives the remainder 5.
long double GetBonusEx(uint8_t code, uint8_t, const char* fuel, long double quantity,
                       const velnor::Variant* params) {
  // The one-byte code's remainder is unsigned.
  return velnor::BonusQuery(Module(), code, code % 100, Text(fuel), quantity, Copy(params));
}

// For example, code -205 gives the remainder -5, because C++ division truncates toward zero.
long double GetBonusEx2(int32_t code, uint8_t, const char* fuel, long double quantity,
                        const velnor::Variant* params) {
  // The integer code's remainder keeps its sign.
  return velnor::BonusQuery(Module(), code, code % 100, Text(fuel), quantity, Copy(params));
}

// A nonzero final byte means true; smenaNum goes on unchanged.
void SaveBonusTable(velnor::HostDataSet* dataSet, int32_t smenaNum, uint8_t final) {
  velnor::TransferBonusTable(Module(), dataSet, smenaNum, final != 0);
}

// The int32 argument before params is not used; the byte code is widened for SaveSale.
void SaveDscInfoEx2(uint8_t code, const char* fuel, uint8_t kaArg, long double volume,
                    long double quantity, long double amount, int32_t,
                    const velnor::Variant* params) {
  velnor::SaveSale(Module(), code, Text(fuel), kaArg, volume, quantity, amount, Copy(params));
}

// Same save as SaveDscInfoEx2, with a full int32 code.
void SaveDscInfoEx3(int32_t code, const char* fuel, uint8_t kaArg, long double volume,
                    long double quantity, long double amount, int32_t,
                    const velnor::Variant* params) {
  velnor::SaveSale(Module(), code, Text(fuel), kaArg, volume, quantity, amount, Copy(params));
}

// Any nonzero eraseOnly byte means true.
void CopyCnfFile(const char* source, const char* dest, uint8_t eraseOnly) {
  velnor::CopyRuleFile(Module(), Text(source), Text(dest), eraseOnly != 0);
}
