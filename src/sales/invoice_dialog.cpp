/*
 * Runs one sales document in the DLG_VENTAS dialog. DLGASTFAC first checks the user's rights and
 * the accounting pending vouchers. It then opens the document history, runs the pending picker,
 * opens the work buffer, loads a modified document's lines and down payment, opens the item tables
 * and writes the document record, and only then shows InvoiceDialog. Every exit after the rights
 * check goes through leave_tables. InvoiceDialog binds its header and line fields to memory
 * variables and shows a grid over the work table. While it exists, g_open points at it, so the
 * free functions that scripts call can reach it.
 */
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
#include "sales/document_dialog.h"
#include "sales/document_rights.h"
#include "sales/function_keys.h"
#include "sales/header_checks.h"
#include "sales/line_entry.h"
#include "sales/line_totals.h"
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

// These pictures serve both the entry fields (prefixed with "@K ") and the grid columns.
constexpr const char* kQuantityPicture = "9,999,999.99";
constexpr const char* kPricePicture = "99,999,999,999.99";
constexpr const char* kAmountPicture = "99,999,999,999.99";

dbf::WorkAreas& W() { return dbf::workareas(); }
void set_var(const char* name, const Value& v) { common::assign_or_publish(name, v); }
std::string trimmed(const char* name) { return xb::alltrim_text(var_text(name)); }

// PEDIDO switches the history table, the kinds, the title and the default kind between invoices
// and sales orders.
bool orders_option() { return xb::var_flag("PEDIDO"); }

}  // namespace

bool open_document_history() {
  const bool orders = orders_option();
  const std::string period = trimmed("G_PERIODO");
  // Orders keep one history file, while invoices keep one per period with the trimmed G_PERIODO as
  // the extension.
  const std::string path = orders ? common::company_table("ZQPEDVTA", "ZQPEDVTA.DBF")
                                  : common::company_table("ZQTRAFAC", ("ZQTRAFAC." + period).c_str());
  const std::string bag = orders ? common::company_table("ZQPEVX1", "ZQPEVX1.CDX")
                                 : common::company_table("ZQTRFAX1", ("ZQTRFAX1." + period).c_str());
  common::CREA_FIC(Value::str(orders ? "ZQpedvta.org" : "ZQtrafac.org"), path);
  // Invoices are keyed by NUMERO+TIPO, so a number can repeat across kinds; orders are keyed by
  // NUMERO alone.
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

DocumentDialogParts invoice_parts() {
  DocumentDialogParts p{.resource = "DLG_VENTAS",
                        .title = document_title(),
                        .clear_line = "ENCERAVARFAC",
                        .item_check = "TVALFAC",
                        .finish = "ZQTPRFAC"};
  // The form's VAT and total are those of the document's VAT mode.
  p.vat_mode = document_vat_mode;
  // A retake goes on where the user was: in the line fields.
  p.retake_into_line = true;
  return p;
}

class InvoiceDialog;
// Set by the constructor and cleared by the destructor, so it is non-null only while the dialog in
// DLGASTFAC's inner block lives.
InvoiceDialog* g_open = nullptr;

class InvoiceDialog : public DocumentDialog {
 public:
  explicit InvoiceDialog(bool& leave) : DocumentDialog(leave, invoice_parts()) {
    build();
    g_open = this;
  }
  ~InvoiceDialog() override { g_open = nullptr; }

  void show_names() override {
    // Items 151 to 154 are says that show the customer's balance, name, address and department
    // from the memory variables.
    dlg_.item(151).set_text(picture_text(xb::get_var("XSALDO_CLI"), "99,999,999,999.99"));
    // The name is cut to 38 characters.
    dlg_.item(152).set_text(xb::rtrim_text(var_text("XNOM_PROV_CLI")).substr(0, 38));
    dlg_.item(153).set_text(xb::rtrim_text(var_text("XDIREC4")));
    dlg_.item(154).set_text(xb::rtrim_text(var_text("XNOM_DPTO")));
    dlg_.refresh();
  }

  void focus_item() { focus_.later(113); }

 private:
  void build() {
    dlg_.default_size(1000, 700);
    // The header fields open only while date_left_ holds, and the line fields only while
    // line_active_ does. The lambdas capture this, so each when-check reads the flag current at
    // that moment.
    auto header = [this] { return date_left_; };
    auto line = [this] { return line_active_; };
    ui::TRSay(dlg_, 150, document_title(), false, true).set_font("Ms Sans Serif", 16, true);

    dlg_.get(101, kit::bind_var("XNUMERO")).picture("@!");
    dlg_.combo(102, kind_items(orders_option()), kit::bind_var("MTIPO")).on_change([this] { leave_kind(); });
    dlg_.get(103, kit::bind_var("MEMISION")).picture("@K 99-99-9999").valid([this] { return leave_date(); });
    dlg_.get(104, kit::bind_var("MCTA_CXC")).picture("@K!").when(header).valid([this] {
      // While a customer pick runs, leaving the field passes without the check, so the picker's
      // own focus moves are not validated.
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
      // The quantity check is the script routine TVALCANFAC; a non-logical result counts as a
      // failure.
      const Value ok = xb::call_function("TVALCANFAC");
      return ok.is_logical() && ok.l();
    });
    dlg_.get(118, kit::bind_var("XPRECIO")).picture("@K " + std::string(kPricePicture)).when(line);
    dlg_.get(119, kit::bind_var("XDESC")).picture("@K 99.99").when(line).valid([this] { return leave_discount(); });

    add_annul_box();
    dlg_.memo(125, kit::bind_var("MOBSERVAC")).when(header);

    build_grid();

    for (int id : {152, 153, 154, 156, 157}) dlg_.say(id, "");
    // Amounts read in a column of figures.
    for (int id : {151, 158, 160, 161}) dlg_.say(id, "").right();
    dlg_.say(155, "Pulse F4 para consultar Cuenta, Cliente, Vendedor o Artículo");
    add_buttons([] { LISTTECLFAC(); });
  }

  void build_grid() {
    add_grid();
    // A free-text line (no VAT class, no amount, no cost) has no item name.
    kit::GridColumn name = item_name_column([] {
      return xb::alltrim_text(work_line_text("IVA")).empty() && work_line_figure("PRECI_TOT") == 0 &&
             work_line_figure("COSTO_TOT") == 0;
    });
    grid_.column(kit::shown_field_column("NO_PARTE", "CODIGO", 14))
        .column(name)
        .column(kit::computed_column("IVA", 3,
                                     [] { return Value::str(item_field(work_line_text("NO_PARTE"), "IVA")); }))
        .column(kit::computed_column("UNIDAD", 6,
                                     [] { return Value::str(item_field(work_line_text("NO_PARTE"), "UNIDAD")); }))
        .column(kit::shown_field_column("BODEGA", "BD", 3))
        .column(kit::shown_field_column("CANTIDAD", "CANTIDAD", 11, kQuantityPicture))
        .column(figure_column("PREC.UNIT", 14, kPricePicture,
                              [] {
                                // The unit price is the line total over the quantity net of
                                // discount. Total 90, quantity 10 and discount 10% give 90 / 9 =
                                // 10.00; a zero quantity or a 100% discount shows 0.
                                const double divisor =
                                    work_line_figure("CANTIDAD") * (1 - work_line_figure("DESC") / 100);
                                return divisor == 0 ? 0
                                                    : xb::round_decimal(work_line_figure("PRECI_TOT") / divisor, 2);
                              }))
        .column(kit::shown_field_column("DESC", "DESC.", 6, "99.99"))
        .column(kit::shown_field_column("PRECI_TOT", "PREC.TOTAL", 14, kAmountPicture));
  }

  // A field of the item master for the line's item; empty when the item is
  // not registered.
  static std::string item_field(const std::string& code, const char* name) {
    dbf::WorkArea* m = W().area_with_alias("DFAINV");
    // The code is trimmed and cut to 15 characters for the lookup.
    const uint32_t record = inventory::find_item(xb::alltrim_text(code).substr(0, 15));
    if (!m || !record) return {};
    // The item master's record is restored, so the grid's lookups do not move DFAINV under other
    // readers.
    const uint32_t was = m->recno();
    m->go_to(record);
    const std::string value = common::field_text(*m, name);
    m->go_to(was);
    return value;
  }

  // A number already used for the kind sends the user back to it. A return
  // keeps the number typed for it, also after an invoice kind was chosen in
  // between (which shows the proposal instead).
  void leave_kind() {
    take_typed_number();
    const std::string proposed = var_text("MNUMERO");
    // The typed return number comes back only when a return kind is chosen, a return number was
    // kept, and XNUMERO still shows the proposal MNUMERO.
    if (is_return_kind(kind_of(var_text("MTIPO"))) && !return_number_.empty() && var_text("XNUMERO") == proposed)
      set_var("XNUMERO", Value::str(return_number_));
    const std::string shown = var_text("XNUMERO");
    const KindCheck k = check_kind();
    // check_kind may replace XNUMERO with a proposal; the number it displaced is kept. So R123,
    // typed for a return, survives a switch to an invoice kind and back.
    if (var_text("XNUMERO") != shown) return_number_ = shown;
    dlg_.refresh();
    // A number already taken sends the focus back to the number field.
    if (k == KindCheck::NumberTaken) focus_.later(101);
  }

  void take_typed_number() { sales::take_typed_number(dlg_, 101); }

  // Leaving the discount forwards saves the line.
  bool leave_discount() {
    // Moving backwards leaves the line unsaved.
    if (backwards()) return true;
    // A failed save keeps the line and refocuses the item field, but returns true, so this check
    // never traps the user in the discount.
    if (!GRABAITEMFAC(editing_)) {
      focus_.later(113);
      return true;
    }
    // ENCERAVARFAC clears the line variables before line_saved, so the next line starts empty.
    xb::call_function("ENCERAVARFAC");
    line_saved();
    return true;
  }

  void modify() override {
    if (count_work_lines() == 0) {
      kit::beep();
      return;
    }
    // MODIITEMFAC returns the chosen line's record number, or 0 when none was chosen.
    const uint32_t record = MODIITEMFAC();
    if (record) edit_line(record);
  }

  void header_to_document() override { sales::header_to_document(); }

  std::string return_number_;  // typed for a return, replaced by an invoice's proposal
};

}  // namespace

std::string document_title() {
  const DocumentOption option = running_option();
  // The quotation option wins over PEDIDO; the sales order option or PEDIDO gives the order title.
  if (option == DocumentOption::Quotation) return "Cotización";
  if (option == DocumentOption::SalesOrder || orders_option()) return "Pedido de Venta";
  return "Factura de Venta";
}

void DLGASTFAC(bool& leave) {
  leave = false;
  // Nothing has been opened yet, so leaving here skips leave_tables.
  if (!may_write_sales_document() || accounting::SIHAYPDTCNT()) {
    leave = true;
    return;
  }
  // ZQENCFAC gets a logical by reference that tells whether the user left. Its own result asks for
  // another pick; a non-logical result counts as false on both.
  const auto picker = [](bool& left) {
    xb::Args args{Value::logical(false)};
    const Value again = xb::call_function("ZQENCFAC", args);
    left = args[0].is_logical() && args[0].l();
    return again.is_logical() && again.l();
  };
  if (!open_document_history() || !run_pending_picker(picker, leave)) {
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
  // The down payment is reset for every document. A modification takes the one recorded for
  // VTIPO/VNUMERO, which the instalment dialog reads as NCUOTAINIC.
  set_var("NCUOTAINIC", Value::num(0, 16, 2));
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
  (void)total_work_lines("PRECI_TOT", document_vat_mode());
  // The document record is written with kind, number and "FVT" before the dialog shows. A failure
  // is reported under DLGASTFAC, and the option is left.
  if (const common::Done written = write_document_record(trimmed("XTIPO"), var_text("XNUMERO"), "FVT");
      !written) {
    common::report_failure("DLGASTFAC", written.why);
    leave = true;
    leave_tables();
    return;
  }
  // A new document defaults to the credit kind, in lower case for orders; a modification keeps its
  // MTIPO.
  if (!xb::var_flag("MODIFICA")) set_var("MTIPO", Value::str(orders_option() ? "fc Crédito" : "FC Crédito"));
  set_var("LANULAFAC", Value::logical(false));
  set_var("MENUH", Value::integer(1));
  // The work buffer is selected so that unaliased reads inside the dialog reach the work table.
  W().select(W().find_alias(kBufferAlias));
  {
    // The block ends the dialog, and so clears g_open, before leave_tables closes the areas.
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
  // The typed text is upper-cased and right-trimmed, then compared with the trimmed old number.
  const std::string typed = xb::upper_text(xb::rtrim_text(dlg.item(field).text()));
  if (typed == xb::rtrim_text(before)) return;
  // Padding to the longer width keeps XNUMERO from shrinking: old "A1   " and typed "b22" give
  // "B22  ".
  set_var("XNUMERO", Value::str(xb::padr_text(typed, static_cast<long long>(std::max(before.size(), typed.size())))));
}

void refresh_document_lines() {
  if (DocumentDialog* open = DocumentDialog::open_dialog()) open->lines_changed();
}

void register_invoice_dialog_functions() {
  register_header_functions();
  register_function_key_routines();
  xb::register_functions({
      {"DLGASTFAC", [](xb::Args& a) {
         bool leave = false;
         DLGASTFAC(leave);
         // leave goes back both through reference argument 0 and as the result.
         xb::set_ref_arg(a, 0, Value::logical(leave));
         return Value::logical(leave);
       }},
      {"ACCBTN3FAC", [](xb::Args&) { ACCBTN3FAC(); return Value(); }},
  });
}

}  // namespace sales
