// Account levels and name lookups over the core tables.
//
// Account codes are dotted hierarchical texts ("1.1.05.05"); a code ending
// in "." is a group account. The lookups read the tables open under the
// core aliases (MAESTRO, NOMBRE, DIREC, DICDAT, DFAINV: see core_tables.h):
// they select the alias, seek, read and select the caller's area again.
// They never open a table; an alias that is not open reads as "not found".
// Seeks compare whole keys (the key is padded to the order's key length),
// so "1105" never finds "110505".
#pragma once

#include <string>

#include "xbase/value.h"

namespace common {

// The fixed "not found" texts.
inline constexpr const char* kChartNotFound = "***** NO REGISTRADO *****";
inline const std::string kPartyNotFound = "** NO REGISTRADO **" + std::string(21, ' ');
inline const std::string kItemNotFound = "** ARTICULO NO REGISTRADO **" + std::string(12, ' ');
inline const std::string kNoAbbreviation = std::string(35, ' ');

// The number of "." in the code (trailing blanks ignored); also left in
// XNIVEL.
int ZQNIVEL(const std::string& code);
// The parent group's code: up to and including the last "." before the
// code's last character; " " when there is none.
std::string ZQNIVANT(const std::string& code);

// The name of the card `kind` + `code`: " ", "B", "V", "D" from NOMBRE,
// other kinds from the directory.
std::string BUSNOM(const std::string& code, const std::string& kind);
std::string BUSNOMDI(const std::string& key);
std::string BUSNOMNIT(const std::string& key);
std::string BUSNOMIN(const std::string& item);
std::string BUSNOMKEY(const std::string& key);
// The control account of the current card record (CODIGO without its
// directory key), padded to 15.
std::string CODCXC();

// True when the transaction date lies in the company's open period (the
// start-up script's _VALMES); says so otherwise. Sets G_FECHA first.
bool RET_DOS(const xb::Value& date);
// True when a journal of the running area (accounting or banks) holds a
// movement of the code.
bool HAYMOV(const std::string& code);
// Where the pending journal (ZQPDTCON) holds lines of the code, as the
// sentence that refuses a change of the code: its vouchers, which would
// never post once the code changed. When the pending journal cannot be read
// the sentence says why (nothing is assumed about what it holds). Empty
// when it holds no line of the code.
std::string PENDMOV(const std::string& code);
// After a seek of a new key in the current table: true when another record
// than the one being modified (MENUH 2, XREG) or any record while adding
// (MENUH 1) holds the key.
bool DUPLICA();
bool CHEKDAA(const std::string& file);
// PRECIO_A .. PRECIO_D of the current item record (" " is "A"); 0 otherwise.
double ZQPRECIO(const std::string& list);
// The unit price before discount of the current sales line; 0 when the
// divisor is 0 (no quantity, or a 100 % discount).
double EL_PVP();

}  // namespace common
