/*
 * Closes a purchase. ZQTPRCMP first makes sure every total memory variable exists, then reads and
 * sums the lines of the work table BUFFER. It proposes withholding rates, using the saved ones for
 * a changed purchase, and runs SummaryDialog, where each edit recomputes and publishes the totals
 * through compute_purchase_totals. On the user's choice it sets CONFORME and either goes back to
 * the lines, abandons the purchase, or copies the header entry variables into the X variables and
 * saves. restore_saved_charges serves the reload of a saved purchase, and the registered wrapper
 * returns the leave flag through the caller's sixth argument.
 */
#include "purchases/purchase_finish.h"

#include <optional>
#include <string>
#include <vector>

#include "common/container_members.h"
#include "common/field_reads.h"
#include "common/messages.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "inventory/borrowed_area.h"
#include "inventory/item_tables.h"
#include "kit/binding.h"
#include "kit/dialog.h"
#include "kit/later_focus.h"
#include "kit/msgbox.h"
#include "purchases/purchase_save.h"
#include "purchases/purchase_totals.h"
#include "purchases/totals_routines.h"
#include "sales/document_totals.h"
#include "sales/finish_actions.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/std_strings.h"

namespace purchases {

namespace {

using xb::Value;

using Choice = sales::FinishChoice;

// Amounts are shown through TRANSFORM with this picture and then trimmed, as amount_text does.
constexpr const char* kAmountPicture = "99,999,999,999.99";
// With @K, a first key that is not a cursor key clears the field; rates hold two integer digits
// and three decimals.
constexpr const char* kRatePicture = "@K 99.999";

dbf::WorkAreas& W() { return dbf::workareas(); }

void set_var(const char* name, const Value& v) { common::assign_or_publish(name, v); }
// Gives a variable its starting value only when it is missing or NIL, so totals already there are
// kept.
void ensure(const char* name, const Value& init) {
  if (!xb::var_exists(name) || xb::get_var(name).is_nil()) set_var(name, init);
}
// Rates are numbers of width 6 with 3 decimals, matching the 99.999 of kRatePicture.
Value rate(double r) { return Value::num(r, 6, 3); }

std::string amount_text(double v) {
  return xb::alltrim_text(xb::call_function("TRANSFORM", {Value::num(v, 18, 2), Value::str(kAmountPicture)}).s());
}

// The work table's lines, the charge items told by the item master.
std::vector<PurchaseLine> work_lines() {
  // Without the work table there are no lines, and ZQTPRCMP then treats the purchase as empty.
  dbf::WorkArea* b = W().area_with_alias("BUFFER");
  if (!b) return {};
  // BUFFER is selected for the read, and here selects the previous area again when it goes out of
  // scope.
  dbf::AreaSelect here(W(), b->number());
  return read_purchase_lines(*b);
}

// A VAT mode is one of the characters 0, 1 or 2 after trimming; a value that is not a string, such
// as NIL, is not a mode.
bool is_vat_mode(const Value& v) {
  const std::string m = v.is_str() ? xb::alltrim_text(v.s()) : std::string();
  return m == "0" || m == "1" || m == "2";
}

// Holds a copy of the line sums taken once. The rates, the charges and the VAT mode are edited as
// memory variables, and every change recomputes from them, so the dialog and the save see the same
// figures. choice_ starts as register and print and is handed to the finish actions to set.
class SummaryDialog {
 public:
  explicit SummaryDialog(const PurchaseLineSums& sums)
      : dlg_("Dlg_Fin_Cmp", xb::var_flag("PEDIDO") ? "Resumen Pedido Compra" : "Resumen Factura Compra"),
        focus_(dlg_),
        sums_(sums) {
    build();
  }

  Choice run() {
    // The first recompute runs as the dialog opens, so the amounts shown and the published totals
    // match the proposed rates before any edit.
    dlg_.on_init([this] {
      recompute();
      focus_.later(102);
    });
    dlg_.activate();
    return choice_;
  }

 private:
  void build() {
    dlg_.default_size(640, 520);
    dlg_.say(101, "").right();
    // The four rate fields share the picture, and each change recomputes.
    for (const auto& [id, var] : {std::pair{102, "XPOR_ENT"}, {103, "XPOR_IVA"}, {104, "XPOR_ICA"}, {106, "XPOR_CAR"}})
      dlg_.get(id, kit::bind_var(var)).picture(kRatePicture).on_change([this] { recompute(); });
    dlg_.get(105, kit::bind_var("XTOTCARGO")).picture(kAmountPicture).on_change([this] { recompute(); });
    // A rate on the charges computes their withholding; the amount is
    // typed only without one.
    dlg_.get(107, kit::bind_var("XRET_CAR"))
        .picture("@K 999,999,999.99")
        .when([] { return xb::var_number("XPOR_CAR") == 0; })
        .on_change([this] { recompute(); });
    dlg_.say(108, "").right();
    dlg_.say(109, "").right();
    // The VAT mode is checked when the field is left; anything but 0, 1 or 2 keeps the focus
    // there.
    dlg_.get(110, kit::bind_var("XXRECARGO")).picture("9").valid([this] {
      if (is_vat_mode(xb::get_var("XXRECARGO"))) {
        recompute();
        return true;
      }
      kit::msg_stop("El tipo de IVA debe ser 0, 1 ó 2.", "Atención.....");
      return false;
    });
    dlg_.say(111, "").right().set_font("Arial", 22, true);
    sales::add_finish_actions(dlg_, choice_);
  }

  void recompute() {
    PurchaseTotalsParams p = purchase_params_from_memvars();
    // While the mode typed is not valid, '1' is used, so a half-typed mode still gives totals;
    // publish_purchase_totals writes the results back as memory variables.
    if (!is_vat_mode(xb::get_var("XXRECARGO"))) p.mode = '1';
    const PurchaseTotals t = compute_purchase_totals(sums_, p);
    publish_purchase_totals(t);
    dlg_.item(101).set_text(amount_text(t.goods));
    dlg_.item(108).set_text(amount_text(t.withholdings()));
    dlg_.item(109).set_text(amount_text(t.goods_with_charges));
    dlg_.item(111).set_text(amount_text(t.total));
    dlg_.refresh();
  }

  kit::Dialog dlg_;
  kit::LaterFocus focus_;
  PurchaseLineSums sums_;
  Choice choice_ = Choice::RegisterAndPrint;
};

// The header entry fields into the header variables the save writes: the
// payment and department fields the dialog edits as M + field; the account
// and warehouse only when the loop has no X + field of its own.
void header_variables() {
  for (const char* f : {"TIPO_DOC", "NUM_DOC", "CTA_COMPRA", "DP_COMPRA", "CTA_CXP", "BODEGA"}) {
    const std::string m = std::string("M") + f, x = std::string("X") + f;
    // Example: MCTA_CXP goes into XCTA_CXP only when XCTA_CXP does not exist, while MTIPO_DOC
    // overwrites XTIPO_DOC whenever MTIPO_DOC exists.
    const bool edited = std::string(f) != "CTA_CXP" && std::string(f) != "BODEGA";
    if (xb::var_exists(m) && (edited || !xb::var_exists(x))) set_var(x.c_str(), xb::get_var(m));
  }
}

}  // namespace

void restore_saved_charges() {
  const SavedPurchase saved = saved_purchase_of_header();
  set_var("XTOTCARGO", Value::num(saved.charges, 18, 2));
  set_var("XRET_CAR", Value::num(saved.charges_withholding, 18, 2));
  // The charge rate goes back to 0, which keeps XRET_CAR a typed amount in the summary instead of
  // a computed one.
  set_var("XPOR_CAR", rate(0));
  dbf::WorkArea* b = W().area_with_alias("BUFFER");
  // Without charges the line costs carry none, so the lines are left alone.
  if (!b || saved.charges == 0) return;
  // The charge items are told by the item master: taken for goods, they
  // would take a share of the charges back that they never carried.
  inventory::BorrowedArea items("DFAINV", inventory::item_master_path(), inventory::open_item_master);
  dbf::AreaSelect here(W(), b->number());
  // The costs are handed out in order to the records not deleted; the loop stops at whichever ends
  // first, the table or the list.
  const std::vector<double> costs = costs_without_charges(read_purchase_lines(*b), saved.charges);
  // The record pointer is put back after the commit, when it is still in range.
  const uint32_t was = b->recno();
  const int cost = b->field_index("COSTO_TOT");
  size_t i = 0;
  for (b->go_top(); !b->eof() && i < costs.size(); b->skip(1)) {
    if (b->deleted()) continue;
    b->put(cost, Value::num(costs[i++], 16, 2));
  }
  b->commit();
  if (was >= 1 && was <= b->record_count()) b->go_to(was);
}

bool ZQTPRCMP() {
  // The guard restores the keys on return; until then F7, F8, F9, F11 and F12 are cleared while
  // the summary runs.
  xb::SetKeyGuard keys;
  for (int k : {xb::K_F7, xb::K_F8, xb::K_F9, xb::K_F11, xb::K_F12}) xb::set_key(k, Value());
  for (const char* v : {"XTOTAL_CMP", "XTOTAL_PAR", "XCONSUMO", "XRET_ENT", "XRETEIVA", "XRETICA", "XRET_CAR",
                        "XTOTCARGO"})
    ensure(v, Value::num(0, 18, 2));
  // Example: for class A this creates XTOT_A, XTOT_AS and BASE_A at zero.
  for (const char* c : {"A", "B", "C", "D"})
    for (const std::string& v : {std::string("XTOT_") + c, std::string("XTOT_") + c + "S", std::string("BASE_") + c})
      ensure(v.c_str(), Value::num(0, 18, 2));
  ensure("XPOR_CAR", rate(0));
  ensure("XRECARGO", Value::str("1"));

  std::vector<PurchaseLine> lines;
  {
    common::StatusText status("Totalizando ...");
    lines = work_lines();
  }
  // An empty purchase is left as abandoned (CONFORME "C"). Any answer but the first sets
  // LCANCTODO, which the registered wrapper turns into the dialog's leave flag.
  if (lines.empty()) {
    set_var("CONFORME", Value::str("C"));
    if (common::ZQSINO("¿ Desea trabajar con otro comprobante ?") != 1) set_var("LCANCTODO", Value::logical(true));
    return true;
  }
  const PurchaseLineSums sums = sum_purchase_lines(lines, sales::rounding_decimals());
  // A changed purchase keeps the rates it was saved with, over the goods
  // with the charges it was saved with.
  const int decimals = sales::rounding_decimals();
  std::optional<sales::SavedWithholdings> saved;
  // Example: goods of 1000.004 with 2 decimals give a base of 1000.00; changing a purchase saved
  // with charges of 50 makes the base 1050.00.
  double base = xb::round_decimal(sums.goods, decimals);
  if (xb::var_flag("MODIFICA")) {
    const SavedPurchase header = saved_purchase_of_header();
    saved = header.withholdings;
    base = xb::round_decimal(base + header.charges, 2);
  }
  // The VAT total passed is the saved one only for a changed purchase; a new purchase passes 0.
  const sales::WithholdingRates r =
      purchase_withholding_rates(base, saved ? saved->vat_total : 0, decimals, saved, purchase_concept_cards());
  set_var("XPOR_ENT", rate(r.income));
  set_var("XPOR_IVA", rate(r.vat));
  set_var("XPOR_ICA", rate(r.municipal));
  // XXRECARGO is the summary's working copy of the mode. XRECARGO takes it only on register, so a
  // retake keeps the old mode and an abandon resets it to '1'.
  set_var("XXRECARGO", is_vat_mode(xb::get_var("XRECARGO")) ? xb::get_var("XRECARGO") : Value::str("1"));

  SummaryDialog dlg(sums);
  const Choice choice = dlg.run();
  switch (choice) {
    case Choice::Retake:
      set_var("CONFORME", Value::str("N"));
      return false;
    case Choice::Abandon:
      set_var("CONFORME", Value::str("C"));
      set_var("LPREGUNTA", Value::logical(true));
      set_var("XRECARGO", Value::str("1"));
      return true;
    default:
      break;
  }
  // The mode and the header variables are written before the save reads them.
  set_var("XRECARGO", xb::get_var("XXRECARGO"));
  header_variables();
  if (!save_purchase_document()) {
    // Nothing stored: the user is back on the lines with the purchase.
    set_var("CONFORME", Value::str("N"));
    return false;
  }
  set_var("CONFORME", Value::str("S"));
  set_var("LPREGUNTA", Value::logical(true));
  (void)common::set_container_member("OAP99", "lPrint", Value::logical(choice == Choice::RegisterAndPrint));
  return true;
}

void register_purchase_finish_functions() {
  // The leave flag is written only when at least six arguments came, and it is true only when the
  // purchase closes with LCANCTODO set.
  xb::register_function("ZQTPRCMP", [](xb::Args& a) {
    const bool close = ZQTPRCMP();
    // The dialog's leave flag, passed by reference.
    if (a.size() > 5) a[5] = Value::logical(close && xb::var_flag("LCANCTODO"));
    return Value::logical(close);
  });
}

}  // namespace purchases
