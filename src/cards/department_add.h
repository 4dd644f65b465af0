// Adding a salesperson ("V") or purchasing department ("D") card, all or
// nothing: the third party's directory record (appended when the key is
// new, else rewritten from the image), for a salesperson with a commission
// account the payable balance record (every period file) and the payable
// card "P" + account + key with its F4Direc row, for a salesperson its
// record in every period's salesperson file (TABLA, CGLOB, CCC), then the
// department card and its F4Direc row. A failed write takes back what the
// add wrote; an intent record in the company folder lets the next add
// settle one a kill cut short (finished when the department card got
// written, else taken back).
#pragma once

#include <cstdint>
#include <string>

#include "accounting/added_records.h"
#include "cards/lookup_rows.h"

namespace cards {

struct NewDepartment {
  char kind = 'V';      // 'V' salesperson, 'D' purchasing department
  std::string account;  // the card's account, trimmed
  std::string key;      // the third party's key, trimmed
  std::string name;     // the third party's name and tax number, for F4Direc
  std::string nit;
  std::string table;    // commission table name (salesperson)
  double global = 0;    // global commission percentage (salesperson)
  std::string payable;  // linked payable account CCC (salesperson), trimmed
  uint32_t buyer_record = 0;  // a buyer card's APU_DAA, as its caller left it
};

enum class DepartmentAdd { kWritten, kExisted, kFailed };

// Needs the core tables open (MAESTRO, DIREC) and the directory's record
// image loaded (the M fields). kExisted: the card was there; only the
// directory record was written. kFailed has told why.
DepartmentAdd add_department(const NewDepartment& card);

// Settles an add a kill cut short; false (told) when what it left could
// not be finished or taken back.
bool settle_department_add();

// The salesperson file of the current period, as the period script names it.
std::string salesperson_file();

// The locks every writer of department cards holds, taken in one order:
// (the balance files first, by the caller) MAESTRO, the directory, then
// F4Direc, opened here and closed when this goes.
struct DepartmentLocks {
  accounting::FileLockHold master, directory, lookup;
  OpenLookupTable lookup_table;
  std::string error;
  // False with `error` when a lock was not had or F4Direc did not open.
  bool take(dbf::WorkArea& m, dbf::WorkArea& d);
};

// The directory record of the image (the M fields) under the caller's
// lock: rewritten when `key` is there, appended otherwise. Empty, or what
// failed.
std::string write_directory_record(dbf::WorkArea& d, const std::string& key);

}  // namespace cards
