// SPDX-License-Identifier: MIT
// The host contract of Velnor7.so: the callbacks a host passes and the 17
// functions it binds by name with dlopen/dlsym.
//
// Types: Extended = long double (x87 80-bit), Boolean = uint8_t (0 false, any
// other value true), Byte = uint8_t, Integer = int32_t. Strings are
// NUL-terminated CP1251; nullptr is the empty string. A Variant passed by value
// is `const velnor::Variant*` (the module works on its own copy; nullptr reads
// as Null); by reference `velnor::Variant*`. Strings, Variants and the
// dataset are used only during the call; the module keeps no pointer to them
// (what it keeps of callbacks and the payment list is said with them). Money
// is in the host's currency unit, quantities in litres unless said otherwise.
//
// Threads: one call at a time, from one thread (the host's GUI thread when it
// runs Qt: the configuration dialogs run on the calling thread). The module
// keeps one state per process (rules in force, payment catalogue, callbacks,
// host payment list), created at load and freed at unload, without locks.
// Other processes that load the module have their own state and share only
// the files and the registry store of the sale totals (each sale is added in
// one transaction, so sales recorded at once all count).
//
// Failures: an exception leaving an export is a velnor::Exception (message in
// CP1251); one a callback raises passes through unchanged unless the export
// says otherwise. Failures the rule matching, the payment catalogue and the
// rule file handle themselves are shown to the operator in a message box and
// the call goes on: a Qt box while a dialog is shown or the host runs a
// QApplication, otherwise one line "[caption] text" on stderr that answers
// its default button without waiting.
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

// The host's callbacks. The module calls them only inside an export (also
// while a configuration dialog is open), on the calling thread, and keeps the
// addresses until the next Init (THostPrice, THostRequest) or RegCallBack
// (THostOwnPrice) replaces them, or until unload: each must stay callable that
// long. `fuel` is the fuel grade name, nullptr for an empty one, valid only
// during the call. A callback may raise a velnor::Exception; each export and
// request number says what follows.

// The price per litre of `fuel` for a payment code (only its low 8 bits
// arrive); code 0 asks the base price, which the rule kinds (1 without this
// callback), kind 2, the sale records and each bonus table row's Price use.
// GetDiscountEx* asks a kind 1 code with its code. A base price of 0 gives no
// discount and buys no litres.
typedef long double (*THostPrice)(const char* fuel, uint8_t code);
// A numbered data request (numbers below; `param` is 0 unless the number says
// otherwise). The host stores its answer in `*answer`, which the module passes
// Unassigned, owns and clears afterwards; the host must not keep the pointer.
typedef void (*THostRequest)(velnor::Variant* answer, int32_t request, int32_t param);
// The price per litre that the host itself applies to an own-price payment
// type (kind 1): `code` in full (a Byte code widened with zeros), `ownPriceArg`
// the query's OwnPriceArg widened. Registered with RegCallBack index 0; asked
// only by GetDscPriceEx* and GetLitreEx*.
typedef long double (*THostOwnPrice)(const char* fuel, int32_t code, int32_t ownPriceArg);

// Host request numbers: who asks, and what the module does with the answer.
enum : int32_t {
  // Non-final SaveBonusTable, once per record with litres sold: Boolean True
  // (or the integer -1) adds the totals to the matching row; any other answer
  // inserts new rows. A failing request keeps that record in the registry.
  kRequestMergeBonus = 8,
  // Array of fuel grade names: the dialogs' fuel lists, and the sale records
  // and SaveBonusTable when a "_" in a sub-type or fuel name must be resolved.
  kRequestFuelNames = 22,
  // Arrays of payment type names and of payment kinds (0 to 3), element i for
  // entry i of the host payment list: every Init outside office mode. A failure
  // is shown in a message box and the catalogue keeps what it held.
  kRequestPaymentNames = 23,
  kRequestPaymentKinds = 24,
  // Array of sub-type names of payment code `param`: the rule editor and the
  // test dialog, outside office mode (there, and for a Null answer in the rule
  // editor, the names come from the host database).
  kRequestSubTypes = 26,
  // Every SaveDscInfoEx2/Ex3, `param` = KAArg, before anything else: Boolean
  // True marks a KA sale, any other answer does not. A failure raises.
  kRequestKaFlag = 55,
  // Init, until the module has the list (so once per load): an integer above
  // 0, the address of the host's HostPaymentList, kept until unload. A failure
  // shows the version conflict message box and Init raises.
  kRequestPaymentList = 57,
};

#define VELNOR_EXPORT extern "C" __attribute__((visibility("default")))

// Starts the module, or restarts it with new callbacks and rules; returns 1.
// Stores both callbacks (nullptr: none) and office mode (`mode` == 11111),
// asks request 57 until it has the payment list, refreshes the catalogue
// (requests 23, 24; not in office mode). `loadFile` != 0: the rules in force
// come from cnf.INI in the Windows directory (created when missing; a read
// failure goes to a message box), go to `*rules` (unless nullptr) in array
// form, and the sale totals' registry store is opened (its failure is raised
// by the sale records and SaveBonusTable). `loadFile` 0: the rules come from
// that array form in `*rules`. Raises velnor::Exception when request 57 fails,
// or for a nullptr `rules` or a malformed `*rules` (which leaves the rules
// read before the failure in force).
VELNOR_EXPORT uint8_t Init(uint8_t loadFile, velnor::Variant* rules, int32_t mode,
                           THostPrice priceProc, THostRequest requestProc);
// Index 0 makes `proc` (a THostOwnPrice; nullptr removes it) the own-price
// callback; any other index is ignored. Allowed at any time after load, also
// before Init. Never raises, never shows a message box.
VELNOR_EXPORT void RegCallBack(int32_t index, void* proc);
// ConfigDiscountEx reloads the rules in force from `currentFile` and a new
// configuration from `newFile` (each created when missing; read failures go
// to a message box) and shows the configuration dialog modally, making a
// QApplication when the host has none; its save writes `newFile` only.
// 1: shown and closed; 0, not raised: not shown (before the first successful
// Init; no display, said on stderr and in the log) or failed while open.
// Raises when the dialogs cannot be created. ConfigDiscount: cnf.INI as both.
VELNOR_EXPORT uint8_t ConfigDiscount(int32_t reserved);
VELNOR_EXPORT uint8_t ConfigDiscountEx(int32_t reserved, const char* currentFile,
                                       const char* newFile);

// The queries, judged at the moment of the call by the local clock; they
// change nothing. The payment kind of the code's catalogue item (request 24,
// or the built-in table by code mod 100 when the host is not asked, as in
// office mode) picks the source: 0 and 3 the rules in force, 1 the host's own
// prices, 2 (and a code the catalogue does not know) the base price without
// discount. `params`: Null or [sub-type] ([sub-type, unrounded] for the price
// queries). They raise velnor::Exception before the first Init, when a
// callback raises, or for a quantity or amount that cannot be rounded (not
// finite, beyond 64 bits). Failures inside the rule matching (a code missing
// from the host payment list, a sub-type that cannot be compared) are shown
// in a message box. Ex2/Ex3 take a 32-bit code.

// Discount in percent (3.5 = 3.5 %) for `quantity` litres (rounded to 3
// decimals) of `fuel` with payment code `code`. Rule kinds: the percent row of
// the best matching rule, 0 when no rule or no percent row applies. Kind 1:
// (1 - HostPrice(code) / HostPrice(0)) x 100 to one decimal, 0 without
// THostPrice or at a base price of 0. Other kinds: 0.
VELNOR_EXPORT long double GetDiscountEx(uint8_t code, uint8_t reserved, const char* fuel,
                                        long double quantity, const velnor::Variant* params);
VELNOR_EXPORT long double GetDiscountEx2(int32_t code, uint8_t reserved, const char* fuel,
                                         long double quantity, const velnor::Variant* params);
// Price per litre for `quantity` litres. Rule kinds: the base price less the
// best matching rule's percent or money row, never below 0; the base price
// when no rule or row applies. Kind 1: THostOwnPrice(fuel, code, ownPriceArg),
// 0 without it. Other kinds: the base price, 0 without THostPrice. Rounded to
// 2 decimals unless `params` has an element 1 other than False. Also raises
// for `params` that are neither Null nor an array.
VELNOR_EXPORT long double GetDscPriceEx(uint8_t code, uint8_t ownPriceArg, const char* fuel,
                                        long double quantity, const velnor::Variant* params);
VELNOR_EXPORT long double GetDscPriceEx2(int32_t code, uint8_t ownPriceArg, const char* fuel,
                                         long double quantity, const velnor::Variant* params);
// Litres that the money `amount` buys, unrounded. `amount` and `quantity` are
// first brought to 4 decimals, one with at most 2 gaining 0.0049. Rule kinds:
// at the price of the best matching rule's row that the threshold sum reaches
// (GetLitreEx: `amount`; Ex2/Ex3: `quantity`, a negative one standing for
// `amount`); amount / base price when no rule or row applies. Kind 1: amount /
// THostOwnPrice; kind 2: amount / HostPrice(fuel, 0); 0 without that callback,
// at a price of 0 and for kinds above 3.
VELNOR_EXPORT long double GetLitreEx(uint8_t code, uint8_t ownPriceArg, const char* fuel,
                                     long double amount, const velnor::Variant* params);
VELNOR_EXPORT long double GetLitreEx2(uint8_t code, uint8_t ownPriceArg, const char* fuel,
                                      long double amount, long double quantity,
                                      const velnor::Variant* params);
VELNOR_EXPORT long double GetLitreEx3(int32_t code, uint8_t ownPriceArg, const char* fuel,
                                      long double amount, long double quantity,
                                      const velnor::Variant* params);
// Bonus litres that `quantity` litres (rounded to 3 decimals) earn: the litre
// row of the best matching rule; 0 when no rule or no litre row applies, and
// for kinds other than 0 and 3. The catalogue is asked with the base code
// `code` mod 100 (unsigned for GetBonusEx, signed for GetBonusEx2), the rules
// with the full code.
VELNOR_EXPORT long double GetBonusEx(uint8_t code, uint8_t reserved, const char* fuel,
                                     long double quantity, const velnor::Variant* params);
VELNOR_EXPORT long double GetBonusEx2(int32_t code, uint8_t reserved, const char* fuel,
                                      long double quantity, const velnor::Variant* params);
// Moves the registry's sale totals (none after Init with `loadFile` 0) into the
// host's bonus table `dataSet` (opened when not active), rows under shift
// `smenaNum`; entries a broken-off transfer left pending are settled first,
// under their own shift. `final` != 0: every total reaches the table exactly
// once, as one new row (none without litres sold), then the dataset is closed
// and a staged NewBonus.ini ("IsUpdate" in cnf.INI) is put in force. `final`
// 0: new or merged rows (request 8); the totals stay for the next call. A
// total that fails stays in the registry; after all the rest one
// velnor::Exception says how many stay and what failed. Raises at once for a
// nullptr `dataSet` or a failing Open or final Close. Shown in a message box:
// a pending entry the table may already hold (kept), a missing staged file.
VELNOR_EXPORT void SaveBonusTable(velnor::HostDataSet* dataSet, int32_t smenaNum, uint8_t final);
// Adds a finished sale to its total in the registry store: `volume` litres,
// the litres its discount is worth at the base price and the money `amount`,
// keyed by code, sub-type, fuel, the threshold and text of the row reached
// (rule kinds, `quantity` picks it; 0 and "" when none; kind 1: the discount
// against HostPrice(fuel, 0); other kinds record nothing) and the KA flag
// (request 55 with `kaArg`). Raises velnor::Exception, writing nothing, without
// Init or THostRequest, for kind 1 without THostPrice, without a registry
// store, for an amount that is not finite or a total it would overflow, a
// sub-type that is not text or a "_" the host's fuel names cannot resolve.
// Matching failures go to a message box.
VELNOR_EXPORT void SaveDscInfoEx2(uint8_t code, const char* fuel, uint8_t kaArg, long double volume,
                                  long double quantity, long double amount, int32_t reserved,
                                  const velnor::Variant* params);
VELNOR_EXPORT void SaveDscInfoEx3(int32_t code, const char* fuel, uint8_t kaArg, long double volume,
                                  long double quantity, long double amount, int32_t reserved,
                                  const velnor::Variant* params);
// `eraseOnly` 0: writes the rules of the rule file `source` to `dest` in the
// current format; raises velnor::Exception, touching no file, when `source`
// does not exist or cannot be read. `eraseOnly` != 0: erases "DISCOUNT_MAIN"
// and the sections of the rules `dest` holds (created empty when missing);
// other sections stay, `source` is unused. Other read and write failures are
// shown in a message box: a failed write leaves `dest` as it was; a `source`
// that fails part-way gives `dest` the rules read before. Needs no Init.
VELNOR_EXPORT void CopyCnfFile(const char* source, const char* dest, uint8_t eraseOnly);
