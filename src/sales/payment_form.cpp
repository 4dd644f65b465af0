/*
 * Runs the down-payment form. FORMAPAGO opens the terminal's scratch table under kPaymentRowsAlias
 * and seeds it from the recorded company rows when a document is being changed. PaymentForm then
 * takes entries into the table until the rows reach the amount due; any overpayment is written as
 * a change row, and the table is closed. Every row goes through put_row, which stamps it with the
 * dialog's document (XTIPO, XNUMERO, XEMISION) and the cashier. The by-name routines ACTBUFFFRPG,
 * EDIBUFFFRPG and GRABACAMBIO work on the same aliased table, need it already open and raise an
 * error otherwise.
 */
#include "sales/payment_form.h"

#include <algorithm>
#include <vector>

#include "accounting/work_files.h"
#include "common/company_table.h"
#include "common/failure_report.h"
#include "common/field_reads.h"
#include "common/variables.h"
#include "dbf/engine_error.h"
#include "dbf/workareas.h"
#include "kit/app.h"
#include "kit/data_grid.h"
#include "kit/dialog.h"
#include "kit/later_focus.h"
#include "kit/msgbox.h"
#include "kit/work_area_source.h"
#include "migration/migration.h"
#include "runner/keyed_store.h"
#include "sales/payment_entry.h"
#include "sales/payment_issuers.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/error.h"
#include "xbase/number_format.h"
#include "xbase/paths.h"
#include "xbase/references.h"
#include "xbase/std_strings.h"

namespace sales {

namespace {

using xb::Value;

dbf::WorkAreas& W() { return dbf::workareas(); }

// Any value that cannot be read as cents counts as zero.
Cents cents(const Value& v) { return accounting::to_cents(v).value_or(0); }
// Cents back to a two-decimal number, e.g. 12345 gives 123.45.
double money(Cents c) { return static_cast<double>(c) / 100.0; }

const char* const kKinds[] = {"EF", "CH", "TC", "DC"};

// The picture pads on the left, so the result is trimmed; e.g. 123456789 cents gives
// "1,234,567.89".
std::string amount_text(Cents c) {
  return xb::alltrim_text(xb::call_function("TRANSFORM", {Value::num(money(c), 17, 2), Value::str("99,999,999,999.99")}).s());
}

// The salesperson of the document in the dialog: the header's field while
// it is being typed, else the header variable.
std::string cashier() {
  const std::string typed = xb::var_text("MDP_VENTA");
  return xb::alltrim_text(typed).empty() ? xb::var_text("XDP_VENTA") : typed;
}

// Appends one stamped row and commits it. On a DbfError it reports and returns false; when
// append_blank fails it returns false without a report.
bool put_row(dbf::WorkArea& rows, const std::string& kind, const std::string& issuer, const std::string& number,
             Cents amount) {
  try {
    dbf::AreaSelect here(W(), rows.number());
    if (!rows.append_blank(false)) return false;
    common::put_field(rows, "TIPO", Value::str(xb::var_text("XTIPO")));
    common::put_field(rows, "NUMERO", Value::str(xb::get_var("XNUMERO").s()));
    common::put_field(rows, "FECHA_TRA", xb::get_var("XEMISION"));
    common::put_field(rows, "TIPO_DOC", Value::str(kind));
    common::put_field(rows, "EMISOR", Value::str(issuer));
    common::put_field(rows, "NUM_EMISOR", Value::str(number));
    common::put_field(rows, "VALOR_PAGO", accounting::cents_value(amount, 16));
    common::put_field(rows, "CAJERO", Value::str(cashier()));
    // Each row is committed and unlocked as it is taken, so every payment is on disk before the
    // next one.
    rows.commit();
    rows.unlock_all();
    return true;
  } catch (const dbf::DbfError& e) {
    common::report_failure("FORMAPAGO", "No se registró el pago en " + payment_scratch_path() + ": " + e.what());
    return false;
  }
}

}  // namespace

std::string payment_scratch_path() { return accounting::terminal_file("temporpg.dbf"); }

void discard_payment_scratch() {
  // find_alias gives 0 when the alias is not open, and the close is then skipped.
  if (const int n = W().find_alias(kPaymentRowsAlias)) W().close(n);
  accounting::remove_work_table(payment_scratch_path());
}

PaymentState payment_state(Cents due, Cents paid) {
  PaymentState s;
  s.paid = paid;
  // Only one of balance and change can be non-zero. Example: due 50000 and paid 60000 give balance
  // 0 and change 10000; due 50000 and paid 30000 give balance 20000 and change 0.
  s.balance = due > paid ? due - paid : 0;
  s.change = paid > due ? paid - due : 0;
  return s;
}

Cents paid_so_far(dbf::WorkArea& rows) {
  dbf::AreaSelect here(W(), rows.number());
  // The record pointer is saved and restored, so summing does not move the grid's current row.
  const uint32_t was = rows.recno();
  Cents paid = 0;
  for (rows.go_top(); !rows.eof(); rows.skip(1))
    if (!rows.deleted()) paid += cents(common::field_value(rows, "VALOR_PAGO"));
  rows.go_to(was);
  return paid;
}

bool append_payment(dbf::WorkArea& rows, const PaymentEntry& entry) {
  // A zero amount writes no row but still counts as success.
  if (entry.amount == 0) return true;
  return put_row(rows, entry.kind, entry.issuer, entry.number, entry.amount);
}

PaymentEntry take_back_payment(dbf::WorkArea& rows) {
  PaymentEntry e;
  // At end of file or on a deleted row, an empty entry with amount 0 comes back and nothing is
  // deleted.
  if (rows.eof() || rows.deleted()) return e;
  dbf::AreaSelect here(W(), rows.number());
  e.kind = common::field_text(rows, "TIPO_DOC");
  e.issuer = common::field_text(rows, "EMISOR");
  e.number = common::field_text(rows, "NUM_EMISOR");
  e.amount = cents(common::field_value(rows, "VALOR_PAGO"));
  // The pack removes the row from the file at once, so neither paid_so_far nor the grid counts it
  // again. Afterwards the pointer is at the top.
  rows.delete_record();
  rows.commit();
  rows.pack();
  rows.go_top();
  return e;
}

bool GRABACAMBIO(dbf::WorkArea& rows, Cents change) {
  // Zero or negative change writes nothing.
  if (change <= 0) return true;
  // The negative amount makes the rows sum to the amount due. Example: due 50000 and paid 60000
  // give change 10000; the row of -10000 brings the total back to 50000.
  return put_row(rows, "EF", "CAMBIO", "", -change);
}

namespace {

// The issuers of one kind ("BC" banks, "TC" card issuers); none while the
// company has no issuers table.
std::vector<std::string> issuers_of(const std::string& kind) {
  std::vector<std::string> names;
  const std::string path = issuers_table();
  // Without the file the list is empty and nothing is opened, so the dialog shows an empty grid.
  if (!xb::is_file(xb::resolve_path(path))) return names;
  common::OpenedTable t(path, "EMISORES");
  if (!t.ok()) return names;
  dbf::WorkArea& a = t.area();
  for (a.go_top(); !a.eof(); a.skip(1))
    if (!a.deleted() && common::field_trimmed(a, "TIPO") == kind) names.push_back(common::field_text(a, "EMISOR"));
  return names;
}

}  // namespace

std::string SELECEMIS(const std::string& kind) {
  // Cash and "DC" return at once, without a dialog.
  if (kind == "EF" || kind == "DC") return "EFECTIVO";
  // Any other kind returns empty.
  if (kind != "CH" && kind != "TC") return {};
  // The list for a cheque is the banks, which are kept as kind "BC" in the issuers table.
  const std::vector<std::string> names = issuers_of(kind == "CH" ? "BC" : "TC");
  // The frame scopes CBUSCAEMIS, the search field's variable, to this call.
  xb::PrivateFrame frame("SELECEMIS");
  kit::Dialog dlg("Dlg_Selec_Emis", "Seleccione Emisor");
  dlg.default_size(300, 340);
  xb::declare_private("CBUSCAEMIS", Value::str(std::string(12, ' ')));
  dlg.say(101, "Buscar:");
  kit::Get search = dlg.get(102, kit::bind_var("CBUSCAEMIS")).picture("@!");
  kit::Grid grid = dlg.grid(110);
  // Grid rows are 1-based; a row outside 1..size reads as empty text.
  grid.columns({"EMISOR"}, {14}).source(static_cast<int>(names.size()), [&names](int row, int) {
    return row >= 1 && row <= static_cast<int>(names.size()) ? names[static_cast<size_t>(row - 1)] : std::string();
  });
  // Typing moves to the first issuer that begins with what was typed.
  auto find = [&names, &grid](const std::string& text) {
    const std::string wanted = xb::upper_text(xb::alltrim_text(text));
    for (size_t i = 0; i < names.size(); ++i)
      if (xb::upper_text(names[i]).rfind(wanted, 0) == 0) {
        grid.set_current(static_cast<int>(i) + 1);
        return;
      }
  };
  search.on_typing(find).on_change([&find] { find(xb::var_text("CBUSCAEMIS")); });
  std::string chosen;
  // Cancel, or a current row outside the list, leaves chosen empty.
  auto choose = [&] {
    const int row = grid.current();
    if (row >= 1 && row <= static_cast<int>(names.size())) chosen = names[static_cast<size_t>(row - 1)];
    dlg.end(1);
  };
  grid.on_activate(choose);
  dlg.button(201, "&Aceptar", choose).default_button();
  dlg.button(202, "&Cancelar", [&] { dlg.end(0); }).cancel();
  dlg.on_init([&] {
    if (!names.empty()) grid.set_current(1);
    search.set_focus();
  });
  dlg.activate();
  return chosen;
}

namespace {

// Copies the recorded payments of the document being changed into the
// scratch table, when it holds none of this document yet (a second pass
// through the form keeps what the first left). The company table is only
// read: until the save replaces the document's rows there in one committed
// step, a kill or an abandon leaves the payments recorded as they were.
// Rows of another document left by a cut session go, and a change row is
// not copied: the form works the change out again.
bool load_scratch(dbf::WorkArea& rows, const std::string& path) {
  const std::string kind = xb::var_text("XTIPO");
  const std::string number = xb::get_var("XNUMERO").s();
  {
    dbf::AreaSelect here(W(), rows.number());
    bool mine = false;
    for (rows.go_top(); !rows.eof(); rows.skip(1)) {
      const bool of_this =
          common::field_trimmed(rows, "TIPO") == kind && common::field_text(rows, "NUMERO") == number;
      // Rows of another document and every change row are deleted. mine records whether any row of
      // this document is left.
      if (!of_this || common::field_trimmed(rows, "EMISOR") == "CAMBIO") rows.delete_record();
      else mine = true;
    }
    rows.commit();
    // Packed so the deleted rows are gone before the copy or the form's sums.
    rows.pack();
    // Stops here when this document's rows are already present, or when the document is not being
    // changed (MODIFICA false).
    if (mine || !xb::var_flag("MODIFICA")) return true;
  }
  // When there is no recorded table yet, there is nothing to copy, and that is not a failure.
  if (!xb::is_file(xb::resolve_path(path))) return true;
  common::OpenedTable recorded(path, "PDTABF");
  if (!recorded.ok()) return false;
  dbf::WorkArea& r = recorded.area();
  // Recorded rows are matched by VTIPO and VNUMERO. put_row stamps the copies with XTIPO, XNUMERO
  // and XEMISION instead.
  const std::string vkind = xb::var_text("VTIPO");
  const std::string vnumber = xb::get_var("VNUMERO").s();
  for (r.go_top(); !r.eof(); r.skip(1)) {
    if (r.deleted() || common::field_trimmed(r, "TIPO") != vkind || common::field_text(r, "NUMERO") != vnumber ||
        common::field_trimmed(r, "EMISOR") == "CAMBIO")
      continue;
    if (!put_row(rows, common::field_text(r, "TIPO_DOC"), common::field_text(r, "EMISOR"),
                 common::field_text(r, "NUM_EMISOR"), cents(common::field_value(r, "VALOR_PAGO")))) {
      // A partial copy must not pass for the document's payments at the
      // next pass or at the save.
      try {
        dbf::AreaSelect here(W(), rows.number());
        rows.zap();
      } catch (const dbf::DbfError&) {
      }
      // False is returned even when the zap itself failed, so the caller closes the table.
      return false;
    }
  }
  return true;
}

// Opens the scratch table (made from the payment row's template) under
// kPaymentRowsAlias, for this terminal alone.
dbf::WorkArea* open_scratch() {
  // An area already open under the alias is returned as it is.
  if (dbf::WorkArea* open = W().area_with_alias(kPaymentRowsAlias)) return open;
  const std::string path = payment_scratch_path();
  try {
    // CREA_FIC makes the table at path from the "zqpdtabf.org" template.
    common::CREA_FIC(Value::str("zqpdtabf.org"), path);
    dbf::AreaSelect here(W(), 0);
    return &W().open(path, kPaymentRowsAlias, {true, false, false});
  } catch (const std::exception& e) {
    common::report_failure("FORMAPAGO", "No se pudo abrir el archivo de pagos " + path + ".\n" + e.what(),
                           xb::EG_CREATE);
    return nullptr;
  }
}

void close_scratch() { close_payment_scratch(); }

class PaymentForm {
 public:
  // The entry variables are declared private here; FORMAPAGO's PrivateFrame around the form bounds
  // their lifetime.
  PaymentForm(dbf::WorkArea& rows, Cents due)
      : rows_(rows), due_(due), dlg_("Dlg_FormPag1", "Forma de Pago"), src_(rows.number()), focus_(dlg_) {
    declare_payment_entry();
    build();
  }

  // dlg_.valid keeps the dialog from closing while a balance remains, so a closed form normally
  // reports true.
  bool run() {
    // The state and the first focus wait for init, because the items must exist before their text
    // is set.
    dlg_.on_init([this] {
      show_state();
      focus_.later(113);
    });
    dlg_.activate();
    return state_.settled();
  }

 private:
  void build() {
    dlg_.default_size(560, 430);
    dlg_.say(101, "TOTAL PAGO:        $");
    dlg_.say(102, amount_text(due_)).right();
    dlg_.say(103, "Forma de pago:");
    dlg_.say(104, "Emisor:");
    dlg_.say(105, "Número:");
    dlg_.say(106, "Valor:");
    std::vector<std::string> kinds(std::begin(kKinds), std::end(kKinds));
    dlg_.combo(113, kinds, kit::bind_var("MTIPO_PAG")).on_change([this] { choose_issuer(); });
    dlg_.get(114, kit::bind_var("MEMISOR")).read_only();
    dlg_.get(115, kit::bind_var("MNUM_EMIS")).picture("@!");
    // The amount field's valid check is where an entry is taken: leaving the field forward adds
    // the row.
    dlg_.get(116, kit::bind_var("MVALOR_PAG")).picture("@K 99,999,999,999.99").valid([this] { return add_entry(); });
    grid_ = dlg_.data_grid(120);
    grid_.bind(src_);
    add_payment_columns(grid_);
    grid_.on_double_click([this] { edit_row(); });
    dlg_.say(131, "Total pagado:     $");
    dlg_.say(132, "").right();
    dlg_.say(133, "Saldo a pagar:");
    dlg_.say(134, "").right();
    dlg_.say(135, "Cambio:");
    dlg_.say(136, "").right();
    // The button closes the dialog only once settled; its label shows whether it is active.
    button_ = dlg_.button(200, "&Desactivado", [this] {
      if (state_.settled()) dlg_.end(1);
    });
    button_.set_tooltip("Proceder según acción seleccionada");
    dlg_.valid([this] { return state_.settled(); });
  }

  // The kind's issuer: cash at once, a cheque or card from its list.
  void choose_issuer() {
    const bool no_number = choose_payment_issuer();
    dlg_.refresh();
    focus_.later(no_number ? 116 : 115);
  }

  bool add_entry() {
    // Going back from the amount adds nothing: only Enter or a move
    // forward takes the payment.
    const int key = xb::last_key();
    if (key == xb::K_UP || key == xb::K_SH_TAB) return true;
    const std::optional<PaymentEntry> e = typed_payment_entry();
    dlg_.refresh();
    // No entry means the issuer is still missing, so the focus stays in the field.
    if (!e) return false;
    // A zero amount passes without a row; a failed write keeps the focus in the amount field.
    if (e->amount != 0 && !append_payment(rows_, *e)) return false;
    grid_.refresh();
    grid_.go_bottom();
    show_state();
    return true;
  }

  void edit_row() {
    // Does nothing when the grid cannot move the table to a current row.
    if (!grid_.to_current()) return;
    // The row is deleted from the table at once; it comes back only when its amount is accepted
    // again.
    const PaymentEntry e = take_back_payment(rows_);
    show_payment_entry(e);
    grid_.reset();
    show_state();
    // Set after show_state, which would otherwise overwrite the field with the balance. This way
    // the taken-back amount is what the field offers.
    xb::set_var("MVALOR_PAG", Value::num(money(e.amount), 14, 2));
    dlg_.refresh();
    focus_.later(116);
  }

  // The amounts again; the amount field proposes the balance, and the
  // button turns on once nothing is owed.
  void show_state() {
    // Recomputed from the table each time rather than kept as a running total.
    state_ = payment_state(due_, paid_so_far(rows_));
    dlg_.item(132).set_text(amount_text(state_.paid));
    dlg_.item(134).set_text(amount_text(state_.balance));
    dlg_.item(136).set_text(amount_text(state_.change));
    // The change shows in red while it is positive.
    dlg_.item(136).set_colors(state_.change > 0 ? kit::rgb(255, 0, 0) : kit::rgb(0, 0, 0), kit::rgb(240, 240, 240));
    // Proposes the balance as the next amount, which is 0 once settled.
    xb::set_var("MVALOR_PAG", Value::num(money(state_.balance), 14, 2));
    button_.set_text(state_.settled() ? "Con&tinuar" : "&Desactivado");
    dlg_.refresh();
    // Once settled, the focus moves to the button.
    if (state_.settled()) focus_.later(200);
  }

 public:
  Cents change() const { return state_.change; }

 private:
  dbf::WorkArea& rows_;
  Cents due_;
  kit::Dialog dlg_;
  kit::WorkAreaSource src_;
  kit::DataGrid grid_;
  kit::Button button_;
  kit::LaterFocus focus_;
  // The last computed state, read by run and change.
  PaymentState state_;
};

// The document has something to pay: a total, or an annulment.
bool document_pays() {
  // Anulada counts only when it is a logical true; any other value is ignored.
  const Value annulled = runner::ESTATICA("Anulada");
  return xb::var_number("XTOTAL_FAC") != 0 || (annulled.is_logical() && annulled.l());
}

}  // namespace

// On failure the alias is closed, so no half-loaded table stays open for the by-name routines.
dbf::WorkArea* open_payment_scratch(const std::string& recorded) {
  dbf::WorkArea* rows = open_scratch();
  if (!rows || !load_scratch(*rows, recorded)) {
    close_payment_scratch();
    return nullptr;
  }
  return rows;
}

void close_payment_scratch() {
  if (const int n = W().find_alias(kPaymentRowsAlias)) W().close(n);
}

bool FORMAPAGO() {
  if (!document_pays()) return false;
  // Recorded rows are read from the company table ZQPDTABF.
  dbf::WorkArea* rows = open_payment_scratch(common::company_table("ZQPDTABF", "ZQPDTABF.DBF"));
  if (!rows) return false;
  // NCUOTAINIC is the amount due.
  const Cents due = cents(xb::get_var("NCUOTAINIC"));
  bool paid = false;
  {
    // The frame scopes the entry variables the form declares, and it ends before the table is
    // closed.
    xb::PrivateFrame frame("FORMAPAGO");
    PaymentForm form(*rows, due);
    paid = form.run();
    // A paid form whose change row cannot be written counts as not paid.
    if (paid && !GRABACAMBIO(*rows, form.change())) paid = false;
  }
  // The table is only closed, not erased, so its rows remain in the file after it closes.
  close_scratch();
  return paid;
}

namespace {

// The entry array {kind, issuer, number, amount} of the by-name routines.
PaymentEntry entry_of(const Value& a) {
  PaymentEntry e;
  // A non-array gives an empty entry with amount 0, which append_payment treats as nothing to add.
  if (!a.is_array()) return e;
  const std::vector<Value>& f = a.a()->items;
  // Missing items read as an empty Value.
  auto item = [&f](size_t i) { return i < f.size() ? f[i] : Value(); };
  e.kind = xb::alltrim_text(item(0).s());
  e.issuer = item(1).s();
  e.number = item(2).s();
  e.amount = cents(item(3));
  return e;
}

// Paid, balance and change into arguments 1 to 3; true when settled.
Value tell_state(xb::Args& a, size_t due_arg) {
  dbf::WorkArea* rows = W().area_with_alias(kPaymentRowsAlias);
  // A numeric due argument is used in place of NCUOTAINIC.
  const Value due = xb::arg(a, due_arg).is_num() ? xb::arg(a, due_arg) : xb::get_var("NCUOTAINIC");
  // Without the open table, paid counts as 0, so the balance is the whole amount due.
  const PaymentState s = payment_state(cents(due), rows ? paid_so_far(*rows) : 0);
  xb::set_ref_arg(a, 1, Value::num(money(s.paid), 14, 2));
  xb::set_ref_arg(a, 2, Value::num(money(s.balance), 14, 2));
  xb::set_ref_arg(a, 3, Value::num(money(s.change), 14, 2));
  return Value::logical(s.settled());
}

dbf::WorkArea* scratch_or_told(const char* routine) {
  dbf::WorkArea* rows = W().area_with_alias(kPaymentRowsAlias);
  // Raises an xBase error with EG_NOALIAS when the table is not open, so the callers never get
  // null.
  if (!rows) xb::throw_error(xb::EG_NOALIAS, std::string(routine) + ": el archivo de pagos no está abierto");
  return rows;
}

// ACTBUFFFRPG(aEntry, @paid, @balance, @change [, due]).
Value ACTBUFFFRPG(xb::Args& a) {
  dbf::WorkArea* rows = scratch_or_told("ACTBUFFFRPG");
  // A failed write returns false and leaves the reference arguments untouched.
  if (!append_payment(*rows, entry_of(xb::arg(a, 0)))) return Value::logical(false);
  return tell_state(a, 4);
}

// EDIBUFFFRPG(aEntry, @paid, @balance, @change, @kind, @issuer, @number
// [, due]): the current row back into the entry.
Value EDIBUFFFRPG(xb::Args& a) {
  dbf::WorkArea* rows = scratch_or_told("EDIBUFFFRPG");
  // At end of file or on a deleted row, the entry comes back empty and nothing is deleted.
  const PaymentEntry e = take_back_payment(*rows);
  if (xb::arg(a, 0).is_array()) {
    std::vector<Value>& f = xb::arg(a, 0).a()->items;
    // A shorter array is grown to four items; a longer one is never shrunk.
    f.resize(std::max<size_t>(f.size(), 4));
    f[0] = Value::str(e.kind);
    f[1] = Value::str(e.issuer);
    f[2] = Value::str(e.number);
    f[3] = Value::num(money(e.amount), 14, 2);
  }
  xb::set_ref_arg(a, 4, Value::str(e.kind));
  xb::set_ref_arg(a, 5, Value::str(e.issuer));
  xb::set_ref_arg(a, 6, Value::str(e.number));
  return tell_state(a, 7);
}

// SELECEMIS(kind, @issuer, @number): true when an issuer was chosen.
Value SELECEMIS_(xb::Args& a) {
  const std::string kind = xb::alltrim_text(xb::arg(a, 0).s());
  const std::string issuer = SELECEMIS(kind);
  xb::set_ref_arg(a, 1, Value::str(xb::padr_text(issuer, 12)));
  // Only cash and "DC" blank the number argument; for other kinds it is left as passed.
  if (kind == "EF" || kind == "DC") xb::set_ref_arg(a, 2, Value::str(std::string(16, ' ')));
  return Value::logical(!issuer.empty());
}

}  // namespace

void register_payment_form_functions() {
  xb::register_functions({
      {"FORMAPAGO", [](xb::Args&) { return Value::logical(FORMAPAGO()); }},
      {"SELECEMIS", SELECEMIS_},
      {"ACTBUFFFRPG", ACTBUFFFRPG},
      {"EDIBUFFFRPG", EDIBUFFFRPG},
      {"GRABACAMBIO",
       [](xb::Args& a) {
         // The change argument is turned into cents; zero or negative writes nothing.
         return Value::logical(GRABACAMBIO(*scratch_or_told("GRABACAMBIO"), cents(xb::arg(a, 0))));
       }},
  });
}

}  // namespace sales
