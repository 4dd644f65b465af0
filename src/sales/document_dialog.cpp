/*
 * Implements the frame shared by the document dialogs, plus helpers for their grids and named
 * routines. The dialog under construction is stored in g_open, so open_dialog lets outside code
 * (F7, F8) reach the open one. The flags date_left_, line_active_ and closing_ hold the dialog's
 * state, and editing_ holds the line being changed; sync turns them into enabled buttons, grid and
 * annul box, then redraws the totals. Each document's routines are called by name through
 * call_part, and MENUH is set to 1 for the grid or a new line and to 2 for a line being changed.
 * on_end is the dialog's valid check, so every close except the finish's passes through it.
 */
#include "sales/document_dialog.h"

#include <utility>

#include "common/field_reads.h"
#include "common/account_lookups.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "kit/app.h"
#include "kit/msgbox.h"
#include "sales/function_keys.h"
#include "sales/header_checks.h"
#include "sales/line_totals.h"
#include "sales/work_files.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace sales {

namespace {

using xb::Value;

void set_var(const char* name, const Value& v) { common::assign_or_publish(name, v); }

constexpr int kGrid = 140;
constexpr int kAnnulBox = 124;
constexpr int kLineButtons[] = {222, 223, 224, 225};

DocumentDialog* g_open = nullptr;

}  // namespace

// A missing routine shows a stop message and returns logical false, which said_yes reads as a
// refusal, so callers need no separate existence check.
Value call_part(const char* name) {
  if (!xb::function_exists(name)) {
    kit::msg_stop(std::string("Opción no disponible: ") + name, "Atención.....");
    return Value::logical(false);
  }
  return xb::call_function(name);
}

// Only a logical true counts; a numeric or nil result from a routine is taken as no.
bool said_yes(const Value& v) { return v.is_logical() && v.l(); }

std::string picture_text(const Value& v, const char* picture) {
  // TRANSFORM pads to the picture's width; trimming lets prefixes such as "IVA: " sit right
  // against the figure.
  return xb::alltrim_text(xb::call_function("TRANSFORM", {v, Value::str(picture)}).s());
}

bool run_pending_picker(const std::function<bool(bool& left)>& pick, bool& leave) {
  // Leaving is tested before `again`, so a picker that sets `left`, or a set LCANCTODO, ends the
  // option even when it asked to be run again.
  for (;;) {
    bool left = false;
    const bool again = pick(left);
    if (left || xb::var_flag("LCANCTODO")) {
      leave = true;
      return false;
    }
    if (!again) return true;
  }
}

std::string work_line_text(const char* field) {
  dbf::WorkArea* b = work_lines();
  return b ? common::field_text(*b, field) : std::string();
}

double work_line_figure(const char* field) {
  dbf::WorkArea* b = work_lines();
  return b ? line_number(*b, field) : 0.0;
}

kit::GridColumn figure_column(const char* heading, int width, const char* picture, std::function<double()> of) {
  // Figures reach the grid as numbers of width 17 with 2 decimals; the column's picture then
  // formats them.
  kit::GridColumn c = kit::computed_column(heading, width, [of = std::move(of)] { return Value::num(of(), 17, 2); });
  c.picture = picture;
  c.align = kit::Align::Right;
  return c;
}

kit::GridColumn item_name_column(std::function<bool()> free_text) {
  // `free_text` is asked per row as the grid draws, so each line decides whether BUSNOMIN looks up
  // its NO_PARTE.
  kit::GridColumn name = kit::computed_column("DESCRIPCION", 24, [free_text = std::move(free_text)] {
    return Value::str(free_text() ? "" : common::BUSNOMIN(work_line_text("NO_PARTE")));
  });
  name.keep_width = true;
  return name;
}

DocumentDialog::DocumentDialog(bool& leave, DocumentDialogParts parts)
    : leave_(leave),
      parts_(std::move(parts)),
      dlg_(parts_.resource, parts_.title),
      src_(dbf::workareas().find_alias(kBufferAlias)),
      focus_(dlg_) {
  // With MODIFICA set the date counts as already left: header, grid and buttons open at once and
  // the first focus goes to the grid rather than the date (101).
  date_left_ = xb::var_flag("MODIFICA");
  // The last dialog constructed wins; the destructor clears g_open only while it still points to
  // this one.
  g_open = this;
}

DocumentDialog::~DocumentDialog() {
  if (g_open == this) g_open = nullptr;
}

DocumentDialog* DocumentDialog::open_dialog() { return g_open; }

void DocumentDialog::lines_changed() {
  grid_.refresh();
  grid_.go_bottom();
  recompute_totals();
  sync();
}

void DocumentDialog::run() {
  // The init handler runs once the window exists; focus_.later defers the focus move until then.
  dlg_.on_init([this] {
    show_names();
    sync();
    focus_.later(date_left_ ? kGrid : 101);
  });
  dlg_.activate();
  // closing_ is set only by finish, so any other end (Esc, close box) sets leave_ and the caller
  // does not reopen the dialog.
  if (!closing_) leave_ = true;
}

void DocumentDialog::to_grid() {
  (void)call_part(parts_.clear_line);
  line_active_ = false;
  editing_ = 0;
  set_var("MENUH", Value::integer(1));
  dlg_.item(parts_.description_label).set_text("");
  sync();
  focus_.later(kGrid);
}

void DocumentDialog::add_buttons(std::function<void()> key_list) {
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
  dlg_.bitmap_button(232, "Teclas", "Teclas Auxiliares", std::move(key_list)).set_tooltip("Teclas Auxiliares");
  // on_end is the dialog's valid check: false keeps the dialog open.
  dlg_.valid([this] { return on_end(); });
}

void DocumentDialog::add_annul_box() {
  has_annul_box_ = true;
  // annul runs on each change of the box, and overwrites the bound LANULAFAC with what ANULAFAC
  // returns.
  dlg_.check(kAnnulBox, "Anular documento", kit::bind_var("LANULAFAC")).on_change([this] { annul(); });
}

void DocumentDialog::add_grid() {
  grid_ = dlg_.data_grid(kGrid);
  grid_.bind(src_);
}

bool DocumentDialog::leave_date() {
  if (!check_date()) return false;
  // Esc passes the date check but opens nothing.
  if (xb::last_key() == xb::K_ESC) return true;
  // Only the first leave moves the focus to 104; later leaves keep wherever the user went.
  if (!date_left_) {
    date_left_ = true;
    sync();
    focus_.later(104);
  }
  return true;
}

bool DocumentDialog::leave_item() {
  // On refusal the focus stays in the item field and the description label is left as it was.
  if (!said_yes(call_part(parts_.item_check))) return false;
  dlg_.item(parts_.description_label).set_text(xb::rtrim_text(xb::var_text("XDESCRIP")));
  dlg_.refresh();
  return true;
}

bool DocumentDialog::backwards() {
  const int key = xb::last_key();
  return key == xb::K_UP || key == xb::K_SH_TAB || key == xb::K_ESC;
}

void DocumentDialog::line_saved() {
  editing_ = 0;
  set_var("MENUH", Value::integer(1));
  grid_.refresh();
  grid_.go_bottom();
  dlg_.item(parts_.description_label).set_text("");
  sync();
  focus_.later(parts_.first_line_field);
}

void DocumentDialog::edit_line(uint32_t record) {
  editing_ = record;
  line_active_ = true;
  set_var("MENUH", Value::integer(2));
  dlg_.item(parts_.description_label).set_text(xb::rtrim_text(xb::var_text("XDESCRIP")));
  sync();
  focus_.later(parts_.first_line_field);
}

void DocumentDialog::sync() {
  // Line buttons need the header opened and no line being typed; the grid and the annul box need
  // only the header.
  for (int id : kLineButtons) dlg_.item(id).enable(date_left_ && !line_active_);
  dlg_.item(kGrid).enable(date_left_);
  if (has_annul_box_) dlg_.item(kAnnulBox).enable(date_left_);
  dlg_.refresh();
  show_totals();
}

// The result is ignored; show_totals reads NSUMDOCI, NSUMIVAT and NSUMGTOT.
void DocumentDialog::recompute_totals() { (void)total_work_lines(parts_.amount_field, vat_mode()); }

char DocumentDialog::vat_mode() const { return parts_.vat_mode ? parts_.vat_mode() : '1'; }

void DocumentDialog::show_totals() {
  constexpr const char* kAmount = "99,999,999,999.99";
  // For 12 lines the trimmed picture "999" gives "# Items: 12".
  dlg_.item(157).set_text("# Items: " + picture_text(Value::integer(count_work_lines()), "999"));
  dlg_.item(parts_.totals_labels[0]).set_text(picture_text(xb::get_var("NSUMDOCI"), kAmount));
  dlg_.item(parts_.totals_labels[1]).set_text("IVA: " + picture_text(xb::get_var("NSUMIVAT"), kAmount));
  dlg_.item(parts_.totals_labels[2]).set_text("Total: " + picture_text(xb::get_var("NSUMGTOT"), kAmount));
}

void DocumentDialog::bind_keys() { PUTLASFTECL(); }

void DocumentDialog::include() {
  line_active_ = true;
  editing_ = 0;
  set_var("MENUH", Value::integer(1));
  (void)call_part(parts_.clear_line);
  sync();
  focus_.later(parts_.first_line_field);
}

void DocumentDialog::remove() {
  dbf::WorkArea* b = work_lines();
  // The record number is read before the delete moves the table; 0 when no work table is open.
  const uint32_t line = b ? b->recno() : 0;
  if (!delete_work_line(&grid_, parts_.tied_lines, parts_.amount_field, vat_mode())) return;
  line_removed(line);
  grid_.refresh();
  show_totals();
}

void DocumentDialog::annul() {
  // annulling_ stops a nested call while ANULAFAC, the refresh or the totals run.
  if (annulling_) return;
  annulling_ = true;
  const Value shown = xb::call_function("ANULAFAC", {Value::logical(xb::var_flag("LANULAFAC"))});
  set_var("LANULAFAC", Value::logical(said_yes(shown)));
  grid_.refresh();
  recompute_totals();
  sync();
  annulling_ = false;
}

void DocumentDialog::finish() {
  if (!ready_to_finish()) return;
  header_to_document();
  const Value close = call_part(parts_.finish);
  // A set LCANCTODO forces leaving the option even when the finish answered no.
  if (xb::var_flag("LCANCTODO")) leave_ = true;
  if (said_yes(close) || leave_) {
    closing_ = true;
    dlg_.end(1);
    return;
  }
  bind_keys();
  date_left_ = true;
  // A retake reopens as after the date: the header open, focus in the line fields when
  // retake_into_line is set, otherwise on the grid.
  line_active_ = parts_.retake_into_line;
  grid_.refresh();
  recompute_totals();
  sync();
  focus_.later(line_active_ ? parts_.first_line_field : kGrid);
}

bool DocumentDialog::on_end() {
  if (closing_) return true;
  // Esc while typing a line only gives the line up; the dialog stays.
  if (line_active_) {
    to_grid();
    return false;
  }
  // An empty document closes and leaves the option; one with lines keeps the dialog, focus on the
  // grid, until "Terminar".
  if (count_work_lines() == 0) {
    leave_ = true;
    return true;
  }
  focus_.later(kGrid);
  return false;
}

}  // namespace sales
