#include "sales/legacy_prompts.h"

#include <optional>

#include "accounting/cents.h"
#include "common/messages.h"
#include "common/company_table.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "kit/focused_field.h"
#include "sales/payment_form.h"
#include "ui/print_formats.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace sales {

namespace {

using accounting::Cents;
using xb::Value;

// The line screen's 14th field is the item code that begins a line.
constexpr int kLineStartField = 14;

void close_if_opened_here(const char* alias, bool was_open) {
  dbf::WorkAreas& w = dbf::workareas();
  const int n = w.find_alias(alias);
  if (!was_open && n > 0) w.close(n);
}

// The print formats of the running option (MODULO); the format list and
// the terminal's choices are closed again when they were not open before.
bool format_chosen() {
  dbf::WorkAreas& w = dbf::workareas();
  const int caller = w.selected();
  const bool list_was_open = w.find_alias("LISTA") > 0, chosen_was_open = w.find_alias("QLVFORMT") > 0;
  const std::string format = xb::alltrim_text(ui::BROWSEFRM(xb::alltrim_text(xb::var_text("MODULO"))));
  close_if_opened_here("LISTA", list_was_open);
  close_if_opened_here("QLVFORMT", chosen_was_open);
  if (w.area(caller)) w.select(caller);
  return !format.empty();
}

bool ask_to_print(const std::string& form_letter, bool choose_format) {
  const std::string question = print_question(form_letter);
  bool print = false;
  {
    common::StatusText status(question);
    print = common::DECIS(question) == "S" && (!choose_format || format_chosen());
  }
  common::assign_or_publish("CLIPBOARD", Value::str(print ? kPrintSignal : ""));
  return print;
}

}  // namespace

std::string print_question(const std::string& form_letter) {
  const std::string letter = xb::upper_text(xb::alltrim_text(form_letter));
  const char* what = letter == "A"   ? "la rem. de mercan."
                     : letter == "P" ? "el pedido"
                     : letter == "C" ? "la compra"
                                     : "la factura";
  return std::string("¿ Desea imprimir ") + what + " ?";
}

bool IMP_FAC(const std::string& form_letter) { return ask_to_print(form_letter, true); }
bool IMP_FACPV(const std::string& form_letter) { return ask_to_print(form_letter, false); }

bool SUMELIM() {
  dbf::WorkArea* rows = dbf::workareas().area_with_alias(kPaymentRowsAlias);
  if (!rows || rows->eof() || rows->deleted()) return false;
  const Cents row = accounting::to_cents(common::field_value(*rows, "VALOR_PAGO")).value_or(0);
  // Worked out before the row goes: an amount past the limit keeps the row.
  const std::optional<Cents> still_due =
      accounting::add_cents(accounting::to_cents(xb::get_var("XPOR_PAGAR")).value_or(0), row);
  if (!still_due) {
    common::ZQMENSAJ("El saldo por pagar excede el límite: no se eliminó el pago");
    return false;
  }
  take_back_payment(*rows);
  common::assign_or_publish("XPAGADO", accounting::cents_value(paid_so_far(*rows)));
  common::assign_or_publish("XPOR_PAGAR", accounting::cents_value(*still_due));
  return true;
}

int UP_COMMENT(int) { return kLineStartField; }
int DO_COMMENT(int field) { return field + 1; }

void register_legacy_prompt_functions() {
  const auto letter = [](xb::Args& a) { return xb::arg(a, 0).is_str() ? xb::arg(a, 0).s() : std::string(); };
  // Bound to the arrow keys (SETKEY(5, ...), SETKEY(24, ...)) the handler
  // gets the procedure name first: the field is then the focused one.
  const auto field = [](xb::Args& a) {
    return xb::arg(a, 0).is_num() ? static_cast<int>(xb::arg(a, 0).n()) : kit::focused_field_number();
  };
  xb::register_functions({
      {"IMP_FAC", [letter](xb::Args& a) { return Value::logical(IMP_FAC(letter(a))); }},
      {"IMP_FACPV", [letter](xb::Args& a) { return Value::logical(IMP_FACPV(letter(a))); }},
      {"SUMELIM", [](xb::Args&) { return Value::logical(SUMELIM()); }},
      {"UP_COMMENT", [field](xb::Args& a) { return Value::integer(UP_COMMENT(field(a))); }},
      {"DO_COMMENT", [field](xb::Args& a) { return Value::integer(DO_COMMENT(field(a))); }},
  });
}

}  // namespace sales
