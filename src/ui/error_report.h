// The diagnostic report of a run-time error: the Spanish text the error
// handler writes into the error log and whose first two sections the error
// dialog shows and prints.
//
// Sections, each heading followed by a rule of "=" of its length, lines
// ending in CR LF: 1 "Aplicación:", 2 "Llamadas a funciones", 3 "Sistema",
// then, for errors that reach the dialog, 4 "Variables en uso", 5 "Linked
// RDDs", 6 "Ficheros en uso", 7 "Clases en uso:" and 8 "Análisis de
// Memoria".
//
// Figures that only a Windows host has are given as Linux has them: the
// "Recursos libres" figure is the share of memory still available, GDI and
// user resources are 0; the version line is the kernel's major.minor
// followed by 00.00; the task list holds this process only; the memory
// analysis reads this process's data, stack, resident and peak sizes. The
// runtime has no LOCAL variables: section 4 lists each active routine and
// then the visible memory variables.
//
// Secrets: the report never holds the value of a password. A variable is
// secret when its name contains CLAVE, PASS, PSW or PWD, and so is the
// member xg_Clave of the user container OPSWUS (objects show only their
// class, so no other member reaches the report). A secret's
// value shows as "********"; so does an error argument that holds one, and
// a secret's value standing as a word of its own in any other text (an
// error name, another variable). Letters of a longer word are never
// masked: a secret "D" leaves "EDITORVSDIR" whole. In a script line a
// quoted text holding a secret is masked whole, and every quoted text of a
// line that uses a secret variable outside quotes (`cClave := "..."`).
#pragma once

#include <string>
#include <vector>

#include "xbase/error.h"

namespace ui {

// "Error BASE/1001  Función no definida: X: X" (see error_name()).
std::string error_name(const xb::Error& e);

// What the error dialog tells the user: the description in Spanish, with
// the file (or, without one, the operation) it concerns, and no subsystem,
// subcode or operating-system number (the log keeps those in the name).
std::string user_error_text(const xb::Error& e);

struct ErrorReport {
  std::string name;                     // error_name()
  std::string shown;                    // user_error_text()
  std::vector<std::string> call_lines;  // section 2 lines ("   Llamado por ...")
  std::string summary;                  // sections 1 and 2
  std::string full;                     // every section that applies
};

// Builds the report now, from the error, the call stack and the open
// tables. `with_details` adds sections 4 to 8.
ErrorReport build_error_report(const xb::Error& e, bool with_details);

// The masking rule, for tests and for the log viewer.
bool is_secret_name(const std::string& name);
std::string mask_secrets(const std::string& text);

}  // namespace ui
