#include "sales/delivery_dialog.h"

#include "accounting/account_validators.h"
#include "common/account_lookups.h"
#include "common/company_table.h"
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
#include "sales/delivery_lines.h"
#include "sales/delivery_number_check.h"
#include "sales/delivery_picker.h"
#include "sales/delivery_tables.h"
#include "sales/function_keys.h"
#include "sales/header_checks.h"
#include "sales/line_entry.h"
#include "sales/line_totals.h"
#include "sales/pending_reload.h"
#include "sales/work_files.h"
#include "ui/raised_say.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/references.h"
#include "xbase/std_strings.h"

namespace sales {

namespace {

using xb::Value;
using xb::var_text;

constexpr const char* kTitle = "Remisión";
constexpr const char* kPricePicture = "99,999,999,999.99";
constexpr const char* kPerBoxPicture = "99,999.99";
constexpr const char* kBoxesPicture = "999,999";
constexpr const char* kUnitsPicture = "99,999,999,999.99";

dbf::WorkAreas& W() { return dbf::workareas(); }
void set_var(const char* name, const Value& v) { common::assign_or_publish(name, v); }
std::string trimmed(const char* name) { return xb::alltrim_text(var_text(name)); }

std::string picture_text(const Value& v, const char* picture) {
  return xb::alltrim_text(xb::call_function("TRANSFORM", {v, Value::str(picture)}).s());
}

// A line routine or the finish by name; one not there yet is told, and
// counts as a refusal.
Value call_part(const char* name) {
  if (!xb::function_exists(name)) {
    kit::msg_stop(std::string("Opción no disponible: ") + name, "Atención.....");
    return Value::logical(false);
  }
  return xb::call_function(name);
}

bool said_yes(const Value& v) { return v.is_logical() && v.l(); }

// The delivery-note history as TRAFAC on NUMERO, for the number check.
bool open_history() { return open_delivery_history("TRAFAC", "ZQTRALX1"); }

void leave_tables() {
  release_function_keys();
  close_work_buffer();
  W().close_all();
  erase_document_record();
}

// The picker, as often as it asks; false when the option is left.
bool run_pending_picker(bool& leave) {
  for (;;) {
    bool left = false;
    const bool again = ZQENCALB(left);
    if (left || xb::var_flag("LCANCTODO")) {
      leave = true;
      return false;
    }
    if (!again) return true;
  }
}

class DeliveryDialog;
DeliveryDialog* g_open = nullptr;

class DeliveryDialog {
 public:
  explicit DeliveryDialog(bool& leave)
      : leave_(leave), dlg_("DLG_REMISIONES", kTitle), src_(W().find_alias(kBufferAlias)), focus_(dlg_) {
    date_left_ = xb::var_flag("MODIFICA");
    build();
    g_open = this;
  }
  ~DeliveryDialog() { g_open = nullptr; }

  void run() {
    dlg_.on_init([this] {
      show_names();
      sync();
      focus_.later(date_left_ ? 140 : 101);
    });
    dlg_.activate();
    // Only the finish closes the dialog on a note; any other end leaves the
    // option, so the loop never reopens a dialog nobody answers.
    if (!closing_) leave_ = true;
  }

  void lines_from_end() {
    grid_.refresh();
    grid_.go_bottom();
    set_running_totals(total_work_lines());
    sync();
  }

  void to_grid() {
    (void)call_part("ENCERAVARREM");
    line_active_ = false;
    editing_ = 0;
    set_var("MENUH", Value::integer(1));
    dlg_.item(156).set_text("");
    sync();
    focus_.later(140);
  }

 private:
  void build() {
    dlg_.default_size(984, 700);
    auto header = [this] { return date_left_; };
    auto line = [this] { return line_active_; };
    ui::TRSay(dlg_, 150, kTitle, false, true).set_font("Ms Sans Serif", 16, true);

    dlg_.get(101, kit::bind_var("XNUMERO")).picture("@!").valid([] { return CHENUMCONR(); });
    dlg_.get(102, kit::bind_var("XTIPO")).read_only();
    dlg_.get(103, kit::bind_var("MEMISION")).picture("@K 99-99-9999").valid([this] { return leave_date(); });
    dlg_.get(104, kit::bind_var("MCTA_CXC")).picture("@K!").when(header).valid([this] {
      if (customer_pick_running()) return true;
      const bool ok = check_receivable_account();
      show_names();
      return ok;
    });
    dlg_.get(105, kit::bind_var("XPROV_CLI")).picture("@!").when(header).valid([this] {
      if (customer_pick_running()) return true;
      const bool ok = check_customer();
      show_names();
      return ok;
    });
    dlg_.get(106, kit::bind_var("MTIPO_DOC")).when(header).valid([this] {
      const bool ok = check_term();
      dlg_.refresh();
      return ok;
    });
    dlg_.get(107, kit::bind_var("XVENCE")).picture("@K 99-99-9999").when(header);
    dlg_.get(108, kit::bind_var("MMOD_PRECIO")).picture("!").when(header).valid([] { return check_price_level(); });
    dlg_.get(109, kit::bind_var("MORDEN_PROD")).picture("@K").when(header);
    dlg_.get(110, kit::bind_var("MPAGO")).picture("@K").when(header);
    dlg_.get(111, kit::bind_var("MCTA_VENTA")).picture("@K").when(header).valid([this] {
      const bool ok = check_sales_account();
      show_names();
      return ok;
    });
    dlg_.get(112, kit::bind_var("MDP_VENTA")).picture("@K!").when(header).valid([this] {
      const bool ok = check_salesperson();
      show_names();
      return ok;
    });

    dlg_.get(113, kit::bind_var("XNO_PARTE")).picture("@K!S30").when(line).valid([this] { return leave_item(); });
    dlg_.get(114, kit::bind_var("XIVA_ART")).picture("@K!").when(line).read_only();
    dlg_.get(115, kit::bind_var("XUNIDAD")).picture("@!").when(line).read_only();
    dlg_.get(116, kit::bind_var("MBODEGA")).picture("@K!").when(line);
    dlg_.get(117, kit::bind_var("XPRECIO")).picture(std::string("@K ") + kPricePicture).when(line);
    dlg_.get(118, kit::bind_var("XCAN_BUL")).picture(std::string("@K ") + kPerBoxPicture).when(line).valid([this] {
      return take_boxes();
    });
    dlg_.get(119, kit::bind_var("XBULTOS")).picture(std::string("@K ") + kBoxesPicture).when(line).valid([this] {
      return take_boxes();
    });
    dlg_.get(120, kit::bind_var("XCANTIDAD")).picture(std::string("@K ") + kUnitsPicture).when(line).valid([this] {
      return leave_total();
    });

    dlg_.check(124, "Anular documento", kit::bind_var("LANULAFAC")).on_change([this] { annul(); });
    dlg_.memo(125, kit::bind_var("MOBSERVAC")).when(header);

    build_grid();

    for (int id : {152, 153, 154, 156, 157, 159}) dlg_.say(id, "");
    for (int id : {158, 160, 161}) dlg_.say(id, "").right();
    dlg_.say(155, "Pulse F4 para consultar Cuenta, Cliente, Vendedor o Artículo");

    dlg_.button(222, "&Incluír", [this] { include(); }).set_tooltip("Incluír nuevo Item en Documento");
    dlg_.button(223, "&Modificar", [this] { modify(); }).set_tooltip("Modificar Item");
    dlg_.button(224, "&Eliminar", [this] { remove(); }).set_tooltip("Eliminar Item del Documento");
    dlg_.button(225, "&Terminar", [this] { finish(); }).keep_typed().set_tooltip("Terminar Documento");
    dlg_.bitmap_button(230, "Calculadora", "Calculadora", [] { xb::call_function("CALCUL"); })
        .set_tooltip("Calculadora");
    dlg_.bitmap_button(231, "Calendario", "Calendario", [] { xb::call_function("MICALENDAR"); })
        .set_tooltip("Calendario");
    dlg_.bitmap_button(232, "Teclas", "Teclas Auxiliares", [] { LISTTECLFAC(); }).set_tooltip("Teclas Auxiliares");
    dlg_.valid([this] { return on_end(); });
  }

  void build_grid() {
    grid_ = dlg_.data_grid(140);
    grid_.bind(src_);
    auto text_of = [](const char* field) {
      dbf::WorkArea* b = work_lines();
      return b ? common::field_text(*b, field) : std::string();
    };
    auto number_of = [](const char* field) {
      dbf::WorkArea* b = work_lines();
      return b ? line_number(*b, field) : 0.0;
    };
    kit::GridColumn name = kit::computed_column("DESCRIPCION", 24, [text_of, number_of] {
      const bool free_text = xb::alltrim_text(text_of("IVA")).empty() && number_of("PRECI_TOT") == 0 &&
                             number_of("COSTO_TOT") == 0;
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
        .column(figures("PREC.UNIT", 14, kPricePicture,
                        [number_of] {
                          const double units = number_of("CANTIDAD");
                          return units == 0 ? 0 : xb::round_decimal(number_of("PRECI_TOT") / units, 2);
                        }))
        .column(figures("CANT/CAJA", 9, kPerBoxPicture,
                        [number_of] { return shown_boxes(number_of("CANTIDAD"), number_of("BULTOS")).per_box; }))
        .column(figures("No.CAJAS", 8, kBoxesPicture,
                        [number_of] { return shown_boxes(number_of("CANTIDAD"), number_of("BULTOS")).boxes; }))
        .column(figures("TOTAL UNID.", 14, kUnitsPicture, [number_of] { return number_of("CANTIDAD"); }));
  }

  void show_names() {
    dlg_.item(152).set_text(xb::rtrim_text(var_text("XNOM_PROV_CLI")).substr(0, 38));
    dlg_.item(153).set_text(xb::rtrim_text(var_text("XDIREC4")));
    dlg_.item(154).set_text(xb::rtrim_text(var_text("XNOM_DPTO")));
    dlg_.refresh();
  }

  void sync() {
    for (int id : {222, 223, 224, 225}) dlg_.item(id).enable(date_left_ && !line_active_);
    dlg_.item(140).enable(date_left_);
    dlg_.item(124).enable(date_left_);
    dlg_.refresh();
    show_totals();
  }

  void show_totals() {
    const uint32_t lines = count_work_lines();
    dbf::WorkArea* b = work_lines();
    dlg_.item(157).set_text("# Items: " + picture_text(Value::integer(lines), "999"));
    dlg_.item(159).set_text("# Regs: " + picture_text(Value::integer(b ? b->record_count() : 0), "999"));
    dlg_.item(158).set_text(picture_text(xb::get_var("NSUMDOCI"), kPricePicture));
    dlg_.item(160).set_text("IVA: " + picture_text(xb::get_var("NSUMIVAT"), kPricePicture));
    dlg_.item(161).set_text("Total: " + picture_text(xb::get_var("NSUMGTOT"), kPricePicture));
  }

  void annul() {
    if (annulling_) return;
    annulling_ = true;
    const Value shown = xb::call_function("ANULAFAC", {Value::logical(xb::var_flag("LANULAFAC"))});
    set_var("LANULAFAC", Value::logical(said_yes(shown)));
    grid_.refresh();
    (void)total_work_lines();
    sync();
    annulling_ = false;
  }

  bool leave_date() {
    if (!check_date()) return false;
    if (xb::last_key() == xb::K_ESC) return true;
    if (!date_left_) {
      date_left_ = true;
      sync();
      focus_.later(104);
    }
    return true;
  }

  bool leave_item() {
    if (!said_yes(xb::call_function("TVALFAC"))) return false;
    dlg_.item(156).set_text(xb::rtrim_text(var_text("XDESCRIP")));
    dlg_.refresh();
    return true;
  }

  static bool backwards() {
    const int key = xb::last_key();
    return key == xb::K_UP || key == xb::K_SH_TAB || key == xb::K_ESC;
  }

  // Units per box and boxes both given make the total units.
  bool take_boxes() {
    const double total =
        delivered_units(xb::var_number("XCAN_BUL"), xb::var_number("XBULTOS"), xb::var_number("XCANTIDAD"));
    if (total != xb::var_number("XCANTIDAD")) {
      set_var("XCANTIDAD", Value::num(total, 17, 2));
      dlg_.item(120).refresh();
    }
    return true;
  }

  // Leaving the total units forwards checks the quantity and saves the
  // line; a refused save keeps the focus on the total.
  bool leave_total() {
    if (backwards()) return true;
    take_boxes();
    if (!said_yes(call_part("TVALBUL2"))) return false;
    if (editing_)
      if (dbf::WorkArea* b = work_lines()) b->go_to(editing_);
    if (!said_yes(call_part("GRABAITEMREM"))) {
      focus_.later(120);
      return true;
    }
    editing_ = 0;
    set_var("MENUH", Value::integer(1));
    (void)call_part("ENCERAVARREM");
    grid_.refresh();
    grid_.go_bottom();
    dlg_.item(156).set_text("");
    sync();
    focus_.later(113);
    return true;
  }

  void include() {
    line_active_ = true;
    editing_ = 0;
    set_var("MENUH", Value::integer(1));
    (void)call_part("ENCERAVARREM");
    sync();
    focus_.later(113);
  }

  void modify() {
    dbf::WorkArea* b = work_lines();
    if (!b || count_work_lines() == 0 || b->eof() || b->deleted()) {
      kit::beep();
      return;
    }
    const uint32_t record = b->recno();
    if (!said_yes(call_part("MODIITEMREM"))) return;
    editing_ = record;
    line_active_ = true;
    set_var("MENUH", Value::integer(2));
    dlg_.item(156).set_text(xb::rtrim_text(var_text("XDESCRIP")));
    sync();
    focus_.later(113);
  }

  // A delivery note's lines carry their boxes: they go like any other,
  // except one taken from an order.
  void remove() {
    if (!delete_work_line(&grid_, TiedLines::OrderRefused)) return;
    grid_.refresh();
    show_totals();
  }

  void finish() {
    header_to_document();
    const Value close = call_part("ZQTPRALB");
    if (xb::var_flag("LCANCTODO")) leave_ = true;
    if (said_yes(close) || leave_) {
      closing_ = true;
      dlg_.end(1);
      return;
    }
    PUTLASFTECL();
    date_left_ = true;
    grid_.refresh();
    (void)total_work_lines();
    sync();
    focus_.later(140);
  }

  // Esc and the close box: a line being typed is given up; an empty note
  // leaves the option; a note with lines stays until "Terminar" (Esc never
  // drops typed lines).
  bool on_end() {
    if (closing_) return true;
    if (line_active_) {
      to_grid();
      return false;
    }
    if (count_work_lines() == 0) {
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
  bool date_left_ = false;
  bool line_active_ = false;
  bool closing_ = false;
  bool annulling_ = false;
  uint32_t editing_ = 0;
};

}  // namespace

void DLGASTALB(bool& leave) {
  leave = false;
  if (accounting::SIHAYPDTCNT()) {
    leave = true;
    return;
  }
  set_var("XTIPO", Value::str("FA"));
  if (!open_history() || !run_pending_picker(leave)) {
    leave = true;
    leave_tables();
    return;
  }
  ZQ1ENCFAC();
  if (xb::var_flag("MODIFICA")) {
    // The entry variables start empty: a changed note shows its term and
    // its customer's and salesperson's names again.
    set_var("MTIPO_DOC", Value::str(xb::padr_text(trimmed("XTIPO_DOC"), 4)));
    set_var("XNOM_PROV_CLI", Value::str(accounting::NOMDIGES(var_text("XPROV_CLI"))));
    (void)TFACVEN();
  }
  if (!open_work_buffer()) {
    leave = true;
    leave_tables();
    return;
  }
  if (xb::var_flag("MODIFICA")) (void)copy_pending_lines();
  PUTLASFTECL();
  inventory::EXISTEN();
  if (!inventory::open_warehouses() || !inventory::open_item_master() || !inventory::open_item_balances()) {
    leave = true;
    leave_tables();
    return;
  }
  xb::call_function("ZQTDFFAC");
  for (const char* v : {"XCAN_BUL", "XBULTOS"}) set_var(v, Value::num(0, 12, 2));
  (void)total_work_lines();
  if (const common::Done written = write_document_record("FA", var_text("XNUMERO"), "ALB"); !written) {
    common::report_failure("DLGASTALB", written.why);
    leave = true;
    leave_tables();
    return;
  }
  if (!xb::var_flag("MODIFICA")) set_var("LANULAFAC", Value::logical(false));
  set_var("MENUH", Value::integer(1));
  W().select(W().find_alias(kBufferAlias));
  {
    DeliveryDialog dlg(leave);
    dlg.run();
  }
  leave_tables();
}

void ACCBTN3REM() {
  if (g_open) g_open->to_grid();
}

void show_note_lines_from_end() {
  if (g_open) g_open->lines_from_end();
}

void register_delivery_dialog_functions() {
  xb::register_functions({
      {"DLGASTALB", [](xb::Args& a) {
         bool leave = false;
         DLGASTALB(leave);
         xb::set_ref_arg(a, 0, Value::logical(leave));
         return Value::logical(leave);
       }},
      {"ACCBTN3REM", [](xb::Args&) { ACCBTN3REM(); return Value(); }},
  });
}

}  // namespace sales
