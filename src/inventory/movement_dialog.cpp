/*
 * Runs the entries, exits and adjustments dialog over the movement buffer: a header (number, date,
 * third party, order, request), a line being typed (item, warehouse, quantity, unit, cost) and a
 * grid of the buffer's lines with the document's total. Taking the third party opens the line
 * fields. Leaving the cost forwards, or taking an adjustment's nonzero quantity, stores the line
 * through GRABAITEMINV and blanks it for the next one. The line fields' `when` clauses read
 * line_active_, and editing_ holds the buffer record being modified (0 for a new line). g_open
 * points at the dialog on screen so that ACCBTN3INV can send the focus back to the grid.
 */
#include "inventory/movement_dialog.h"

#include <cmath>
#include <functional>

#include "accounting/cents.h"
#include "common/account_lookups.h"
#include "common/company_table.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "inventory/item_tables.h"
#include "inventory/movement_lines.h"
#include "inventory/movement_voucher.h"
#include "kit/app.h"
#include "kit/data_grid.h"
#include "kit/msgbox.h"
#include "kit/later_focus.h"
#include "kit/work_area_source.h"
#include "ui/alert.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/native_block.h"
#include "xbase/number_format.h"
#include "xbase/std_strings.h"

namespace inventory {

namespace {

using xb::Value;

// The line fields and the grid columns share these pictures. The document's total uses the wider
// kTotalPicture.
constexpr const char* kQuantityPicture = "9,999,999.99";
constexpr const char* kCostPicture = "99,999,999,999.99";
constexpr const char* kTotalPicture = "9,999,999,999,999.99";

dbf::WorkAreas& W() { return dbf::workareas(); }

void set_var(const char* name, const Value& v) { common::assign_or_publish(name, v); }

// XTIPO upper-cased. The dialog tells apart "EN", "SA" and "AJ".
std::string kind() { return xb::upper_text(var_text("XTIPO")); }

// Runs the F4 lookup of a group by name (the lookup dispatcher), when the
// program has it.
void lookup(const char* group, const char* var) {
  // Without ZQCONTRA, F4 does nothing. The group and the variable go as the fourth and fifth
  // arguments, and the first three are passed empty.
  if (!xb::function_exists("ZQCONTRA")) return;
  xb::call_function("ZQCONTRA", {Value(), Value(), Value(), Value::str(group), Value::str(var)});
}

// TRANSFORM of the value with the picture, trimmed on both sides. The total line shows it after
// "Total: ".
std::string picture_text(const Value& v, const char* picture) {
  return xb::alltrim_text(xb::call_function("TRANSFORM", {v, Value::str(picture)}).s());
}

// The warehouse typed: the stock display's check when the program has it,
// else a code of the company's warehouses.
bool valid_warehouse() {
  // When MUESTRAEXIST exists, its answer alone decides, and only a logical true lets the warehouse
  // pass.
  if (xb::function_exists("MUESTRAEXIST")) {
    const Value ok = xb::call_function("MUESTRAEXIST");
    return ok.is_logical() && ok.l();
  }
  const std::string code = var_text("MBODEGA");
  // An empty code is refused with no message.
  if (code.empty()) return false;
  const int n = W().find_alias("bod");
  // When no "bod" table is open, any non-empty code passes.
  if (!n) return true;
  dbf::WorkArea& b = *W().area(n);
  dbf::AreaSelect here(W(), n);
  const uint32_t was = b.recno();
  bool found = false;
  // The loop scans every record from the top, skips deleted ones and compares the trimmed CODBOD
  // with the typed code exactly. The bod record pointer is put back afterwards.
  for (b.go_top(); !b.eof() && !found; b.skip(1))
    found = !b.deleted() && xb::alltrim_text(common::field_value(b, "CODBOD").s()) == code;
  b.go_to(was);
  if (!found) kit::msg_stop("Bodega inexistente", "Atención.....");
  return found;
}

class MovementDialog;
// The constructor sets this pointer and the destructor clears it. ACCBTN3INV does nothing while it
// is null.
MovementDialog* g_open = nullptr;

class MovementDialog {
 public:
  // src_ is bound to the buffer alias found at construction, so WENTSALAJS must have the buffer
  // open first. build() runs before g_open is set.
  MovementDialog(bool& cancel_all, const std::string& title)
      : cancel_all_(cancel_all), dlg_("DLG_ENT_SAL", title), src_(W().find_alias(kMovementBufferAlias)),
        focus_(dlg_) {
    build();
    g_open = this;
  }
  ~MovementDialog() { g_open = nullptr; }

  void run() {
    xb::SetKeyGuard keys;
    xb::set_key(xb::K_F4, xb::native_block([](xb::Args& a) {
      // The key block's third argument names the field being read. Only XPROV_CLI and MNO_PARTE
      // have a lookup; F4 on any other field does nothing.
      const std::string var = a.size() > 2 && a[2].is_str() ? xb::upper_text(a[2].s()) : std::string();
      if (var == "XPROV_CLI") lookup("G3", "XPROV_CLI");
      else if (var == "MNO_PARTE") lookup("G2", "MNO_PARTE");
      return Value();
    }));
    dlg_.on_init([this] {
      show_party();
      show_total();
      // A buffer that already has lines starts on the grid (150), and an empty one starts on the
      // date (102).
      focus_.later(movement_lines() ? 150 : 102);
    });
    dlg_.activate();
  }

  // The line given up, the focus on the grid and its buttons.
  void to_grid() {
    // The line variables are blanked and line mode is closed, so the line fields' `when` clauses
    // refuse entry. editing_ 0 makes the next stored line an append.
    ENCERAVARINV();
    line_active_ = false;
    editing_ = 0;
    dlg_.refresh();
    focus_.later(150);
  }

 private:
  void build() {
    dlg_.default_size(784, 500);
    auto line = [this] { return line_active_; };
    // The document number is shown only, never entered.
    dlg_.get(101, kit::bind_var("XNUMERO")).when([] { return false; });
    dlg_.get(102, kit::bind_var("XFECHA_TRA")).picture("@K 99-99-9999").valid([] {
      return common::RET_DOS(xb::get_var("XFECHA_TRA"));
    });
    const std::string k = kind();
    // Entries label the party "Origen", exits "Destino", and any other kind leaves the label
    // blank.
    dlg_.say(103, k == "EN" ? "Origen" : k == "SA" ? "Destino" : "");
    dlg_.get(104, kit::bind_var("XPROV_CLI")).picture("@!").valid([this] { return valid_party(); });
    dlg_.say(105, "");
    dlg_.say(106, "");
    dlg_.get(107, kit::bind_var("XORDEN_PROD")).picture("@!");
    dlg_.get(108, kit::bind_var("XNPEDIDO")).picture("@!");
    // Each line field can be entered only while a line is open.
    dlg_.get(110, kit::bind_var("MNO_PARTE")).picture("@!").when(line).valid([this] { return valid_item(); });
    dlg_.say(111, "");
    dlg_.get(112, kit::bind_var("MBODEGA")).picture("@!").when(line).valid([] { return valid_warehouse(); });
    dlg_.get(113, kit::bind_var("MCANTIDAD")).picture(kQuantityPicture).when(line).valid([this] {
      return valid_quantity();
    });
    dlg_.get(114, kit::bind_var("MUNIDAD")).when(line);
    // A quantity adjustment is stored with its quantity: no cost to type.
    dlg_.get(115, kit::bind_var("XCOSTO")).picture(kCostPicture).when([this] {
      return line_active_ && !(kind() == "AJ" && xb::var_number("MCANTIDAD") != 0);
    }).valid([this] { return leave_cost(); });

    // The grid shows the buffer's work area through src_.
    grid_ = dlg_.data_grid(150);
    grid_.bind(src_);
    // This helper reads from whichever work area is current, and gives empty text when none is.
    auto current_text = [](const char* name) {
      dbf::WorkArea* a = W().current();
      return a ? common::field_value(*a, name).s() : std::string();
    };
    kit::GridColumn name = kit::computed_column("DESCRIPCION", 22, [current_text] {
      return Value::str(common::BUSNOMIN(current_text("NO_PARTE")));
    });
    name.keep_width = true;
    // Unit cost is COSTO_TOT over CANTIDAD, rounded to 2 decimals, and 0 when the quantity is 0.
    // For example, 250.00 over 4 shows 62.50.
    kit::GridColumn unit_cost = kit::computed_column("CS.UNIT", 13, [] {
      dbf::WorkArea* a = W().current();
      const double q = a ? common::field_value(*a, "CANTIDAD").n() : 0;
      const double t = a ? common::field_value(*a, "COSTO_TOT").n() : 0;
      return Value::num(q == 0 ? 0 : xb::round_decimal(t / q, 2), 17, 2);
    });
    unit_cost.picture = kCostPicture;
    unit_cost.align = kit::Align::Right;
    grid_.column(kit::shown_field_column("NO_PARTE", "CODIGO", 12))
        .column(name)
        .column(kit::shown_field_column("BODEGA", "BD", 3))
        .column(kit::shown_field_column("CANTIDAD", "CANTIDAD", 11, kQuantityPicture))
        .column(kit::computed_column("UNIDAD", 6,
                                     [current_text] { return Value::str(item_unit(current_text("NO_PARTE"))); }))
        .column(unit_cost)
        .column(kit::shown_field_column("COSTO_TOT", "TOTAL", 14, kCostPicture));

    dlg_.say(121, "");
    dlg_.say(130, "Pulse F4 para consultar Cód.Tercero o Artículo");
    dlg_.button(222, "&Incluír", [this] { include(); });
    dlg_.button(223, "&Modificar", [this] { modify(); });
    dlg_.button(224, "&Eliminar", [this] { remove(); });
    // "Terminar" closes only when FINASIENTINV agrees. Otherwise the focus goes back to the grid.
    dlg_.button(225, "&Terminar", [this] {
         if (FINASIENTINV()) close();
         else focus_.later(150);
       }).cancel();
    dlg_.valid([this] { return on_end(); });
  }

  // Looks the item up in DFAINV and reads its UNIDAD, then puts the master's record pointer back.
  // It gives empty text when the master is not open or the item is not found.
  static std::string item_unit(const std::string& code) {
    const int n = W().find_alias("DFAINV");
    const uint32_t record = find_item(code);
    if (!n || !record) return {};
    dbf::WorkArea& m = *W().area(n);
    const uint32_t was = m.recno();
    m.go_to(record);
    const std::string unit = common::field_value(m, "UNIDAD").s();
    m.go_to(was);
    return unit;
  }

  void close() {
    // Setting closing_ lets on_end pass end(1) through without asking FINASIENTINV a second time.
    closing_ = true;
    dlg_.end(1);
  }

  void show_party() {
    const std::string key = var_text("XPROV_CLI");
    // Name and tax number come from the untrimmed XPROV_CLI, and both are blank when no party is
    // typed.
    set_var("XNOMBRE", Value::str(key.empty() ? "" : common::BUSNOMDI(xb::get_var("XPROV_CLI").s())));
    set_var("XNIT", Value::str(key.empty() ? "" : common::BUSNOMNIT(xb::get_var("XPROV_CLI").s())));
    dlg_.item(105).set_text(xb::rtrim_text(var_text("XNOMBRE")));
    dlg_.item(106).set_text(key.empty() ? "" : "Nit: " + xb::rtrim_text(var_text("XNIT")));
  }

  void show_total() { dlg_.item(121).set_text("Total: " + picture_text(xb::get_var("NSUMDOCI"), kTotalPicture)); }

  // Leaving the third party opens the lines.
  bool valid_party() {
    // An empty party first tries the F4 lookup, and is refused only if it is still empty
    // afterwards.
    if (var_text("XPROV_CLI").empty()) lookup("G3", "XPROV_CLI");
    if (var_text("XPROV_CLI").empty()) return false;
    show_party();
    // Only the first time this runs does it open and blank the line. A line already open keeps
    // what was typed.
    if (!line_active_) {
      line_active_ = true;
      editing_ = 0;
      ENCERAVARINV();
    }
    dlg_.refresh();
    return true;
  }

  bool valid_item() {
    // An empty code tries the lookup first, and TVALINV refuses it if it is still empty.
    if (var_text("MNO_PARTE").empty()) lookup("G2", "MNO_PARTE");
    if (!TVALINV()) return false;
    dlg_.item(111).set_text(xb::rtrim_text(var_text("XDESCRIP")));
    dlg_.refresh();
    return true;
  }

  bool valid_quantity() {
    if (!TVALCAN()) return false;
    // A quantity adjustment is stored as soon as its quantity is taken.
    if (kind() == "AJ" && xb::var_number("MCANTIDAD") != 0 && !backwards()) store_line();
    else dlg_.refresh();  // the cost opens or closes with the quantity
    return true;
  }

  static bool backwards() {
    const int key = xb::last_key();
    // Esc counts as backwards here, unlike the quantity check's own test in movement_lines.
    return key == xb::K_UP || key == xb::K_SH_TAB || key == xb::K_ESC;
  }

  // Leaving the cost forwards stores the line.
  bool leave_cost() {
    if (backwards()) return true;
    line_total_from_cost();
    store_line();
    return true;
  }

  void store_line() {
    // When storing fails, the typed line is kept and editing_ is unchanged, so a retry writes to
    // the same record.
    if (!GRABAITEMINV(editing_)) {
      focus_.later(110);
      return;
    }
    // After a store, the next line is new. The grid moves to its bottom to show the line just
    // written, and the shown total picks up its cost.
    editing_ = 0;
    ENCERAVARINV();
    grid_.refresh();
    grid_.go_bottom();
    dlg_.item(111).set_text("");
    dlg_.refresh();
    show_total();
    focus_.later(110);
  }

  void include() {
    // A line cannot be opened with Incluír until a third party is taken, unless lines are already
    // open.
    if (!line_active_ && var_text("XPROV_CLI").empty()) {
      kit::beep();
      return;
    }
    line_active_ = true;
    editing_ = 0;
    ENCERAVARINV();
    dlg_.refresh();
    focus_.later(110);
  }

  dbf::WorkArea& buffer() { return *W().area(W().find_alias(kMovementBufferAlias)); }

  void modify() {
    dbf::WorkArea& b = buffer();
    // A beep answers when the pointer is past the end or the buffer has no live lines.
    if (b.eof() || movement_lines() == 0) {
      kit::beep();
      return;
    }
    // MODIITEMINV loads the record into the line variables and takes its cost out of the total. It
    // returns 0 for a missing or deleted record, and the dialog is then left as it was.
    editing_ = MODIITEMINV(b.recno());
    if (!editing_) return;
    line_active_ = true;
    dlg_.item(111).set_text(xb::rtrim_text(var_text("XDESCRIP")));
    // The total shown now leaves out the line being modified, until it is stored again.
    show_total();
    dlg_.refresh();
    focus_.later(110);
  }

  void remove() {
    dbf::WorkArea& b = buffer();
    // With nothing to delete it returns silently. Otherwise a beep comes before the confirmation.
    if (b.eof() || movement_lines() == 0) return;
    kit::beep();
    if (!ui::confirm_delete_record("Atención....")) return;
    remove_movement_line(b.recno());
    grid_.refresh();
    show_total();
  }

  // Esc and the close box: leave an empty voucher, give up the line being
  // typed, or end the document through its menu.
  bool on_end() {
    if (closing_) return true;
    // Leaving a voucher with no lines sets cancel_all_ and closes the dialog.
    if (movement_lines() == 0) {
      cancel_all_ = true;
      return true;
    }
    // With a line open, the first Esc gives up that line and keeps the dialog open.
    if (line_active_) {
      to_grid();
      return false;
    }
    // Otherwise FINASIENTINV decides whether the dialog closes.
    return FINASIENTINV();
  }

  bool& cancel_all_;
  kit::Dialog dlg_;
  kit::WorkAreaSource src_;
  kit::DataGrid grid_;
  kit::LaterFocus focus_;
  bool line_active_ = false;
  bool closing_ = false;
  // The buffer record being modified, or 0 when the line will be appended.
  uint32_t editing_ = 0;
};

}  // namespace

void WENTSALAJS(bool& cancel_all, const std::string& title) {
  // The buffer becomes the current area before the dialog is built and run.
  W().select(W().find_alias(kMovementBufferAlias));
  MovementDialog dlg(cancel_all, title);
  dlg.run();
}

void ACCBTN3INV() {
  // This works only while a MovementDialog is alive.
  if (g_open) g_open->to_grid();
}

}  // namespace inventory
