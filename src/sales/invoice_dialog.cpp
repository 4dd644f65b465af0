#include "sales/invoice_dialog.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "accounting/account_validators.h"
#include "accounting/work_files.h"
#include "common/account_lookups.h"
#include "common/company_table.h"
#include "common/failure_report.h"
#include "common/field_reads.h"
#include "common/messages.h"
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
#include "migration/migration.h"
#include "sales/delivery_take.h"
#include "sales/function_keys.h"
#include "sales/header_checks.h"
#include "sales/line_entry.h"
#include "sales/line_totals.h"
#include "sales/payment_form.h"
#include "sales/pending_reload.h"
#include "sales/work_files.h"
#include "ui/raised_say.h"
#include "xbase/dates.h"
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

constexpr const char* kQuantityPicture = "9,999,999.99";
constexpr const char* kPricePicture = "99,999,999,999.99";
constexpr const char* kAmountPicture = "99,999,999,999.99";

dbf::WorkAreas& W() { return dbf::workareas(); }
void set_var(const char* name, const Value& v) { common::assign_or_publish(name, v); }
std::string trimmed(const char* name) { return xb::alltrim_text(var_text(name)); }

std::string picture_text(const Value& v, const char* picture) {
  return xb::alltrim_text(xb::call_function("TRANSFORM", {v, Value::str(picture)}).s());
}

bool orders_option() { return xb::var_flag("PEDIDO"); }

}  // namespace

bool open_document_history() {
  const bool orders = orders_option();
  const std::string period = trimmed("G_PERIODO");
  const std::string path = orders ? common::company_table("ZQPEDVTA", "ZQPEDVTA.DBF")
                                  : common::company_table("ZQTRAFAC", ("ZQTRAFAC." + period).c_str());
  const std::string bag = orders ? common::company_table("ZQPEVX1", "ZQPEVX1.CDX")
                                 : common::company_table("ZQTRFAX1", ("ZQTRFAX1." + period).c_str());
  common::CREA_FIC(Value::str(orders ? "ZQpedvta.org" : "ZQtrafac.org"), path);
  return inventory::open_table(path, "TRAFAC", {bag}, {orders ? "NUMERO" : "NUMERO+TIPO"});
}

namespace {

void leave_tables() {
  // The delivery notes F8 took go back to being free unless the save
  // marked them with the invoice: either way this terminal stops holding them.
  release_delivery_takes();
  release_function_keys();
  close_work_buffer();
  W().close_all();
  erase_document_record();
}

class InvoiceDialog;
InvoiceDialog* g_open = nullptr;

class InvoiceDialog {
 public:
  explicit InvoiceDialog(bool& leave)
      : leave_(leave), dlg_("DLG_VENTAS", document_title()), src_(W().find_alias(kBufferAlias)), focus_(dlg_) {
    date_left_ = xb::var_flag("MODIFICA");
    build();
    g_open = this;
  }
  ~InvoiceDialog() { g_open = nullptr; }

  void run() {
    dlg_.on_init([this] {
      show_names();
      show_totals();
      sync();
      focus_.later(date_left_ ? 140 : 101);
    });
    dlg_.activate();
    // Only the finish closes the dialog on a document; any other end (Esc
    // on an empty document, the window closed from outside) leaves the
    // option, so the loop never reopens a dialog nobody answers.
    if (!closing_) leave_ = true;
  }

  // Esc inside the line fields: the line is given up, the grid and the
  // buttons take over.
  void to_grid() {
    xb::call_function("ENCERAVARFAC");
    line_active_ = false;
    editing_ = 0;
    set_var("MENUH", Value::integer(1));
    dlg_.item(156).set_text("");
    sync();
    focus_.later(140);
  }

  void show_names() {
    dlg_.item(151).set_text(picture_text(xb::get_var("XSALDO_CLI"), "99,999,999,999.99"));
    dlg_.item(152).set_text(xb::rtrim_text(var_text("XNOM_PROV_CLI")).substr(0, 38));
    dlg_.item(153).set_text(xb::rtrim_text(var_text("XDIREC4")));
    dlg_.item(154).set_text(xb::rtrim_text(var_text("XNOM_DPTO")));
    dlg_.refresh();
  }

  void focus_item() { focus_.later(113); }

  void lines_changed() {
    grid_.refresh();
    grid_.go_bottom();
    recompute_totals();
    show_totals();
  }

 private:
  void build() {
    dlg_.default_size(1000, 700);
    auto header = [this] { return date_left_; };
    auto line = [this] { return line_active_; };
    ui::TRSay(dlg_, 150, document_title(), false, true).set_font("Ms Sans Serif", 16, true);

    dlg_.get(101, kit::bind_var("XNUMERO")).picture("@!");
    dlg_.combo(102, kind_items(orders_option()), kit::bind_var("MTIPO")).on_change([this] { leave_kind(); });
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
    dlg_.get(107, kit::bind_var("MNUM_DOC")).when(header).valid([] { return check_payment_document(); });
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
    dlg_.get(117, kit::bind_var("XCANTIDAD")).picture("@K " + std::string(kQuantityPicture)).when(line).valid([] {
      const Value ok = xb::call_function("TVALCANFAC");
      return ok.is_logical() && ok.l();
    });
    dlg_.get(118, kit::bind_var("XPRECIO")).picture("@K " + std::string(kPricePicture)).when(line);
    dlg_.get(119, kit::bind_var("XDESC")).picture("@K 99.99").when(line).valid([this] { return leave_discount(); });

    dlg_.check(124, "Anular documento", kit::bind_var("LANULAFAC")).on_change([this] { annul(); });
    dlg_.memo(125, kit::bind_var("MOBSERVAC")).when(header);

    build_grid();

    for (int id : {152, 153, 154, 156, 157}) dlg_.say(id, "");
    // Amounts read in a column of figures.
    for (int id : {151, 158, 160, 161}) dlg_.say(id, "").right();
    dlg_.say(155, "Pulse F4 para consultar Cuenta, Cliente, Vendedor o Artículo");

    dlg_.button(222, "&Incluír", [this] { include(); }).set_tooltip("Incluír nuevo Item en Documento");
    dlg_.button(223, "&Modificar", [this] { modify(); }).set_tooltip("Modificar Item");
    dlg_.button(224, "&Eliminar", [this] { remove(); }).set_tooltip("Eliminar Item del Documento");
    dlg_.button(225, "&Terminar", [this] { finish(); }).keep_typed().set_tooltip("Terminar Documento");
    // The tools settle the field being left like any other move of the
    // focus: leaving the date for them still opens the header.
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
    auto current = [] { return work_lines(); };
    auto text_of = [current](const char* field) {
      dbf::WorkArea* b = current();
      return b ? common::field_text(*b, field) : std::string();
    };
    auto number_of = [current](const char* field) {
      dbf::WorkArea* b = current();
      return b ? line_number(*b, field) : 0.0;
    };
    // A free-text line (no VAT class, no amount, no cost) has no item name.
    kit::GridColumn name = kit::computed_column("DESCRIPCION", 24, [text_of, number_of] {
      const bool free_text = xb::alltrim_text(text_of("IVA")).empty() && number_of("PRECI_TOT") == 0 &&
                             number_of("COSTO_TOT") == 0;
      return Value::str(free_text ? "" : common::BUSNOMIN(text_of("NO_PARTE")));
    });
    name.keep_width = true;
    kit::GridColumn unit_price = kit::computed_column("PREC.UNIT", 14, [number_of] {
      const double divisor = number_of("CANTIDAD") * (1 - number_of("DESC") / 100);
      return Value::num(divisor == 0 ? 0 : xb::round_decimal(number_of("PRECI_TOT") / divisor, 2), 17, 2);
    });
    unit_price.picture = kPricePicture;
    unit_price.align = kit::Align::Right;
    grid_.column(kit::shown_field_column("NO_PARTE", "CODIGO", 14))
        .column(name)
        .column(kit::computed_column("IVA", 3,
                                     [text_of] { return Value::str(item_field(text_of("NO_PARTE"), "IVA")); }))
        .column(kit::computed_column("UNIDAD", 6,
                                     [text_of] { return Value::str(item_field(text_of("NO_PARTE"), "UNIDAD")); }))
        .column(kit::shown_field_column("BODEGA", "BD", 3))
        .column(kit::shown_field_column("CANTIDAD", "CANTIDAD", 11, kQuantityPicture))
        .column(unit_price)
        .column(kit::shown_field_column("DESC", "DESC.", 6, "99.99"))
        .column(kit::shown_field_column("PRECI_TOT", "PREC.TOTAL", 14, kAmountPicture));
  }

  // A field of the item master for the line's item; empty when the item is
  // not registered.
  static std::string item_field(const std::string& code, const char* name) {
    dbf::WorkArea* m = W().area_with_alias("DFAINV");
    const uint32_t record = inventory::find_item(xb::alltrim_text(code).substr(0, 15));
    if (!m || !record) return {};
    const uint32_t was = m->recno();
    m->go_to(record);
    const std::string value = common::field_text(*m, name);
    m->go_to(was);
    return value;
  }

  // The header parts the user may type, the line fields and the grid with
  // its buttons, as the document's state allows.
  void sync() {
    for (int id : {222, 223, 224, 225}) dlg_.item(id).enable(date_left_ && !line_active_);
    dlg_.item(140).enable(date_left_);
    dlg_.item(124).enable(date_left_);
    dlg_.refresh();
    show_totals();
  }

  void recompute_totals() { set_running_totals(total_work_lines()); }

  void show_totals() {
    const uint32_t lines = count_work_lines();
    dlg_.item(157).set_text("# Items: " + picture_text(Value::integer(lines), "999"));
    dlg_.item(158).set_text(picture_text(xb::get_var("NSUMDOCI"), kAmountPicture));
    dlg_.item(160).set_text("IVA: " + picture_text(xb::get_var("NSUMIVAT"), kAmountPicture));
    dlg_.item(161).set_text("Total: " + picture_text(xb::get_var("NSUMGTOT"), kAmountPicture));
  }

  // The annul box: the annulment decides what the box shows (a No keeps
  // the document as it was).
  void annul() {
    if (annulling_) return;
    annulling_ = true;
    const Value shown = xb::call_function("ANULAFAC", {Value::logical(xb::var_flag("LANULAFAC"))});
    set_var("LANULAFAC", Value::logical(shown.is_logical() && shown.l()));
    grid_.refresh();
    recompute_totals();
    sync();
    annulling_ = false;
  }

  // A number already used for the kind sends the user back to it. A return
  // keeps the number typed for it, also after an invoice kind was chosen in
  // between (which shows the proposal instead).
  void leave_kind() {
    take_typed_number();
    const std::string proposed = var_text("MNUMERO");
    if (is_return_kind(kind_of(var_text("MTIPO"))) && !return_number_.empty() && var_text("XNUMERO") == proposed)
      set_var("XNUMERO", Value::str(return_number_));
    const std::string shown = var_text("XNUMERO");
    const KindCheck k = check_kind();
    if (var_text("XNUMERO") != shown) return_number_ = shown;
    dlg_.refresh();
    if (k == KindCheck::NumberTaken) focus_.later(101);
  }

  void take_typed_number() { sales::take_typed_number(dlg_, 101); }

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
    const Value ok = xb::call_function("TVALFAC");
    if (!ok.is_logical() || !ok.l()) return false;
    dlg_.item(156).set_text(xb::rtrim_text(var_text("XDESCRIP")));
    dlg_.refresh();
    return true;
  }

  static bool backwards() {
    const int key = xb::last_key();
    return key == xb::K_UP || key == xb::K_SH_TAB || key == xb::K_ESC;
  }

  // Leaving the discount forwards saves the line.
  bool leave_discount() {
    if (backwards()) return true;
    if (!GRABAITEMFAC(editing_)) {
      focus_.later(113);
      return true;
    }
    editing_ = 0;
    set_var("MENUH", Value::integer(1));
    xb::call_function("ENCERAVARFAC");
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
    xb::call_function("ENCERAVARFAC");
    sync();
    focus_.later(113);
  }

  void modify() {
    if (count_work_lines() == 0) {
      kit::beep();
      return;
    }
    editing_ = MODIITEMFAC();
    if (!editing_) return;
    line_active_ = true;
    set_var("MENUH", Value::integer(2));
    dlg_.item(156).set_text(xb::rtrim_text(var_text("XDESCRIP")));
    sync();
    focus_.later(113);
  }

  void remove() {
    if (!delete_work_line(&grid_)) return;
    grid_.refresh();
    show_totals();
  }

  // "Terminar": the finish-and-save decides. Retake comes back with the
  // document as it was: header, lines and grid open, keys bound again.
  void finish() {
    header_to_document();
    const Value close = xb::call_function("ZQTPRFAC");
    if (xb::var_flag("LCANCTODO")) leave_ = true;
    if (close.is_logical() && close.l()) {
      closing_ = true;
      dlg_.end(1);
      return;
    }
    PUTLASFTECL();
    date_left_ = true;
    line_active_ = true;
    grid_.refresh();
    recompute_totals();
    sync();
    focus_.later(113);
  }

  // Esc and the close box: a line being typed is given up; an empty
  // document leaves the option; a document with lines stays until
  // "Terminar" (Esc never drops typed lines).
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
  std::string return_number_;  // typed for a return, replaced by an invoice's proposal
};

// The pending picker, as often as it asks; false when the option is left.
bool run_pending_picker(bool& leave) {
  for (;;) {
    xb::Args args{Value::logical(false)};
    const Value again = xb::call_function("ZQENCFAC", args);
    if (xb::var_flag("LCANCTODO") || (args[0].is_logical() && args[0].l())) {
      leave = true;
      return false;
    }
    if (!again.is_logical() || !again.l()) return true;
  }
}

}  // namespace

std::string document_title() {
  const DocumentOption option = running_option();
  if (option == DocumentOption::Quotation) return "Cotización";
  if (option == DocumentOption::SalesOrder || orders_option()) return "Pedido de Venta";
  return "Factura de Venta";
}

void DLGASTFAC(bool& leave) {
  leave = false;
  if (accounting::SIHAYPDTCNT()) {
    leave = true;
    return;
  }
  if (!open_document_history() || !run_pending_picker(leave)) {
    leave = true;
    leave_tables();
    return;
  }
  ZQ1ENCFAC();
  if (!open_work_buffer()) {
    leave = true;
    leave_tables();
    return;
  }
  set_var("NCUOTAINIC", Value::num(0, 16, 2));
  // Payments a killed session left in this terminal's scratch table belong
  // to no document: the save would otherwise take them as this one's.
  discard_payment_scratch();
  if (xb::var_flag("MODIFICA")) {
    copy_pending_lines();
    set_var("NCUOTAINIC", Value::num(recorded_down_payment(var_text("VTIPO"), var_text("VNUMERO")), 16, 2));
  }
  PUTLASFTECL();
  inventory::EXISTEN();
  if (!inventory::open_warehouses() || !inventory::open_item_master() || !inventory::open_item_balances()) {
    leave = true;
    leave_tables();
    return;
  }
  xb::call_function("ZQTDFFAC");
  set_running_totals(total_work_lines());
  if (const common::Done written = write_document_record(trimmed("XTIPO"), var_text("XNUMERO"), "FVT");
      !written) {
    common::report_failure("DLGASTFAC", written.why);
    leave = true;
    leave_tables();
    return;
  }
  if (!xb::var_flag("MODIFICA")) set_var("MTIPO", Value::str(orders_option() ? "fc Crédito" : "FC Crédito"));
  set_var("LANULAFAC", Value::logical(false));
  set_var("MENUH", Value::integer(1));
  W().select(W().find_alias(kBufferAlias));
  {
    InvoiceDialog dlg(leave);
    dlg.run();
  }
  leave_tables();
}

void ACCBTN3FAC() {
  if (g_open) g_open->to_grid();
}

void show_header_in_dialog() {
  if (g_open) g_open->show_names();
}

void focus_item_field() {
  if (g_open) g_open->focus_item();
}

void take_typed_number(kit::Dialog& dlg, int field) {
  const std::string before = var_text("XNUMERO");
  const std::string typed = xb::upper_text(xb::rtrim_text(dlg.item(field).text()));
  if (typed == xb::rtrim_text(before)) return;
  set_var("XNUMERO", Value::str(xb::padr_text(typed, static_cast<long long>(std::max(before.size(), typed.size())))));
}

namespace {
std::function<void()> g_lines_refresh;
}  // namespace

LinesRefresh::LinesRefresh(std::function<void()> refresh) : previous_(std::move(g_lines_refresh)) {
  g_lines_refresh = std::move(refresh);
}

LinesRefresh::~LinesRefresh() { g_lines_refresh = std::move(previous_); }

void refresh_document_lines() {
  if (g_open)
    g_open->lines_changed();
  else if (g_lines_refresh)
    g_lines_refresh();
}

void register_invoice_dialog_functions() {
  register_header_functions();
  register_function_key_routines();
  xb::register_functions({
      {"DLGASTFAC", [](xb::Args& a) {
         bool leave = false;
         DLGASTFAC(leave);
         xb::set_ref_arg(a, 0, Value::logical(leave));
         return Value::logical(leave);
       }},
      {"ACCBTN3FAC", [](xb::Args&) { ACCBTN3FAC(); return Value(); }},
  });
}

}  // namespace sales
