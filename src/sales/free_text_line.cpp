/*
 * Adds a free-text line to the sales document's work table. REG_BLANCO asks for the text in a
 * small dialog, and append_free_text_line writes it as a line record. The record has quantity 1
 * and consumption 0, plus the header variables and warehouse of the document being entered. F4 is
 * unbound while the dialog is open and rebound when it closes.
 */
#include "sales/free_text_line.h"

#include "common/company_table.h"
#include "dbf/workareas.h"
#include "kit/dialog.h"
#include "sales/line_entry.h"
#include "sales/line_totals.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace sales {

using xb::Value;

bool append_free_text_line(const std::string& text) {
  // A blank or all-spaces text adds nothing and returns false, so the caller does not count it as
  // an added line.
  if (xb::alltrim_text(text).empty()) return false;
  dbf::WorkArea* b = work_lines();
  if (!b) return false;
  // By name: the line has no VAT class, amount or cost, and a list of
  // values filled by type would put its figures in the wrong fields.
  return write_work_line(
      *b, 0,
      [&](dbf::WorkArea& w) {
        // The result of each field write is discarded, so the line is filled field by field
        // whatever a single write reports.
        auto put = [&](const char* field, const Value& v) { (void)common::put_field(w, field, v); };
        put("PROV_CLI", xb::get_var("XPROV_CLI"));
        // The text goes in the item-code field, padded to kFreeTextWidth (40) characters.
        put("NO_PARTE", Value::str(xb::padr_text(text, kFreeTextWidth)));
        put("TIPO", xb::get_var("XTIPO"));
        put("NUMERO", xb::get_var("XNUMERO"));
        put("FECHA_TRA", xb::get_var("XEMISION"));
        put("CANTIDAD", Value::num(1));
        // Entry stamp: today's date as DTOS-style text (YYYYMMDD) and the runtime's TIME() string.
        put("FECHA", Value::str(xb::day_to_dtos(xb::today())));
        put("HORA", xb::call_function("TIME"));
        put("CONSUMO", Value::num(0));
        put("BODEGA", xb::get_var("MBODEGA"));
      },
      "REG_BLANCO", "el texto adicional");
}

bool REG_BLANCO() {
  Value text = Value::str(std::string(kFreeTextWidth, ' '));
  // set_key hands back the previous F4 handler, which is kept so the same binding is restored
  // after the dialog closes, whether it was accepted or cancelled.
  const Value f4 = xb::set_key(xb::K_F4, Value());  // no lookups inside
  kit::Dialog dlg("TEXTOADIC", "Texto adicional");
  dlg.default_size(520, 140);
  dlg.say(101, "Ingrese hasta 40 caracteres de texto [Reemplaza a Código de Producto]").place(12, 14, 490, 22);
  dlg.get(102, kit::bind_value(text)).place(12, 44, 490, 24);
  dlg.button(1, "&Aceptar", [&] { dlg.end(1); }).default_button().place(306, 90, 95, 28);
  dlg.button(2, "&Cancelar", [&] { dlg.end(0); }).cancel().place(407, 90, 95, 28);
  const bool accepted = dlg.activate() == 1;
  xb::set_key(xb::K_F4, f4);
  // Cancel returns false without touching the table; an accepted but blank text is still rejected
  // by append_free_text_line.
  return accepted && append_free_text_line(text.s());
}

void register_free_text_functions() {
  xb::register_functions({
      {"REG_BLANCO", [](xb::Args&) { return Value::logical(REG_BLANCO()); }},
  });
}

}  // namespace sales
