/*
 * Implements ZQTPRFAC, the finish of a sales document. It seeds the memory variables the summary
 * binds and sums the work-table lines. Unless there are no lines, it runs a dialog that recomputes
 * and publishes the totals on every change of rate, discount, withholding or VAT mode. The user's
 * choice then sets CONFORME, and the document is abandoned, retaken, or saved after the header
 * entry fields are copied. Totals go from memory variables through compute_totals back into memory
 * variables, so the labels and the save read the same figures.
 */
#include "sales/finish_dialog.h"

#include "common/company_table.h"
#include "common/container_members.h"
#include "common/messages.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "kit/dialog.h"
#include "kit/later_focus.h"
#include "kit/msgbox.h"
#include "runner/keyed_store.h"
#include "sales/document_save.h"
#include "sales/document_save_record.h"
#include "sales/document_totals.h"
#include "sales/finish_actions.h"
#include "sales/vat_mode_dialog.h"
#include "sales/withholding_rates.h"
#include "ui/option_rights.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/native_block.h"
#include "xbase/number_format.h"
#include "xbase/std_strings.h"

namespace sales {

namespace {

using xb::Value;

constexpr const char* kAmountPicture = "99,999,999,999.99";
constexpr const char* kRatePicture = "@K 99.999";

dbf::WorkAreas& W() { return dbf::workareas(); }

void set_var(const char* name, const Value& v) { common::assign_or_publish(name, v); }
// A variable the summary binds, created with `init` when the loop did not.
void ensure(const char* name, const Value& init) {
  // A nil value counts as missing too, so a variable declared but never given a value gets `init`.
  if (!xb::var_exists(name) || xb::get_var(name).is_nil()) set_var(name, init);
}

// Formats with the amount picture and trims the padding; e.g. 1234.5 shows as "1,234.50".
std::string amount_text(double v) {
  return xb::alltrim_text(xb::call_function("TRANSFORM", {Value::num(v, 18, 2), Value::str(kAmountPicture)}).s());
}

// Up, Shift+Tab and Esc mean the user is leaving a field backwards; leave_mode then skips the
// chooser.
bool backwards() {
  const int key = xb::last_key();
  return key == xb::K_UP || key == xb::K_SH_TAB || key == xb::K_ESC;
}

// The document kind from XTIPO, trimmed and upper-cased; e.g. " fc " becomes "FC".
std::string kind() { return xb::upper_text(xb::alltrim_text(xb::var_text("XTIPO"))); }

// The customer's discount in the directory, for a new document without one.
double customer_discount() {
  dbf::WorkArea* d = W().area_with_alias("DIREC");
  if (!d) return 0;
  dbf::AreaSelect here(W(), d->number());
  // The seek moves the directory's record, so a previous valid position is restored afterwards. A
  // position outside 1..record_count stays where the seek left it.
  const uint32_t was = d->recno();
  const bool found = d->seek(xb::get_var("XPROV_CLI"), false);
  // A missed seek gives 0, so the document starts without a discount.
  const double v = found ? common::field_value(*d, "DESCUENTO").n() : 0;
  if (was >= 1 && was <= d->record_count()) d->go_to(was);
  return v;
}

// The print flag lives on the OAP99 container; the result of setting it is not checked.
void set_print_flag(bool on) { (void)common::set_container_member("OAP99", "lPrint", Value::logical(on)); }

// Owns the summary dialog and the two check states. run recomputes on init, so every label is
// filled before the user sees it, and returns the choice the actions left.
class FinishDialog {
 public:
  // The title depends on PEDIDO: an order gets the order summary title.
  FinishDialog() : dlg_("Dlg_Fin_Vta", xb::var_flag("PEDIDO") ? "Resumen Pedido Venta" : "Resumen Factura Venta"),
                   focus_(dlg_) {
    build();
  }

  FinishChoice run() {
    dlg_.on_init([this] {
      recompute();
      // Focus is deferred onto the choice radio, item 130.
      focus_.later(130);
    });
    dlg_.activate();
    return choice_;
  }

 private:
  void build() {
    dlg_.default_size(640, 480);
    dlg_.say(101, "").right();
    // The three withholding rate fields can be edited only while withholding is on, and each
    // change recomputes the totals.
    auto rate = [this](int id, const char* var) {
      dlg_.get(id, kit::bind_var(var)).picture(kRatePicture).when([this] { return withhold_; }).on_change([this] {
        recompute();
      });
    };
    rate(102, "NPORRETFTE");
    rate(103, "NPORRETIVA");
    rate(104, "NPORRETICA");
    dlg_.check(105, "A&plicar retenciones", kit::bind([this] { return Value::logical(withhold_); },
                                                      [this](const Value& v) { withhold_ = v.l(); }))
        .on_change([this] {
          // Refresh first so the rate fields follow the new state, then recompute with or without
          // withholding.
          dlg_.refresh();
          recompute();
        });
    dlg_.get(106, kit::bind_var("XDESCUENTO")).picture(kRatePicture).when([this] { return apply_discount_; })
        .on_change([this] { recompute(); });
    dlg_.say(112, "").right();
    dlg_.check(107, "Aplicar &descuento", kit::bind([this] { return Value::logical(apply_discount_); },
                                                    [this](const Value& v) { apply_discount_ = v.l(); }))
        .on_change([this] {
          // No discount applied is a discount of 0: the header stores 0
          // and the summary shows it.
          if (!apply_discount_) set_var("XDESCUENTO", Value::num(0, 6, 2));
          dlg_.refresh();
          recompute();
        });
    dlg_.say(108, "").right();
    dlg_.say(109, "").right();
    // A one-digit VAT mode field. Its valid clause opens the chooser and recomputes.
    dlg_.get(110, kit::bind_var("XXRECARGO")).picture("9").valid([this] { return leave_mode(); });
    dlg_.say(113, "").right();
    dlg_.say(111, "").right().set_font("Arial", 22, true);
    // Instalment sales are offered only for kinds FC and FL; for the others the check is disabled
    // but stays bound.
    const bool instalments_allowed = kind() == "FC" || kind() == "FL";
    dlg_.check(114, "&Venta a plazos", kit::bind([] { return Value::logical(xb::var_flag("LVTAPLAZOS")); },
                                               [](const Value& v) { set_var("LVTAPLAZOS", Value::logical(v.l())); }))
        .on_change([this] { instalments(); });
    if (!instalments_allowed) dlg_.item(114).disable();
    // A nonempty misfit text stops the register: it is shown as a stop message and the summary
    // stays open.
    add_finish_actions(dlg_, choice_, [] {
      // The instalment series must still finance what the document leaves.
      const std::string misfit = instalment_series_misfit();
      if (misfit.empty()) return true;
      kit::msg_stop(misfit, "Atención.....");
      return false;
    });
  }

  // Leaving the VAT mode opens the chooser; its choice is recomputed.
  bool leave_mode() {
    // Leaving backwards skips the chooser but still recomputes, since a typed mode may have
    // changed.
    if (!backwards()) {
      // The chooser opens beside the field, on the screen.
      const kit::Rect d = dlg_.geometry(), f = dlg_.item(110).geometry();
      ELTIPOIVA(kit::Rect{d.x + f.x, d.y + f.y, f.w, f.h});
    }
    recompute();
    return true;
  }

  void instalments() {
    // DLGVTAPLAZO opens only while the check is on; the refresh runs either way.
    if (xb::var_flag("LVTAPLAZOS")) xb::call_function("DLGVTAPLAZO", {});
    dlg_.refresh();
  }

  void recompute() {
    // The line subtotal comes straight from XTOTAL_PAR, summed before the dialog opened. Every
    // other figure is recomputed from the work table each time.
    dlg_.item(101).set_text(amount_text(xb::var_number("XTOTAL_PAR")));
    // The check states override the parameters, so clearing withholding or discount zeroes those
    // figures.
    const TotalsParams p = totals_params_from_memvars(withhold_, apply_discount_);
    const DocumentTotals t = compute_totals(work_table_lines(), p);
    // Publishing here keeps the variables the save writes in step with what the labels show.
    publish_totals(t, p.mode);
    dlg_.item(108).set_text(amount_text(t.withholdings()));
    dlg_.item(109).set_text(amount_text(t.net));
    dlg_.item(111).set_text(amount_text(t.total));
    dlg_.item(112).set_text(amount_text(t.discount_amount));
    dlg_.item(113).set_text(amount_text(t.vat_sum));
    dlg_.refresh();
  }

  kit::Dialog dlg_;
  kit::LaterFocus focus_;
  bool withhold_ = true;
  bool apply_discount_ = true;
  // Register and print is the choice shown first.
  FinishChoice choice_ = FinishChoice::RegisterAndPrint;
};

// The header entry fields into the header variables the save writes.
void header_variables() {
  // Each M-prefixed entry variable that exists is copied to its X-prefixed header variable, e.g.
  // MNUM_DOC into XNUM_DOC. A missing one leaves the X variable as it was.
  for (const char* f : {"TIPO_DOC", "NUM_DOC", "ORDEN_PROD", "CTA_VENTA", "DP_VENTA"}) {
    const std::string m = std::string("M") + f;
    if (xb::var_exists(m)) set_var((std::string("X") + f).c_str(), xb::get_var(m));
  }
}

}  // namespace

int sum_work_lines() {
  // The sums are seeded with zeros so the publish has variables to write. The returned line count
  // lets ZQTPRFAC detect an empty document.
  for (const char* v : {"XTOTAL_PAR", "XTOT_PAR3", "XFLETE", "XIVAFLETE", "XCONSUMO"}) ensure(v, Value::num(0, 18, 2));
  const std::vector<TotalsLine> lines = work_table_lines();
  publish_line_sums(sum_lines(lines, vat_rates_from_memvars(), rounding_decimals()));
  return static_cast<int>(lines.size());
}

bool ZQTPRFAC() {
  xb::SetKeyGuard keys;
  // F7, F8, F9, F11 and F12 are unbound for the finish while the guard is held.
  for (int k : {xb::K_F7, xb::K_F8, xb::K_F9, xb::K_F11, xb::K_F12}) xb::set_key(k, Value());
  // The totals the finish shows and the save writes, created here when the
  // loop did not, before anything writes them.
  for (const char* v : {"XTOTAL_FAC", "XRETEFAVOR", "XRETIVA", "XRETICA"}) ensure(v, Value::num(0, 18, 2));
  // Per class, e.g. XTOT_A, XTOT_AS and BASE_A: twelve variables for A to D.
  for (const char* c : {"A", "B", "C", "D"})
    for (const std::string& v : {std::string("XTOT_") + c, std::string("XTOT_") + c + "S", std::string("BASE_") + c})
      ensure(v.c_str(), Value::num(0, 18, 2));
  int lines = 0;
  {
    // The status text lasts only for the summing and is gone before any question or dialog.
    common::StatusText status("Totalizando ...");
    lines = sum_work_lines();
  }
  const bool changing = xb::var_flag("MODIFICA");
  ensure("XDESCUENTO", Value::num(0, 6, 2));
  // Only a new document whose discount is still 0 takes the customer's directory discount. A
  // change keeps its stored discount, even 0.
  if (!changing && xb::var_number("XDESCUENTO") == 0) set_var("XDESCUENTO", Value::num(customer_discount(), 6, 2));
  // Withholding rates keep 3 decimals, matching the 99.999 picture of their fields.
  for (const char* r : {"NPORRETFTE", "NPORRETIVA", "NPORRETICA"}) ensure(r, Value::num(0, 6, 3));
  ensure("XRECARGO", Value::str("1"));
  publish_withholding_rates(document_withholding_rates());
  // XXRECARGO is the working copy the summary edits. XRECARGO takes it only on register, or is
  // reset to "1" on abandon.
  set_var("XXRECARGO", xb::get_var("XRECARGO"));
  ensure("LVTAPLAZOS", Value::logical(false));

  if (lines == 0) {
    set_var("CONFORME", Value::str("C"));
    // Any answer but 1 sets LCANCTODO, so the sales dialog closes without another document.
    if (common::ZQSINO("¿ Desea trabajar con otro comprobante ?") != 1) set_var("LCANCTODO", Value::logical(true));
    return true;
  }

  FinishDialog dlg;
  const FinishChoice choice = dlg.run();
  switch (choice) {
    // Retake returns false so the sales dialog stays on the lines.
    case FinishChoice::Retake:
      set_var("CONFORME", Value::str("N"));
      return false;
    case FinishChoice::Abandon:
      set_var("CONFORME", Value::str("C"));
      set_var("LPREGUNTA", Value::logical(true));
      // Abandon resets the VAT mode to "1" so the next document does not inherit this summary's
      // choice.
      set_var("XRECARGO", Value::str("1"));
      // The delivery notes F8 took carry no mark before the save: the
      // dialog's close gives them back. Releasing by the proposed number
      // would free notes another terminal's invoice of that number took.
      abandon_sales_document();
      return true;
    default:
      break;
  }
  // The mode chosen in the summary becomes the document's mode only now, before the header
  // variables are filled and saved.
  set_var("XRECARGO", xb::get_var("XXRECARGO"));
  header_variables();
  if (!save_sales_document()) {
    // Nothing stored: the user is back on the lines with the document.
    set_var("CONFORME", Value::str("N"));
    return false;
  }
  set_var("CONFORME", Value::str("S"));
  set_var("LPREGUNTA", Value::logical(true));
  // Only RegisterAndPrint leaves the print flag on.
  set_print_flag(choice == FinishChoice::RegisterAndPrint);
  return true;
}

void register_finish_functions() {
  guard_document_saves();
  xb::register_function("ZQTPRFAC", [](xb::Args&) { return Value::logical(ZQTPRFAC()); });
}

}  // namespace sales
