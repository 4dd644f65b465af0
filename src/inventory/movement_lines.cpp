/*
 * Keeps the line being typed in memory variables and stores it into the movement buffer, keeping
 * the document's total NSUMDOCI in step in cents. Storing a line adds its cost, while opening one
 * to modify or deleting it subtracts that cost. TVALINV loads the item from the master. TVALCAN
 * judges the quantity through quantity_verdict and sets OAP1's lHayInvent flag, which GRABAITEMINV
 * requires before storing an exit. line_total_from_cost works out MCOSTO_TOT, and ENCERAVARINV
 * blanks the line for the next one. total_buffer and movement_lines recount the buffer's live
 * lines from scratch.
 */
#include "inventory/movement_lines.h"

#include <cmath>

#include "accounting/cents.h"
#include "common/company_table.h"
#include "common/container_members.h"
#include "common/record_image.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "inventory/item_tables.h"
#include "inventory/line_checks.h"
#include "kit/msgbox.h"
#include "runner/script_runner.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/std_strings.h"

namespace inventory {

namespace {

using xb::Value;

dbf::WorkAreas& W() { return dbf::workareas(); }

void set_var(const char* name, const Value& v) { common::assign_or_publish(name, v); }

std::string kind() { return xb::upper_text(var_text("XTIPO")); }

dbf::WorkArea* buffer() {
  const int n = W().find_alias(kMovementBufferAlias);
  return n ? W().area(n) : nullptr;
}

// A total that cannot convert to cents counts as 0.
accounting::Cents total_cents() { return accounting::to_cents(xb::get_var("NSUMDOCI")).value_or(0); }
void set_total(accounting::Cents c) { set_var("NSUMDOCI", accounting::cents_value(c)); }

// A line cost that cannot convert to cents counts as 0.
accounting::Cents line_cost(dbf::WorkArea& b) {
  return accounting::to_cents(common::field_value(b, "COSTO_TOT")).value_or(0);
}

// The master as the voucher opened it (DFAINV).
dbf::WorkArea* master() {
  const int n = W().find_alias("DFAINV");
  return n ? W().area(n) : nullptr;
}

// Loads the item's data from master record `record` into the line.
void load_item(uint32_t record) {
  dbf::WorkArea& m = *master();
  const uint32_t was = m.recno();
  // The item's fields are copied into the line variables, and the master's record pointer is put
  // back afterwards.
  m.go_to(record);
  set_var("MNO_PARTE", common::field_value(m, "NO_PARTE"));
  set_var("XDESCRIP", common::field_value(m, "NOMBRE"));
  // The item's VAT class is stored lower-cased in MIVA.
  set_var("MIVA", Value::str(xb::lower_text(common::field_value(m, "IVA").s())));
  set_var("MCONSUMO", common::field_value(m, "CONSUMO"));
  set_var("MGRUPFAM", common::field_value(m, "GRUPFAM"));
  set_var("MUNIDAD", common::field_value(m, "UNIDAD"));
  set_var("XNUMREG", Value::integer(record));
  m.go_to(was);
}

// The entry stamp a line shows until the document is stored.
void stamp_when_empty() {
  // MFECHA takes today's DTOS text and MHORA takes TIME. Values already set are kept, so a line
  // being modified keeps its stamp.
  if (var_text("MFECHA").empty()) set_var("MFECHA", Value::str(xb::day_to_dtos(xb::today())));
  if (var_text("MHORA").empty()) set_var("MHORA", xb::call_function("TIME"));
}

bool kind_p() {
  const Value k = xb::get_var("G_TIPINV");
  // Only a trimmed, lower-case "p" counts. It turns an exit beyond stock into WarnedRefused.
  return k.is_str() && xb::alltrim_text(k.s()) == "p";
}

bool moving_backwards() {
  const int key = xb::last_key();
  // Unlike the dialog's test, Esc is not counted as backwards here.
  return key == xb::K_UP || key == xb::K_SH_TAB;
}

// TVALCAN sets this flag, and GRABAITEMINV requires it before storing an exit.
void set_may_store(bool yes) { common::set_container_member("OAP1", "lHayInvent", Value::logical(yes)); }

// A line total within the one limit of amounts, rounded to the field's
// cents.
bool put_line_total(double total) {
  const auto c = accounting::to_cents(total);
  // A total beyond the amount limit shows the message and leaves MCOSTO_TOT as it was.
  if (!c) {
    kit::msg_stop("El costo total de la línea no puede pasar de " + std::string(accounting::kMaxAmountText) + ".",
                  "Atención.....");
    return false;
  }
  set_var("MCOSTO_TOT", accounting::cents_value(*c, 16));
  return true;
}

}  // namespace

bool TVALINV() {
  const std::string typed = var_text("MNO_PARTE");
  if (typed.empty()) return false;
  // The first lookup uses the first 15 characters of the typed code, and only runs when the master
  // is open.
  uint32_t record = master() ? find_item(typed.substr(0, 15)) : 0;
  if (!record) {
    // SEEKCDBRR is the fallback, tried only when it returns a code different from the one typed.
    const std::string code = SEEKCDBRR(typed);
    if (code != typed) record = find_item(code);
  }
  if (!record) {
    kit::msg_stop("Artículo no registrado", "Atención.....");
    return false;
  }
  load_item(record);
  stamp_when_empty();
  if (xb::function_exists("PONESTOCK")) xb::call_function("PONESTOCK");
  // An adjustment starts with a cost of 0.
  if (kind() == "AJ") set_var("XCOSTO", Value::num(0, 17, 2));
  return true;
}

QuantityVerdict quantity_verdict(const std::string& kind, double quantity, double stock, bool backwards, bool kind_p) {
  // EN accepts any nonzero quantity, negatives included. AJ accepts anything. Other kinds refuse
  // quantities of 0 or less. Above stock, backwards movement lets the field be left, G_TIPINV "p"
  // refuses with a warning, and otherwise the line is kept after a warning. For example, SA with
  // 12 against a stock of 10, moving forwards, gives WarnedStored.
  if (kind == "EN") return quantity != 0 ? QuantityVerdict::Accepted : QuantityVerdict::Refused;
  if (kind == "AJ") return QuantityVerdict::Accepted;
  if (quantity <= 0) return QuantityVerdict::Refused;
  if (quantity > stock) {
    if (backwards) return QuantityVerdict::LetThrough;
    return kind_p ? QuantityVerdict::WarnedRefused : QuantityVerdict::WarnedStored;
  }
  return QuantityVerdict::Accepted;
}

bool TVALCAN() {
  const std::string k = kind();
  const double quantity = xb::var_number("MCANTIDAD");
  // XEXACT serves as the stock on hand.
  const QuantityVerdict v = quantity_verdict(k, quantity, xb::var_number("XEXACT"), moving_backwards(), kind_p());
  switch (v) {
    case QuantityVerdict::Refused:
      set_may_store(false);
      return false;
    case QuantityVerdict::LetThrough:
      // The field can be left, but the flag is cleared, so an exit cannot be stored until its
      // quantity is taken again.
      set_may_store(false);
      return true;
    case QuantityVerdict::WarnedRefused:
      kit::msg_stop("Cantidad mayor que la existencia actual", "Atención.....");
      set_may_store(false);
      return false;
    case QuantityVerdict::WarnedStored:
      kit::msg_alert("Cantidad mayor que la existencia actual", "Atención.....");
      break;
    case QuantityVerdict::Accepted: break;
  }
  // An exit is priced as soon as its quantity is taken: XCOSTO times |quantity|, e.g. 2.50 × 4 =
  // 10.00. A total beyond the limit refuses the quantity.
  if (k == "SA" && !put_line_total(xb::var_number("XCOSTO") * std::fabs(quantity))) {
    set_may_store(false);
    return false;
  }
  // A quantity adjustment carries no value; one of quantity 0 is a value
  // adjustment whose amount the cost field takes.
  if (k == "AJ" && quantity != 0) set_var("MCOSTO_TOT", Value::num(0, 16, 2));
  set_may_store(true);
  return true;
}

void line_total_from_cost() {
  const double unit = xb::var_number("XCOSTO"), quantity = xb::var_number("MCANTIDAD");
  // An adjustment of quantity 0 takes the typed amount as its total, and any other adjustment
  // totals 0.
  if (kind() == "AJ") {
    (void)put_line_total(quantity == 0 ? unit : 0);
    return;
  }
  (void)put_line_total(quantity * unit);
}

bool GRABAITEMINV(uint32_t recno) {
  if (var_text("MNO_PARTE").empty()) return false;
  // An exit is stored only after TVALCAN has accepted its quantity.
  if (kind() == "SA" && !common::container_flag("OAP1", "lHayInvent")) return false;
  dbf::WorkArea& b = *buffer();
  dbf::AreaSelect here(W(), b.number());
  // A nonzero recno rewrites that record, and 0 appends a new one.
  if (recno) b.go_to(recno);
  else common::append_record(b);
  // The header variables are copied into the M variables, so REPL_VAR writes them into the line
  // along with the rest.
  set_var("MPROV_CLI", xb::get_var("XPROV_CLI"));
  set_var("MTIPO", xb::get_var("XTIPO"));
  set_var("MNUMERO", xb::get_var("XNUMERO"));
  set_var("MFECHA_TRA", xb::get_var("XFECHA_TRA"));
  set_var("MNPEDIDO", xb::get_var("XNPEDIDO"));
  set_var("MORDEN_PROD", xb::get_var("XORDEN_PROD"));
  common::REPL_VAR();
  b.flush_record();
  b.unlock_all();
  // The installation's hook sees the line stored, as the current record;
  // the lines stay open under it.
  {
    const dbf::AreaHold held(b, "GRABAITEMINV");
    runner::EJECUTAR("ZQINV41");
  }
  // After the hook, the buffer is reselected and positioned again. An appended line is taken to be
  // the last record.
  W().select(b.number());
  b.go_to(recno ? recno : b.record_count());
  // When the sum overflows the cents limit, the total is left unchanged.
  if (const auto sum = accounting::add_cents(total_cents(), line_cost(b))) set_total(*sum);
  return true;
}

void ENCERAVARINV() {
  // Each text variable is blanked to its own length, and a variable that is not text becomes
  // empty.
  for (const char* name : {"MNO_PARTE", "MBODEGA", "MUNIDAD", "XDESCRIP", "MGRUPFAM", "MIVA"}) {
    const Value v = xb::get_var(name);
    set_var(name, Value::str(std::string(v.is_str() ? v.s().size() : 0, ' ')));
  }
  // A new line starts with a quantity of 1 and costs of 0.
  set_var("MCANTIDAD", Value::num(1, 14, 2));
  set_var("XCOSTO", Value::num(0, 17, 2));
  set_var("MCOSTO_TOT", Value::num(0, 16, 2));
}

uint32_t MODIITEMINV(uint32_t recno) {
  dbf::WorkArea& b = *buffer();
  dbf::AreaSelect here(W(), b.number());
  b.go_to(recno);
  // A missing or deleted record gives 0, and no variable is touched.
  if (b.eof() || b.deleted()) return 0;
  common::IGUAL_VAR();
  const double quantity = common::field_value(b, "CANTIDAD").n();
  const double cost = common::field_value(b, "COSTO_TOT").n();
  // The cost field holds the unit cost, or a value adjustment's amount.
  const double unit = kind() == "AJ" ? (quantity == 0 ? cost : 0) : (quantity == 0 ? 0 : cost / std::fabs(quantity));
  set_var("XCOSTO", Value::num(xb::round_decimal(unit, 2), 17, 2));
  if (const uint32_t item = find_item(var_text("MNO_PARTE"))) load_item(item);
  // The line's cost comes out of the total now, because storing the line adds it back.
  set_total(total_cents() - line_cost(b));
  // The flag is set so that a modified exit can be stored without its quantity being retaken.
  set_may_store(true);
  return recno;
}

void remove_movement_line(uint32_t recno) {
  dbf::WorkArea& b = *buffer();
  dbf::AreaSelect here(W(), b.number());
  b.go_to(recno);
  if (b.eof() || b.deleted()) return;
  // The line's cost is subtracted before the record is deleted, while the record is still
  // readable.
  set_total(total_cents() - line_cost(b));
  b.delete_record();
  b.commit();
  b.unlock_all();
  // The pointer is left at the top of the buffer.
  b.go_top();
}

void total_buffer() {
  accounting::Cents sum = 0;
  if (dbf::WorkArea* b = buffer()) {
    dbf::AreaSelect here(W(), b->number());
    const uint32_t at = b->recno();
    for (b->go_top(); !b->eof(); b->skip(1))
      if (!b->deleted()) sum = accounting::add_cents(sum, line_cost(*b)).value_or(sum);
    b->go_to(at);
  }
  set_total(sum);
}

uint32_t movement_lines() {
  // Counts the live lines and puts the pointer back. It gives 0 when the buffer is not open.
  dbf::WorkArea* b = buffer();
  if (!b) return 0;
  dbf::AreaSelect here(W(), b->number());
  const uint32_t at = b->recno();
  uint32_t n = 0;
  for (b->go_top(); !b->eof(); b->skip(1))
    if (!b->deleted()) ++n;
  b->go_to(at);
  return n;
}

}  // namespace inventory
