#include "pos/pos_dialog.h"

#include "accounting/account_validators.h"
#include "common/account_lookups.h"
#include "common/container_members.h"
#include "common/core_tables.h"
#include "common/failure_report.h"
#include "common/field_reads.h"
#include "common/messages.h"
#include "common/variables.h"
#include "dbf/index_bag.h"
#include "dbf/workareas.h"
#include "inventory/item_tables.h"
#include "inventory/line_checks.h"
#include "inventory/stock_pending.h"
#include "kit/app.h"
#include "kit/data_grid.h"
#include "kit/dialog.h"
#include "kit/later_focus.h"
#include "kit/msgbox.h"
#include "kit/work_area_source.h"
#include "pos/by_name.h"
#include "pos/code_entry.h"
#include "pos/pos_lines.h"
#include "pos/pos_loop.h"
#include "pos/pos_pending.h"
#include "pos/pos_save.h"
#include "pos/pos_total.h"
#include "runner/keyed_store.h"
#include "runner/net.h"
#include "runner/script_runner.h"
#include "sales/document_rights.h"
#include "sales/function_keys.h"
#include "sales/header_checks.h"
#include "sales/invoice_dialog.h"
#include "sales/line_entry.h"
#include "sales/line_totals.h"
#include "sales/pending_reload.h"
#include "sales/work_files.h"
#include "ui/missing_routine.h"
#include "ui/option_rights.h"
#include "ui/raised_say.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/native_block.h"
#include "xbase/number_format.h"
#include "xbase/references.h"
#include "xbase/std_strings.h"

namespace pos {

namespace {

using xb::Value;
using xb::var_text;

constexpr const char* kTitle = "Atención.....";
constexpr const char* kQuantityPicture = "9,999,999.99";
constexpr const char* kPricePicture = "99,999,999,999.99";
constexpr const char* kAmountPicture = "99,999,999,999.99";
// The counter's own customer in the directory and its receivable account.
constexpr const char* kCounterCustomer = "00000";
constexpr const char* kCounterAccount = "1.1.05.05";

// The terminal's record of the point of sale (pos_loop.h), standing on this
// terminal's row: the sales account, cashier and warehouse last used.
constexpr const char* kTerminalRecord = kTerminalRecordAlias;

dbf::WorkAreas& W() { return dbf::workareas(); }
void set_var(const char* name, const Value& v) { common::assign_or_publish(name, v); }
std::string trimmed(const char* name) { return xb::alltrim_text(var_text(name)); }
std::string picture_text(const Value& v, const char* picture) {
  return xb::alltrim_text(xb::call_function("TRANSFORM", {v, Value::str(picture)}).s());
}

bool with_scanner() { return xb::var_number("LPARMLIMLB") == 1; }
bool manual_capture() { return common::container_flag("OAP99", "lVKF11"); }
bool editable_price() { return xb::var_flag("LPARMEDPRP"); }
bool button_accelerators() { return xb::var_flag("LPARMACBTP"); }
// A line is saved as soon as its code is read: on a terminal without a
// serial scanner, while the code is not typed by hand.
bool fast_lines() { return xb::var_flag("LPARMPASLI") && !with_scanner() && !manual_capture(); }
bool first_ticket() { return xb::var_number("NVECESLOOP") <= 1; }

bool backwards() {
  const int key = xb::last_key();
  return key == xb::K_UP || key == xb::K_SH_TAB || key == xb::K_ESC;
}

// A key bound to a routine of another piece, run only when it is there.
Value by_name_key(const char* routine) {
  return xb::native_block([routine](xb::Args&) {
    call_if_there(routine);
    return Value();
  });
}

// The header just checked is kept in the terminal's record for its next
// ticket; a write the disk refuses is told, the ticket goes on.
void remember_on_terminal() {
  dbf::WorkArea* t = W().area_with_alias(kTerminalRecord);
  if (!t || t->eof() || t->recno() == 0) return;
  dbf::AreaSelect here(W(), t->number());
  try {
    runner::lock_record_waiting(*t, t->recno());
    (void)common::put_field(*t, "CCONT_VND", Value::str(var_text("MCTA_VENTA")));
    (void)common::put_field(*t, "CAJRO", Value::str(var_text("MDP_VENTA")));
    (void)common::put_field(*t, "BOD", Value::str(var_text("MBODEGA")));
    t->commit();
    t->unlock_all();
  } catch (const dbf::DbfError& e) {
    t->unlock_all();
    common::report_failure("DLGASTPOS", std::string("No se pudo grabar la cuenta y el cajero de la terminal: ") + e.what());
  }
}

char ticket_vat_mode_of_terminal() {
  xb::release_var(kVatModeVar);
  return ticket_vat_mode();
}

// The sales account and cashier checked go to the counter's customer (only
// they: its discount and other data stay) and to the terminal's record.
void remember_header() {
  (void)sales::write_party_salesperson(kCounterCustomer);
  remember_on_terminal();
}

class TicketDialog;
TicketDialog* g_open = nullptr;

class TicketDialog final : public PosTicketDialog, public CodeEntry {
 public:
  explicit TicketDialog(bool& leave)
      : leave_(leave), dlg_("DLG_POS", "Factura Venta POS"), src_(W().find_alias(sales::kBufferAlias)), focus_(dlg_) {
    date_left_ = !first_ticket();
    line_active_ = date_left_;
    build();
    bind_keys();
    g_open = this;
  }
  TicketDialog(const TicketDialog&) = delete;
  TicketDialog& operator=(const TicketDialog&) = delete;
  ~TicketDialog() override {
    g_open = nullptr;
    release_keys();
  }

  void run() {
    dlg_.on_init([this] {
      show_names();
      show_totals();
      sync();
      focus_.later(date_left_ ? 113 : 103);
    });
    dlg_.activate();
    // Only the finish ends a ticket; any other end (the window closed from
    // outside, Esc on an empty ticket) leaves the option, so the loop never
    // reopens a dialog nobody answers.
    if (!closing_) leave_ = true;
  }

  // CodeEntry: the scanner's tick and the scale.
  bool code_focused() const override { return dlg_.is_open() && dlg_.item(113).has_focus(); }
  bool quantity_focused() const override { return dlg_.is_open() && dlg_.item(116).has_focus(); }

  // A scanned code is checked as a typed one, but a code that is no item
  // is dropped without the question a typed one gets.
  bool put_code(const std::string& code) override {
    set_var("XNO_PARTE", Value::str(xb::padr_text(code, 40)));
    if (!item_known(code) || !check_code()) {
      set_var("XNO_PARTE", Value::str(std::string(40, ' ')));
      dlg_.item(153).set_text("");
      dlg_.refresh();
      return false;
    }
    dlg_.refresh();
    return true;
  }

  // The default quantity is taken as Enter on it would take it, without
  // the focus passing through the quantity (its valid would then run a
  // second time as the focus leaves, saving an empty line); the quantity
  // is focused when it is to be typed or was refused.
  void to_quantity(bool take_default) override {
    if (take_default && quantity_entered()) return;
    dlg_.item(116).set_focus();
  }

  void put_quantity(double quantity) override {
    set_var("XCANTIDAD", Value::num(quantity, 14, 2));
    dlg_.refresh();
  }

  void park() override {
    to_buttons();
    dlg_.item(113).disable();
    dlg_.item(222).enable();
    dlg_.item(222).set_focus();
  }

  // PosTicketDialog: the finish.
  kit::Dialog& dialog() override { return dlg_; }
  kit::DataGrid& grid() override { return grid_; }

  void refresh_lines() override {
    grid_.refresh();
    grid_.go_bottom();
    total_ticket_lines();
    show_totals();
    dlg_.refresh();
  }

  // ACCBTN3POS: the line being typed is given up; the buttons take over.
  void to_buttons() {
    ENCERAVARPOS();
    line_active_ = false;
    editing_ = 0;
    set_var("MENUH", Value::integer(1));
    dlg_.item(153).set_text("");
    sync();
    focus_.later(222);
  }

  // RETOMAPOS: a new ticket in the open dialog.
  void restart() {
    if (dbf::WorkArea* b = sales::work_lines()) {
      dbf::AreaSelect here(W(), b->number());
      b->zap();
    }
    // The next number of this terminal's series (counter 2 without series).
    const int counter = ticket_counter(static_cast<int>(xb::var_number("NLAFACP")));
    if (counter > 0) propose_ticket_number(counter);
    total_ticket_lines();
    ENCERAVARPOS();
    set_var("LANULAFAC", Value::logical(false));
    editing_ = 0;
    line_active_ = true;
    grid_.refresh();
    show_totals();
    sync();
    focus_.later(113);
    if (with_scanner()) call_if_there("RESTAURALEC");
  }

 private:
  void build() {
    dlg_.default_size(1000, 700);
    auto header = [this] { return date_left_; };
    auto line = [this] { return date_left_ && line_active_ && !annulled(); };
    ui::TRSay(dlg_, 150, "Factura de Venta POS", false, true).set_font("Ms Sans Serif", 16, true);

    // Shown only: the number, kind, warehouse, level and VAT mode are the
    // series' and the terminal's.
    const auto shown_only = [] { return false; };
    dlg_.get(101, kit::bind_var("XNUMERO")).picture("@!").when(shown_only).read_only();
    dlg_.get(102, kit::bind_var("XTIPO")).when(shown_only).read_only();
    dlg_.get(103, kit::bind_var("MEMISION")).picture("@K 99-99-9999").valid([this] { return leave_date(); });
    dlg_.get(104, kit::bind_var("MCTA_VENTA")).picture("@K").when(header).valid([this] {
      const bool ok = sales::check_sales_account(false);
      if (ok) remember_header();
      show_names();
      return ok;
    });
    dlg_.get(105, kit::bind_var("MDP_VENTA")).picture("@K!").when(header).valid([this] {
      const bool ok = sales::check_salesperson(false);
      if (ok) remember_header();
      show_names();
      // Leaving the cashier hands the code field back to the scanner.
      if (ok && with_scanner()) call_if_there("RESTAURALEC");
      return ok;
    });
    dlg_.get(106, kit::bind_var("MBODEGA")).when(shown_only).read_only();
    dlg_.get(161, kit::bind_var("XMODCLI")).when(shown_only).read_only();
    dlg_.get(162, kit::bind_var(kVatModeVar)).when(shown_only).read_only();
    dlg_.check(124, "Anular documento", kit::bind_var("LANULAFAC")).on_change([this] { annul(); });

    dlg_.get(113, kit::bind_var("XNO_PARTE")).picture("@K!S30").when(line).valid([this] { return leave_code(); })
        .on_typing([this](const std::string& text) {
          // Codes come from the scanner until F11 lets the cashier type.
          if (with_scanner() && !manual_capture() && !text.empty()) dlg_.item(113).set_text("");
        });
    dlg_.get(114, kit::bind_var("XIVA_ART")).when(line).read_only();
    dlg_.get(115, kit::bind_var("XUNIDAD")).when(line).read_only();
    dlg_.get(116, kit::bind_var("XCANTIDAD")).picture("@K " + std::string(kQuantityPicture)).when(line).valid([this] {
      if (backwards()) return true;
      return quantity_entered();
    });
    dlg_.get(117, kit::bind_var("XPRECIO"))
        .picture("@K " + std::string(kPricePicture))
        .when([line] { return line() && editable_price(); })
        .valid([this] {
          if (backwards()) return true;
          return price_entered();
        });

    build_grid();
    dlg_.say(151, "");
    dlg_.say(153, "");
    dlg_.say(170, "");
    for (int id : {155, 156, 157, 171}) dlg_.say(id, "").right();
    dlg_.say(158, "Total $");
    dlg_.item(157).set_font("Ms Sans Serif", 20, true);

    const bool acc = button_accelerators();
    dlg_.button(222, "&Incluír", [this] { include(); }).set_tooltip("Incluír nuevo Item en Documento");
    dlg_.button(223, acc ? "&Modificar" : "Modificar", [this] { modify(); }).set_tooltip("Modificar Item");
    dlg_.button(224, acc ? "&Eliminar" : "Eliminar", [this] { remove(); }).set_tooltip("Eliminar Item del Documento");
    dlg_.button(225, "&Terminar", [this] { finish(); }).keep_typed().set_tooltip("Terminar Documento");
    dlg_.bitmap_button(230, "Calculadora", "Calculadora", [] { xb::call_function("CALCUL"); })
        .set_tooltip("Calculadora");
    dlg_.bitmap_button(231, "Calendario", "Calendario", [] { xb::call_function("MICALENDAR"); })
        .set_tooltip("Calendario");
    dlg_.bitmap_button(232, "Teclas", "Teclas Auxiliares", [] { sales::LISTTECLFAC(); })
        .set_tooltip("Teclas Auxiliares");
    dlg_.on_focus([this](int id) {
      if (id == 113 && with_scanner()) call_if_there("LEECODIGO");
    });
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
    kit::GridColumn name = kit::computed_column(
        "DESCRIPCION", 30, [text_of] { return Value::str(common::BUSNOMIN(text_of("NO_PARTE"))); });
    name.keep_width = true;
    kit::GridColumn unit_price = kit::computed_column("PREC.UNIT", 14, [number_of] {
      const double q = number_of("CANTIDAD");
      return Value::num(q == 0 ? 0 : xb::round_decimal(number_of("PRECI_TOT") / q, 2), 17, 2);
    });
    unit_price.picture = kPricePicture;
    unit_price.align = kit::Align::Right;
    grid_.column(kit::shown_field_column("NO_PARTE", "CODIGO", 15))
        .column(name)
        .column(kit::shown_field_column("IVA", "IVA", 3))
        .column(kit::computed_column("UNIDAD", 6,
                                     [text_of] { return Value::str(inventory::item_unit(xb::alltrim_text(text_of("NO_PARTE")))); }))
        .column(kit::shown_field_column("CANTIDAD", "CANTIDAD", 11, kQuantityPicture))
        .column(unit_price)
        .column(kit::shown_field_column("PRECI_TOT", "PREC.TOTAL", 14, kAmountPicture));
  }

  void bind_keys() {
    sales::PUTLASFTECL();
    xb::set_key(xb::K_F8, by_name_key("SOLOPRECIOS"));
    xb::set_key(xb::K_F11, by_name_key("CORTASCANN"));
    xb::set_key(xb::K_F12, xb::native_block([this](xb::Args& a) {
                  const std::string var = a.size() > 2 && a[2].is_str() ? xb::upper_text(a[2].s()) : "";
                  if (var != "XCANTIDAD" && !quantity_focused()) return Value();
                  // The scale's reading puts the weight into the quantity.
                  call_if_there("LEEPESO");
                  return Value();
                }));
    if (common::special_customer_is("TOSKARI")) xb::set_key(xb::K_F9, by_name_key("CLIENTEPOS"));
  }

  static void release_keys() { sales::release_function_keys(); }

  bool annulled() const { return xb::var_flag("LANULAFAC"); }

  void show_names() {
    dlg_.item(151).set_text(xb::rtrim_text(var_text("XNOM_DPTO")).substr(0, 35));
    dlg_.refresh();
  }

  // The totals under the grid: the base, the VAT and the ticket's total;
  // the grid's footers the line count and the amount the lines add up to
  // (their base in mode "1", base and VAT in mode "3").
  void show_totals() {
    const uint32_t lines = sales::count_work_lines();
    dlg_.item(170).set_text("# Items: " + picture_text(Value::integer(lines), "9999"));
    const Value shown = ticket_vat_mode() == '3' ? xb::get_var("NSUMGTOT") : xb::get_var("NSUMDOCI");
    dlg_.item(171).set_text(picture_text(shown, kAmountPicture));
    dlg_.item(155).set_text(picture_text(xb::get_var("NSUMDOCI"), kAmountPicture));
    dlg_.item(156).set_text(picture_text(xb::get_var("NSUMIVAT"), kAmountPicture));
    dlg_.item(157).set_text(picture_text(xb::get_var("NSUMGTOT"), kAmountPicture));
  }

  void sync() {
    for (int id : {223, 224, 225}) dlg_.item(id).enable(date_left_);
    // An annulled ticket takes no line (nor changes one, with the keys on
    // the buttons).
    dlg_.item(222).enable(date_left_ && !annulled());
    if (annulled() && button_accelerators())
      for (int id : {223, 224}) dlg_.item(id).disable();
    dlg_.item(140).enable(date_left_);
    dlg_.item(124).enable(date_left_);
    if (date_left_ && line_active_ && !annulled()) dlg_.item(113).enable();
    dlg_.refresh();
    show_totals();
  }

  bool leave_date() {
    if (!sales::check_date()) return false;
    if (xb::last_key() == xb::K_ESC) return true;
    if (!date_left_) {
      date_left_ = true;
      line_active_ = true;
      sync();
      // The clauses are read again only after this check: the fields the
      // date opens are enabled now, so the focus can go on to them.
      for (int id : {104, 105, 113, 116}) dlg_.item(id).enable();
      if (editable_price()) dlg_.item(117).enable();
      focus_.later(104);
    }
    return true;
  }

  static bool item_known(const std::string& code) {
    const std::string c = xb::alltrim_text(code);
    if (c.empty()) return false;
    if (inventory::find_item(c.substr(0, inventory::kItemCodeWidth))) return true;
    const std::string by_barcode = inventory::SEEKCDBRR(c);
    return by_barcode != c && inventory::find_item(by_barcode) != 0;
  }

  // The code as the line's: TVALFAC with no order behind the line, then
  // its description and the item's price remembered for the price check.
  bool check_code() {
    set_var("XPEDIDO", Value::num(sales::kNoOrder, 12, 2));
    if (!sales::TVALFAC()) return false;
    remember_item_price(xb::var_number("XPRECIO"));
    dlg_.item(153).set_text(xb::rtrim_text(var_text("XDESCRIP")));
    dlg_.refresh();
    return true;
  }

  bool leave_code() {
    if (trimmed("XNO_PARTE").empty()) return true;
    if (backwards()) return true;
    if (!check_code()) return false;
    if (fast_lines()) {
      set_var("XCANTIDAD", Value::num(1, 14, 2));
      if (sales::TVALCANFAC()) save_line();
    }
    return true;
  }

  // The quantity checked; without an editable price the line is saved.
  bool quantity_entered() {
    if (!sales::TVALCANFAC()) return false;
    if (editable_price()) {
      focus_.later(117);
      return true;
    }
    save_line();
    return true;
  }

  // A price other than the item's needs the supervisor; refused, the
  // item's price is back in the field and nothing is saved.
  bool price_entered() {
    if (!price_accepted()) {
      dlg_.refresh();
      return false;
    }
    save_line();
    return true;
  }

  void save_line() {
    const bool saved = GRABAITEMPOS(editing_);
    if (saved || xb::alltrim_text(var_text("XNO_PARTE")).empty()) {
      editing_ = 0;
      set_var("MENUH", Value::integer(1));
    }
    (void)common::set_container_member("OAP99", "lVKF11", Value::logical(false));
    dbf::WorkArea* b = sales::work_lines();
    if (b && b->record_count() % 100 == 0) grid_.refresh();
    grid_.refresh();
    grid_.go_bottom();
    dlg_.item(153).set_text("");
    sync();
    focus_.later(113);
    if (with_scanner()) call_if_there("RESTAURALEC");
  }

  void include() {
    line_active_ = true;
    editing_ = 0;
    set_var("MENUH", Value::integer(1));
    ENCERAVARPOS();
    sync();
    dlg_.item(113).enable();
    focus_.later(113);
    // After the idle rule switched the scanner off, "Incluír" is how the
    // cashier takes the counter back.
    if (with_scanner()) call_if_there("RESTAURALEC");
  }

  void modify() {
    if (sales::count_work_lines() == 0) {
      kit::beep();
      return;
    }
    const uint32_t record = MODIITEMPOS();
    if (!record) return;
    editing_ = record;
    line_active_ = true;
    set_var("MENUH", Value::integer(2));
    dlg_.item(153).set_text(xb::rtrim_text(var_text("XDESCRIP")));
    sync();
    focus_.later(116);
  }

  void remove() {
    if (!BORRAITEMPOS(&grid_)) return;
    grid_.refresh();
    show_totals();
  }

  void annul() {
    if (annulling_) return;
    annulling_ = true;
    const Value shown = xb::call_function("ANULAFAC", {Value::logical(annulled())});
    set_var("LANULAFAC", Value::logical(shown.is_logical() && shown.l()));
    if (annulled()) {
      sales::set_running_totals({});
      line_active_ = false;
      ENCERAVARPOS();
    } else {
      total_ticket_lines();
    }
    grid_.refresh();
    sync();
    annulling_ = false;
  }

  // "Terminar": the finish decides whether the ticket ends.
  void finish() {
    sales::header_to_document();
    set_var("LNUEVOLOOP", Value::logical(false));
    if (!xb::function_exists("ZQPTVFAC")) {
      ui::call_or_tell_missing("Terminar Factura POS", "ZQPTVFAC");
      return;
    }
    bool leave = false;
    const bool close = NUEVOLOOP(leave);
    if (leave) leave_ = true;
    if (close) {
      closing_ = true;
      dlg_.end(1);
      return;
    }
    // Back to the lines: keys bound again, the code waiting.
    bind_keys();
    line_active_ = !annulled();
    refresh_lines();
    sync();
    focus_.later(annulled() ? 225 : 113);
  }

  // Esc: a line being typed is given up; an empty ticket leaves the
  // option; a ticket with lines stays until "Terminar".
  bool on_end() {
    if (closing_) return true;
    if (code_focused() && with_scanner()) call_if_there("PARATIMER");
    if (line_active_) {
      to_buttons();
      return false;
    }
    if (sales::count_work_lines() == 0) {
      leave_ = true;
      return true;
    }
    focus_.later(225);
    return false;
  }

  bool& leave_;
  kit::Dialog dlg_;
  CodeEntryScope entry_{this};
  kit::WorkAreaSource src_;
  kit::DataGrid grid_;
  kit::LaterFocus focus_;
  bool date_left_ = false;
  bool line_active_ = false;
  bool closing_ = false;
  bool annulling_ = false;
  uint32_t editing_ = 0;
};

// The pending picker and the series, as often as they ask; false when the
// option is left.
bool run_ticket_header(bool& leave) {
  if (!xb::function_exists("ZQENCPOS")) return true;
  for (;;) {
    xb::Args args{Value::logical(false)};
    const Value again = xb::call_function("ZQENCPOS", args);
    if (xb::var_flag("LCANCTODO") || (args[0].is_logical() && args[0].l())) {
      leave = true;
      return false;
    }
    if (!again.is_logical() || !again.l()) return true;
  }
}

void leave_tables() {
  sales::release_function_keys();
  if (with_scanner()) {
    call_if_there("PARATIMER");
    call_if_there("APAGASCANN");
    const Value handle = common::container_member("OAP99", "nHandlS");
    if (handle.is_num() && handle.n() > 0) call_if_there("UNINT_PORT", {handle});
    // A released handle's number may be given to another port later.
    (void)common::set_container_member("OAP99", "nHandlS", Value::num(0));
  }
  common::ZQMENSAJ(var_text("MEN1"));
  sales::close_work_buffer();
  // Everything the ticket opened goes; the option's record of the terminal
  // stays for the next ticket.
  const int keep = W().find_alias(kTerminalRecord);
  for (int area : W().used_areas())
    if (area != keep) W().close(area);
  sales::erase_document_record();
}

// The lines of the pending ticket being changed, in the work table with
// the amounts the counter types: in VAT mode "3" raised back by their VAT,
// except a restored ticket's, whose stored amounts already include it.
void copy_ticket_lines() {
  common::ZQMENSAJ("Iniciando área de trabajo");
  const bool restored = common::container_flag("ORECUP", "lRecup");
  const Value mode = xb::get_var("XRECARGO");
  set_var("XRECARGO", Value::str(restored ? "1" : std::string(1, ticket_vat_mode())));
  sales::copy_pending_lines();
  set_var("XRECARGO", mode);
}

}  // namespace

PosTicketDialog* open_pos_dialog() { return g_open; }

void ZQ1ENCPOS() {
  sales::ZQ1ENCFAC();
  if (!xb::var_flag("MODIFICA")) set_var("XTIPO", Value::str("FE"));
  set_var("MCTA_CXC", Value::str(xb::padr_text(kCounterAccount, 15)));
  set_var("XPROV_CLI", Value::str(kCounterCustomer));
  set_var("XEMISION", xb::get_var("MEMISION"));
  // The sales account and cashier last used at this terminal: its record,
  // else what the caller put in XCCONT_VND and XCAJRO.
  Value account = xb::get_var("XCCONT_VND"), cashier = xb::get_var("XCAJRO");
  if (dbf::WorkArea* t = W().area_with_alias(kTerminalRecord); t && !t->eof() && t->recno() != 0) {
    // A terminal's first ticket finds its new record empty.
    if (!common::field_trimmed(*t, "CCONT_VND").empty()) account = common::field_value(*t, "CCONT_VND");
    if (!common::field_trimmed(*t, "CAJRO").empty()) cashier = common::field_value(*t, "CAJRO");
  }
  if (account.is_str() && !xb::alltrim_text(account.s()).empty())
    set_var("MCTA_VENTA", Value::str(xb::padr_text(account.s(), 15)));
  if (cashier.is_str() && !xb::alltrim_text(cashier.s()).empty())
    set_var("MDP_VENTA", Value::str(xb::padr_text(cashier.s(), 5)));
}

void DLGASTPOS(bool& leave) {
  leave = false;
  if (!ui::may_run(sales::kPointOfSaleOption) || accounting::SIHAYPDTCNT() || !allowed_by("CHECKPERIF")) {
    leave = true;
    return;
  }
  set_var("XTIPO_DOC", Value::str("EC"));
  set_var("LPTOVTA", Value::logical(true));
  // The core tables (chart, cards, directory) the header's checks read; the
  // option's loop opened them with its pending tables, which stay open.
  const bool core_open = W().find_alias("MAESTRO") != 0 && W().find_alias("DIREC") != 0;
  if ((!core_open && !common::ZQABRE()) || !sales::open_document_history() || !run_ticket_header(leave)) {
    leave = true;
    leave_tables();
    return;
  }
  // The loop's pass reopened the core tables, which closed the terminal's
  // record: the ticket's header comes from it and goes back to it. A record
  // that cannot be opened was told; the ticket goes on without it.
  if (W().find_alias(kTerminalRecord) == 0) (void)open_terminal_record();
  // The number comes from the series' proposal; without one the ticket
  // takes its number when it is registered.
  if (!xb::get_var("XNUMERO").is_str()) set_var("XNUMERO", Value::str(std::string(8, ' ')));
  // A ticket's lines come from no production order.
  if (!xb::get_var("XORDEN_PROD").is_str()) set_var("XORDEN_PROD", Value::str(std::string(8, ' ')));
  ZQ1ENCPOS();
  if (!sales::open_work_buffer()) {
    leave = true;
    leave_tables();
    return;
  }
  {
    // The terminal's mode as the ticket keeps it ("1" when it has none).
    const Value mode = Value::str(std::string(1, ticket_vat_mode_of_terminal()));
    set_var(kVatModeVar, mode);
    runner::ESTATICA("xRecargoPV", mode);
  }
  if (xb::var_flag("MODIFICA")) copy_ticket_lines();
  total_ticket_lines();
  for (const char* member : {"lIntervSup"}) (void)common::set_container_member("OAPOS", member, Value::logical(false));
  for (const char* member : {"lRecup", "lHayFRec"})
    (void)common::set_container_member("ORECUP", member, Value::logical(false));
  inventory::EXISTEN();
  if (!inventory::open_warehouses() || !inventory::open_item_master() || !inventory::open_item_balances()) {
    leave = true;
    leave_tables();
    return;
  }
  sales::ZQTDFFAC();
  // The terminal's price list prices the lines; the header says which.
  const std::string list =
      xb::alltrim_text(var_text("LPARMPRBSP")).empty() ? "A" : xb::alltrim_text(var_text("LPARMPRBSP")).substr(0, 1);
  for (const char* level : {"XMODCLI", "MMOD_PRECIO", "XMOD_PRECIO"}) set_var(level, Value::str(list));
  set_var("MBODEGA", Value::str(var_text("LPARMBDPOS")));
  if (xb::alltrim_text(var_text("LPARMBDPOS")).empty()) {
    kit::msg_stop(
        "Debe indicar Bodega de Salida.\nPor favor vaya a Instalación Periféricos y digite la Bodega correspondiente.",
        kTitle);
    leave = true;
    leave_tables();
    return;
  }
  if (const common::Done written = sales::write_document_record(trimmed("XTIPO"), var_text("XNUMERO"), "FVP");
      !written) {
    common::report_failure("DLGASTPOS", written.why);
    leave = true;
    leave_tables();
    return;
  }
  set_var("XCTA_CXC", Value::str(var_text("LPARMCCCJP")));
  set_var("XPROV_CLI", Value::str(kCounterCustomer));
  set_var("LANULAFAC", Value::logical(false));
  set_var("MENUH", Value::integer(1));
  ENCERAVARPOS();
  if (with_scanner()) {
    runner::EJECUTAR("AbrePto1.zq");
    call_if_there("PRENDESCANN");
    // On the option's first ticket the scanner waits for the cashier to be
    // chosen.
    if (first_ticket()) call_if_there("PARATIMER");
  }
  W().select(W().find_alias(sales::kBufferAlias));
  if (common::special_customer_is("TOSKARI")) call_if_there("CLIENTEPOS");
  {
    TicketDialog dlg(leave);
    dlg.run();
  }
  leave_tables();
}

void ACCBTN3POS() {
  if (g_open) g_open->to_buttons();
}

void RETOMAPOS() {
  if (g_open) g_open->restart();
}

bool NUEVOLOOP(bool& leave) {
  for (;;) {
    set_var("LNUEVOLOOP", Value::logical(false));
    xb::Args args{Value::logical(false)};
    const std::optional<Value> close = call_if_there("ZQPTVFAC", args);
    if (args[0].is_logical() && args[0].l()) leave = true;
    if (!close) return false;
    if (close->is_logical() && close->l()) return true;
    if (!xb::var_flag("LNUEVOLOOP")) return false;
  }
}

void register_pos_dialog_functions() {
  xb::register_functions({
      {"DLGASTPOS", [](xb::Args& a) {
         bool leave = false;
         DLGASTPOS(leave);
         xb::set_ref_arg(a, 0, Value::logical(leave));
         return Value::logical(leave);
       }},
      {"ZQ1ENCPOS", [](xb::Args&) { ZQ1ENCPOS(); return Value(); }},
      {"ACCBTN3POS", [](xb::Args&) { ACCBTN3POS(); return Value(); }},
      {"RETOMAPOS", [](xb::Args&) { RETOMAPOS(); return Value(); }},
      {"NUEVOLOOP", [](xb::Args& a) {
         bool leave = false;
         const bool close = NUEVOLOOP(leave);
         xb::set_ref_arg(a, 0, Value::logical(leave));
         return Value::logical(close);
       }},
  });
}

}  // namespace pos
