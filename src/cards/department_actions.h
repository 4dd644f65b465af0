// Changing and deleting salesperson ("V") and purchasing department ("D")
// cards, each all or nothing.
//
// A change rewrites the third party's directory record (appended for a new
// key), a salesperson's commission settings in its record of this period,
// the card's code, and the card's F4Direc row; a salesperson given a
// commission account that has no payable card yet gets one, with its
// balance record in every period file, once. An intent record in the
// company folder keeps what the change replaced: a failed write puts it
// all back, and so does the next change or delete (or the browse's start)
// after a kill.
//
// A delete marks the card, its F4Direc row and, for a salesperson, its
// record in every period's salesperson file deleted (record numbers stay,
// the files stay parallel). Its intent record names them all, so a delete
// a kill cut short is finished by the next one.
#pragma once

#include <cstdint>
#include <string>

namespace dbf {
class WorkArea;
}

namespace cards {

// A salesperson's commission settings (its record in the salesperson file
// of this period).
struct SalespersonSettings {
  std::string table;    // TABLA, trimmed
  double global = 0;    // CGLOB
  std::string payable;  // CCC, trimmed
};
// The settings of record `record`; blank when the file or record is not
// there.
SalespersonSettings salesperson_settings(uint32_t record);

// The card dialog's image of the current card of MAESTRO `m`: its account
// (MCODCONT, XCODIGO), its directory record's M fields and MCLAVE, and a
// salesperson's MTABLA, MCGLOB, MCCC.
void load_department_image(dbf::WorkArea& m);

struct DepartmentChange {
  char kind = 'V';
  uint32_t card = 0;      // the card's record in MAESTRO
  std::string account;    // new account part, trimmed
  std::string key;        // new third party key, trimmed
  std::string name, nit;  // for F4Direc
  std::string table;      // salesperson: TABLA, CGLOB, CCC
  double global = 0;
  std::string payable;
};

// Writes the change (the directory's record image loaded); false (told)
// when nothing of it was kept.
bool change_department(const DepartmentChange& change);

// Whether the salesperson whose record is `record` has year-to-date sales
// or commission (ACUVTAS, ACUCOM) in the last period's file.
bool salesperson_has_movement(uint32_t record);

// Deletes the card at record `card` of MAESTRO, for a salesperson with
// its records of every period, and its F4Direc row; false (told) when
// nothing was deleted. No question, no movement check: ZQELIGES asks.
bool delete_department(uint32_t card);

// Settles a change or delete a kill cut short; false (told) when what it
// left could not be put back or finished.
bool settle_department_actions();

// The browse's actions: true when the card was changed / deleted.
bool ZQMODGES();
bool ZQELIGES();

void register_department_action_routines();

}  // namespace cards
