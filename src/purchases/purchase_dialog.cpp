#include "purchases/purchase_dialog.h"

#include <string>

#include "accounting/account_validators.h"
#include "cards/commercial_validators.h"
#include "common/account_lookups.h"
#include "common/failure_report.h"
#include "common/field_reads.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "inventory/item_tables.h"
#include "inventory/stock_pending.h"
#include "kit/app.h"
#include "kit/data_grid.h"
#include "kit/dialog.h"
#include "kit/later_focus.h"
#include "kit/msgbox.h"
#include "kit/work_area_source.h"
#include "purchases/number_check.h"
#include "purchases/purchase_finish.h"
#include "purchases/purchase_header.h"
#include "purchases/purchase_lines.h"
#include "purchases/purchase_picker.h"
#include "purchases/serial_numbers.h"
#include "sales/function_keys.h"
#include "sales/header_checks.h"
#include "sales/invoice_dialog.h"
#include "sales/line_entry.h"
#include "sales/line_totals.h"
#include "sales/work_files.h"
#include "ui/raised_say.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/native_block.h"
#include "xbase/number_format.h"
#include "xbase/references.h"
#include "xbase/std_strings.h"

namespace purchases {

namespace {

using xb::Value;
using xb::var_text;

constexpr const char* kQuantityPicture = "9,999,999.99";
constexpr const char* kCostPicture = "99,999,999,999.99";
constexpr const char* kTotalPicture = "9,999,999,999.99";
// A purchase line counts its cost.
constexpr const char* kLineAmount = "COSTO_TOT";

dbf::WorkAreas& W() { return dbf::workareas(); }
void set_var(const char* name, const Value& v) { common::assign_or_publish(name, v); }
bool orders() { return xb::var_flag("PEDIDO"); }
const char* title() { return orders() ? "Pedido de Compra" : "Factura de Compra"; }

std::string picture_text(const Value& v, const char* picture) {
  return xb::alltrim_text(xb::call_function("TRANSFORM", {v, Value::str(picture)}).s());
}

// A line routine or the summary by name; one not there yet is told, and
// counts as a refusal.
Value call_part(const char* name) {
  if (!xb::function_exists(name)) {
    kit::msg_stop(std::string("Opción no disponible: ") + name, "Atención.....");
    return Value::logical(false);
  }
  return xb::call_function(name);
}

bool said_yes(const Value& v) { return v.is_logical() && v.l(); }

void leave_tables() {
  sales::release_function_keys();
  close_serial_work();
  sales::close_work_buffer();
  W().close_all();
  sales::erase_document_record();
}

// The picker, as often as it asks; false when the option is left.
bool run_pending_picker(bool& leave) {
  for (;;) {
    bool left = false;
    const bool again = ZQENCCMP(left);
    if (left || xb::var_flag("LCANCTODO")) {
      leave = true;
      return false;
    }
    if (!again) return true;
  }
}

uint32_t count_lines() {
  dbf::WorkArea* b = sales::work_lines();
  if (!b) return 0;
  const uint32_t was = b->recno();
  uint32_t n = 0;
  for (b->go_top(); !b->eof(); b->skip(1))
    if (!b->deleted()) ++n;
  b->go_to(was);
  return n;
}

// Copies the pending lines of the purchase being changed into the work
// table, with their entry stamp filled when empty.
bool copy_pending_purchase_lines() {
  dbf::WorkArea* p = W().area_with_alias(sales::kPendingLinesAlias);
  dbf::WorkArea* b = sales::work_lines();
  if (!p || !b) return false;
  const std::string key = xb::padr_text(var_text("VTIPO"), 2) + xb::padr_text(var_text("VNUMERO"), 8);
  dbf::AreaSelect here(W(), p->number());
  const uint32_t was = p->recno();
  bool copied = true;
  for (bool found = p->seek(Value::str(key), false); found && !p->eof(); p->skip(1)) {
    if (common::field_text(*p, "TIPO") + common::field_text(*p, "NUMERO") != key) break;
    if (p->deleted()) continue;
    const dbf::WorkArea& from = *p;
    copied = sales::write_work_line(
                 *b, 0,
                 [&](dbf::WorkArea& to) {
                   for (size_t i = 0; i < to.fields().size(); ++i) {
                     const std::string name = to.fields()[i].name;
                     const Value v = common::field_value(const_cast<dbf::WorkArea&>(from), name.c_str());
                     if (!v.is_nil()) common::put_field(to, name.c_str(), v);
                   }
                 },
                 "DLGASTCMP", "las líneas de la compra") &&
             copied;
  }
  p->go_to(was);
  return copied;
}

// The option's keys, and F4 by the focused field.
void bind_keys() {
  sales::PUTLASFTECL();
  xb::set_key(xb::K_F4, xb::native_block([](xb::Args& a) {
                KEYS_COMPRAS(a.size() > 2 && a[2].is_str() ? a[2].s() : std::string());
                return Value();
              }));
}

class PurchaseDialog;
PurchaseDialog* g_open = nullptr;

class PurchaseDialog {
 public:
  explicit PurchaseDialog(bool& leave)
      : leave_(leave), dlg_("DLG_COMPRAS", title()), src_(W().find_alias(sales::kBufferAlias)), focus_(dlg_) {
    date_left_ = xb::var_flag("MODIFICA");
    build();
    g_open = this;
  }
  ~PurchaseDialog() { g_open = nullptr; }

  void run() {
    dlg_.on_init([this] {
      show_names();
      sync();
      focus_.later(date_left_ ? 140 : 101);
    });
    dlg_.activate();
    // Only the summary closes the dialog on a purchase; any other end
    // leaves the option, so the loop never reopens a dialog nobody answers.
    if (!closing_) leave_ = true;
  }

  // The lines F7 took: the grid on the last one, the totals over all.
  void lines_changed() {
    grid_.refresh();
    grid_.go_bottom();
    sync();
  }

  void to_grid() {
    (void)call_part("ENCERAVARCMP");
    line_active_ = false;
    editing_ = 0;
    set_var("MENUH", Value::integer(1));
    dlg_.item(153).set_text("");
    sync();
    focus_.later(140);
  }

 private:
  void build() {
    dlg_.default_size(984, 640);
    auto header = [this] { return date_left_; };
    auto line = [this] { return line_active_; };
    ui::TRSay(dlg_, 150, title(), false, true).set_font("Ms Sans Serif", 16, true);

    dlg_.get(101, kit::bind_var("XNUMERO")).picture("@!");
    dlg_.combo(102, purchase_kind_items(orders()), kit::bind_var("MTIPO")).on_change([this] { leave_kind(); });
    dlg_.get(103, kit::bind_var("MEMISION")).picture("@K 99-99-9999").valid([this] { return leave_date(); });
    dlg_.get(104, kit::bind_var("MCTA_CXP")).picture("@K!").when(header).valid([this] {
      const bool ok = check_payable_account();
      show_names();
      return ok;
    });
    dlg_.get(105, kit::bind_var("XPROV_CLI")).picture("@!").when(header).valid([this] {
      const bool ok = check_supplier();
      show_names();
      return ok;
    });
    dlg_.get(106, kit::bind_var("MTIPO_DOC")).when(header).valid([this] {
      const bool ok = check_payment_kind();
      dlg_.refresh();
      return ok;
    });
    dlg_.get(107, kit::bind_var("MNUM_DOC")).when(header);

    dlg_.get(110, kit::bind_var("XNO_PARTE")).picture("@!K").when(line).valid([this] { return leave_item(); });
    dlg_.get(111, kit::bind_var("XIVA_ART")).picture("@K!").when(line).read_only();
    dlg_.get(112, kit::bind_var("XUNIDAD")).picture("@!").when(line).read_only();
    dlg_.get(113, kit::bind_var("MBODEGA")).picture("@K!").when(line);
    dlg_.get(114, kit::bind_var("XCANTIDAD")).picture(std::string("@K ") + kQuantityPicture).when(line).valid([this] {
      if (backwards()) return true;
      const bool ok = said_yes(call_part("TVALCANCMP"));
      dlg_.item(114).refresh();
      return ok;
    });
    dlg_.get(115, kit::bind_var("XCOSTO")).picture(std::string("@K ") + kCostPicture).when(line).valid([this] {
      return leave_cost();
    });

    build_grid();

    for (int id : {151, 152, 153, 157}) dlg_.say(id, "");
    for (int id : {131, 132, 133}) dlg_.say(id, "").right();
    dlg_.say(155, "Pulse F4 para consultar Cuenta, Proveedor o Artículo");

    dlg_.button(222, "&Incluír", [this] { include(); }).set_tooltip("Incluír nuevo Item en Documento");
    dlg_.button(223, "&Modificar", [this] { modify(); }).set_tooltip("Modificar Item");
    dlg_.button(224, "&Eliminar", [this] { remove(); }).set_tooltip("Eliminar Item del Documento");
    dlg_.button(225, "&Terminar", [this] { finish(); }).keep_typed().set_tooltip("Terminar Documento");
    dlg_.bitmap_button(230, "Calculadora", "Calculadora", [] { xb::call_function("CALCUL"); })
        .set_tooltip("Calculadora");
    dlg_.bitmap_button(231, "Calendario", "Calendario", [] { xb::call_function("MICALENDAR"); })
        .set_tooltip("Calendario");
    dlg_.bitmap_button(232, "Teclas", "Teclas Auxiliares", [] { (void)call_part("LISTTECLCMP"); })
        .set_tooltip("Teclas Auxiliares");
    dlg_.valid([this] { return on_end(); });
  }

  void build_grid() {
    grid_ = dlg_.data_grid(140);
    grid_.bind(src_);
    auto text_of = [](const char* field) {
      dbf::WorkArea* b = sales::work_lines();
      return b ? common::field_text(*b, field) : std::string();
    };
    auto number_of = [](const char* field) {
      dbf::WorkArea* b = sales::work_lines();
      return b ? sales::line_number(*b, field) : 0.0;
    };
    kit::GridColumn name = kit::computed_column("DESCRIPCION", 24, [text_of, number_of] {
      const bool free_text = xb::alltrim_text(text_of("IVA")).empty() && number_of("COSTO_TOT") == 0;
      return Value::str(free_text ? "" : common::BUSNOMIN(text_of("NO_PARTE")));
    });
    name.keep_width = true;
    auto figures = [](const char* heading, int width, const char* picture, std::function<double()> of) {
      kit::GridColumn c = kit::computed_column(heading, width, [of] { return Value::num(of(), 17, 2); });
      c.picture = picture;
      c.align = kit::Align::Right;
      return c;
    };
    grid_.column(kit::shown_field_column("NO_PARTE", "CODIGO", 14))
        .column(name)
        .column(kit::computed_column("IVA", 3,
                                     [text_of] { return Value::str(inventory::item_vat_class(text_of("NO_PARTE"))); }))
        .column(kit::computed_column("UNIDAD", 6,
                                     [text_of] { return Value::str(inventory::item_unit(text_of("NO_PARTE"))); }))
        .column(kit::shown_field_column("BODEGA", "BD", 3))
        .column(figures("CANTIDAD", 12, kQuantityPicture, [number_of] { return number_of("CANTIDAD"); }))
        .column(figures("CS.UNIT", 14, kCostPicture,
                        [number_of] {
                          const double units = number_of("CANTIDAD");
                          return units == 0 ? 0 : number_of("COSTO_TOT") / units;
                        }))
        .column(figures("TOTAL", 14, kTotalPicture, [number_of] { return number_of("COSTO_TOT"); }));
  }

  void show_names() {
    dlg_.item(151).set_text(xb::rtrim_text(var_text("XNOM_PROV_CLI")).substr(0, 38));
    dlg_.item(152).set_text(xb::rtrim_text(var_text("XDIREC4")));
    dlg_.refresh();
  }

  void sync() {
    for (int id : {222, 223, 224, 225}) dlg_.item(id).enable(date_left_ && !line_active_);
    dlg_.item(140).enable(date_left_);
    dlg_.refresh();
    show_totals();
  }

  void show_totals() {
    (void)sales::total_work_lines(kLineAmount);
    dlg_.item(157).set_text("# Items: " + picture_text(Value::integer(count_lines()), "999"));
    dlg_.item(131).set_text(picture_text(xb::get_var("NSUMDOCI"), kCostPicture));
    dlg_.item(132).set_text("IVA: " + picture_text(xb::get_var("NSUMIVAT"), kCostPicture));
    dlg_.item(133).set_text("Total: " + picture_text(xb::get_var("NSUMGTOT"), kCostPicture));
  }

  void leave_kind() {
    sales::take_typed_number(dlg_, 101);
    const bool free = check_purchase_kind();
    dlg_.refresh();
    if (!free) focus_.later(101);
  }

  bool leave_date() {
    if (!sales::check_date()) return false;
    if (xb::last_key() == xb::K_ESC) return true;
    if (!date_left_) {
      date_left_ = true;
      sync();
      focus_.later(104);
    }
    return true;
  }

  bool leave_item() {
    if (!said_yes(call_part("TVALCMP"))) return false;
    dlg_.item(153).set_text(xb::rtrim_text(var_text("XDESCRIP")));
    dlg_.refresh();
    return true;
  }

  static bool backwards() {
    const int key = xb::last_key();
    return key == xb::K_UP || key == xb::K_SH_TAB || key == xb::K_ESC;
  }

  // Leaving the unit cost forwards saves the line; a refused save keeps
  // the focus on the cost.
  bool leave_cost() {
    if (backwards()) return true;
    if (editing_)
      if (dbf::WorkArea* b = sales::work_lines()) b->go_to(editing_);
    if (!said_yes(call_part("GRABAITEMCMP"))) {
      focus_.later(115);
      return true;
    }
    editing_ = 0;
    set_var("MENUH", Value::integer(1));
    grid_.refresh();
    grid_.go_bottom();
    dlg_.item(153).set_text("");
    sync();
    focus_.later(110);
    return true;
  }

  void include() {
    line_active_ = true;
    editing_ = 0;
    set_var("MENUH", Value::integer(1));
    (void)call_part("ENCERAVARCMP");
    sync();
    focus_.later(110);
  }

  void modify() {
    dbf::WorkArea* b = sales::work_lines();
    if (!b || count_lines() == 0 || b->eof() || b->deleted()) {
      kit::beep();
      return;
    }
    const uint32_t record = b->recno();
    set_var("MENUH", Value::integer(2));
    if (!said_yes(call_part("MODIITEMCMP"))) {
      set_var("MENUH", Value::integer(1));
      return;
    }
    editing_ = record;
    line_active_ = true;
    dlg_.item(153).set_text(xb::rtrim_text(var_text("XDESCRIP")));
    sync();
    focus_.later(110);
  }

  void remove() {
    dbf::WorkArea* b = sales::work_lines();
    const uint32_t line = b ? b->recno() : 0;
    if (!sales::delete_work_line(&grid_, sales::TiedLines::Allowed, kLineAmount)) return;
    if (const common::Done dropped = drop_line_serials(line); !dropped) common::report_failure("DLGASTCMP", dropped.why);
    grid_.refresh();
    show_totals();
  }

  void finish() {
    if (const std::string missing = missing_serials_message(); !missing.empty()) {
      kit::msg_stop(missing, "Atención.....");
      focus_.later(140);
      return;
    }
    purchase_header_to_document();
    const Value close = call_part("ZQTPRCMP");
    if (xb::var_flag("LCANCTODO")) leave_ = true;
    if (said_yes(close) || leave_) {
      closing_ = true;
      dlg_.end(1);
      return;
    }
    bind_keys();
    date_left_ = true;
    grid_.refresh();
    sync();
    focus_.later(140);
  }

  // Esc and the close box: a line being typed is given up; an empty
  // purchase leaves the option; a purchase with lines stays until
  // "Terminar" (Esc never drops typed lines).
  bool on_end() {
    if (closing_) return true;
    if (line_active_) {
      to_grid();
      return false;
    }
    if (count_lines() == 0) {
      leave_ = true;
      return true;
    }
    focus_.later(140);
    return false;
  }

  bool& leave_;
  kit::Dialog dlg_;
  kit::WorkAreaSource src_;
  kit::DataGrid grid_;
  kit::LaterFocus focus_;
  sales::LinesRefresh lines_refresh_{[this] { lines_changed(); }};
  bool date_left_ = false;
  bool line_active_ = false;
  bool closing_ = false;
  uint32_t editing_ = 0;
};

// The pass's starting values the purchase reads beside the sales loop's.
void start_purchase_variables() {
  set_var("CTA_APLICA", Value::str("P"));
  set_var("DPTO_APLICA", Value::str("D"));
  set_var("XTIPO", Value::str(orders() ? "cc" : "CC"));
  set_var("XTIPO_DOC", Value::str("CH"));
  set_var("XRECARGO", Value::str("1"));
  set_var("XCANTIDAD", Value::num(1, 14, 2));
  set_var("XIVA_ART", Value::str("A"));
  set_var("XPEDIDO", Value::num(0, 12, 2));
  set_var("XCOSTO_TOT", Value::num(0, 17, 2));
  set_var("SI_ES_SERI", Value::logical(false));
  for (const char* name : {"XCTA_CXP", "XCTA_COMPRA"}) set_var(name, Value::str(std::string(15, ' ')));
  set_var("XDP_COMPRA", Value::str(std::string(5, ' ')));
  for (const char* amount : {"XTOTAL_CMP", "XRET_ENT", "XRET_CAR", "XTOTCARGO", "XRETEIVA", "XRETICA"})
    set_var(amount, Value::num(0, 17, 2));
}

}  // namespace

void DLGASTCMP(bool& leave) {
  leave = false;
  if (accounting::SIHAYPDTCNT()) {
    leave = true;
    return;
  }
  start_purchase_variables();
  if (!open_purchase_history() || !run_pending_picker(leave)) {
    leave = true;
    leave_tables();
    return;
  }
  ZQ1ENCCM();
  if (!sales::open_work_buffer() || !open_serial_work()) {
    leave = true;
    leave_tables();
    return;
  }
  if (xb::var_flag("MODIFICA")) {
    if (!copy_pending_purchase_lines()) {
      leave = true;
      leave_tables();
      return;
    }
    if (const common::Done loaded = load_purchase_serials(var_text("VTIPO"), var_text("VNUMERO")); !loaded) {
      common::report_failure("DLGASTCMP", loaded.why);
      leave = true;
      leave_tables();
      return;
    }
    // The saved costs carry their share of the other charges: taken out
    // again, so that the next save spreads them once.
    restore_saved_charges();
  }
  bind_keys();
  inventory::EXISTEN();
  if (!inventory::open_warehouses() || !inventory::open_item_master() || !inventory::open_item_balances()) {
    leave = true;
    leave_tables();
    return;
  }
  if (xb::function_exists("ENCERAVARCMP")) xb::call_function("ENCERAVARCMP");
  if (const common::Done written =
          sales::write_document_record(var_text("XTIPO"), var_text("XNUMERO"), orders() ? "PCP" : "CMP");
      !written) {
    common::report_failure("DLGASTCMP", written.why);
    leave = true;
    leave_tables();
    return;
  }
  set_var("MENUH", Value::integer(1));
  W().select(W().find_alias(sales::kBufferAlias));
  {
    PurchaseDialog dlg(leave);
    dlg.run();
  }
  leave_tables();
}

void ACCBTN3CMP() {
  if (g_open) g_open->to_grid();
}

void register_purchase_dialog_functions() {
  xb::register_functions({
      {"DLGASTCMP", [](xb::Args& a) {
         bool leave = false;
         DLGASTCMP(leave);
         xb::set_ref_arg(a, 0, Value::logical(leave));
         return Value::logical(leave);
       }},
      {"ACCBTN3CMP", [](xb::Args&) { ACCBTN3CMP(); return Value(); }},
  });
}

}  // namespace purchases
