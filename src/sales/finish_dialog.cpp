#include "sales/finish_dialog.h"

#include "common/company_table.h"
#include "common/container_members.h"
#include "common/messages.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "kit/dialog.h"
#include "kit/later_focus.h"
#include "runner/keyed_store.h"
#include "sales/document_save.h"
#include "sales/document_save_record.h"
#include "ui/option_rights.h"
#include "ui/print_formats.h"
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
void set_number(const char* name, double v) { set_var(name, Value::num(v, 18, 2)); }
// A variable the summary binds, created with `init` when the loop did not.
void ensure(const char* name, const Value& init) {
  if (!xb::var_exists(name) || xb::get_var(name).is_nil()) set_var(name, init);
}

std::string amount_text(double v) {
  return xb::alltrim_text(xb::call_function("TRANSFORM", {Value::num(v, 18, 2), Value::str(kAmountPicture)}).s());
}

int decimals() { return static_cast<int>(xb::var_number("G_REDONDEO")); }

std::string kind() { return xb::upper_text(xb::alltrim_text(xb::var_text("XTIPO"))); }

// The customer's discount in the directory, for a new document without one.
double customer_discount() {
  dbf::WorkArea* d = W().area_with_alias("DIREC");
  if (!d) return 0;
  dbf::AreaSelect here(W(), d->number());
  const uint32_t was = d->recno();
  const bool found = d->seek(xb::get_var("XPROV_CLI"), false);
  const double v = found ? common::field_value(*d, "DESCUENTO").n() : 0;
  if (was >= 1 && was <= d->record_count()) d->go_to(was);
  return v;
}

void set_print_flag(bool on) { (void)common::set_container_member("OAP99", "lPrint", Value::logical(on)); }

class FinishDialog {
 public:
  FinishDialog() : dlg_("Dlg_Fin_Vta", xb::var_flag("PEDIDO") ? "Resumen Pedido Venta" : "Resumen Factura Venta"),
                   focus_(dlg_) {
    build();
  }

  FinishChoice run() {
    dlg_.on_init([this] {
      recompute();
      focus_.later(130);
    });
    dlg_.activate();
    return choice_;
  }
  bool apply_discount() const { return apply_discount_; }

 private:
  void build() {
    dlg_.default_size(640, 480);
    dlg_.say(101, "").right();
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
          dlg_.refresh();
          recompute();
        });
    dlg_.get(106, kit::bind_var("XDESCUENTO")).picture(kRatePicture).when([this] { return apply_discount_; })
        .on_change([this] { recompute(); });
    dlg_.say(112, "").right();
    dlg_.check(107, "Aplicar &descuento", kit::bind([this] { return Value::logical(apply_discount_); },
                                                    [this](const Value& v) { apply_discount_ = v.l(); }))
        .on_change([this] {
          dlg_.refresh();
          recompute();
        });
    dlg_.say(108, "").right();
    dlg_.say(109, "").right();
    dlg_.get(110, kit::bind_var("XXRECARGO")).picture("9").valid([this] { return leave_mode(); });
    dlg_.say(113, "").right();
    dlg_.say(111, "").right().set_font("Arial", 22, true);
    const bool instalments_allowed = kind() == "FC" || kind() == "FL";
    dlg_.check(114, "&Venta a plazos", kit::bind([] { return Value::logical(xb::var_flag("LVTAPLAZOS")); },
                                               [](const Value& v) { set_var("LVTAPLAZOS", Value::logical(v.l())); }))
        .on_change([this] { instalments(); });
    if (!instalments_allowed) dlg_.item(114).disable();
    dlg_.radio(130, {"Registrar e &imprimir", "Registrar &sin imprimir", "Re&tomar", "A&bandonar"},
               kit::bind([this] { return Value::integer(static_cast<int>(choice_)); },
                         [this](const Value& v) { choice_ = static_cast<FinishChoice>(static_cast<int>(v.n())); }))
        .on_change([this] { dlg_.item(200).set_text(finish_button_caption(choice_)); });
    dlg_.button(200, finish_button_caption(choice_), [this] { proceed(); })
        .default_button()
        .set_tooltip("Proceder según acción seleccionada");
    // Esc takes the user back to the lines, as retake does.
    dlg_.valid([this] {
      if (!proceeding_) choice_ = FinishChoice::Retake;
      return true;
    });
  }

  void proceed() {
    if (choice_ == FinishChoice::RegisterAndPrint) (void)ui::SELECFRM();
    proceeding_ = true;
    dlg_.end(1);
  }

  // Leaving the VAT mode opens the chooser; its choice is recomputed.
  bool leave_mode() {
    if (xb::function_exists("ELTIPOIVA")) xb::call_function("ELTIPOIVA", {});
    const std::string mode = xb::alltrim_text(xb::var_text("XXRECARGO"));
    if (mode.size() != 1 || mode[0] < '0' || mode[0] > '3') set_var("XXRECARGO", Value::str("1"));
    recompute();
    return true;
  }

  void instalments() {
    if (xb::var_flag("LVTAPLAZOS") && xb::function_exists("DLGVTAPLAZO")) xb::call_function("DLGVTAPLAZO", {});
    dlg_.refresh();
  }

  void recompute() {
    dlg_.item(101).set_text(amount_text(xb::var_number("XTOTAL_PAR")));
    if (xb::function_exists("CALCOTRSFAC")) {
      const Value r = xb::call_function("CALCOTRSFAC", {Value::logical(withhold_), Value::logical(apply_discount_)});
      if (r.is_array() && r.a()->items.size() >= 5) {
        const auto& a = r.a()->items;
        dlg_.item(108).set_text(amount_text(a[0].n()));
        dlg_.item(109).set_text(amount_text(a[1].n()));
        dlg_.item(111).set_text(amount_text(a[2].n()));
        dlg_.item(112).set_text(amount_text(a[3].n()));
        dlg_.item(113).set_text(amount_text(a[4].n()));
      }
    }
    dlg_.refresh();
  }

  kit::Dialog dlg_;
  kit::LaterFocus focus_;
  bool withhold_ = true;
  bool apply_discount_ = true;
  bool proceeding_ = false;
  FinishChoice choice_ = FinishChoice::RegisterAndPrint;
};

// The header entry fields into the header variables the save writes.
void header_variables() {
  for (const char* f : {"TIPO_DOC", "NUM_DOC", "ORDEN_PROD", "CTA_VENTA", "DP_VENTA"}) {
    const std::string m = std::string("M") + f;
    if (xb::var_exists(m)) set_var((std::string("X") + f).c_str(), xb::get_var(m));
  }
}

}  // namespace

std::string finish_button_caption(FinishChoice c) {
  switch (c) {
    case FinishChoice::Retake:
      return "Ret&oma";
    case FinishChoice::Abandon:
      return "&Abandona";
    default:
      return "&Continuar";
  }
}

int sum_work_lines() {
  double total = 0, bases = 0, consumption = 0, freight = 0;
  int lines = 0;
  if (dbf::WorkArea* b = W().area_with_alias("BUFFER")) {
    dbf::AreaSelect here(W(), b->number());
    const uint32_t was = b->recno();
    const int d = decimals();
    for (b->go_top(); !b->eof(); b->skip(1)) {
      if (b->deleted()) continue;
      ++lines;
      const double amount = xb::round_decimal(common::field_value(*b, "PRECI_TOT").n(), d);
      const std::string code = common::field_value(*b, "NO_PARTE").s();
      const std::string cls = xb::alltrim_text(common::field_value(*b, "IVA").s());
      if (code.find("FLETES") != std::string::npos) freight += amount;
      if (!cls.empty()) bases += xb::round_decimal(amount / (1 + xb::var_number("IVA_" + cls) / 100), d);
      total += amount;
      consumption += common::field_value(*b, "CONSUMO").n() * common::field_value(*b, "CANTIDAD").n();
    }
    if (was >= 1 && was <= b->record_count()) b->go_to(was);
  }
  set_number("XTOTAL_PAR", xb::round_decimal(total, decimals()));
  set_number("XTOT_PAR3", bases);
  set_number("XCONSUMO", xb::round_decimal(consumption, 2));
  set_number("XFLETE", freight);
  return lines;
}

bool ZQTPRFAC() {
  xb::SetKeyGuard keys;
  for (int k : {xb::K_F7, xb::K_F8, xb::K_F9, xb::K_F11, xb::K_F12}) xb::set_key(k, Value());
  int lines = 0;
  {
    common::StatusText status("Totalizando ...");
    lines = sum_work_lines();
  }
  const bool changing = xb::var_flag("MODIFICA");
  ensure("XDESCUENTO", Value::num(0, 6, 2));
  if (!changing && xb::var_number("XDESCUENTO") == 0) set_var("XDESCUENTO", Value::num(customer_discount(), 6, 2));
  for (const char* r : {"NPORRETFTE", "NPORRETIVA", "NPORRETICA"}) ensure(r, Value::num(0, 6, 3));
  ensure("XRECARGO", Value::str("1"));
  set_var("XXRECARGO", xb::get_var("XRECARGO"));
  ensure("LVTAPLAZOS", Value::logical(false));

  if (lines == 0) {
    set_var("CONFORME", Value::str("C"));
    if (common::ZQSINO("¿ Desea trabajar con otro comprobante ?") != 1) set_var("LCANCTODO", Value::logical(true));
    return true;
  }

  FinishDialog dlg;
  const FinishChoice choice = dlg.run();
  switch (choice) {
    case FinishChoice::Retake:
      set_var("CONFORME", Value::str("N"));
      return false;
    case FinishChoice::Abandon:
      set_var("CONFORME", Value::str("C"));
      set_var("LPREGUNTA", Value::logical(true));
      set_var("XRECARGO", Value::str("1"));
      if (!changing && xb::var_flag("HUBO_ALB") && xb::function_exists("DESMARCA_ALB"))
        xb::call_function("DESMARCA_ALB", {});
      (void)abandon_sales_document();
      return true;
    default:
      break;
  }
  set_var("XRECARGO", xb::get_var("XXRECARGO"));
  header_variables();
  if (!save_sales_document({dlg.apply_discount()})) {
    // Nothing stored: the user is back on the lines with the document.
    set_var("CONFORME", Value::str("N"));
    return false;
  }
  set_var("CONFORME", Value::str("S"));
  set_var("LPREGUNTA", Value::logical(true));
  set_print_flag(choice == FinishChoice::RegisterAndPrint);
  return true;
}

void register_finish_functions() {
  guard_document_saves();
  xb::register_function("ZQTPRFAC", [](xb::Args&) { return Value::logical(ZQTPRFAC()); });
}

}  // namespace sales
