/*
 * Maintains the third party directory DIREC through a grid and add, change and delete actions.
 * Each action checks the ZQDIR31 right, edits through the ZQGETDIR dialog on the memory-variable
 * image, and writes back under a lock. CallersImage keeps the caller's _ME and _MP across an edit,
 * so a card opened from another screen hands that screen's image back. A delete is refused while
 * any MAESTRO card points at the key, and the kinds found name the departments whose cards must go
 * first.
 */
#include "cards/directory.h"

#include <memory>

#include "accounting/record_card.h"
#include "cards/card_fields_script.h"
#include "common/company_table.h"
#include "common/core_tables.h"
#include "common/record_image.h"
#include "dbf/workareas.h"
#include "forms/layout_card.h"
#include "kit/dialog.h"
#include "kit/dialog_object.h"
#include "kit/msgbox.h"
#include "runner/net.h"
#include "ui/alert.h"
#include "ui/option_rights.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace cards {

namespace {

using xb::Value;

constexpr const char* kAlias = "DIREC";
constexpr const char* kErrorTitle = "Error.....";

dbf::WorkAreas& W() { return dbf::workareas(); }

using xb::var_text;

// The directory, opened with the core tables when they are not open.
dbf::WorkArea* directory() {
  // The core tables are opened only when DIREC is absent; null is returned if it still is.
  if (!dbf::workareas().area_with_alias(kAlias)) common::ZQABRE();
  return dbf::workareas().area_with_alias(kAlias);
}

// Stands on `key` in the key order; true when it is there.
bool seek_key(dbf::WorkArea& d, const std::string& key) {
  // Leaves the area in order 1, with the key padded to 5 characters for the seek.
  d.set_order(1);
  return d.seek(Value::str(xb::padr_text(key, 5)), false);
}

}  // namespace

// The destructor writes _ME and _MP back with PUBLICA, so they are restored on any return path
// from the enclosing scope.
CallersImage::CallersImage() : me_(xb::get_var("_ME")), mp_(xb::get_var("_MP")) {}

CallersImage::~CallersImage() {
  common::PUBLICA("_ME", me_);
  common::PUBLICA("_MP", mp_);
}

void directory_image(dbf::WorkArea& d, bool of_record) {
  dbf::AreaSelect here(W(), d.number());
  common::PUBLICA("_ME", Value());
  common::PUBLICA("_MP", Value());
  // Runs inside the area selection so the image functions act on the directory: IGUAL_VAR copies
  // the current record, and INIC_VAR gives a blank one.
  if (of_record) common::IGUAL_VAR();
  else common::INIC_VAR();
}

bool ZQGETDIR(const std::string& title) {
  auto dlg = std::make_shared<kit::Dialog>("ZQGETDIR", title);
  // The dialog goes into the public ODLGEDC for the layout and is cleared afterwards, which drops
  // this reference. G_APL_DIR is reset before each opening.
  common::PUBLICA("ODLGEDC", kit::dialog_value(dlg));
  common::PUBLICA("G_APL_DIR", Value());
  const Value apl = xb::get_var("G_APL");
  common::PUBLICA("G_APL", Value::str("DIR"));
  const bool accepted = ZQGETPER("ZQDIR.PAN");
  common::PUBLICA("G_APL", apl);
  common::PUBLICA("ODLGEDC", Value());
  return accepted;
}

bool ZQINCDIR() {
  if (!ui::may_run("ZQDIR31")) return false;
  dbf::WorkArea* d = directory();
  if (!d) return false;
  CallersImage callers;
  // A key typed in the calling lookup stays as the default.
  const std::string typed = xb::var_exists("LENVIAMENSJ") ? var_text("MCLAVE") : std::string();
  directory_image(*d, false);
  if (!typed.empty()) common::PUBLICA("MCLAVE", Value::str(xb::padr_text(typed, 5)));
  // The dialog is shown again after a duplicate key, and the user's entries stay in the image. A
  // cancel ends the add with false.
  for (;;) {
    if (!ZQGETDIR("Creación de Ficha")) return false;
    const std::string key = xb::alltrim_text(var_text("MCLAVE"));
    dbf::AreaSelect here(W(), d->number());
    // The key is checked and the record appended under the file lock, so
    // two terminals cannot add the same key.
    if (!runner::LOCKF()) return false;
    if (seek_key(*d, key)) {
      d->unlock_all();
      kit::msg_stop("El código " + key + " ya existe en Fichas de Terceros.\nDigite otro código.", kErrorTitle);
      continue;
    }
    // The lock is released on every exit below. REPL_VAR writes the image into the appended
    // record.
    if (!d->append_blank(false)) {
      d->unlock_all();
      kit::msg_stop("No se pudo agregar el tercero " + key + ".", kErrorTitle);
      return false;
    }
    const bool written = common::REPL_VAR();
    d->commit();
    d->unlock_all();
    return written;
  }
}

bool ZQMODDIR() {
  if (!ui::may_run("ZQDIR31")) return false;
  dbf::WorkArea* d = directory();
  if (!d || d->eof()) return false;
  // The record number is taken before the dialog, because the duplicate check below can move the
  // record pointer.
  const uint32_t record = d->recno();
  CallersImage callers;
  directory_image(*d, true);
  const std::string old_key = xb::alltrim_text(var_text("MCLAVE"));
  if (!ZQGETDIR("Ficha de:    " + xb::alltrim_text(var_text("MNOMBRE")))) return false;
  dbf::AreaSelect here(W(), d->number());
  const std::string key = xb::alltrim_text(var_text("MCLAVE"));
  // Only a changed key is checked for duplicates. The check runs under the file lock, which is
  // released right after it.
  if (key != old_key) {
    if (!runner::LOCKF()) return false;
    if (seek_key(*d, key)) {
      d->unlock_all();
      kit::msg_stop("El código " + key + " ya existe en Fichas de Terceros.", kErrorTitle);
      return false;
    }
    d->unlock_all();
  }
  // Returns to the edited record before locking it, because seek_key may have moved off it.
  d->go_to(record);
  if (!runner::LOCKR()) return false;
  const bool written = common::REPL_VAR();
  d->commit();
  d->unlock_all();
  return written;
}

std::vector<std::string> departments_of(const std::string& kinds) {
  // The table fixes the output order whatever order the kinds come in: "VC" gives Deudores, then
  // Vendedores. Letters not in the table are ignored.
  static const std::pair<char, const char*> kNames[] = {
      {'C', "*  Deudores"}, {'D', "*  Compradores"}, {'P', "*  Acreedores"}, {'V', "*  Vendedores"}};
  std::vector<std::string> out;
  for (const auto& [kind, name] : kNames)
    if (kinds.find(kind) != std::string::npos) out.push_back(name);
  return out;
}

namespace {

// The kinds of the cards whose third party is `key`.
std::string card_kinds_of(const std::string& key) {
  dbf::WorkArea* m = dbf::workareas().area_with_alias("MAESTRO");
  if (!m) return {};
  const int apu_dir = m->field_index("APU_DIR"), aplica = m->field_index("APLICA");
  if (apu_dir < 0 || aplica < 0) return {};
  const uint32_t at = m->recno();
  const int order = m->order();
  // Scans every record in order 0, skips deleted ones, and then restores the order and position.
  // If APU_DIR or APLICA is missing, no kinds are returned.
  m->set_order(0);
  std::string kinds;
  for (m->go_top(); !m->eof(); m->skip(1)) {
    if (m->deleted() || xb::alltrim_text(m->get(apu_dir).s()) != key) continue;
    const std::string k = xb::alltrim_text(m->get(aplica).s());
    // Adds each kind's first letter once: cards of kinds V, C and V for one key give "VC".
    if (!k.empty() && kinds.find(k[0]) == std::string::npos) kinds += k[0];
  }
  m->set_order(order);
  m->go_to(at);
  return kinds;
}

}  // namespace

bool ZQELIDIR() {
  if (!ui::may_run("ZQDIR31")) return false;
  dbf::WorkArea* d = directory();
  if (!d || d->eof()) return false;
  const std::string key = xb::alltrim_text(common::field_value(*d, "CLAVE").s());
  const std::string name = xb::alltrim_text(common::field_value(*d, "NOMBRE").s());
  const std::vector<std::string> used = departments_of(card_kinds_of(key));
  if (!used.empty()) {
    std::string text = "La ficha correspondiente a  " + key + "  -  " + name +
                       " no puede ser borrada pues tiene fichas asociadas en los siguientes departamentos:\n";
    for (const std::string& line : used) text += "\n" + line;
    text += "\n\nPor favor bórrelas primero del(los) departamento(s) correspondiente(s).";
    kit::msg_stop(text, kErrorTitle);
    return false;
  }
  ui::AlertOptions o;
  o.message = "El tercero " + key + "  -  " + name + "\r\nserá borrado de la base de datos de Fichas de Terceros.";
  o.buttons = {"&Continuar", "C&ancelar"};
  o.title = "Atención.....";
  // Button 1 is Continuar; any other result leaves the record in place.
  if (ui::ALERT(o) != 1) return false;
  dbf::AreaSelect here(W(), d->number());
  // Without a record lock, nothing is deleted.
  if (!runner::LOCKR()) return false;
  d->delete_record();
  d->commit();
  d->unlock_all();
  return true;
}

void ZQMASDIR() {
  // Only flags not yet defined are created, as false, so values a caller set are kept.
  for (const char* flag : {"MPANTACF", "MPANTSEG", "MPANTANFI"})
    if (!xb::var_exists(flag)) common::PUBLICA(flag, Value::logical(false));
}

void ZQLIMDIR() {}

void ZQDIR() {
  dbf::WorkArea* d = directory();
  if (!d) return;
  dbf::AreaSelect here(W(), d->number());
  d->set_order(1);
  d->go_top();
  // XAPL is declared private with DIR, so the browse runs with the directory's area code.
  xb::declare_private("XAPL", Value::str("DIR"));
  ZQMASDIR();
  accounting::show_record_card({"BROWFICHA", {"DIREC->CLAVE", "DIREC->NOMBRE"}, {"Código", "Nombre"},
                                "Fichas de Terceros", {}});
}

void ZQDIR31() {
  if (ui::may_run("ZQDIR31")) ZQDIR();
}

void register_directory_routines() {
  // Wraps the routines that return nothing so that each registered function returns an empty
  // Value.
  auto none = [](void (*f)()) { f(); return Value(); };
  xb::register_functions({
      {"ZQDIR31", [none](xb::Args&) { return none(ZQDIR31); }},
      {"ZQDIR", [none](xb::Args&) { return none(ZQDIR); }},
      {"ZQINCDIR", [](xb::Args&) { return Value::logical(ZQINCDIR()); }},
      {"ZQMODDIR", [](xb::Args&) { return Value::logical(ZQMODDIR()); }},
      {"ZQELIDIR", [](xb::Args&) { return Value::logical(ZQELIDIR()); }},
      {"ZQMASDIR", [none](xb::Args&) { return none(ZQMASDIR); }},
      {"ZQLIMDIR", [none](xb::Args&) { return none(ZQLIMDIR); }},
  });
}

}  // namespace cards
