// The host contract of Velnor7.so: the callbacks a host passes and the 17
// functions it binds by name with dlopen/dlsym.
//
// Types: Extended = long double (x87 80-bit), Boolean = uint8_t (0 false, any
// other value true), Byte = uint8_t, Integer = int32_t. Strings are
// NUL-terminated CP1251; nullptr is the empty string. A Variant passed by value
// is `const velnor::Variant*` (the module works on its own copy; nullptr reads
// as Null); by reference `velnor::Variant*`. An exception leaving an export is
// a velnor::Exception (message in CP1251).
//
// Ordinals of the original export table, kept for reference (ELF binds by
// name only): GetLitreEx 1, GetLitreEx2 2, GetLitreEx3 3, GetDscPriceEx 4,
// GetDscPriceEx2 5, GetDiscountEx 6, GetDiscountEx2 7, GetBonusEx 8,
// GetBonusEx2 9, SaveDscInfoEx2 10, SaveDscInfoEx3 11, SaveBonusTable 12,
// Init 13, ConfigDiscount 14, ConfigDiscountEx 15, CopyCnfFile 16,
// RegCallBack 17.
#pragma once

#include <cstdint>

#include "velnor7/exception.h"
#include "velnor7/host_objects.h"
#include "velnor7/variant.h"

// Price per litre of a fuel grade for a payment code (code 0: base price).
typedef long double (*THostPrice)(const char* fuel, uint8_t code);
// Numbered data request; the host fills `answer`.
typedef void (*THostRequest)(velnor::Variant* answer, int32_t request, int32_t param);
// The host's own price for a payment type of kind 1.
typedef long double (*THostOwnPrice)(const char* fuel, int32_t code, int32_t ownPriceArg);

// Host request numbers.
enum : int32_t {
  kRequestMergeBonus = 8,      // Boolean: merge totals into existing bonus rows
  kRequestFuelNames = 22,      // array of fuel grade names
  kRequestPaymentNames = 23,   // array of payment type names
  kRequestPaymentKinds = 24,   // array of payment kinds
  kRequestSubTypes = 26,       // array of sub-type names of a payment code
  kRequestKaFlag = 55,         // Boolean KA flag of a sale
  kRequestPaymentList = 57,    // integer: address of the host's HostPaymentList
};

#define VELNOR_EXPORT extern "C" __attribute__((visibility("default")))

VELNOR_EXPORT uint8_t Init(uint8_t loadFile, velnor::Variant* rules, int32_t mode,
                           THostPrice priceProc, THostRequest requestProc);
VELNOR_EXPORT void RegCallBack(int32_t index, void* proc);
VELNOR_EXPORT uint8_t ConfigDiscount(int32_t reserved);
VELNOR_EXPORT uint8_t ConfigDiscountEx(int32_t reserved, const char* currentFile,
                                       const char* newFile);
VELNOR_EXPORT long double GetDiscountEx(uint8_t code, uint8_t reserved, const char* fuel,
                                        long double quantity, const velnor::Variant* params);
VELNOR_EXPORT long double GetDiscountEx2(int32_t code, uint8_t reserved, const char* fuel,
                                         long double quantity, const velnor::Variant* params);
VELNOR_EXPORT long double GetDscPriceEx(uint8_t code, uint8_t ownPriceArg, const char* fuel,
                                        long double quantity, const velnor::Variant* params);
VELNOR_EXPORT long double GetDscPriceEx2(int32_t code, uint8_t ownPriceArg, const char* fuel,
                                         long double quantity, const velnor::Variant* params);
VELNOR_EXPORT long double GetLitreEx(uint8_t code, uint8_t ownPriceArg, const char* fuel,
                                     long double amount, const velnor::Variant* params);
VELNOR_EXPORT long double GetLitreEx2(uint8_t code, uint8_t ownPriceArg, const char* fuel,
                                      long double amount, long double quantity,
                                      const velnor::Variant* params);
VELNOR_EXPORT long double GetLitreEx3(int32_t code, uint8_t ownPriceArg, const char* fuel,
                                      long double amount, long double quantity,
                                      const velnor::Variant* params);
VELNOR_EXPORT long double GetBonusEx(uint8_t code, uint8_t reserved, const char* fuel,
                                     long double quantity, const velnor::Variant* params);
VELNOR_EXPORT long double GetBonusEx2(int32_t code, uint8_t reserved, const char* fuel,
                                      long double quantity, const velnor::Variant* params);
VELNOR_EXPORT void SaveBonusTable(velnor::HostDataSet* dataSet, int32_t smenaNum, uint8_t final);
VELNOR_EXPORT void SaveDscInfoEx2(uint8_t code, const char* fuel, uint8_t kaArg, long double volume,
                                  long double quantity, long double amount, int32_t reserved,
                                  const velnor::Variant* params);
VELNOR_EXPORT void SaveDscInfoEx3(int32_t code, const char* fuel, uint8_t kaArg, long double volume,
                                  long double quantity, long double amount, int32_t reserved,
                                  const velnor::Variant* params);
VELNOR_EXPORT void CopyCnfFile(const char* source, const char* dest, uint8_t eraseOnly);
