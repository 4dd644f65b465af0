/*
 * Finishes a counter ticket: the work lines are totalled into memvars and into the figures shown,
 * the payments go into a scratch work area, and a modal dialog runs until the cashier picks an
 * action. FinishDialog binds the payment kind, issuer, number and amount fields to memvars and
 * appends each payment to the scratch rows. After each change, show_state recomputes paid, owed
 * and change from those rows and proposes the balance as the next amount. Once the dialog closes,
 * a register action first records the change (GRABACAMBIO) and the scratch is closed before the
 * action is acted on. CONFORME tells the caller the outcome: "S" registered, "N" back to the
 * lines, "C" closed with no ticket.
 */
#include "pos/pos_finish.h"

#include <array>
#include <cstdlib>
#include <vector>

#include "accounting/cents.h"
#include "common/company_table.h"
#include "common/failure_report.h"
#include "common/messages.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "kit/data_grid.h"
#include "kit/dialog.h"
#include "kit/later_focus.h"
#include "kit/msgbox.h"
#include "kit/work_area_source.h"
#include "pos/pos_approvals.h"
#include "pos/pos_save.h"
#include "pos/pos_total.h"
#include "runner/script_runner.h"
#include "sales/document_totals.h"
#include "sales/payment_entry.h"
#include "sales/payment_form.h"
#include "sales/sales_loop.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/references.h"
#include "xbase/std_strings.h"

namespace pos {

namespace {

using sales::Cents;
using xb::Value;

// Letters of the four VAT classes; build() reads each class's rate from the memvar "IVA_" plus the
// letter.
constexpr const char* kClassLetters = "ABCD";

dbf::WorkAreas& W() { return dbf::workareas(); }

void set_var(const char* name, const Value& v) { common::assign_or_publish(name, v); }

// Goes through an 18.2 numeric; a conversion that fails counts as 0 cents. money() reverses it:
// 12345 cents gives 123.45.
Cents cents(double x) { return accounting::to_cents(Value::num(x, 18, 2)).value_or(0); }
double money(Cents c) { return static_cast<double>(c) / 100.0; }

// Thousands separators and two decimals, trimmed: 1234.5 gives "1,234.50".
std::string amount_text(double v) {
  return xb::alltrim_text(xb::call_function("TRANSFORM", {Value::num(v, 18, 2), Value::str("99,999,999,999.99")}).s());
}
// A rate of 19 gives "19.00%".
std::string rate_text(double r) {
  return xb::call_function("TRANSFORM", {Value::num(r, 6, 2), Value::str("##.##")}).s() + "%";
}

// The discount of the counter's own directory record "00000".
double counter_customer_discount() {
  // With no DIREC alias open there is no discount.
  dbf::WorkArea* d = W().area_with_alias("DIREC");
  if (!d) return 0;
  dbf::AreaSelect here(W(), d->number());
  // The seek moves DIREC's record pointer, so the earlier record is put back when it was a real
  // one (1..record_count); from EOF the pointer stays where the seek left it.
  const uint32_t was = d->recno();
  const bool found = d->seek(Value::str("00000"), false);
  const double v = found ? common::field_value(*d, "DESCUENTO").n() : 0;
  if (was >= 1 && was <= d->record_count()) d->go_to(was);
  return v;
}

// Only these two actions need the balance settled, and only they go through GRABACAMBIO.
bool is_register(FinishAction a) { return a == FinishAction::RegisterAndPrint || a == FinishAction::Register; }

// The figures the finish shows.
struct Shown {
  double total = 0, base = 0, vat = 0;
  // VAT per class, indexed like kClassLetters.
  std::array<double, 4> class_vat{};
};

// Modal dialog over the scratch payment rows. due_ is fixed in cents when it is built, and state_
// holds the last result of show_state.
class FinishDialog {
 public:
  FinishDialog(dbf::WorkArea& rows, const Shown& shown)
      : rows_(rows), shown_(shown), due_(cents(shown.total)), dlg_("Dlg_Fin_Pos", "Terminar Factura POS"),
        src_(rows.number()), focus_(dlg_) {
    // The payment-entry memvars must exist before build() binds controls to them.
    sales::declare_payment_entry();
    build();
  }

  // The action chosen; Esc is a retake.
  FinishAction run() {
    dlg_.on_init([this] {
      show_state();
      // First focus goes to the button (200) when the rows already cover the total, otherwise to
      // the amount field (116).
      focus_.later(state_.settled() ? 200 : 116);
    });
    dlg_.activate();
    // Esc or closing the window never calls proceed, so proceeding_ stays false and the result is
    // Retake.
    return proceeding_ ? action_ : FinishAction::Retake;
  }
  Cents change() const { return state_.change; }

 private:
  void build() {
    dlg_.default_size(720, 600);
    // Control ids: class c shows its rate at 151+3c and its VAT at 152+3c, so class A uses 151/152
    // and class D uses 160/161.
    dlg_.say(102, amount_text(shown_.total)).right().set_font("Arial", 22, true);
    for (int c = 0; c < 4; ++c) {
      const double rate = xb::var_number(std::string("IVA_") + kClassLetters[c]);
      dlg_.say(151 + 3 * c, rate_text(rate)).right();
      dlg_.say(152 + 3 * c, amount_text(shown_.class_vat[c])).right();
    }
    dlg_.say(104, amount_text(shown_.base)).right();
    dlg_.say(106, amount_text(shown_.vat)).right();
    // A new payment kind reruns the issuer choice; focus skips the number when the kind needs
    // none.
    dlg_.combo(113, {"EF", "CH", "TC", "DC"}, kit::bind_var("MTIPO_PAG")).on_change([this] { choose_issuer(); });
    dlg_.get(114, kit::bind_var("MEMISOR")).read_only();
    dlg_.get(115, kit::bind_var("MNUM_EMIS")).picture("@!");
    // The amount's validation adds the payment; see add_entry for when focus may leave.
    dlg_.get(116, kit::bind_var("MVALOR_PAG")).picture("@K 99,999,999,999.99").valid([this] { return add_entry(); });
    grid_ = dlg_.data_grid(120);
    grid_.bind(src_);
    sales::add_payment_columns(grid_);
    grid_.on_double_click([this] { edit_row(); });
    dlg_.say(108, "").right();
    dlg_.say(110, "").right();
    dlg_.say(112, "").right();
    // The radio's values 1..4 are the enum's own values, so the cast both ways is direct; a change
    // only updates the caption.
    radio_ = dlg_.radio(130, {"Registrar e &imprimir", "Registrar &sin imprimir", "Re&tomar", "A&bandonar"},
                        kit::bind([this] { return Value::integer(static_cast<int>(action_)); },
                                  [this](const Value& v) { action_ = static_cast<FinishAction>(static_cast<int>(v.n())); }));
    radio_.on_change([this] { show_caption(); });
    // The button takes the amount field only when something was typed
    // there: the balance it proposes is no payment until confirmed.
    button_ = dlg_.button(200, finish_caption(action_, false), [this] { proceed(); });
    button_.keep_typed();
    button_.set_tooltip("Proceder según acción seleccionada");
    // Enter on the amount goes on to the button, which takes a typed text
    // only when pressed: the amount typed is taken as the focus arrives,
    // so paid, owed and change show before the cashier presses.
    dlg_.on_focus([this](int id) {
      if (id == 200) take_typed_amount();
    });
  }

  // Commas and spaces are stripped from the shown text, so "1,250.00" becomes 1250.
  void take_typed_amount() {
    std::string typed;
    for (char ch : dlg_.item(116).text())
      if (ch != ',' && ch != ' ') typed += ch;
    if (typed.empty()) return;
    char* end = nullptr;
    const double amount = std::strtod(typed.c_str(), &end);
    // Empty text, or text that is not wholly a number, adds nothing.
    if (end == typed.c_str() || *end != '\0') return;
    // An amount equal in cents to MVALOR_PAG (the proposed balance left untouched) is not added
    // here.
    if (accounting::to_cents(Value::num(amount, 18, 2)) == accounting::to_cents(xb::get_var("MVALOR_PAG"))) return;
    xb::set_var("MVALOR_PAG", Value::num(amount, 14, 2));
    (void)add_entry();
  }

  void proceed() {
    // Registering waits until nothing is owed.
    if (is_register(action_) && !state_.settled()) return;
    proceeding_ = true;
    dlg_.end(1);
  }

  void choose_issuer() {
    const bool no_number = sales::choose_payment_issuer();
    dlg_.refresh();
    focus_.later(no_number ? 116 : 115);
  }

  bool add_entry() {
    const int key = xb::last_key();
    // Moving backwards off the amount leaves without adding anything.
    if (key == xb::K_UP || key == xb::K_SH_TAB) return true;
    const std::optional<sales::PaymentEntry> e = sales::typed_payment_entry();
    // Returning false keeps focus on the amount when the entry is invalid or cannot be appended; a
    // zero amount lets focus go without a row.
    if (!e) return false;
    if (e->amount == 0) return true;
    if (!sales::append_payment(rows_, *e)) return false;
    // The entry back to cash and the first action.
    sales::reset_payment_entry();
    // Each added payment puts the choice back on register and print.
    action_ = FinishAction::RegisterAndPrint;
    grid_.refresh();
    grid_.go_bottom();
    show_state();
    // The next payment starts at its kind: the balance the amount proposes
    // is taken only when the cashier confirms it there.
    if (!state_.settled()) focus_.later(113);
    return true;
  }

  // A double click takes the current row back out of the scratch and into the entry fields for
  // retyping.
  void edit_row() {
    if (!grid_.to_current()) return;
    const sales::PaymentEntry e = sales::take_back_payment(rows_);
    sales::show_payment_entry(e);
    grid_.reset();
    show_state();
    // Set after show_state, which overwrites MVALOR_PAG with the balance, so the field shows the
    // taken-back amount.
    xb::set_var("MVALOR_PAG", Value::num(money(e.amount), 14, 2));
    dlg_.refresh();
    focus_.later(116);
  }

  void show_caption() { button_.set_text(finish_caption(action_, state_.settled())); }

  // Paid, owed and change again; the amount proposes the balance, and the
  // register actions open once nothing is owed.
  void show_state() {
    state_ = sales::payment_state(due_, sales::paid_so_far(rows_));
    dlg_.item(108).set_text(amount_text(money(state_.paid)));
    dlg_.item(110).set_text(amount_text(money(state_.balance)));
    dlg_.item(112).set_text(amount_text(money(state_.change)));
    // Change shows in red whenever it is above zero.
    dlg_.item(112).set_colors(state_.change > 0 ? kit::rgb(255, 0, 0) : kit::rgb(0, 0, 0), kit::rgb(240, 240, 240));
    // The balance becomes the next amount proposed.
    xb::set_var("MVALOR_PAG", Value::num(money(state_.balance), 14, 2));
    radio_.set_selected(static_cast<int>(action_));
    show_caption();
    dlg_.refresh();
    if (state_.settled()) focus_.later(200);
  }

  dbf::WorkArea& rows_;
  Shown shown_;
  Cents due_;
  kit::Dialog dlg_;
  kit::WorkAreaSource src_;
  kit::DataGrid grid_;
  kit::RadioGroup radio_;
  kit::Button button_;
  kit::LaterFocus focus_;
  sales::PaymentState state_;
  FinishAction action_ = FinishAction::RegisterAndPrint;
  bool proceeding_ = false;
};

// Sums the work lines into the finish's variables; the figures shown: the
// base after the ticket's discount, its VAT, and their total to be paid.
Shown total_ticket(int& line_count) {
  // line_count tells the caller whether there are any lines at all; the line sums are published as
  // memvars before the totals.
  common::StatusText status("Totalizando ...");
  const std::vector<sales::TotalsLine> lines = sales::work_table_lines();
  line_count = static_cast<int>(lines.size());
  sales::publish_line_sums(sales::sum_lines(lines, sales::vat_rates_from_memvars(), sales::rounding_decimals()));
  // A new ticket without a discount takes the counter customer's.
  if (!xb::var_exists("XDESCUENTO") || !xb::get_var("XDESCUENTO").is_num())
    set_var("XDESCUENTO", Value::num(0, 6, 2));
  // Only a ticket that is not being modified and has no discount takes the counter customer's.
  if (!xb::var_flag("MODIFICA") && xb::var_number("XDESCUENTO") == 0)
    set_var("XDESCUENTO", Value::num(counter_customer_discount(), 6, 2));
  // The three withholding rates are zeroed with three decimals before totalling.
  for (const char* w : {"NPORRETFTE", "NPORRETIVA", "NPORRETICA"}) set_var(w, Value::num(0, 6, 3));
  const sales::DocumentTotals t = ticket_totals(lines, ticket_vat_mode(), xb::var_number("XDESCUENTO"));
  Shown shown;
  shown.total = t.total;
  shown.class_vat = t.vat;
  shown.vat = t.vat_sum;
  shown.base = t.net;
  // NCUOTAINIC receives the total to be paid.
  set_var("NCUOTAINIC", Value::num(shown.total, 18, 2));
  return shown;
}

// The registered ticket printed when the terminal prints tickets.
void print_if_wanted(const std::string& number) {
  const Value kind = xb::get_var("LPARMLIMPS");
  // LPARMLIMPS may be held as the number 1 or the text "1" (trimmed); any other value means no
  // print.
  if (!(kind.is_num() ? kind.n() == 1 : xb::alltrim_text(kind.is_str() ? kind.s() : "") == "1")) return;
  (void)print_ticket(xb::var_text("XTIPO"), number);
}

}  // namespace

std::string finish_caption(FinishAction action, bool settled) {
  switch (action) {
    case FinishAction::Retake:
      return "Ret&oma";
    case FinishAction::Abandon:
      return "&Abandona";
    // Covers both register actions.
    default:
      return settled ? "&Continuar" : "&Desactivado";
  }
}

bool print_ticket(const std::string& kind, const std::string& number) {
  // LIMPRIMIO is cleared before the script runs, so only this run can set it; both flags are
  // cleared again afterwards.
  set_var("LESFACPOS", Value::logical(true));
  set_var("LIMPRIMIO", Value::logical(false));
  runner::EJECUTAR("zqImpPv2");
  const bool printed = xb::var_flag("LIMPRIMIO");
  set_var("LIMPRIMIO", Value::logical(false));
  set_var("LESFACPOS", Value::logical(false));
  if (!printed) return false;
  if (const common::Done d = sales::mark_printed(kind, number); !d) {
    // A failed mark is reported under ZQPTVFAC, and the ticket counts as not printed.
    common::report_failure("ZQPTVFAC", d.why);
    return false;
  }
  return true;
}

bool ZQPTVFAC(bool& leave) {
  xb::PrivateFrame frame("ZQPTVFAC");
  // Cleared first, so only a refusal in this call asks the caller to run the finish again.
  set_var("LNUEVOLOOP", Value::logical(false));
  int lines = 0;
  const Shown shown = total_ticket(lines);
  // An empty ticket opens no dialog; any answer but 1 ends the option.
  if (lines == 0) {
    set_var("CONFORME", Value::str("C"));
    if (common::ZQSINO("¿ Desea trabajar con otro comprobante ?") != 1) leave = true;
    return true;
  }
  dbf::WorkArea* rows = sales::open_payment_scratch(ticket_payments_path());
  // Without the scratch area the call returns to the lines with no loop request.
  if (!rows) {
    set_var("CONFORME", Value::str("N"));
    return false;
  }
  FinishAction action = FinishAction::Retake;
  {
    FinishDialog dlg(*rows, shown);
    action = dlg.run();
    if (is_register(action) && !sales::GRABACAMBIO(*rows, dlg.change())) action = FinishAction::Retake;
  }
  sales::close_payment_scratch();

  switch (action) {
    case FinishAction::Retake:
      set_var("CONFORME", Value::str("N"));
      // A refused retake sets LNUEVOLOOP so the finish comes back.
      if (!supervisor_approves("05")) set_var("LNUEVOLOOP", Value::logical(true));
      return false;
    case FinishAction::Abandon:
      if (!supervisor_approves("06")) {
        set_var("CONFORME", Value::str("N"));
        set_var("LNUEVOLOOP", Value::logical(true));
        return false;
      }
      set_var("CONFORME", Value::str("C"));
      abandon_ticket();
      leave = true;
      return true;
    default:
      break;
  }
  set_var("CONFORME", Value::str("S"));
  set_var("LPREGUNTA", Value::logical(true));
  // register_ticket receives NLAFACP as an int, with LPREGUNTA set to true beforehand.
  const TicketRegistered r = register_ticket(static_cast<int>(xb::var_number("NLAFACP")));
  // CONFORME "N" returns to the lines; the payments stay in the scratch for the next finish.
  if (!r.saved) {
    // Nothing stored: back to the lines with the ticket and its payments.
    set_var("CONFORME", Value::str("N"));
    return false;
  }
  // Printing happens only for register and print, and only when the terminal is set to print.
  if (action == FinishAction::RegisterAndPrint) print_if_wanted(r.number);
  return true;
}

void register_pos_finish_functions() {
  xb::register_functions({
      {"ZQPTVFAC", [](xb::Args& a) {
         bool leave = false;
         const bool close = ZQPTVFAC(leave);
         // Scripts see `leave` through the first reference argument, written only when it is true.
         if (leave) xb::set_ref_arg(a, 0, Value::logical(true));
         return Value::logical(close);
       }},
  });
}

}  // namespace pos
