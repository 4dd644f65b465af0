/*
 * Figures and keeps the ticket's lines. Each line's amount, VAT and total in cents follow the
 * terminal's VAT mode, and running totals are summed over the work lines. Save, edit and delete
 * wrap the sales routines with supervisor approvals. After each save or delete, total_ticket_lines
 * recomputes the totals because the sales routine kept its own. The price remembered when a line
 * is taken for editing is what price_accepted compares the typed price against. CALCRECARG warns
 * as the line count grows, and every routine is also registered for scripts.
 */
#include "pos/pos_lines.h"

#include <cmath>

#include "common/field_reads.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "pos/by_name.h"
#include "pos/pos_approvals.h"
#include "pos/pos_total.h"
#include "runner/script_runner.h"
#include "sales/document_totals.h"
#include "sales/line_entry.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/std_strings.h"

namespace pos {

namespace {

using xb::Value;

constexpr const char* kTitle = "Atención.....";

void set_var(const char* name, const Value& v) { common::assign_or_publish(name, v); }

// Rounds to the nearest cent: 12.345 gives 1235.
int64_t to_cents(double amount) { return std::llround(amount * 100); }

std::string pos_warehouse() { return xb::var_text("LPARMBDPOS"); }

// Set by remember_item_price, read by price_accepted.
double g_item_price = 0;

}  // namespace

sales::LineFigures ticket_line_figures(double amount, const std::string& vat_class, char mode) {
  const double rate = sales::vat_rate(vat_class);
  sales::LineFigures f;
  // One rounding for every figure of the ticket (G_REDONDEO), the one the
  // finish and the save use.
  if (mode == '3') {
    const int64_t total = to_cents(sales::round_money(amount));
    f.amount = to_cents(sales::round_money(amount / (1 + rate / 100)));
    f.vat = total - f.amount;
    f.total = total;
    return f;
  }
  // In the other modes VAT is added: 100 at 19% gives 10000 + 1900 = 11900.
  f.amount = to_cents(sales::round_money(amount));
  f.vat = to_cents(sales::round_money(amount * rate / 100));
  f.total = f.amount + f.vat;
  return f;
}

sales::RunningTotals total_ticket_lines() {
  sales::RunningTotals t;
  const char mode = ticket_vat_mode();
  if (dbf::WorkArea* b = sales::work_lines()) {
    dbf::AreaSelect here(dbf::workareas(), b->number());
    const uint32_t at = b->recno();
    for (b->go_top(); !b->eof(); b->skip(1)) {
      // Deleted lines are skipped; the record position is put back after the loop.
      if (b->deleted()) continue;
      const sales::LineFigures f =
          ticket_line_figures(sales::line_number(*b, "PRECI_TOT"), common::field_text(*b, "IVA"), mode);
      t.amount += f.amount;
      t.vat += f.vat;
      t.total += f.total;
    }
    b->go_to(at);
  }
  sales::set_running_totals(t);
  return t;
}

void ENCERAVARPOS() {
  sales::ENCERAVARFAC();
  set_var("MBODEGA", Value::str(pos_warehouse()));
}

void remember_item_price(double price) { g_item_price = price; }
double remembered_item_price() { return g_item_price; }

bool price_accepted() {
  // Prices are compared at two decimals; a different price needs approval "09", and a refusal puts
  // the remembered price back in XPRECIO.
  if (xb::round_decimal(xb::var_number("XPRECIO"), 2) == xb::round_decimal(g_item_price, 2)) return true;
  if (supervisor_approves("09")) return true;
  set_var("XPRECIO", Value::num(g_item_price, 17, 2));
  return false;
}

bool GRABAITEMPOS(uint32_t editing) {
  const double quantity = xb::var_number("XCANTIDAD");
  const double cost = quantity * xb::var_number("XCOSTO");
  const double amount = quantity * xb::var_number("XPRECIO") * (1 - xb::var_number("XDESC") / 100);
  // The limits are checked before any approval, on both cost and amount; a NaN or infinite value
  // is refused too.
  if (!std::isfinite(cost) || !std::isfinite(amount) || std::fabs(cost) > sales::kMaxLineAmount ||
      std::fabs(amount) > kMaxTicketLineAmount) {
    kit::msg_stop("Total del renglón excede límite.", kTitle);
    return false;
  }
  // A negative quantity needs approval "01"; a refusal clears the whole entry.
  if (quantity < 0 && !supervisor_approves("01")) {
    ENCERAVARPOS();
    return false;
  }
  // A blank warehouse takes the terminal's.
  if (xb::alltrim_text(xb::var_text("MBODEGA")).empty()) set_var("MBODEGA", Value::str(pos_warehouse()));
  const bool saved = sales::GRABAITEMFAC(editing);
  // The sales save kept the totals its own way; the ticket's are by its
  // VAT mode.
  total_ticket_lines();
  if (!saved) return false;
  // ZQIMPPV1 runs only after a line was saved and only when LPARMLIMPS is 1.
  if (xb::var_number("LPARMLIMPS") == 1) runner::EJECUTAR("ZQIMPPV1");
  CALCRECARG();
  ENCERAVARPOS();
  return true;
}

uint32_t MODIITEMPOS() {
  dbf::WorkArea* b = sales::work_lines();
  // Returns 0 with no live line, on refusal, or when the sales edit returns 0; otherwise it
  // returns the record and remembers its price.
  if (!b || !sales::on_live_line(*b)) return 0;
  if (!supervisor_approves("02")) return 0;
  const uint32_t record = sales::MODIITEMFAC();
  if (record) remember_item_price(xb::var_number("XPRECIO"));
  return record;
}

bool BORRAITEMPOS(kit::DataGrid* grid) {
  dbf::WorkArea* b = sales::work_lines();
  if (!b || !sales::on_live_line(*b)) return false;
  if (!supervisor_approves("03")) return false;
  // Totals are recomputed whether or not the delete took place.
  const bool deleted = sales::delete_work_line(grid, sales::TiedLines::Refused);
  total_ticket_lines();
  return deleted;
}

std::string line_count_warning(uint32_t records) {
  std::string head;
  // The first message appears at exactly kLineWarning records, the second at every even offset
  // past it (+2, +4, ...); odd offsets give no message.
  if (records == kLineWarning)
    head = "La transacción actual ha llegado a 250 registros.";
  else if (records > kLineWarning && (records - kLineWarning) % 2 == 0)
    head = "La transacción actual ha sobrepadado los 250 registros.";
  if (head.empty()) return head;
  return head + "\nLe sugerimos que termine la presente factura, y si quedan items pendientes,\n" +
         "los registre en el siguiente documento.";
}

std::string CALCRECARG() {
  dbf::WorkArea* b = sales::work_lines();
  // record_count counts every record in the work lines; with no work area the count is 0.
  const uint32_t records = b ? b->record_count() : 0;
  const std::string warning = line_count_warning(records);
  if (!warning.empty()) {
    // The scanner waits while the message is up.
    call_if_there("PARATIMER");
    kit::msg_alert(warning, kTitle);
    call_if_there("RESTAURALEC");
  }
  return warning;
}

void register_pos_line_functions() {
  xb::register_functions({
      {"ENCERAVARPOS", [](xb::Args&) { ENCERAVARPOS(); return Value(); }},
      {"GRABAITEMPOS", [](xb::Args&) { return Value::logical(GRABAITEMPOS()); }},
      {"MODIITEMPOS", [](xb::Args&) { return Value::integer(MODIITEMPOS()); }},
      {"BORRAITEMPOS", [](xb::Args&) { return Value::logical(BORRAITEMPOS()); }},
      {"CALCRECARG", [](xb::Args&) { return Value::str(CALCRECARG()); }},
  });
}

}  // namespace pos
