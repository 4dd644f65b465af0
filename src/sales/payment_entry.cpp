/*
 * Keeps the payment being typed in four private variables (MTIPO_PAG, MEMISOR, MNUM_EMIS,
 * MVALOR_PAG) that dialog fields bind to, and moves it between those variables and a PaymentEntry.
 * declare_payment_entry must run inside the caller's private frame before the other routines,
 * which only set or read the variables. choose_payment_issuer and typed_payment_entry both get the
 * issuer through SELECEMIS; the second calls it only when the typed issuer is blank.
 * add_payment_columns lays out the grid over the rows that these entries become.
 */
#include "sales/payment_entry.h"

#include <string>

#include "kit/grid_column.h"
#include "kit/msgbox.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"
#include "xbase/value.h"

namespace sales {

namespace {

using xb::Value;

// Sixteen spaces, the same width show_payment_entry pads a number to, so a blanked number keeps
// the field's length.
Value blank_number() { return Value::str(std::string(16, ' ')); }

}  // namespace

void declare_payment_entry() {
  xb::declare_private("MTIPO_PAG", Value::str("EF"));
  xb::declare_private("MEMISOR", Value::str(xb::padr_text("EFECTIVO", 12)));
  xb::declare_private("MNUM_EMIS", blank_number());
  xb::declare_private("MVALOR_PAG", Value::num(0, 14, 2));
}

void reset_payment_entry() {
  xb::set_var("MTIPO_PAG", Value::str("EF"));
  xb::set_var("MEMISOR", Value::str(xb::padr_text("EFECTIVO", 12)));
  xb::set_var("MNUM_EMIS", blank_number());
}

void show_payment_entry(const PaymentEntry& e) {
  xb::set_var("MTIPO_PAG", Value::str(e.kind));
  xb::set_var("MEMISOR", Value::str(xb::padr_text(e.issuer, 12)));
  xb::set_var("MNUM_EMIS", Value::str(xb::padr_text(e.number, 16)));
}

bool choose_payment_issuer() {
  const std::string kind = xb::alltrim_text(xb::var_text("MTIPO_PAG"));
  const std::string issuer = SELECEMIS(kind);
  xb::set_var("MEMISOR", Value::str(xb::padr_text(issuer, 12)));
  // Cash and "DC" carry no number, so it is blanked here and the caller can move straight to the
  // amount.
  const bool no_number = kind == "EF" || kind == "DC";
  if (no_number) xb::set_var("MNUM_EMIS", blank_number());
  return no_number;
}

std::optional<PaymentEntry> typed_payment_entry() {
  PaymentEntry e;
  e.kind = xb::alltrim_text(xb::var_text("MTIPO_PAG"));
  e.issuer = xb::get_var("MEMISOR").s();
  e.number = xb::get_var("MNUM_EMIS").s();
  // An amount that cannot be turned into cents counts as 0.
  e.amount = accounting::to_cents(xb::get_var("MVALOR_PAG")).value_or(0);
  // A zero amount returns before the issuer is checked, so the caller can take it as nothing to
  // add.
  if (e.amount == 0) return e;
  if (xb::alltrim_text(e.issuer).empty()) {
    e.issuer = xb::padr_text(SELECEMIS(e.kind), 12);
    xb::set_var("MEMISOR", Value::str(e.issuer));
  }
  // Checked again after the list, because SELECEMIS returns empty when the list is cancelled or
  // the kind is none of "EF", "DC", "CH" or "TC".
  if (xb::alltrim_text(e.issuer).empty()) {
    kit::msg_stop("Falta el emisor del pago: escójalo de la lista de emisores (Emisores de Pago).", "Atención.....");
    return std::nullopt;
  }
  return e;
}

void add_payment_columns(kit::DataGrid& grid) {
  grid.column(kit::shown_field_column("TIPO_DOC", "TIPO", 5))
      .column(kit::shown_field_column("EMISOR", "EMISOR", 13))
      .column(kit::shown_field_column("NUM_EMISOR", "NUMERO", 16))
      .column(kit::shown_field_column("VALOR_PAGO", "VALOR", 15, "99,999,999,999.99"));
}

}  // namespace sales
