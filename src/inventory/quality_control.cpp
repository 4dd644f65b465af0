/*
 * Keeps quality-control records of production lots in ZQCNTCAL, open as ContCal and indexed on
 * NO_LOTE. ZQCCL31 opens the core tables if needed, prepares and opens the table, and runs the
 * record-card grid under area "CCL". The other routines are reached by name from that grid and
 * work on ContCal's current record. Editing goes through memory variables: IGUAL_VAR loads the
 * fields, LEEPANT shows the layout card, CONFORME "S" confirms it, and REPL_VAR writes the fields
 * back.
 */
#include "inventory/quality_control.h"

#include "accounting/record_card.h"
#include "common/company_table.h"
#include "common/core_tables.h"
#include "migration/migration.h"
#include "common/messages.h"
#include "common/record_image.h"
#include "dbf/workareas.h"
#include "forms/layout_card.h"
#include "forms/prompt_dialog.h"
#include "inventory/item_tables.h"
#include "inventory/text_pages.h"
#include "runner/net.h"
#include "ui/option_rights.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"
#include "xbase/transform.h"

namespace inventory {

namespace {

using xb::Value;

constexpr const char* kLayout = "ZQCNTCAL.PAN";

dbf::WorkAreas& W() { return dbf::workareas(); }

dbf::WorkArea* records() {
  const int n = W().find_alias("ContCal");
  return n ? W().area(n) : nullptr;
}

std::string text_var(const char* name) {
  const Value v = xb::get_var(name);
  return v.is_str() ? xb::alltrim_text(v.s()) : std::string();
}

std::string lot_of(dbf::WorkArea& w) { return xb::alltrim_text(common::field_value(w, "NO_LOTE").s()); }

}  // namespace

void ZQCCL31() {
  if (!ui::may_run("ZQCCL31")) return;
  // A missing MAESTRO alias is taken to mean the core tables are not open yet.
  if (!W().find_alias("MAESTRO")) common::ZQABRE();
  const std::string path = common::company_table("ZQCNTCAL", "ZQCNTCAL.DBF");
  common::CREA_FIC(Value::str("ZQcntcal.org"), path);
  if (!open_table(path, "ContCal", {common::company_table("ZQCNTCAX", "ZQCNTCAX.CDX")}, {"NO_LOTE"})) return;
  xb::PrivateFrame frame("ZQCCL31");
  // G_APL and XAPL are private to this call, so their earlier values return when it ends.
  frame.declare("G_APL", Value::str("CCL"));
  frame.declare("XAPL", Value::str("CCL"));
  W().select(records()->number());
  // _ME is cleared before the grid and again after it.
  xb::set_var("_ME", Value());
  common::IGUAL_VAR();
  accounting::show_record_card({"BROWFICHA",
                                {"ContCal->ORIG", "ContCal->NO_LOTE", "ContCal->FECH_LOT", "ContCal->NO_PARTE",
                                 "ContCal->NOMBRE"},
                                {"Origen", "No. Lote", "Fecha Lote", "Código", "Descripción"},
                                "Control de Calidad",
                                {}});
  close_alias("ContCal");
  xb::set_var("_ME", Value());
}

void ZQINCCCL() {
  if (!ui::may_run("ZQCCL31")) return;
  dbf::WorkArea* w = records();
  if (!w) return;
  W().select(w->number());
  for (;;) {
    common::INIC_VAR();
    // The report date is G_FECHA when that is a date, else today; the origin starts as "PF".
    xb::set_var("MFECH_REP", xb::get_var("G_FECHA").is_date() ? xb::get_var("G_FECHA") : Value::date(xb::today()));
    xb::set_var("MORIG", Value::str("PF"));
    common::LEEPANT(kLayout, common::kCardEdit);
    // The loop ends on an unconfirmed card or a blank lot. Each confirmed card appends one record
    // and then opens a fresh blank card.
    if (text_var("CONFORME") != "S" || text_var("MNO_LOTE").empty()) return;
    common::ZQMENSAJ("¿ Desea grabar datos para Control de Calidad ?");
    dbf::AreaSelect here(W(), w->number());
    // A failed append lock ends the loop with nothing written.
    if (!runner::APPENDLOCK()) return;
    common::REPL_VAR();
    w->commit();
    w->unlock_all();
  }
}

void ZQMODCCL() {
  if (!ui::may_run("ZQCCL31")) return;
  dbf::WorkArea* w = records();
  if (!w || w->eof()) return;
  W().select(w->number());
  // The record is remembered and returned to before writing, so REPL_VAR writes to the record the
  // card was opened on.
  const uint32_t record = w->recno();
  common::IGUAL_VAR();
  const std::string old_lot = text_var("MNO_LOTE");
  common::LEEPANT(kLayout, common::kCardEdit);
  if (text_var("CONFORME") != "S") return;
  w->go_to(record);
  if (!common::REPL_VAR()) return;
  w->commit();
  const std::string new_lot = text_var("MNO_LOTE");
  // If the lot is unchanged, or the file lock fails, only this record keeps the change.
  if (new_lot == old_lot || !runner::LOCKF()) return;
  // Every record of the old lot follows the change.
  for (uint32_t r = 1; r <= w->record_count(); ++r) {
    w->go_to(r);
    if (!w->deleted() && lot_of(*w) == old_lot) common::put_field(*w, "NO_LOTE", xb::get_var("MNO_LOTE"));
  }
  w->commit();
  w->unlock_all();
  // The pointer goes back to the edited record.
  w->go_to(record);
}

void ZQELICCL() {
  if (!ui::may_run("ZQCCL31")) return;
  dbf::WorkArea* w = records();
  if (!w || w->eof()) return;
  common::ZQMENSAJ("El registro Control de Calidad de " + lot_of(*w) + " será eliminado");
  dbf::AreaSelect here(W(), w->number());
  // If the lock fails, the record stays as it is.
  if (!runner::LOCKR()) return;
  w->delete_record();
  w->commit();
  w->unlock_all();
}

void ZQBUSCCL() {
  dbf::WorkArea* w = records();
  if (!w) return;
  xb::PrivateFrame frame("ZQBUSCCL");
  frame.declare("XNO_LOTE", Value::str(std::string(8, ' ')));
  for (;;) {
    const Value mask = Value::array(
        {Value::array({Value::str("No. de Lote Prod. a buscar"), Value::str("XNO_LOTE,@!"), Value::str("G2")})});
    // Leaving the prompt ends the search and does not move the pointer.
    if (!common::LEER_DATOS(mask, "Buscar")) return;
    const std::string lot = text_var("XNO_LOTE");
    if (lot.empty()) return;
    dbf::AreaSelect here(W(), w->number());
    const uint32_t was = w->recno();
    for (w->go_top(); !w->eof(); w->skip(1))
      if (lot_of(*w) == lot) return;
    // When nothing matches, the pointer goes back to where it was, the message is shown, and the
    // prompt opens again.
    w->go_to(was);
    common::ZQMENSAJ("Lote No. (" + lot + ") inexistente");
  }
}

void ZQMASCCL() { common::LEEPANT(kLayout, common::kCardNone); }

void ZQDISCCL() {
  if (dbf::WorkArea* w = records()) {
    W().select(w->number());
    common::IGUAL_VAR();
    common::LEEPANT(kLayout, common::kCardShow);
  }
}

void ZQLSTCCL() {
  dbf::WorkArea* w = records();
  if (!w) return;
  std::vector<std::string> lines;
  dbf::AreaSelect here(W(), w->number());
  const uint32_t was = w->recno();
  for (w->go_top(); !w->eof(); w->skip(1)) {
    // Each line joins origin, lot, date, code and name with two spaces; the date uses an empty
    // picture.
    std::string l = common::field_value(*w, "ORIG").s() + "  " + common::field_value(*w, "NO_LOTE").s() + "  " +
                    xb::transform_value(common::field_value(*w, "FECH_LOT"), "") + "  " +
                    common::field_value(*w, "NO_PARTE").s() + "  " + common::field_value(*w, "NOMBRE").s();
    lines.push_back(xb::rtrim_text(l));
  }
  // The pointer goes back to where it was before the listing.
  w->go_to(was);
  show_pages("Control de Calidad", "Or  Lote      Fecha       Código           Descripción", lines, 14);
}

void register_quality_control_functions() {
  xb::register_functions({
      {"ZQCCL31", [](xb::Args&) { ZQCCL31(); return Value(); }},
      {"ZQINCCCL", [](xb::Args&) { ZQINCCCL(); return Value(); }},
      {"ZQMODCCL", [](xb::Args&) { ZQMODCCL(); return Value(); }},
      {"ZQELICCL", [](xb::Args&) { ZQELICCL(); return Value(); }},
      {"ZQBUSCCL", [](xb::Args&) { ZQBUSCCL(); return Value(); }},
      {"ZQMASCCL", [](xb::Args&) { ZQMASCCL(); return Value(); }},
      {"ZQDISCCL", [](xb::Args&) { ZQDISCCL(); return Value(); }},
      {"ZQLSTCCL", [](xb::Args&) { ZQLSTCCL(); return Value(); }},
  });
}

}  // namespace inventory
