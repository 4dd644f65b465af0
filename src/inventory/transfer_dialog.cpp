/*
 * Runs the inventory transfer dialog over the voucher's BUFFER area and its public variables. The
 * header gets (date, party, order, warehouses) can be edited until valid_destination accepts a
 * destination different from the source; after that only the line gets (item, quantity) can be
 * edited. A quantity that passes its check stores the line, refreshes the grid and total, and
 * clears the line for the next item. g_dialog points at the live dialog, so the named routines
 * GRABAITEMTRN, ENCERAVARTRN, MODIITEMTRN and ACCBTN3TRN act on it, and fall back to the plain
 * line routines when no dialog is open. Every way of closing the dialog goes through on_end.
 */
#include "inventory/transfer_dialog.h"

#include "common/account_lookups.h"
#include "common/company_table.h"
#include "common/f4_lookup.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "inventory/item_tables.h"
#include "inventory/transfer_lines.h"
#include "kit/app.h"
#include "kit/data_grid.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "kit/later_focus.h"
#include "kit/work_area_source.h"
#include "ui/alert.h"
#include "ui/option_rights.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/native_block.h"
#include "xbase/number_format.h"
#include "xbase/references.h"
#include "xbase/std_strings.h"
#include "xbase/transform.h"

namespace inventory {

namespace {

using xb::Value;

constexpr const char* kAmountPicture = "99,999,999,999.99";
constexpr const char* kTitle = "Atención.....";

// These ids address the controls of the dialog by number.
constexpr int kNumber = 101, kDate = 102, kParty = 103, kPartyName = 104, kPartyId = 105, kOrder = 106,
              kReference = 107, kOrderItem = 108, kSource = 109, kSourceName = 110, kDestination = 111,
              kDestinationName = 112, kItem = 113, kItemName = 114, kQuantity = 115, kUnit = 116, kCost = 117,
              kVoucher = 120, kVoucherText = 121, kTotal = 122, kGrid = 150, kAdd = 222, kModify = 223,
              kDelete = 224, kEnd = 225, kPicture = 130;

dbf::WorkAreas& W() { return dbf::workareas(); }

void set_var(const char* name, const Value& v) { common::assign_or_publish(name, v); }
std::string trimmed(const char* name) { return xb::alltrim_text(xb::var_text(name)); }

// A routine another part of the area registers, run by name; `absent` when
// this program has none.
bool run_check(const char* name, xb::Args args = {}, bool absent = true) {
  if (!xb::function_exists(name)) return absent;
  const Value r = xb::call_function(name, args);
  return !r.is_logical() || r.l();
}

// The name of warehouse `code` in ZQBOD ("" when it has none).
std::string warehouse_name(const std::string& code) {
  // A blank code gives "" even when ZQBOD opens; codes are compared trimmed on both sides, and the
  // first match wins.
  common::OpenedTable t(common::company_table("ZQBOD", "ZQBOD.DBF"), "NOMBOD");
  if (!t.ok() || xb::alltrim_text(code).empty()) return "";
  dbf::WorkArea& w = t.area();
  dbf::AreaSelect here(W(), w.number());
  for (w.go_top(); !w.eof(); w.skip(1))
    if (xb::alltrim_text(common::field_value(w, "CODBOD").s()) == xb::alltrim_text(code))
      return xb::rtrim_text(common::field_value(w, "NOMBOD").s());
  return "";
}

class TransferDialog;
// g_dialog is set by the constructor and reset to null by the destructor, so the named line
// routines reach the dialog only while it is alive.
TransferDialog* g_dialog = nullptr;

class TransferDialog {
 public:
  explicit TransferDialog(const std::string& title)
      : dlg_("DLG_TRANSF_INV", title), src_(W().find_alias("BUFFER")), focus_(dlg_) {
    // When the dialog reopens with a number already set and at least one live line in the buffer,
    // the header counts as done and the focus starts in the grid.
    header_done_ = xb::alltrim_text(xb::var_text("XNUMERO")).size() > 0 && has_lines();
    build();
    g_dialog = this;
  }
  ~TransferDialog() { g_dialog = nullptr; }

  bool run() {
    xb::SetKeyGuard keys;
    // F4 looks up a party (G3) or an item (G2), depending on the variable name passed as the
    // block's third argument.
    xb::set_key(xb::K_F4, xb::native_block([](xb::Args& a) {
      const std::string var = a.size() > 2 && a[2].is_str() ? xb::upper_text(a[2].s()) : std::string();
      if (var == "XPROV_CLI") common::ZQCONTRA("G3", "XPROV_CLI");
      else if (var == "MNO_PARTE") common::ZQCONTRA("G2", "MNO_PARTE");
      return Value();
    }));
    dlg_.on_init([this] {
      show_voucher_choice();
      show_total();
      show_names();
      focus_.later(header_done_ ? kGrid : kDate);
    });
    dlg_.activate();
    // cancelled_ is set only by on_end, when the buffer has no live line.
    return cancelled_;
  }

  // The grid and the buttons take the focus (ACCBTN3TRN).
  void to_grid() {
    // Turning line_active_ off makes the item and quantity gets read-only through their `line`
    // when-clause.
    line_active_ = false;
    dlg_.refresh();
    focus_.later(kGrid);
  }

  // Empties the line and goes back to the item (ENCERAVARTRN).
  void clear_line() {
    clear_transfer_line();
    // editing_ is reset to 0, so the next store adds a new line instead of changing one.
    editing_ = 0;
    dlg_.item(kItemName).set_text("");
    dlg_.refresh();
    focus_.later(kItem);
  }

  // Stores the typed line (GRABAITEMTRN).
  bool store_line() {
    // store_transfer_line is passed the record being changed, or 0 for a new line; a result of 0
    // means nothing was stored and the typed line is kept.
    const uint32_t stored = store_transfer_line(editing_);
    if (!stored) return false;
    grid_.refresh();
    grid_.follow_source();
    show_total();
    clear_line();
    return true;
  }

  // Loads the grid's current line for changing (MODIITEMTRN).
  void modify_line() {
    dbf::WorkArea* b = W().area_with_alias("BUFFER");
    // The dialog beeps and does nothing when the header is not done, BUFFER is missing or has no
    // live line, or the grid cannot move to a current record.
    if (!header_done_ || !b || !has_lines() || !grid_.to_current() || b->eof()) {
      kit::beep();
      return;
    }
    const uint32_t recno = b->recno();
    if (!load_transfer_line(recno)) return;
    // The quantity is checked again against the source's stock as shown
    // now; the line keeps its unit cost.
    const Value unit_cost = xb::get_var("XCOSTO");
    run_check("PONESTOCK");
    set_var("XCOSTO", unit_cost);
    // editing_ keeps the record number so that the next store_line passes it to
    // store_transfer_line.
    editing_ = recno;
    line_active_ = true;
    dlg_.item(kItemName).set_text(item_name(xb::var_text("MNO_PARTE")));
    show_total();
    dlg_.refresh();
    focus_.later(kQuantity);
  }

 private:
  void build() {
    dlg_.default_size(800, 600);
    const bool production = production_adjustment();
    // The when-clauses decide which gets can be edited: header gets only until the header is done,
    // line gets only after it and while a line is active, and `never` gets are display-only.
    auto header = [this] { return !header_done_; };
    auto line = [this] { return header_done_ && line_active_; };
    auto never = [] { return false; };
    dlg_.get(kNumber, kit::bind_var("XNUMERO")).when(never);
    dlg_.get(kDate, kit::bind_var("XFECHA_TRA")).picture("@K 99-99-9999").when(header).valid([] {
      return common::RET_DOS(xb::get_var("XFECHA_TRA"));
    });
    dlg_.get(kParty, kit::bind_var("XPROV_CLI")).picture("@!").when(header).valid([this] { return valid_party(); });
    dlg_.bitmap(kPicture, "Invent3");
    dlg_.say(kPartyName, "");
    dlg_.say(kPartyId, "");
    dlg_.get(kOrder, kit::bind_var("XORDEN_PROD")).picture("@!").when(header).valid([this, production] {
      // Outside a production adjustment the order always passes; inside one it must pass
      // valid_order.
      return !production || valid_order();
    });
    dlg_.get(kReference, kit::bind_var("XNPEDIDO")).picture("@!").when(header);
    dlg_.say(kOrderItem, "");
    dlg_.get(kSource, kit::bind_var("MBODEGA")).picture("@!").when(header).valid([this] {
      // A missing MUESTRABOD counts as passing through run_check, but an empty source warehouse is
      // always refused.
      const bool ok = run_check("MUESTRABOD", {Value::str("MBODEGA")}) && !trimmed("MBODEGA").empty();
      if (ok) show_names();
      return ok;
    });
    dlg_.say(kSourceName, "");
    dlg_.get(kDestination, kit::bind_var("MBODENT")).picture("@!").when(header).valid([this] {
      return valid_destination();
    });
    dlg_.say(kDestinationName, "");
    dlg_.get(kItem, kit::bind_var("MNO_PARTE")).picture("@!").when(line).valid([this] { return valid_item(); });
    dlg_.say(kItemName, "");
    dlg_.get(kQuantity, kit::bind_var("MCANTIDAD")).picture("9,999,999.99").when(line).valid([this] {
      return valid_quantity();
    });
    dlg_.get(kUnit, kit::bind_var("MUNIDAD")).when(never);
    dlg_.get(kCost, kit::bind_var("XCOSTO")).picture(kAmountPicture).when(never);

    radio_ = dlg_.radio(kVoucher, {"Con Asiento Contable", "Sin Asiento Contable"});
    // Choice 1 means with an accounting voucher; it is preselected when LCONTBTRN is already set
    // or the dialog is a production adjustment, and in that case the radio is disabled.
    radio_.set_selected(xb::var_flag("LCONTBTRN") || production ? 1 : 2);
    radio_.on_change([this] {
      set_var("LCONTBTRN", Value::logical(radio_.selected() == 1));
      show_voucher_choice();
    });
    if (production) radio_.disable();
    // LCONTBTRN is written here so that it matches the radio's starting choice even if the user
    // never changes it.
    set_var("LCONTBTRN", Value::logical(xb::var_flag("LCONTBTRN") || production));
    dlg_.say(kVoucherText, "");

    grid_ = dlg_.data_grid(kGrid);
    grid_.bind(src_);
    kit::GridColumn name = kit::computed_column("DESCRIPCION", 20, [] {
      // The computed columns read NO_PARTE and the amounts from the area that is current as the
      // grid paints each row.
      dbf::WorkArea& b = *W().current();
      return Value::str(item_name(common::field_value(b, "NO_PARTE").s()));
    });
    name.keep_width = true;
    kit::GridColumn unit_cost = kit::computed_column("CS.UNIT", 13, [] {
      dbf::WorkArea& b = *W().current();
      const double q = common::field_value(b, "CANTIDAD").n(), t = common::field_value(b, "COSTO_TOT").n();
      // The unit cost is the total cost over the quantity, rounded to 2 places: a total of 100 for
      // 3 units shows 33.33. A zero quantity shows 0 instead of dividing.
      return Value::num(q != 0 ? xb::round_decimal(t / q, 2) : 0, 17, 2);
    });
    unit_cost.picture = kAmountPicture;
    unit_cost.align = kit::Align::Right;
    kit::GridColumn code = kit::shown_field_column("NO_PARTE", "CODIGO", 12);
    code.keep_width = true;
    grid_.column(code)
        .column(name)
        .column(kit::shown_field_column("BODEGA", "BD", 3))
        .column(kit::shown_field_column("CANTIDAD", "CANTIDAD", 12, "9,999,999.99"))
        .column(kit::computed_column("UNIDAD", 6, [] {
          dbf::WorkArea& b = *W().current();
          return Value::str(item_unit(common::field_value(b, "NO_PARTE").s()));
        }))
        .column(unit_cost)
        .column(kit::shown_field_column("COSTO_TOT", "TOTAL", 15, kAmountPicture));

    dlg_.say(kTotal, "").right();
    dlg_.button(kAdd, "&Incluír", [this] { include(); });
    dlg_.button(kModify, "&Modificar", [this] { modify_line(); });
    dlg_.button(kDelete, "&Eliminar", [this] { remove(); });
    dlg_.button(kEnd, "&Terminar", [this] {
         if (finish()) close();
       }).cancel();
    // on_end runs however the dialog ends; close sets closing_ first, so an end started by
    // Terminar passes straight through.
    dlg_.valid([this] { return on_end(); });
  }

  // Walks the raw record numbers without any filter and returns at the first record not deleted.
  // It moves BUFFER's record pointer to the last record it visited.
  bool has_lines() {
    dbf::WorkArea* b = W().area_with_alias("BUFFER");
    if (!b) return false;
    dbf::AreaSelect here(W(), b->number());
    for (uint32_t r = 1; r <= b->record_count(); ++r) {
      b->go_to(r);
      if (!b->deleted()) return true;
    }
    return false;
  }

  void close() {
    closing_ = true;
    // closing_ is set before end(1) so that on_end lets this close through without asking again.
    dlg_.end(1);
  }

  void show_voucher_choice() {
    dlg_.item(kVoucherText).set_text(xb::var_flag("LCONTBTRN") ? kWithVoucher : kWithoutVoucher);
  }

  void show_total() {
    const Value t = xb::get_var("NSUMDOCI");
    dlg_.item(kTotal).set_text(
        xb::alltrim_text(xb::transform_value(Value::num(t.is_num() ? t.n() : 0, 18, 2), kAmountPicture)));
  }

  void show_names() {
    if (!trimmed("XPROV_CLI").empty()) dlg_.item(kPartyName).set_text(common::BUSNOMDI(xb::var_text("XPROV_CLI")));
    dlg_.item(kSourceName).set_text(warehouse_name(xb::var_text("MBODEGA")));
    dlg_.item(kDestinationName).set_text(warehouse_name(xb::var_text("MBODENT")));
  }

  bool valid_party() {
    if (trimmed("XPROV_CLI").empty()) common::ZQCONTRA("G3", "XPROV_CLI");
    if (trimmed("XPROV_CLI").empty()) return false;
    const std::string name = common::BUSNOMDI(xb::var_text("XPROV_CLI"));
    dlg_.item(kPartyName).set_text(name);
    const Value nit = xb::get_var("DIREC4");
    dlg_.item(kPartyId).set_text(nit.is_str() ? xb::alltrim_text(nit.s()) : "");
    // The party is refused when BUSNOMDI returns the not-found text, even though that text is
    // still shown.
    return name != common::kPartyNotFound;
  }

  // The production order of an adjustment: one open order, through the
  // order list of the production library.
  bool valid_order() {
    // Without BUSCAROP, or when NSALDOOP is zero or not numeric, the order is refused.
    if (!xb::function_exists("BUSCAROP")) return false;
    xb::call_function("BUSCAROP");
    const Value balance = xb::get_var("NSALDOOP");
    if (!balance.is_num() || balance.n() == 0) return false;
    dlg_.item(kOrderItem).set_text(item_name(xb::var_text("MNO_PARTBASE")));
    return true;
  }

  bool valid_destination() {
    if (!run_check("MUESTRABOD", {Value::str("MBODENT")}) || trimmed("MBODENT").empty()) return false;
    // Both warehouses are compared trimmed, so "01 " and "01" count as the same warehouse.
    if (trimmed("MBODENT") == trimmed("MBODEGA")) {
      kit::msg_stop("Bodega de Entrada debe ser diferente a la Bodega de Salida", kTitle);
      return false;
    }
    show_names();
    // The header is whole: the lines may be typed.
    header_done_ = true;
    line_active_ = true;
    dlg_.refresh();
    focus_.later(kItem);
    return true;
  }

  bool valid_item() {
    // An empty line may be left for the grid or the buttons: it stores
    // nothing (F4 looks an item up).
    if (trimmed("MNO_PARTE").empty()) return true;
    if (!xb::function_exists("TVALINV")) return false;
    const Value ok = xb::call_function("TVALINV");
    // Only an explicit .F. from TVALINV refuses the item; a missing TVALINV refuses it too.
    if (ok.is_logical() && !ok.l()) return false;
    dlg_.item(kItemName).set_text(item_name(xb::var_text("MNO_PARTE")));
    dlg_.refresh();
    return true;
  }

  bool valid_quantity() {
    const int key = xb::last_key();
  // Moving back with Up or Shift+Tab is reported to the check; Backwards leaves the get without
  // storing, and Passed stores the line and clears it.
  switch (check_transfer_quantity(key == xb::K_UP || key == xb::K_SH_TAB)) {
      case QuantityCheck::Refused: return false;
      case QuantityCheck::Backwards: return true;
      case QuantityCheck::Passed: break;
    }
    return store_line();
  }

  void include() {
    // New lines can be added only once the header is done.
    if (!header_done_) {
      kit::beep();
      return;
    }
    line_active_ = true;
    clear_line();
  }

  void remove() {
    dbf::WorkArea* b = W().area_with_alias("BUFFER");
    if (!b || !has_lines() || !grid_.to_current() || b->eof()) return;
    kit::beep();
    if (!ui::confirm_delete_record(kTitle)) return;
    {
      dbf::AreaSelect here(W(), b->number());
      if (!b->lock_record()) return;
      // The cost is read before the record is deleted and then taken off NSUMDOCI, rounded to 2
      // places: 500.00 less 125.50 leaves 374.50.
      const double cost = common::field_value(*b, "COSTO_TOT").n();
      b->delete_record();
      b->commit();
      b->unlock_record(b->recno());
      const Value t = xb::get_var("NSUMDOCI");
      set_var("NSUMDOCI", Value::num(xb::round_decimal((t.is_num() ? t.n() : 0) - cost, 2), 18, 2));
      // The pointer moves to the next record, or to the last one when the deleted record was at
      // the end, so the grid has a record to show.
      b->skip(1);
      if (b->eof()) b->go_bottom();
    }
    grid_.refresh();
    show_total();
  }

  // The voucher's end menu; true when the dialog is to close.
  bool finish() {
    // An empty buffer, or a missing FINASIENTINV, closes the dialog without the end menu.
    if (!has_lines()) return true;
    if (!xb::function_exists("FINASIENTINV")) return true;
    const Value r = xb::call_function("FINASIENTINV");
    // Only an explicit .F. keeps the dialog open, with the focus back on the grid.
    if (r.is_logical() && !r.l()) {
      to_grid();
      return false;
    }
    return true;
  }

  // Esc and the close box: an empty buffer ends the run; a line being
  // typed is given up; otherwise the end menu decides.
  bool on_end() {
    if (closing_) return true;
    if (!has_lines()) {
      cancelled_ = true;
      return true;
    }
    if (line_active_) {
      // The line being typed is dropped and the dialog stays open; a second Esc then reaches the
      // end menu.
      clear_transfer_line();
      editing_ = 0;
      to_grid();
      return false;
    }
    return finish();
  }

  kit::Dialog dlg_;
  kit::WorkAreaSource src_;
  kit::DataGrid grid_;
  kit::RadioGroup radio_;
  kit::LaterFocus focus_;
  bool header_done_ = false;
  bool line_active_ = false;
  bool closing_ = false;
  bool cancelled_ = false;
  uint32_t editing_ = 0;
};

}  // namespace

bool WTRANSF(const std::string& title) {
  // Cancelled when refused: the voucher the dialog would feed is not made.
  if (!ui::may_run("TRANSINV")) return true;
  // The title defaults to "Transferencia de Inventario" when none is given.
  TransferDialog dlg(title.empty() ? "Transferencia de Inventario" : title);
  return dlg.run();
}

// With no dialog open, the line is stored as a new one (record 0).
bool GRABAITEMTRN() { return g_dialog ? g_dialog->store_line() : store_transfer_line(0) != 0; }

void ENCERAVARTRN() {
  if (g_dialog) g_dialog->clear_line();
  else clear_transfer_line();
}

void MODIITEMTRN() {
  if (g_dialog) g_dialog->modify_line();
}

void ACCBTN3TRN() {
  if (g_dialog) g_dialog->to_grid();
}

void register_transfer_dialog_functions() {
  xb::register_functions({
      {"WTRANSF", [](xb::Args& a) {
         // The title comes from the second argument, and the cancelled flag goes back through the
         // first argument by reference.
         const bool cancelled = WTRANSF(a.size() > 1 && a[1].is_str() ? a[1].s() : std::string());
         if (!a.empty()) xb::set_ref_arg(a, 0, Value::logical(cancelled));
         return Value();
       }},
      {"GRABAITEMTRN", [](xb::Args&) { return Value::logical(GRABAITEMTRN()); }},
      {"ENCERAVARTRN", [](xb::Args&) {
         ENCERAVARTRN();
         return Value();
       }},
      {"MODIITEMTRN", [](xb::Args&) {
         MODIITEMTRN();
         return Value();
       }},
      {"ACCBTN3TRN", [](xb::Args&) {
         ACCBTN3TRN();
         return Value();
       }},
  });
}

}  // namespace inventory
