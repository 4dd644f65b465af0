/*
 * Runs the purchase entry dialog, or the purchase order dialog when PEDIDO is set, on top of the
 * shared sales document dialog. DLGASTCMP checks rights and pending accounting, then sets the
 * starting variables and opens the history and the pending picker, the work buffer and the serial
 * work. For a changed purchase it copies the lines and serials and takes the spread charges out
 * again. It then opens the stock tables and writes the document record before it runs
 * PurchaseDialog. Every failure after the first check, and the normal end, goes through
 * leave_tables. PurchaseDialog adds the purchase fields, grid and totals, and hands line checks
 * and saves to the script routines by name; g_open lets ACCBTN3CMP reach the open dialog.
 */
#include "purchases/purchase_dialog.h"

#include <cmath>
#include <string>
#include <vector>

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
#include "purchases/purchase_rights.h"
#include "purchases/purchase_totals.h"
#include "purchases/serial_numbers.h"
#include "purchases/totals_routines.h"
#include "sales/document_dialog.h"
#include "sales/document_totals.h"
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
using sales::call_part;
using sales::said_yes;

// The entry fields and the grid columns share these pictures, so a typed figure and the figure
// shown have the same format.
constexpr const char* kQuantityPicture = "9,999,999.99";
constexpr const char* kCostPicture = "99,999,999,999.99";
constexpr const char* kTotalPicture = "9,999,999,999.99";
// A purchase line counts its cost.
constexpr const char* kLineAmount = "COSTO_TOT";

dbf::WorkAreas& W() { return dbf::workareas(); }
void set_var(const char* name, const Value& v) { common::assign_or_publish(name, v); }
// PEDIDO is read on every call, so the title, the starting kind and the record kind all follow its
// current value.
bool orders() { return xb::var_flag("PEDIDO"); }
const char* title() { return orders() ? "Pedido de Compra" : "Factura de Compra"; }

// Order of release: function keys, serial work, work buffer, every open area, and the document
// record last.
void leave_tables() {
  sales::release_function_keys();
  close_serial_work();
  sales::close_work_buffer();
  W().close_all();
  sales::erase_document_record();
}

// Copies the pending lines of the purchase being changed into the work
// table, with their entry stamp filled when empty.
bool copy_pending_purchase_lines() {
  dbf::WorkArea* p = W().area_with_alias(sales::kPendingLinesAlias);
  dbf::WorkArea* b = sales::work_lines();
  if (!p || !b) return false;
  // For example, VTIPO "cc" and VNUMERO "42" give "cc" followed by "42" padded with six spaces to
  // 8 characters; the loop below compares this key with TIPO + NUMERO.
  const std::string key = xb::padr_text(var_text("VTIPO"), 2) + xb::padr_text(var_text("VNUMERO"), 8);
  dbf::AreaSelect here(W(), p->number());
  const uint32_t was = p->recno();
  bool copied = true;
  // The loop runs only after a successful seek and stops at the first record of another document.
  for (bool found = p->seek(Value::str(key), false); found && !p->eof(); p->skip(1)) {
    if (common::field_text(*p, "TIPO") + common::field_text(*p, "NUMERO") != key) break;
    // Deleted pending lines are skipped without ending the scan.
    if (p->deleted()) continue;
    const dbf::WorkArea& from = *p;
    copied = sales::write_work_line(
                 *b, 0,
                 [&](dbf::WorkArea& to) {
                   for (size_t i = 0; i < to.fields().size(); ++i) {
                     const std::string name = to.fields()[i].name;
                     const Value v = common::field_value(const_cast<dbf::WorkArea&>(from), name.c_str());
                     // A field that reads as nil is left as write_work_line set it.
                     if (!v.is_nil()) common::put_field(to, name.c_str(), v);
                   }
                 },
                 "DLGASTCMP", "las líneas de la compra") &&
             copied;
  }
  // The pending area goes back to the record it was on before the copy.
  p->go_to(was);
  return copied;
}

// The option's keys, and F4 by the focused field.
void bind_keys() {
  sales::PUTLASFTECL();
  xb::set_key(xb::K_F4, xb::native_block([](xb::Args& a) {
                // The third argument of the key block, when it is text, is handed to KEYS_COMPRAS
                // as the focused field; otherwise empty text is passed.
                KEYS_COMPRAS(a.size() > 2 && a[2].is_str() ? a[2].s() : std::string());
                return Value();
              }));
}

sales::DocumentDialogParts purchase_parts() {
  sales::DocumentDialogParts p{.resource = "DLG_COMPRAS",
                               .title = title(),
                               .clear_line = "ENCERAVARCMP",
                               .item_check = "TVALCMP",
                               .finish = "ZQTPRCMP"};
  p.amount_field = kLineAmount;
  // A purchase's lines receive their orders only when it is saved.
  p.tied_lines = sales::TiedLines::Allowed;
  // Control ids of the dialog resource: the first line field, the item description and the three
  // totals.
  p.first_line_field = 110;
  p.description_label = 153;
  p.totals_labels[0] = 131;
  p.totals_labels[1] = 132;
  p.totals_labels[2] = 133;
  return p;
}

class PurchaseDialog;
// Set by the dialog's constructor and cleared by its destructor, so it is null whenever no
// purchase dialog exists.
PurchaseDialog* g_open = nullptr;

class PurchaseDialog : public sales::DocumentDialog {
 public:
  explicit PurchaseDialog(bool& leave) : DocumentDialog(leave, purchase_parts()) {
    build();
    g_open = this;
  }
  ~PurchaseDialog() override { g_open = nullptr; }

  void show_names() override {
    // The supplier name is cut to 38 characters to fit its label.
    dlg_.item(151).set_text(xb::rtrim_text(var_text("XNOM_PROV_CLI")).substr(0, 38));
    dlg_.item(152).set_text(xb::rtrim_text(var_text("XDIREC4")));
    dlg_.refresh();
  }

 private:
  void build() {
    dlg_.default_size(984, 640);
    // Header fields are enabled only while date_left_ is set, and line fields only while
    // line_active_ is set.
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
    // Moving backwards leaves the quantity unchecked; otherwise the script's TVALCANCMP decides.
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
    add_buttons([] { (void)call_part("LISTTECLCMP"); });
  }

  void build_grid() {
    add_grid();
    using sales::work_line_figure;
    using sales::work_line_text;
    grid_.column(kit::shown_field_column("NO_PARTE", "CODIGO", 14))
        .column(sales::item_name_column(
            [] { return xb::alltrim_text(work_line_text("IVA")).empty() && work_line_figure("COSTO_TOT") == 0; }))
        .column(kit::computed_column(
            "IVA", 3, [] { return Value::str(inventory::item_vat_class(work_line_text("NO_PARTE"))); }))
        .column(kit::computed_column(
            "UNIDAD", 6, [] { return Value::str(inventory::item_unit(work_line_text("NO_PARTE"))); }))
        .column(kit::shown_field_column("BODEGA", "BD", 3))
        .column(sales::figure_column("CANTIDAD", 12, kQuantityPicture, [] { return work_line_figure("CANTIDAD"); }))
        .column(sales::figure_column("CS.UNIT", 14, kCostPicture,
                                     [] {
                                       const double units = work_line_figure("CANTIDAD");
                                       // The unit cost is shown unrounded except by the picture:
                                       // 100 over 3 shows as 33.33. A zero quantity shows 0.
                                       return units == 0 ? 0 : work_line_figure("COSTO_TOT") / units;
                                     }))
        .column(sales::figure_column("TOTAL", 14, kTotalPicture, [] { return work_line_figure("COSTO_TOT"); }));
  }

  // The totals follow the lines' costs as they stand; the VAT and total
  // those of the document's VAT mode (the supplier's for a new purchase,
  // the stored one for a changed one) as the summary takes them before
  // other charges: each class's rate on the goods of the class, rounded
  // once.
  void show_totals() override {
    std::vector<PurchaseLine> lines;
    if (dbf::WorkArea* b = sales::work_lines()) {
      dbf::AreaSelect here(dbf::workareas(), b->number());
      lines = read_purchase_lines(*b);
    }
    const PurchaseFormTotals f = purchase_form_totals(lines, sales::document_vat_mode(),
                                                      sales::vat_rates_from_memvars(), sales::rounding_decimals());
    // llround rounds halves away from zero: 0.125 gives 13 cents and -0.125 gives -13.
    sales::set_running_totals({cents(f.amount), cents(f.vat), cents(f.total)});
    DocumentDialog::show_totals();
  }

  static int64_t cents(double v) { return std::llround(v * 100); }

  void leave_kind() {
    // The typed number is taken before the kind is checked, because check_purchase_kind is called
    // right after it with that number in place.
    sales::take_typed_number(dlg_, 101);
    const bool free = check_purchase_kind();
    dlg_.refresh();
    // When the kind check fails, the focus returns later to the number field 101.
    if (!free) focus_.later(101);
  }

  // Leaving the unit cost forwards saves the line; a refused save keeps
  // the focus on the cost.
  bool leave_cost() {
    if (backwards()) return true;
    // When a line is being edited, the work table is placed back on that line so GRABAITEMCMP
    // saves it.
    if (editing_)
      if (dbf::WorkArea* b = sales::work_lines()) b->go_to(editing_);
    if (!said_yes(call_part("GRABAITEMCMP"))) {
      focus_.later(115);
      // The field still reports valid; the later focus on 115 is what keeps the user on the cost.
      return true;
    }
    line_saved();
    return true;
  }

  void modify() override {
    dbf::WorkArea* b = sales::work_lines();
    if (!b || sales::count_work_lines() == 0 || b->eof() || b->deleted()) {
      kit::beep();
      return;
    }
    const uint32_t record = b->recno();
    // MENUH is 2 while MODIITEMCMP runs, and goes back to 1 if the change is refused; an accepted
    // change goes on to edit the line.
    set_var("MENUH", Value::integer(2));
    if (!said_yes(call_part("MODIITEMCMP"))) {
      set_var("MENUH", Value::integer(1));
      return;
    }
    edit_line(record);
  }

  // A serial-numbered line goes with all its serial numbers.
  bool ready_to_finish() override {
    const std::string missing = missing_serials_message();
    if (missing.empty()) return true;
    kit::msg_stop(missing, "Atención.....");
    // The focus moves later to control 140.
    focus_.later(140);
    return false;
  }

  void line_removed(uint32_t line) override {
    // A failure to drop the serials is only reported; the line stays removed.
    if (const common::Done dropped = drop_line_serials(line); !dropped) common::report_failure("DLGASTCMP", dropped.why);
  }

  void header_to_document() override { purchase_header_to_document(); }
  void bind_keys() override { purchases::bind_keys(); }
};

// The pass's starting values the purchase reads beside the sales loop's.
void start_purchase_variables() {
  set_var("CTA_APLICA", Value::str("P"));
  set_var("DPTO_APLICA", Value::str("D"));
  // Lower-case "cc" starts a purchase order, upper-case "CC" starts a purchase.
  set_var("XTIPO", Value::str(orders() ? "cc" : "CC"));
  set_var("XTIPO_DOC", Value::str("CH"));
  set_var("XRECARGO", Value::str("1"));
  set_var("XCANTIDAD", Value::num(1, 14, 2));
  set_var("XIVA_ART", Value::str("A"));
  set_var("XPEDIDO", Value::num(0, 12, 2));
  set_var("XCOSTO_TOT", Value::num(0, 17, 2));
  set_var("SI_ES_SERI", Value::logical(false));
  // The accounts start as 15 blanks and the department as 5.
  for (const char* name : {"XCTA_CXP", "XCTA_COMPRA"}) set_var(name, Value::str(std::string(15, ' ')));
  set_var("XDP_COMPRA", Value::str(std::string(5, ' ')));
  for (const char* amount : {"XTOTAL_CMP", "XRET_ENT", "XRET_CAR", "XTOTCARGO", "XRETEIVA", "XRETICA"})
    set_var(amount, Value::num(0, 17, 2));
}

}  // namespace

void DLGASTCMP(bool& leave) {
  leave = false;
  // Without rights, or with accounting pending, the dialog leaves before anything is opened, so
  // there is nothing to release.
  if (!may_write_purchase_document() || accounting::SIHAYPDTCNT()) {
    leave = true;
    return;
  }
  start_purchase_variables();
  // The picker reports through its argument whether the user left, and that value goes into leave.
  if (!open_purchase_history() || !sales::run_pending_picker([](bool& left) { return ZQENCCMP(left); }, leave)) {
    leave = true;
    leave_tables();
    return;
  }
  // ZQ1ENCCM runs after the picker and before the work buffer is opened.
  ZQ1ENCCM();
  if (!sales::open_work_buffer() || !open_serial_work()) {
    leave = true;
    leave_tables();
    return;
  }
  if (xb::var_flag("MODIFICA")) {
    // Only a changed purchase copies its stored lines and serial numbers.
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
  // EXISTEN runs before the warehouse, item and balance tables are opened.
  inventory::EXISTEN();
  if (!inventory::open_warehouses() || !inventory::open_item_master() || !inventory::open_item_balances()) {
    leave = true;
    leave_tables();
    return;
  }
  // ENCERAVARCMP is called only when the scripts define it.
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
  // The work buffer is made the selected area before the dialog runs.
  W().select(W().find_alias(sales::kBufferAlias));
  {
    // The dialog lives in this block, so its destructor clears g_open before leave_tables runs.
    PurchaseDialog dlg(leave);
    dlg.run();
  }
  leave_tables();
}

void ACCBTN3CMP() {
  // Does nothing when no purchase dialog is open.
  if (g_open) g_open->to_grid();
}

void register_purchase_dialog_functions() {
  xb::register_functions({
      {"DLGASTCMP", [](xb::Args& a) {
         bool leave = false;
         DLGASTCMP(leave);
         // The script receives leave both through its first argument, passed by reference, and as
         // the return value.
         xb::set_ref_arg(a, 0, Value::logical(leave));
         return Value::logical(leave);
       }},
      {"ACCBTN3CMP", [](xb::Args&) { ACCBTN3CMP(); return Value(); }},
  });
}

}  // namespace purchases
