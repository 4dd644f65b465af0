/*
 * Shows a tick list of pending vouchers or documents in a dialog and returns the keys the user
 * ticked, in tick order, with whether the accepting button closed it. In modes without `group` the
 * list runs directly over the caller's table and the ticks live only in `OpenList::keys`.
 * Otherwise pick_pending first collapses that table into TEMPDT.DBF, one row per run of equal keys
 * with amounts summed in cents, opens it under TEMPO, and mirrors each tick in its SEL field.
 * While a dialog is open, `g_open` points at its list so the by-name MARCATODOS and MARCTRNSF
 * entry points act on it. tell_scripts and SELEDOCUM1_for_scripts then publish the answer as
 * script variables.
 */
#include "accounting/posting_picker.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "accounting/cents.h"
#include "accounting/picker_modes.h"
#include "accounting/work_files.h"
#include "common/company_table.h"
#include "common/failure_report.h"
#include "common/variables.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/data_grid.h"
#include "kit/msgbox.h"
#include "kit/work_area_source.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace accounting {

namespace {

using xb::Value;

// Alias under which pick_pending opens the grouped work copy; the dialog then runs over that area.
constexpr const char* kWork = "TEMPO";
constexpr const char* kTitle = "Atención.....";

dbf::WorkAreas& W() { return dbf::workareas(); }

// The tick list on screen: its mode, its grid and what is ticked, in the
// order ticked. MARCATODOS and MARCTRNSF, called by name from the scripts
// run while it is open, act on it. Set for the life of one list.
struct OpenList {
  const PickerMode& mode;
  kit::DataGrid& grid;
  // Tick order is kept because the answer and LA_LISTA report keys in that order; lookups are
  // linear searches over this vector.
  std::vector<std::string> keys;
};
// Null whenever no tick list is on screen; the script entry points test it before acting.
OpenList* g_open = nullptr;

class OpenListScope {
 public:
  // The previous pointer is saved so a list opened while another is showing hands control back to
  // the outer one on exit, including when an exception unwinds the dialog.
  explicit OpenListScope(OpenList& list) : saved_(g_open) { g_open = &list; }
  ~OpenListScope() { g_open = saved_; }
  OpenListScope(const OpenListScope&) = delete;
  OpenListScope& operator=(const OpenListScope&) = delete;

 private:
  OpenList* saved_;
};

// The key expression is evaluated in whichever work area is selected, not in a passed area, so
// callers must have the list's area selected.
std::string row_key(const PickerMode& m) { return xb::eval(m.key).s(); }

bool is_ticked(const OpenList& list, const std::string& key) {
  return std::find(list.keys.begin(), list.keys.end(), key) != list.keys.end();
}

// Group modes read the row's own SEL field; in-place modes look the row's key up in the list.
bool row_marked(const OpenList& list, dbf::WorkArea& a) {
  if (list.mode.group) return common::field_value(a, "SEL").l();
  return is_ticked(list, row_key(list.mode));
}

void set_mark(const PickerMode& m, dbf::WorkArea& a, bool on) {
  if (!m.group) return;  // rows ticked in place carry no mark of their own
  // Committed at once so the grid, which reads SEL for the mark column, shows the new state on
  // refresh.
  common::put_field(a, "SEL", Value::logical(on));
  a.commit();
}

// The chosen inventory documents with their dates, sorted by date, for the
// scripts (ALASFEC).
void sort_dates(dbf::WorkArea& a, const std::vector<std::string>& keys) {
  // Rows are collected in table order and stable_sort keeps that order among documents sharing a
  // date; each key comes from TIPO+NUMERO evaluated in the selected area.
  std::vector<std::pair<int32_t, std::string>> rows;
  const uint32_t here = a.recno();
  for (a.go_top(); !a.eof(); a.skip(1)) {
    const std::string k = xb::eval("TIPO+NUMERO").s();
    if (std::find(keys.begin(), keys.end(), k) != keys.end())
      rows.emplace_back(common::field_value(a, "FECHA_TRA").d(), k);
  }
  // The record pointer is put back so the grid's current row does not move.
  a.go_to(here);
  std::stable_sort(rows.begin(), rows.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<Value> list;
  for (const auto& [d, k] : rows) list.push_back(Value::array({Value::str(k), Value::date(d)}));
  common::assign_or_publish("ALASFEC", Value::array(std::move(list)));
}

// A voucher whose lines do not sum to 0 cannot be taken.
bool balanced(dbf::WorkArea& a) {
  // A MONTO that cannot be turned into cents gives no value and counts as unbalanced; 0.10 + 0.20
  // - 0.30 summed as 10 + 20 - 30 cents gives exactly 0.
  const auto c = to_cents(common::field_value(a, "MONTO"));
  return c && *c == 0;
}

// Why an unbalanced voucher cannot be taken: its key and difference.
std::string unbalanced_reason(const PickerMode& m, dbf::WorkArea& a) {
  // The difference is shown as its absolute value, so a sum of -1234 cents and one of 1234 cents
  // read the same.
  const Cents sum = to_cents(common::field_value(a, "MONTO")).value_or(0);
  return "El asiento " + xb::rtrim_text(row_key(m)) + " no cuadra: sus débitos y créditos difieren en " +
         cents_text(sum < 0 ? -sum : sum) + ".";
}

// Flips the current row's mark and its key in the list; false (nothing
// changed) for an unbalanced voucher.
bool toggle_row(OpenList& list, dbf::WorkArea& a, bool warn) {
  const PickerMode& m = list.mode;
  // In voucher modes an unbalanced row can be neither ticked nor unticked; the warning is skipped
  // when called from mark-all or transfer pairing.
  if (m.vouchers && !balanced(a)) {
    if (warn) kit::msg_alert("Documento no se puede contabilizar\n" + unbalanced_reason(m, a), kTitle);
    return false;
  }
  const std::string k = row_key(m);
  const auto it = std::find(list.keys.begin(), list.keys.end(), k);
  // Absent means tick it, appended last; present means untick it, erased so the others keep their
  // relative order.
  const bool now = it == list.keys.end();
  if (now) list.keys.push_back(k);
  else list.keys.erase(it);
  // The SEL field follows the list so both views of the tick agree.
  set_mark(m, a, now);
  return true;
}

// A script may call the picker with no table selected: that is its error,
// told as any other, never a null dereference.
dbf::WorkArea& current() {
  dbf::WorkArea* a = W().current();
  // Raised through the script error path so the calling script sees an ordinary runtime error.
  if (!a) xb::throw_error(xb::EG_NOTABLE, "No hay tabla abierta para la lista de documentos", "PACONTABIL");
  return *a;
}

// Declared ahead because choose_row and the dialogs refer to them before their definitions.
void mark_all(OpenList& list);
bool pair_transfer(OpenList& list, const std::string& alias);

// Ticks or unticks the row the user chose, and its transfer counterpart.
void choose_row(OpenList& list) {
  dbf::WorkArea& a = current();
  // At end of file there is no row to toggle, as with an empty table.
  if (a.eof()) return;
  if (!toggle_row(list, a, true)) return;
  // Pairing runs only after a successful toggle, so the counterpart copies the new state.
  if (list.mode.transfers) pair_transfer(list, a.alias());
  list.grid.refresh();
}

std::string cell_text(const PickerColumn& c) {
  const Value v = xb::eval(c.expression);
  if (c.amount) {
    // Amounts up to 9,999,999.99 in magnitude use the first picture and larger ones the wider
    // picture; other dates and numbers use TRANSFORM with an empty picture, strings pass through
    // and any other type shows blank.
    const bool fits = std::fabs(v.n()) <= 9999999.99;
    Value r = xb::call_function("TRANSFORM", {v, Value::str(fits ? "@( 99,999,999.99" : "@( 99999999999.99")});
    return r.s();
  }
  if (v.is_date() || v.is_num()) return xb::call_function("TRANSFORM", {v, Value::str("")}).s();
  return v.is_str() ? v.s() : std::string();
}

kit::GridColumn mark_column(const OpenList& list) {
  kit::GridColumn c;
  c.heading = "Sel";
  c.width = 3;
  c.align = kit::Align::Center;
  c.bitmap = true;
  // Captures the list by reference, so the column is valid only while the list lives, which is the
  // life of the dialog; the returned names choose the mark bitmap.
  c.data = [&list] { return Value::str(row_marked(list, current()) ? "Selec" : "Vacio"); };
  return c;
}

// Builds TEMPDT.DBF from the caller's table (its order and filter): one row
// per key, amounts summed in cents through TEMPDT2.DBF. False when the
// files cannot be made (said to the user).
bool build_work_copy(const PickerMode& m, dbf::WorkArea& src) {
  // Both files are rebuilt from scratch: the totals file has the source's fields, the work file
  // the same plus a logical SEL; a creation failure is reported with EG_CREATE and returns false.
  const std::string work = terminal_file("TEMPDT.DBF");
  const std::string totals = terminal_file("TEMPDT2.DBF");
  std::vector<dbf::FieldDesc> fields = src.fields();
  try {
    remove_work_table(work);
    remove_work_table(totals);
    dbf::Table::create(totals, fields);
    fields.push_back({"SEL", 'L', 1, 0, 0});
    dbf::Table::create(work, fields);
  } catch (const std::exception& e) {
    common::report_failure("DBCREATE", std::string("No se pudo crear el archivo de trabajo ") + work + ".\n" + e.what(),
                           xb::EG_CREATE);
    return false;
  }
  // One output row: the field values of the first source row of a run of equal keys, its summed
  // amount in cents, and whether that sum failed.
  struct Group {
    std::vector<Value> values;
    Cents amount = 0;
    bool overflow = false;
  };
  std::vector<Group> groups;
  std::string last;
  const int monto = src.field_index("MONTO");
  {
    // Keeps src selected for the scan because row_key evaluates in the selected area.
    dbf::AreaSelect here(W(), src.number());
    const uint32_t at = src.recno();
    for (src.go_top(); !src.eof(); src.skip(1)) {
      const std::string k = row_key(m);
      // Only consecutive rows with equal keys merge, so keys A, A, B, A give three groups; the
      // source order must bring equal keys together to get one row per key.
      if (groups.empty() || k != last) {
        Group g;
        for (size_t i = 0; i < src.fields().size(); ++i) g.values.push_back(src.get(static_cast<int>(i)));
        groups.push_back(std::move(g));
        last = k;
      }
      // With no MONTO field, or without `sum_amount`, each row keeps the first source row's values
      // unchanged.
      if (m.sum_amount && monto >= 0) {
        Group& g = groups.back();
        const auto c = to_cents(src.get(monto));
        // An unconvertible line or a sum past the cents range marks the group overflowed; later
        // lines cannot clear that flag.
        const auto s = c ? add_cents(g.amount, *c) : std::nullopt;
        if (s) g.amount = *s;
        else g.overflow = true;
      }
    }
    src.go_to(at);
  }
  const int previous = W().selected();
  auto copy_into = [&](const std::string& file, const std::vector<Group>& rows) {
    W().select(0);
    dbf::WorkArea& t = W().open(file, "TEMPDT_W", {true, false, false});
    for (const auto& g : rows) {
      common::append_record(t);
      for (size_t i = 0; i < g.values.size(); ++i) t.put(static_cast<int>(i), g.values[i]);
      if (m.sum_amount && monto >= 0)
        // An overflowing sum shows as unbalanced: such a voucher never ticks.
        t.put(monto, g.overflow ? Value::num(0.01, 18, 2) : cents_value(g.amount));
      // Only the work file has SEL, and every row starts unticked.
      if (file == work) t.put(t.field_index("SEL"), Value::logical(false));
      t.commit();
    }
    t.unlock_all();
    W().close(t.number());
  };
  // Both files receive the same groups; the totals file is written first.
  copy_into(totals, groups);
  copy_into(work, groups);
  // The caller's selection is restored after the temporary opens and closes.
  W().select(previous);
  return true;
}

// Shows the tick list of `m` over the selected area (TEMPO, or the
// caller's table in the modes that tick it in place) and returns the answer.
PickerAnswer PACONTABIL_for(const PickerMode& m) {
  dbf::WorkArea& a = current();
  kit::WorkAreaSource src(a.number());
  // The take mode has a fixed title; the others show the area's alias and the mode's area name.
  kit::Dialog dlg("PACONTABIL", m.take ? std::string("Pedidos Pendientes") : a.alias() + " - " + m.shown_area());
  dlg.default_size(520, 510);
  const std::string hint = m.purge  ? std::string(15, ' ') + "DobleClick o Enter para seleccionar documentos"
                           : m.take ? "DobleClick o Enter para seleccionar las líneas que desea tomar"
                                    : "DobleClick o Enter para seleccionar Documentos que desea contabilizar";
  dlg.say(101, m.title).center().place(12, 8, 496, 22);
  dlg.say(102, hint).place(12, 34, 496, 20);
  kit::DataGrid grid = dlg.data_grid(150);
  // The list and its scope exist before any column or handler is bound, since those capture it by
  // reference.
  OpenList list{m, grid, {}};
  OpenListScope open(list);
  grid.place(12, 58, 496, 390);
  grid.bind(src).column(mark_column(list));
  for (const auto& c : m.columns) {
    kit::GridColumn g;
    g.heading = c.heading;
    // A column is never narrower than its heading.
    g.width = std::max<int>(c.width, static_cast<int>(c.heading.size()));
    if (c.amount) g.align = kit::Align::Right;
    // `c` is referenced inside `m.columns`, which outlives the dialog because activate returns
    // before this function does.
    g.data = [&c] { return Value::str(cell_text(c)); };
    grid.column(g);
  }
  grid.on_enter([&] { choose_row(list); }).on_double_click([&] { choose_row(list); });
  if (m.at_bank_card)
    if (const uint32_t start = bank_start_record(a)) dlg.on_init([&grid, start] { grid.show_row(start); });
  bool by_button = false, confirmed = false;
  // Accept ends with code 2 and cancel with 0; the answer comes from `confirmed`, which both
  // buttons set.
  auto finish = [&](bool accepted) {
    confirmed = accepted;
    by_button = true;
    dlg.end(accepted ? 2 : 0);
  };
  dlg.button(201, "&Sel/Des todos", [&] { mark_all(list); }).place(12, 462, 130, 32);
  kit::Button post = dlg.button(202, m.purge ? "&Eliminar" : m.take ? "&Aceptar" : "C&ontabilizar", [&] { finish(true); });
  post.place(195, 462, 130, 32);
  post.set_tooltip(m.purge  ? "Elimina Documentos Seleccionados"
                   : m.take ? "Toma las líneas seleccionadas"
                            : "Contabiliza Documentos seleccionados");
  kit::Button cancel = dlg.button(203, "Ca&ncelar", [&] { finish(false); }).cancel();
  cancel.place(378, 462, 130, 32);
  cancel.set_tooltip(m.purge || m.take ? "Cancela selección" : "Cancela contabilización");
  // Only the buttons close it: the caller must hear an answer.
  dlg.valid([&] { return by_button; });
  dlg.activate();
  // The keys are moved out; the list is not used after the dialog closes.
  return {confirmed, std::move(list.keys)};
}

// The mode's source area, selected.
dbf::WorkArea* source_area(const PickerMode& m) {
  // An empty source means the already selected area; a result of 0 means no area was found.
  const int n = m.source.empty() ? W().selected() : W().find_alias(m.source);
  if (!n) return nullptr;
  W().select(n);
  return W().area(n);
}

// Ticks every row, or unticks them all when any is ticked.
void mark_all(OpenList& list) {
  const PickerMode& m = list.mode;
  dbf::WorkArea& a = current();
  const uint32_t here = a.recno();
  bool any = false;
  // The scan stops at the first ticked row, since one is enough to choose unticking.
  for (a.go_top(); !a.eof() && !any; a.skip(1)) any = row_marked(list, a);
  if (any) {
    // Clears SEL on every row, which does nothing in in-place modes, and empties the list; with
    // three rows and one ticked, all end unticked.
    for (a.go_top(); !a.eof(); a.skip(1)) set_mark(m, a, false);
    list.keys.clear();
  } else {
    for (a.go_top(); !a.eof(); a.skip(1))
      if (!row_marked(list, a)) toggle_row(list, a, false);
    // ALASFEC is rebuilt only after ticking all, and only in transfer mode.
    if (m.transfers) sort_dates(a, list.keys);
  }
  a.go_to(here);
  list.grid.refresh();
}

// The counterpart of the current row's transfer in `alias`, ticked to the
// row's new state; false when it is missing (after the warning).
bool pair_transfer(OpenList& list, const std::string& alias) {
  const int n = W().find_alias(alias);
  // An alias that is not open returns false without a warning.
  if (!n) return false;
  dbf::AreaSelect here_area(W(), n);
  dbf::WorkArea& a = *W().area(n);
  if (a.eof()) return false;
  const int trnsf = a.field_index("TRNSF");
  // A row that is not a transfer, or a table without TRNSF, only refreshes ALASFEC and counts as
  // success.
  if (trnsf < 0 || !a.get(trnsf).l()) {
    sort_dates(a, list.keys);
    return true;
  }
  const uint32_t here = a.recno();
  const std::string tipo = common::field_value(a, "TIPO").s();
  // EN pairs with SA and SA with EN; any other type leaves `other` empty so no row matches and the
  // warning follows.
  const std::string other = tipo == "EN" ? "SA" : tipo == "SA" ? "EN" : "";
  const std::string numero = common::field_value(a, "NUMERO").s();
  const int32_t fecha = common::field_value(a, "FECHA").d();
  const std::string hora = common::field_value(a, "HORA").s();
  // The state the current row already has after its own toggle, which the counterpart must copy.
  const bool on = row_marked(list, a);
  uint32_t pair = 0;
  // Takes the first row of the opposite type with the same NUMERO, FECHA and HORA.
  for (a.go_top(); !a.eof() && !pair; a.skip(1))
    if (!other.empty() && common::field_value(a, "TIPO").s() == other &&
        common::field_value(a, "NUMERO").s() == numero && common::field_value(a, "FECHA").d() == fecha &&
        common::field_value(a, "HORA").s() == hora)
      pair = a.recno();
  bool ok = pair != 0;
  if (ok) {
    a.go_to(pair);
    // Toggled only when its state differs, so repeated calls leave both halves matching instead of
    // flipping them.
    if (row_marked(list, a) != on) toggle_row(list, a, false);
  }
  a.go_to(here);
  sort_dates(a, list.keys);
  list.grid.refresh();
  if (!ok)
    kit::msg_alert("Hay irregularidades en el pendiente.\nFalta Contrapartida de la Transferencia a contabilizar",
                   kTitle);
  return ok;
}

}  // namespace

void tell_scripts(const PickerAnswer& answer) {
  std::string list;
  // Keys are joined with no separator; MODO repeats the accept (2) and cancel (0) end codes.
  for (const auto& k : answer.keys) list += k;
  common::assign_or_publish("MODO", Value::integer(answer.confirmed ? 2 : 0));
  common::assign_or_publish("LCANCSELE", Value::logical(!answer.confirmed));
  common::assign_or_publish("LA_LISTA", Value::str(list));
  common::assign_or_publish("N_OBJ", Value::integer(static_cast<long long>(answer.keys.size())));
}

PickerAnswer pick_pending(const PickerMode& m) {
  // Saved so every return path, including failures, restores the caller's selection.
  const int previous = W().selected();
  dbf::WorkArea* src = source_area(m);
  if (!src) {
    common::report_failure("VENTAMAN", "No está abierta la tabla de pendientes " + m.source + ".", xb::EG_NOTABLE);
    W().select(previous);
    return {};
  }
  // In-place modes show the source table itself and need no work copy.
  if (!m.group) {
    PickerAnswer answer = PACONTABIL_for(m);
    W().select(previous);
    return answer;
  }
  if (!build_work_copy(m, *src)) {
    W().select(previous);
    return {};
  }
  PickerAnswer answer;
  {
    W().select(0);
    // The work copy is opened under TEMPO at its first row and closed before both files are
    // removed.
    dbf::WorkArea& t = W().open(terminal_file("TEMPDT.DBF"), kWork, {true, false, false});
    t.go_top();
    answer = PACONTABIL_for(m);
    W().close(t.number());
  }
  remove_work_table(terminal_file("TEMPDT.DBF"));
  remove_work_table(terminal_file("TEMPDT2.DBF"));
  W().select(previous);
  return answer;
}

// The same routine as VENTAMAN under another name.
void MANAUTO() { VENTAMAN(); }

void VENTAMAN() { tell_scripts(pick_pending(picker_mode())); }

// Runs over the currently selected area and does not change the selection afterwards.
void PACONTABIL() { tell_scripts(PACONTABIL_for(picker_mode())); }

PickerAnswer SELEDOCUM1(const std::string& title, const xb::Value& columns) {
  dbf::WorkArea& a = current();
  PickerMode m;
  // Keying by record number makes each row its own key; with `group` false the ticks live only in
  // the list.
  m.key = "STR(RECNO(),10)";
  m.group = false;
  kit::WorkAreaSource src(a.number());
  kit::Dialog dlg("SELEDOCUM1", title);
  dlg.default_size(520, 470);
  dlg.say(102, "DobleClick o Enter para seleccionar Documentos").place(12, 8, 496, 20);
  kit::DataGrid grid = dlg.data_grid(150);
  OpenList list{m, grid, {}};
  OpenListScope open(list);
  grid.place(12, 32, 496, 380);
  grid.bind(src).column(mark_column(list));
  // Rows with fewer than two items are skipped; the heading is item 1, the expression item 2, the
  // picture item 4, the width item 5 (0 when absent) and a closure item 6, which wins over the
  // expression; with neither the cell is an empty value.
  if (columns.is_array()) {
    for (const Value& row : columns.a()->items) {
      if (!row.is_array() || row.a()->items.size() < 2) continue;
      const auto& r = row.a()->items;
      kit::GridColumn g;
      g.heading = r[0].is_str() ? r[0].s() : std::string();
      g.picture = r.size() > 3 && r[3].is_str() ? r[3].s() : std::string();
      g.width = r.size() > 4 && r[4].is_num() ? static_cast<int>(r[4].n()) : 0;
      const Value block = r.size() > 5 && r[5].is_block() ? r[5] : Value();
      const std::string expr = r[1].is_str() ? r[1].s() : std::string();
      g.data = [block, expr]() mutable {
        if (block.is_block()) {
          xb::Args none;
          return block.b()->call(none);
        }
        return expr.empty() ? Value() : xb::eval(expr);
      };
      grid.column(g);
    }
  }
  grid.on_enter([&] { choose_row(list); }).on_double_click([&] { choose_row(list); });
  bool confirmed = false, by_button = false;
  kit::Button all = dlg.button(201, "&Sel/Des todos", [&] { mark_all(list); });
  all.place(12, 424, 150, 30);
  all.set_tooltip("Selecciona / DeSelecciona todos los Documentos");
  kit::Button accept = dlg.button(202, "&Aceptar", [&] {
    confirmed = by_button = true;
    // Ends with code 1, unlike PACONTABIL_for; the answer still comes from `confirmed`.
    dlg.end(1);
  });
  accept.place(186, 424, 150, 30);
  accept.set_tooltip("Procesar Documentos seleccionados");
  kit::Button cancel = dlg.button(203, "&Cancelar", [&] {
                         by_button = true;
                         dlg.end(0);
                       }).cancel();
  cancel.place(358, 424, 150, 30);
  cancel.set_tooltip("Cancelar proceso");
  dlg.valid([&] { return by_button; });
  dlg.activate();
  return {confirmed, std::move(list.keys)};
}

bool SELEDOCUM1_for_scripts(const std::string& title) {
  // The columns come from the script variable B_M.
  const PickerAnswer answer = SELEDOCUM1(title, xb::get_var("B_M"));
  std::string keys;
  for (const auto& k : answer.keys) keys += k;
  common::assign_or_publish("LCANCSELE", Value::logical(!answer.confirmed));
  common::assign_or_publish("LA_LISTA", Value::str(keys));
  common::assign_or_publish("N_OBJ", Value::integer(static_cast<long long>(answer.keys.size())));
  return answer.confirmed;
}

// Returns false when no tick list is on screen.
bool mark_all_on_screen() {
  if (!g_open) return false;
  mark_all(*g_open);
  return true;
}

bool transfer_check_on_screen(const std::string& alias) { return g_open && pair_transfer(*g_open, alias); }

}  // namespace accounting
