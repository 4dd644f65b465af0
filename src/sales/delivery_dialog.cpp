/*
 * Runs one delivery note on top of DocumentDialog. DeliveryDialog binds the header and line
 * controls to memory variables, adds a grid over the work table, and sends line checks and saves
 * through the named routines TVALBUL2, GRABAITEMREM and ENCERAVARREM. DLGASTALB sets up in a fixed
 * order: option rights and pending vouchers, the history, the picker, the header, the work buffer,
 * the item tables and the document record. Only then does it open the dialog, and every way out
 * closes the tables again. The pointer g_open is set only while a dialog exists, so ACCBTN3REM can
 * reach it.
 */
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
#include "sales/document_dialog.h"
#include "sales/document_rights.h"
#include "sales/function_keys.h"
#include "sales/header_checks.h"
#include "sales/line_entry.h"
#include "sales/line_totals.h"
#include "sales/pending_reload.h"
#include "sales/work_files.h"
#include "ui/option_rights.h"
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

// The delivery-note history as TRAFAC on NUMERO, for the number check.
bool open_history() { return open_delivery_history("TRAFAC", "ZQTRALX1"); }

// Used on every exit from DLGASTALB, including failures partway through setup, so the steps must
// tolerate tables that were never opened.
void leave_tables() {
  release_function_keys();
  close_work_buffer();
  W().close_all();
  erase_document_record();
}

DocumentDialogParts delivery_parts() {
  DocumentDialogParts p{.resource = "DLG_REMISIONES",
                        .title = kTitle,
                        .clear_line = "ENCERAVARREM",
                        .item_check = "TVALFAC",
                        .finish = "ZQTPRALB"};
  // A delivery note's lines carry their boxes: they go like any other,
  // except one taken from an order.
  p.tied_lines = TiedLines::OrderRefused;
  return p;
}

class DeliveryDialog;
// The constructor sets this and the destructor clears it, so it is non-null only while a
// DeliveryDialog object lives.
DeliveryDialog* g_open = nullptr;

class DeliveryDialog : public DocumentDialog {
 public:
  explicit DeliveryDialog(bool& leave) : DocumentDialog(leave, delivery_parts()) {
    build();
    g_open = this;
  }
  ~DeliveryDialog() override { g_open = nullptr; }

  void show_names() override {
    // The customer name is cut to 38 characters to fit its label; the address and salesperson
    // names are shown whole.
    dlg_.item(152).set_text(xb::rtrim_text(var_text("XNOM_PROV_CLI")).substr(0, 38));
    dlg_.item(153).set_text(xb::rtrim_text(var_text("XDIREC4")));
    dlg_.item(154).set_text(xb::rtrim_text(var_text("XNOM_DPTO")));
    dlg_.refresh();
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
      // While the customer picker is running, the account and customer checks are skipped so the
      // focus can move freely. After a real check, show_names redraws the names even when the
      // check failed.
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
    // Both box fields only recompute the total units and never refuse, so the user may type them
    // in either order.
    dlg_.get(118, kit::bind_var("XCAN_BUL")).picture(std::string("@K ") + kPerBoxPicture).when(line).valid([this] {
      return take_boxes();
    });
    dlg_.get(119, kit::bind_var("XBULTOS")).picture(std::string("@K ") + kBoxesPicture).when(line).valid([this] {
      return take_boxes();
    });
    dlg_.get(120, kit::bind_var("XCANTIDAD")).picture(std::string("@K ") + kUnitsPicture).when(line).valid([this] {
      return leave_total();
    });

    add_annul_box();
    dlg_.memo(125, kit::bind_var("MOBSERVAC")).when(header);

    build_grid();

    for (int id : {152, 153, 154, 156, 157, 159}) dlg_.say(id, "");
    for (int id : {158, 160, 161}) dlg_.say(id, "").right();
    dlg_.say(155, "Pulse F4 para consultar Cuenta, Cliente, Vendedor o Artículo");
    add_buttons([] { LISTTECLFAC(); });
  }

  void build_grid() {
    add_grid();
    // The grid's box columns read the current grid line each time they draw, so units per box are
    // derived from CANTIDAD and BULTOS rather than stored.
    auto boxes = [] { return shown_boxes(work_line_figure("CANTIDAD"), work_line_figure("BULTOS")); };
    grid_.column(kit::shown_field_column("NO_PARTE", "CODIGO", 14))
        .column(item_name_column([] {
          // The predicate passed for the item name is true only for a line with blank IVA whose
          // price and cost totals are both 0.
          return xb::alltrim_text(work_line_text("IVA")).empty() && work_line_figure("PRECI_TOT") == 0 &&
                 work_line_figure("COSTO_TOT") == 0;
        }))
        .column(kit::computed_column(
            "IVA", 3, [] { return Value::str(inventory::item_vat_class(work_line_text("NO_PARTE"))); }))
        .column(kit::computed_column(
            "UNIDAD", 6, [] { return Value::str(inventory::item_unit(work_line_text("NO_PARTE"))); }))
        .column(kit::shown_field_column("BODEGA", "BD", 3))
        .column(figure_column("PREC.UNIT", 14, kPricePicture,
                              [] {
                                const double units = work_line_figure("CANTIDAD");
                                // The unit price is recomputed from the stored total: PRECI_TOT
                                // 250 over CANTIDAD 4 shows 62.50. A line of 0 units shows 0
                                // instead of dividing by zero.
                                return units == 0 ? 0 : xb::round_decimal(work_line_figure("PRECI_TOT") / units, 2);
                              }))
        .column(figure_column("CANT/CAJA", 9, kPerBoxPicture, [boxes] { return boxes().per_box; }))
        .column(figure_column("No.CAJAS", 8, kBoxesPicture, [boxes] { return boxes().boxes; }))
        .column(figure_column("TOTAL UNID.", 14, kUnitsPicture, [] { return work_line_figure("CANTIDAD"); }));
  }

  void show_totals() override {
    DocumentDialog::show_totals();
    dbf::WorkArea* b = work_lines();
    // The count falls back to 0 when no work table is open.
    dlg_.item(159).set_text("# Regs: " + picture_text(Value::integer(b ? b->record_count() : 0), "999"));
  }

  // Units per box and boxes both given make the total units.
  bool take_boxes() {
    // With 12 units per box and 3 boxes, XCANTIDAD becomes 36 and control 120 is redrawn. When
    // either box figure is 0, the typed total stands and nothing is redrawn.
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
    // Leaving backwards skips every check, so the user can return to earlier fields without
    // saving.
    if (backwards()) return true;
    take_boxes();
    // A quantity TVALBUL2 refuses returns false, so the focus stays on the total.
    if (!said_yes(call_part("TVALBUL2"))) return false;
    // GRABAITEMREM reached by name gets no record number, so the line being edited is made the
    // current record first.
    if (editing_)
      if (dbf::WorkArea* b = work_lines()) b->go_to(editing_);
    // A refused save still lets the valid pass, but the focus is queued back to the total units
    // (120).
    if (!said_yes(call_part("GRABAITEMREM"))) {
      focus_.later(120);
      return true;
    }
    (void)call_part("ENCERAVARREM");
    line_saved();
    return true;
  }

  void modify() override {
    dbf::WorkArea* b = work_lines();
    // Modifying is refused with a beep when there is no work table, no line, or the current record
    // is at end of file or deleted.
    if (!b || count_work_lines() == 0 || b->eof() || b->deleted()) {
      kit::beep();
      return;
    }
    // The record number is taken before the call, because MODIITEMREM by name only answers whether
    // a line was loaded.
    const uint32_t record = b->recno();
    if (!said_yes(call_part("MODIITEMREM"))) return;
    edit_line(record);
  }

  void header_to_document() override { sales::header_to_document(); }
};

}  // namespace

void DLGASTALB(bool& leave) {
  leave = false;
  // Without the option's rights, or with accounting vouchers pending, the function leaves before
  // opening anything.
  if (!ui::may_run(kDeliveryOption) || accounting::SIHAYPDTCNT()) {
    leave = true;
    return;
  }
  set_var("XTIPO", Value::str("FA"));
  // A history that will not open or a cancelled picker both end the option and close whatever was
  // opened.
  if (!open_history() || !run_pending_picker([](bool& left) { return ZQENCALB(left); }, leave)) {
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
  // Only a changed note copies its pending lines, and only once the work buffer is open to receive
  // them.
  if (xb::var_flag("MODIFICA")) (void)copy_pending_lines();
  PUTLASFTECL();
  inventory::EXISTEN();
  if (!inventory::open_warehouses() || !inventory::open_item_master() || !inventory::open_item_balances()) {
    leave = true;
    leave_tables();
    return;
  }
  xb::call_function("ZQTDFFAC");
  // The box variables start at 0, so a new line has its total units typed directly until both box
  // figures are given.
  for (const char* v : {"XCAN_BUL", "XBULTOS"}) set_var(v, Value::num(0, 12, 2));
  (void)total_work_lines();
  // A failed write of the document record is reported under the name DLGASTALB, and the option
  // ends.
  if (const common::Done written = write_document_record("FA", var_text("XNUMERO"), "ALB"); !written) {
    common::report_failure("DLGASTALB", written.why);
    leave = true;
    leave_tables();
    return;
  }
  // A new note starts with the annul box unticked; a changed note keeps the LANULAFAC it was
  // loaded with.
  if (!xb::var_flag("MODIFICA")) set_var("LANULAFAC", Value::logical(false));
  // MENUH 1 makes GRABAITEMREM append new lines; it writes over the current record only while
  // MENUH is 2.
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

void register_delivery_dialog_functions() {
  xb::register_functions({
      {"DLGASTALB", [](xb::Args& a) {
         bool leave = false;
         DLGASTALB(leave);
         // The leave flag is handed back both through the first argument by reference and as the
         // result.
         xb::set_ref_arg(a, 0, Value::logical(leave));
         return Value::logical(leave);
       }},
      {"ACCBTN3REM", [](xb::Args&) { ACCBTN3REM(); return Value(); }},
  });
}

}  // namespace sales
