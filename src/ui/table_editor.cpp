/*
 * Script-callable table editors over a work area. MIBROWSEG shows every field in an editable grid
 * with new, modify, delete and print buttons. BROWSEFW does much the same, but a caller may
 * replace its buttons with code blocks. MIDBU asks for a file, checks that it may be edited, opens
 * it with its index bags under the alias Tempor and hands it to MIBROWSEG. EDITCELL, RECMODIFY and
 * RECDELETE take the grid's script object and find the area through its DataGridLease state. Each
 * write repositions, reuses a lock already held on the record or file or else takes the record
 * lock, writes, commits, and releases only a lock it took itself.
 */
#include "ui/table_editor.h"

#include <algorithm>
#include <filesystem>

#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/app.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "kit/work_area_source.h"
#include "runner/dbuse.h"
#include "ui/alert.h"
#include "ui/expression_column.h"
#include "ui/data_grid_object.h"
#include "ui/oem.h"
#include "ui/option_rights.h"
#include "ui/registration.h"
#include "ui/security_tables.h"
#include "ui/table_bags.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace ui {

namespace {

using xb::Value;

constexpr const char* kNotAvailable = "Fichero no disponible";

dbf::WorkArea* area_of(const Value& grid) {
  const DataGridLease::State* state = grid_state_of(grid);
  // A grid without state, or with area 0, falls back to the current area.
  const int n = state ? state->area : 0;
  return n ? dbf::workareas().area(n) : dbf::workareas().current();
}

// Appends a blank record and leaves it unlocked; its record number, 0 when
// the table would not take one.
uint64_t append_blank_row(int area) {
  dbf::WorkArea* a = dbf::workareas().area(area);
  if (!a) return 0;
  dbf::AreaSelect here(dbf::workareas(), area);
  // On failure the user is told and 0 is returned; MIBROWSEG's add treats 0 as nothing added and
  // leaves the grid where it was.
  if (!a->append_blank()) {
    kit::msg_alert(kNotAvailable);
    return 0;
  }
  const uint32_t rec = a->recno();
  a->commit();
  // The new row is unlocked at once, so later edits lock it again through the usual held-or-lock
  // step.
  a->unlock_record(rec);
  return rec;
}

// Every field of the area as an editable column (numbers right-aligned).
void add_field_columns(kit::DataGrid& grid, dbf::WorkArea& a) {
  for (const auto& f : a.fields()) {
    kit::GridColumn c = kit::field_column(f.name);
    if (f.type == 'N') c.align = kit::Align::Right;
    // The width is the larger of the name's length and the field width capped at 40, or 20 for
    // memos. A 10-wide N field named IMPORTE gets 10; a 60-wide C field named NOMBRE gets 40.
    c.width = std::max<int>(static_cast<int>(f.name.size()), f.type == 'M' ? 20 : std::min(f.width, 40));
    grid.column(std::move(c));
  }
}

}  // namespace

namespace {

// A memo field is edited in a text box of its own, written under the
// record's lock when accepted.
bool edit_memo(dbf::WorkArea& a, int field, kit::DataGrid& g) {
  dbf::AreaSelect here(dbf::workareas(), a.number());
  // The record number is kept so that, after the modal dialog, go_to writes back to this record
  // whatever the area's position has become.
  const uint32_t rec = a.recno();
  Value text = a.get(field);
  if (!text.is_str()) text = Value::str("");
  kit::Dialog dlg("MEMOEDIT", a.fields()[static_cast<size_t>(field)].name);
  dlg.default_size(520, 320);
  dlg.memo(101, kit::bind_value(text)).place(8, 8, 504, 260);
  dlg.button(1, "&Aceptar", [&] { dlg.end(1); }).place(312, 280, 95, 28);
  dlg.button(2, "&Cancelar", [&] { dlg.end(0); }).cancel().place(417, 280, 95, 28);
  if (dlg.activate() != 1) return false;
  a.go_to(rec);
  // A lock already held on the record or on the whole file is reused and left in place. Only a
  // lock taken here is released after the commit.
  const bool held = a.table().record_locked(rec) || a.table().file_locked();
  if (!held && !a.lock_record(rec)) {
    kit::msg_alert(kNotAvailable);
    return false;
  }
  a.put(field, text);
  a.commit();
  if (!held) a.unlock_record(rec);
  g.refresh();
  return true;
}

}  // namespace

bool EDITCELL(const Value& grid) {
  kit::DataGrid g = data_grid_of(grid);
  if (!g.exists()) return false;
  const int col = g.focused_column();
  dbf::WorkArea* a = area_of(grid);
  // When editor_refuses vetoes this area, nothing opens.
  if (editor_refuses(a)) return false;
  // Memo cells are found by column index, which relies on the grid's columns following field order
  // as add_field_columns builds them. Every other cell goes to the grid's inline editor.
  if (a && !a->eof() && col >= 0 && col < static_cast<int>(a->fields().size()) &&
      a->fields()[static_cast<size_t>(col)].type == 'M')
    return edit_memo(*a, col, g);
  return g.open_editor(col);
}

bool RECMODIFY(const Value& grid) {
  dbf::WorkArea* a = area_of(grid);
  if (!a || a->eof() || editor_refuses(a)) return false;
  dbf::AreaSelect here(dbf::workareas(), a->number());
  const uint32_t rec = a->recno();
  // One small dialog per field, in field order. Cancel at any field ends the walk, and fields
  // already accepted stay written.
  for (size_t i = 0; i < a->fields().size(); ++i) {
    const dbf::FieldDesc f = a->fields()[i];
    Value v = a->get(static_cast<int>(i));
    kit::Dialog dlg("RECMODIFY", "Modificar registro");
    dlg.default_size(420, 130);
    dlg.say(101, f.name + ":").place(10, 16, 110, 22);
    dlg.get(102, kit::bind_value(v)).place(124, 14, 280, 24);
    dlg.button(1, "&Aceptar", [&] { dlg.end(1); }).default_button().place(210, 80, 95, 28);
    dlg.button(2, "&Cancelar", [&] { dlg.end(0); }).cancel().place(310, 80, 95, 28);
    if (dlg.activate() != 1) break;
    a->go_to(rec);
    const bool held = a->table().record_locked(rec) || a->table().file_locked();
    // A refused lock shows an alert and ends the walk at this field.
    if (!held && !a->lock_record(rec)) {
      kit::msg_alert(kNotAvailable);
      break;
    }
    a->put(static_cast<int>(i), v);
    a->commit();
    if (!held) a->unlock_record(rec);
  }
  // The grid is refreshed and true is returned even when the walk ended early.
  if (kit::DataGrid g = data_grid_of(grid); g.exists()) g.refresh();
  return true;
}

bool RECDELETE(const Value& grid) {
  dbf::WorkArea* a = area_of(grid);
  if (!a || a->eof() || editor_refuses(a)) return false;
  kit::beep();
  AlertOptions o;
  o.message = "Desea eliminar este registro ?";
  o.buttons = {"  &Si  ", "  &No  "};
  o.title = "Por favor confirme";
  // ALERT gives the position of the chosen button; only 1 (Si) goes on.
  if (ALERT(o) != 1) return false;
  {
    dbf::AreaSelect here(dbf::workareas(), a->number());
    const uint32_t rec = a->recno();
    const bool held = a->table().record_locked(rec) || a->table().file_locked();
    if (!held && !a->lock_record(rec)) {
      kit::msg_alert(kNotAvailable);
      return false;
    }
    a->delete_record();
    a->commit();
    if (!held) a->unlock_record(rec);
    // On an exclusive open the deleted row is packed away and the area goes to the top. On a
    // shared open the row stays marked deleted and the area moves to the next record, or to the
    // last one when it ran past the end.
    if (!a->table().shared()) {
      a->pack();
      a->go_top();
    } else {
      a->skip(1);
      if (a->eof()) a->go_bottom();
    }
  }
  if (kit::DataGrid g = data_grid_of(grid); g.exists()) g.refresh();
  return true;
}

namespace {

// REPMIBRW by name (printing lives in its own module); the user learns
// where the listing went, or that there is none.
void print_grid(const Value& grid, const std::string& title) {
  // REPMIBRW is reached through the script function table and should return the listing's file
  // name. A non-string or empty result is raised as a failure, and nothing is shown.
  const Value file = xb::call_function("REPMIBRW", {grid, Value::str(title)});
  if (!file.is_str() || file.s().empty()) {
    xb::raise_failure("REPMIBRW", "No se pudo generar el informe.");
    return;
  }
  std::error_code ec;
  // The name is shown absolute and normalised when absolute() succeeds, and as given otherwise.
  const std::filesystem::path where = std::filesystem::absolute(file.s(), ec);
  kit::msg_info("El informe quedó en el archivo\n" + (ec ? file.s() : where.lexically_normal().string()),
                "Informe generado");
}

}  // namespace

void MIBROWSEG(const std::string& title) {
  dbf::WorkArea* a = dbf::workareas().current();
  if (!a) xb::throw_error(xb::EG_NOTABLE, "No hay tabla abierta para editar", "MIBROWSEG");
  if (editor_refuses(a)) return;
  const int area = a->number();
  kit::WorkAreaSource source(area, true);
  kit::Dialog dlg("Edit_Tabl", OEMTOANSI(title));
  dlg.set_font("Ms Sans Serif", 12);
  dlg.default_size(780, 520);
  dlg.line(700).place(8, 8, 764, 2);
  kit::DataGrid grid = dlg.data_grid(101);
  grid.place(8, 16, 764, 420);
  grid.set_font("MS Sans Serif", 18);
  grid.bind(source);
  add_field_columns(grid, *a);
  kit::GridLook look;
  look.cell = {kit::rgb(0, 0, 0), kit::rgb(235, 235, 235)};
  look.focused = {kit::rgb(0, 0, 0), kit::rgb(0, 228, 0)};
  look.selected = {kit::rgb(0, 0, 0), kit::rgb(200, 235, 200)};
  // Navy headings: a light top keeps their dark text readable.
  look.header = {kit::rgb(0, 0, 58), kit::rgb(255, 255, 255), kit::rgb(0, 0, 128)};
  look.editor = {kit::rgb(0, 0, 0), kit::rgb(230, 255, 230)};
  look.cells_3d = true;
  grid.look(look);
  // The lease binds the grid to the area, so EDITCELL, RECDELETE and print_grid find both through
  // its object. It lives to the end of the function, so the object stays valid while the dialog
  // runs.
  const DataGridLease lease(grid, area);
  const Value object = lease.object();
  auto add = [&] {
    const uint64_t rec = append_blank_row(area);
    if (rec == 0) return;
    grid.go_bottom();
    grid.set_focus();
  };
  auto remove = [&] {
    RECDELETE(object);
    grid.set_focus();
  };
  // Header clicks get an empty handler and do nothing.
  grid.on_header_click([](int) {});
  grid.on_double_click([&] { EDITCELL(object); });
  // Insert adds a row and Delete removes one; any other key reports false, as not handled.
  grid.on_key([&](int key) {
    if (key == xb::K_INS) add();
    else if (key == xb::K_DEL) remove();
    else return false;
    return true;
  });
  dlg.button(410, "&Nuevo", add).place(8, 448, 100, 30);
  dlg.button(411, "&Modificar", [&] { EDITCELL(object); }).place(116, 448, 100, 30);
  dlg.button(412, "&Borrar", remove).place(224, 448, 100, 30);
  dlg.button(413, "&Imprimir", [&] { print_grid(object, "Listado de Informes Adicionales"); }).place(332, 448, 100, 30);
  dlg.button(402, "&Salir", [&] { dlg.end(0); }).cancel().place(672, 448, 100, 30);
  dlg.on_init([&] { grid.set_focus(); });
  dlg.activate();
}

std::string ask_file_name(const std::string& title) {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(".", ec))
    if (e.is_regular_file(ec)) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  // The name starts as 60 spaces and the result is trimmed, so an empty entry returns an empty
  // name, exactly as Cancel does.
  Value name = Value::str(std::string(60, ' '));
  Value picked = Value::integer(0);
  kit::Dialog dlg("CGETFILE", title);
  dlg.default_size(420, 340);
  dlg.say(101, "&Archivo:").place(10, 12, 70, 22);
  kit::Get get = dlg.get(102, kit::bind_value(name));
  get.place(84, 10, 326, 24);
  kit::ListBox list = dlg.list(103, files, kit::bind_value(picked));
  list.place(10, 44, 400, 236);
  // A pick in the list fills the name, but never over a name the user
  // typed: Enter in the name moves the focus to the list, which then
  // selects its first entry.
  std::string copied;
  // copied holds the last name put in by the list; this is how a later pick tells its own text
  // apart from typed text.
  list.on_change([&] {
    const std::string shown = xb::alltrim_text(get.text());
    if (list.selected() <= 0 || !(shown.empty() || shown == copied)) return;
    copied = list.selected_text();
    get.set_value(Value::str(copied));
  });
  dlg.button(1, "A&ceptar", [&] { dlg.end(1); }).default_button().place(210, 292, 95, 28);
  dlg.button(2, "Ca&ncelar", [&] { dlg.end(0); }).cancel().place(315, 292, 95, 28);
  if (dlg.activate() != 1) return {};
  return xb::alltrim_text(name.s());
}

namespace {

// Whether `path` lies in the program folder or the company folder (or a
// folder below either): the only tables the table editor opens.
bool inside_work_folders(const std::string& path) {
  std::error_code ec;
  // A path that cannot be resolved is refused.
  const std::filesystem::path file = std::filesystem::weakly_canonical(path, ec);
  if (ec) return false;
  // The program folder is the working folder: its tables are named
  // relative to it.
  std::vector<std::string> folders{"."};
  const std::string company = xb::alltrim_text(xb::var_text("G_CAMINO"));
  if (!company.empty()) folders.push_back(xb::resolve_path(company));
  for (const std::string& f : folders) {
    const std::filesystem::path root = std::filesystem::weakly_canonical(f, ec);
    if (ec) continue;
    const std::filesystem::path rel = file.lexically_relative(root);
    // lexically_relative gives an empty path when no relative form exists, and a path starting
    // with ".." when the file lies outside the root. Only a path that stays inside counts:
    // a/data/T.DBF against the root a gives data/T.DBF and passes.
    if (!rel.empty() && *rel.begin() != ".." && rel.is_relative()) return true;
  }
  return false;
}

}  // namespace

void MIDBU() {
  if (!may_run("MIDBU")) return;
  // Every open area is closed before the file is chosen.
  xb::call_function("DBCLOSEALL");
  const std::string file = ask_file_name("Seleccione un Archivo");
  if (file.empty()) return;
  const std::string path = xb::resolve_path(file);
  if (!std::filesystem::exists(path)) {
    kit::msg_alert("NO Existe");
    return;
  }
  // The checks run in order: the file exists, it lies inside a work folder, and
  // security_table_refusal returns no reason to refuse. Any non-empty reason is shown to the user
  // as it is.
  if (!inside_work_folders(path)) {
    kit::msg_stop("El archivo " + file + " no está en la carpeta del programa ni en la de la empresa.\n"
                  "El editor de tablas solo abre las tablas de esas carpetas.",
                  "Atención.....");
    return;
  }
  if (const std::string refusal = security_table_refusal(path); !refusal.empty()) {
    kit::msg_stop(refusal, "Atención.....");
    return;
  }
  // With its bags open, what the editor writes is keyed as every option
  // expects to find it.
  std::vector<Value> bags;
  // table_index_bags takes the name as typed and resolves it itself.
  for (const std::string& bag : table_index_bags(file)) bags.push_back(Value::str(bag));
  runner::DbUseArgs open;
  open.file = xb::alltrim_text(file);
  open.alias = "Tempor";
  open.bags = Value::array(std::move(bags));
  // When the open fails or leaves no current area, nothing is shown and nothing is closed here.
  if (!runner::DBUSE(open) || !dbf::workareas().current()) return;
  MIBROWSEG("Archivo: " + file);
  // Runs once the editor dialog has returned, and closes the current area.
  xb::call_function("DBCLOSEAREA");
}

namespace {

// BROWSEFW's action: the caller's closure (given the dialog) or, without
// one, the default.
void run_action(const Value& block, const Value& dialog, const std::function<void()>& otherwise) {
  // A code block gets the value passed as its only argument and replaces the default entirely; in
  // BROWSEFW that value is the grid object. A button with neither a block nor a default, such as
  // Buscar, does nothing.
  if (block.is_block()) {
    xb::Args args{dialog};
    block.b()->call(args);
  } else if (otherwise) {
    otherwise();
  }
}

void BROWSEFW(xb::Args& args) {
  dbf::WorkArea* a = dbf::workareas().current();
  if (!a) xb::throw_error(xb::EG_NOTABLE, "No hay tabla abierta para editar", "BROWSEFW");
  if (editor_refuses(a)) return;
  const int area = a->number();
  // Arguments 0 and 1 give the title and the label; values that are not strings take the defaults.
  auto text = [&](size_t i, const char* def) {
    return xb::arg(args, i).is_str() ? xb::arg(args, i).s() : std::string(def);
  };
  kit::WorkAreaSource source(area);
  kit::Dialog dlg("BROWSEFW", text(0, "Browse"));
  dlg.default_size(640, 440);
  dlg.say(100, text(1, "Fields")).place(10, 8, 300, 20);
  kit::DataGrid grid = dlg.data_grid(101);
  grid.place(10, 30, 620, 330);
  grid.bind(source);
  const Value sizes = xb::arg(args, 7);
  size_t i = 0;
  for (const auto& f : a->fields()) {
    kit::GridColumn c = kit::field_column(f.name);
    // Argument 7 gives column widths by field position. Entries that are missing or not numbers
    // keep the field column's own width.
    if (sizes.is_array() && i < sizes.a()->items.size() && sizes.a()->items[i].is_num())
      c.width = static_cast<int>(sizes.a()->items[i].n());
    ++i;
    grid.column(std::move(c));
  }
  const DataGridLease lease(grid, area);
  const Value object = lease.object();
  auto after = [&] {
    grid.refresh();
    grid.set_focus();
  };
  grid.on_header_click([](int) { kit::msg_info("Column action"); });
  grid.on_double_click([&] { EDITCELL(object); });
  grid.on_enter([&] { RECMODIFY(object); });
  grid.on_key([&](int key) {
    if (key != xb::K_DEL) return false;
    RECDELETE(object);
    return true;
  });
  struct Btn {
    int id;
    const char* caption;
    // The index of the argument whose code block, when given, replaces def.
    size_t arg;
    std::function<void()> def;
  };
  const Btn buttons[] = {
      {1, "&Nuevo", 2, [&] { append_blank_row(area); grid.go_bottom(); }},
      {2, "&Modifica", 3, [&] { RECMODIFY(object); }},
      {3, "&Elimina", 4, [&] { RECDELETE(object); }},
      {4, "&Buscar", 5, {}},
      {5, "&Imprimir", 6, [&] { xb::call_function("REPORT", {object}); }},
  };
  int x = 10;
  for (const auto& b : buttons) {
    // block and def are copied into the handler because b exists only for this pass of the loop.
    const Value block = xb::arg(args, b.arg);
    const auto def = b.def;
    dlg.button(b.id, b.caption, [&, block, def] {
      run_action(block, object, def);
      // after() refreshes and refocuses the grid following every button, whether the default ran
      // or a block did.
      after();
    }).place(x, 372, 96, 28);
    // Starting at x = 10 and stepping 104, the buttons sit at 10, 114, 218, 322 and 426; Salir is
    // placed on its own at 534.
    x += 104;
  }
  dlg.button(6, "&Salir", [&] { dlg.end(0); }).cancel().place(534, 372, 96, 28);
  dlg.on_init([&] { grid.set_focus(); });
  dlg.activate();
}

}  // namespace

void register_table_editor_functions() {
  // Registers the six editors under their script names. A missing or non-string title for
  // MIBROWSEG becomes an empty one, and the other functions read their own arguments.
  xb::register_functions({
      {"MIBROWSEG", [](xb::Args& a) { MIBROWSEG(xb::arg(a, 0).is_str() ? xb::arg(a, 0).s() : std::string()); return Value(); }},
      {"MIDBU", [](xb::Args&) { MIDBU(); return Value(); }},
      {"BROWSEFW", [](xb::Args& a) { BROWSEFW(a); return Value(); }},
      {"EDITCELL", [](xb::Args& a) { return Value::logical(EDITCELL(xb::arg(a, 0))); }},
      {"RECMODIFY", [](xb::Args& a) { return Value::logical(RECMODIFY(xb::arg(a, 0))); }},
      {"RECDELETE", [](xb::Args& a) { return Value::logical(RECDELETE(xb::arg(a, 0))); }},
  });
}

}  // namespace ui
