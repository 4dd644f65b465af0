// Periods and the working date of the company entered.
//
// A company's fiscal year has the periods "00" (opening balances), "01" to
// "12" (the months) and "13" (year-end closing); each keeps its balance and
// journal tables under the period as file extension ("ZQDAACON.02"). A
// period exists when its "ZQDAAGVE." table exists. A new period's tables are
// written whole under work names and renamed into place with that one last:
// a period made half (a kill, a full disk) does not exist and is made again
// whole, and the previous period's tables are only read.
//
// The working date G_FECHA (text, "dd-mm-yyyy") is the date new documents
// start with; it follows the period when the period changes.
#pragma once

#include <cstdint>
#include <string>

#include "common/done.h"

namespace data {

// The period as two digits ("5" and "05" give "05"); empty when the text
// is no number from 0 to 99.
std::string period_two_digits(const std::string& typed);

// Whether the period exists in the company entered (G_CAMINO).
bool period_exists(const std::string& period);

// The working date a change to `period` sets: the first day of its month in
// the year of `fecha_ini` (the fiscal year's start); 1 December of the year
// before for "00"; 31 December of the year for "13" and above.
int32_t period_first_day(const std::string& period, int32_t fecha_ini);

// Makes the tables of `period` from those of the period before it (which
// must exist) in the company entered. Done also when another terminal made
// it meanwhile; when not done, nothing of the period is in place.
common::Done make_period(const std::string& period);

// Whether the working date lies in the open period (the start-up script's
// rule _VALMES); when it does not, it becomes the period's first day. Run
// when a company is entered: today's date seldom lies in its period.
void working_date_into_period();

// ZQINI11: "Cambio de Período".
void ZQINI11();
// ZQINI21: the working-date dialog; true when a date was accepted (the
// public _EXIT is its negation).
bool ZQINI21();
// ZQINPER: runs the period script "ZQinper.ZQ".
void ZQINPER();
// FVALPER: whether a company form's period exists (see the .cpp).
bool FVALPER(const std::string& base, const std::string& period);

void register_period_functions();

}  // namespace data
