// The company catalogue and company entry.
//
// The catalogue ZQCTL.ORG (program folder) lists the companies; the record
// number is the company number and CAMINO the company's folder relative to
// the program folder ("PRUEBA\"). Entering a company checks the user's right
// to it and that it is not under maintenance, sets the company and period
// publics (G_NUMEMP, G_EMPRESA, G_CAMINO, G_FECHAINI, G_TIPINV, G_ULTPER,
// G_ULTINV, G_ULTGES, G_ULTBAN, G_PERIODO, G_CON), runs the table catalogue
// and marks the terminal active in the company's registry.
//
// The routines run on the GUI thread and talk to the user through kit
// dialogs; other subsystems' routines (the table catalogue ZQINARC, the
// script runner EJECUTAR, the toolbar text TEXTOSAYBAR) are called by name
// and skipped while they are not registered.
#pragma once

#include <string>
#include <vector>

#include "xbase/value.h"

namespace data {

struct CompanyRow {
  uint32_t recno = 0;
  std::string empresa;  // trimmed
  std::string camino;   // as stored (30 characters)
  std::string tip_inv;
  std::string ult_per;
  int32_t fecha_ini = 0;  // day number, 0 when blank
};

// The catalogue's rows in record order (deleted rows left out).
std::vector<CompanyRow> read_catalogue();

// The company folder this terminal chose last, as remembered in
// "PRUEBA\genercla\" + the terminal's folder + "zqCamino.mem" (variable
// MEMCAM); empty when none. The terminal's folder must be one plain folder
// name, so the file stays inside the sample company's folder.
std::string remembered_company();
void remember_company(const std::string& camino);

// ZQINI31: "Seleccionar Empresa", repeats ZQESCOGE until a company is in.
// Nothing works without a company, so the only other way out is ending the
// program: the user who closes the picker without a choice and confirms, or
// who is admitted to no company of the catalogue (after being told so),
// ends it with xb::QuitRequest (status 0), which the entry procedure takes.
void ZQINI31();
// ZQESCOGE: enters one company; a company whose terminal registry cannot be
// written is refused with the reason, and the picker comes back.
void ZQESCOGE();
// SELEEMPR: the company picker of company entry ("SelecEmpr": a grid with
// the columns EMPRESA and PATH, "&Aceptar" and "&Salir").
void SELEEMPR();
// SELEEMPR2: the picker of the company administration options.
void SELEEMPR2(const std::string& title);
// MIRAPEND: warns of movements not yet posted.
void MIRAPEND();
// ZQINI54: edits the VAT rates IVA_A to IVA_D and saves IVA.MEM.
void ZQINI54();

void register_company_functions();

// Registers the routines of the catalogue, company entry and terminal
// registry (after common::init_common, whose CREA_FIC they call by name).
// Calling again does nothing.
void init_companies();

}  // namespace data
