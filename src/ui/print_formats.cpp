/*
 * Keeps the print formats of each menu option. LISTA lists the formats by option code, and
 * QLVFORMT stores the format each terminal last chose for an option. SELECFRM works out the option
 * code and scopes LISTA to it. It then takes the remembered format or the first one, or lets the
 * user browse through BROWSEFRM, whose buttons add and change rows through AGREGAFRM. AGREGAFRM
 * checks a typed name and lets BUSCAFRM replace it from the statement-format list. SELECFRM
 * restores the memory variables it changed and closes only the tables it opened itself, then runs
 * the chosen format's script. The registered functions expose these routines to scripts.
 */
#include "ui/print_formats.h"

#include <cctype>
#include <filesystem>

#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/data_grid.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "kit/work_area_source.h"
#include "runner/script_runner.h"
#include "ui/alert.h"
#include "ui/expression_column.h"
#include "ui/data_grid_object.h"
#include "ui/record_lock.h"
#include "ui/registration.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/references.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace ui {

namespace {

using xb::Value;

// Truncates then right-pads to exactly n, so keys match the fixed field widths: pad("ABCDEFGHIJ",
// 8) gives "ABCDEFGH" and pad("AB", 4) gives "AB  ".
std::string pad(const std::string& s, size_t n) {
  std::string t = s.substr(0, n);
  t.resize(n, ' ');
  return t;
}

// The keys name their fields with FIELD->: a bare MODULO would read the
// memory variable of that name, which SELECFRM changes while it runs.
constexpr const char* kListKey = "FIELD->MODULO";
// A 21-character key, TERMINAL (13) then MODULO (8); seeks build it the same way as terminal() +
// pad(module, 8).
constexpr const char* kChosenKey = "FIELD->TERMINAL+FIELD->MODULO";

// A non-string value yields an empty string.
std::string trimmed(const Value& v) { return v.is_str() ? xb::alltrim_text(v.s()) : std::string(); }

// Opens `file` in a free area under `alias` with its one bag, creating the
// table and the bag when missing; reuses an area already open.
int open_with_bag(const std::string& file, const std::string& alias, const std::vector<dbf::FieldDesc>& fields,
                  const std::string& bag, const std::string& tag, const std::string& key) {
  dbf::WorkAreas& w = dbf::workareas();
  // An area already open under the alias is returned as it stands; its bag and order are not
  // touched.
  if (const int n = w.find_alias(alias); n > 0) return n;
  const std::string path = xb::resolve_path(file);
  const std::string bag_path = xb::resolve_path(bag);
  if (!std::filesystem::exists(path)) {
    dbf::Table::create(path, fields);
    std::error_code ec;
    std::filesystem::remove(bag_path, ec);  // a bag of an older table is stale
  }
  dbf::OpenOptions o;
  o.new_area = true;
  const int prev = w.selected();
  dbf::WorkArea& a = w.open(path, alias, o);
  const int n = a.number();
  {
    dbf::AreaSelect here(w, n);
    if (std::filesystem::exists(bag_path)) {
      a.order_list_add(bag_path);
      a.set_order(1);
    } else {
      // A bag built here indexes only rows that are not deleted.
      a.order_create(bag_path, tag, key, "!Deleted()", false);
    }
  }
  w.select(prev);
  return n;
}

void close_area(int n) {
  // A 0 from find_alias, or an area already closed, leaves everything as it is.
  if (n > 0 && dbf::workareas().area(n)) dbf::workareas().close(n);
}

dbf::WorkArea& area(int n) { return *dbf::workareas().area(n); }

std::string field_text(dbf::WorkArea& a, const char* field) {
  const int i = a.field_index(field);
  // A missing field or a pointer at eof both give an empty string.
  return i >= 0 && !a.eof() ? xb::alltrim_text(a.get(i).s()) : std::string();
}

void put_text(dbf::WorkArea& a, const char* field, const std::string& text) {
  const int i = a.field_index(field);
  if (i >= 0) a.put(i, Value::str(text));
}

// USER cut or padded to 13 characters, the width of TERMINAL.
std::string terminal() { return pad(xb::get_var("USER").s(), 13); }

// The row of QLVFORMT for this terminal and option gets `format`.
void remember_format(const std::string& module, const std::string& format) {
  // An empty format is never stored.
  if (format.empty()) return;
  dbf::WorkArea& q = area(open_chosen_formats());
  dbf::AreaSelect here(dbf::workareas(), q.number());
  if (!q.seek(Value::str(terminal() + pad(module, 8)), false)) {
    // A new row is appended and its key fields filled. An existing row must first be locked. If
    // either step fails, nothing is written.
    if (!q.append_blank()) return;
    put_text(q, "TERMINAL", terminal());
    put_text(q, "MODULO", module);
  } else if (!lock_current(q)) {
    return;
  }
  put_text(q, "FORMATO", format);
  q.commit();
  q.unlock_all();
}

void set_member(const char* member, const std::string& text) {
  // Only when OAP99 is an object; the text is placed between single quotes in an evaluated
  // assignment.
  if (xb::get_var("OAP99").is_object()) xb::eval(std::string("OAP99:") + member + " := '" + text + "'");
}

// The option code: G_APL + the menu digit + the option's suffix.
std::string option_code(int option) {
  const Value menu = xb::get_var("N_MENU");
  // A numeric N_MENU gives its last digit (12 gives "2"); a string N_MENU is used trimmed. The
  // result is G_APL trimmed + that digit + SUFIJO(option).
  std::string digit = menu.is_num() ? std::to_string(static_cast<long>(menu.n()) % 10) : trimmed(menu);
  return trimmed(xb::get_var("G_APL")) + digit +
         xb::call_function("SUFIJO", {Value::integer(option)}).s();
}

}  // namespace

// " AB_1 " is valid after trimming; "A-B", "A B" and a blank name are not.
bool valid_format_name(const std::string& given) {
  const std::string name = xb::alltrim_text(given);
  if (name.empty()) return false;
  for (unsigned char ch : name)
    if (!(std::isalnum(ch) || ch == '_')) return false;
  return true;
}

int open_format_list() {
  // The bag is ordered on MODULO, so a scope set with pad(module, 8) limits LISTA to one option's
  // rows.
  return open_with_bag("ZQlista.dbf", "LISTA",
                       {{"NOMBRE", 'C', 6, 0, 0}, {"DETALLE", 'C', 30, 0, 0}, {"ULT", 'C', 1, 0, 0},
                        {"MODULO", 'C', 8, 0, 0}},
                       "zqlistax.cdx", "MODULO", kListKey);
}

int open_chosen_formats() {
  const std::string folder = xb::get_var("G_CAMINO").s();
  return open_with_bag(folder + "Qlvformt.dbf", "QLVFORMT",
                       {{"TERMINAL", 'C', 13, 0, 0}, {"MODULO", 'C', 8, 0, 0}, {"FORMATO", 'C', 6, 0, 0}},
                       folder + "Qlvformx.cdx", "QLVFORMT", kChosenKey);
}

// Always returns true. When the statement-format file is missing, name and description come back
// unchanged.
bool BUSCAFRM(std::string& name, std::string& description) {
  dbf::WorkAreas& w = dbf::workareas();
  const std::string key = option_code(6);
  const std::string file = xb::resolve_path("PRUEBA\\ZQLISBAL.DBF");
  if (!std::filesystem::exists(file)) return true;  // no statement formats to look in
  int n = w.find_alias("LISTAFRM");
  // The area is closed at the end only when it was opened here.
  const bool opened = n == 0;
  if (opened) {
    dbf::OpenOptions o;
    o.new_area = true;
    const int prev = w.selected();
    n = w.open(file, "listaFrm", o).number();
    w.select(prev);
  }
  {
    dbf::AreaSelect here(w, n);
    dbf::WorkArea& l = area(n);
    l.set_filter(xb::compile_block("APLICA == '" + key + "'"), "APLICA == '" + key + "'");
    const std::string wanted = xb::upper_text(xb::alltrim_text(name));
    bool found = false;
    // With an active order, the upper-cased name is sought on that order. Otherwise the rows are
    // scanned, comparing the trimmed NOMBAL.
    if (l.order() > 0) found = l.seek(Value::str(wanted), false);
    else
      for (l.go_top(); !l.eof() && !found; l.skip(1)) found = field_text(l, "NOMBAL") == wanted;
    // With no match, DBEDIT2 is called from the top of the filtered rows. The row it leaves
    // current, if any, supplies the name.
    if (!found) {
      l.go_top();
      xb::call_function("DBEDIT2");
    }
    if (!l.eof()) {
      name = field_text(l, "NOMBAL");
      // A description the caller already filled in is kept.
      if (xb::alltrim_text(description).empty()) description = field_text(l, "NOMBRE");
    }
    l.clear_filter();
  }
  if (opened) close_area(n);
  // Leaves LISTA selected when it is open, not the area that was selected on entry.
  if (const int lista = w.find_alias("LISTA")) w.select(lista);
  xb::set_var("_ME", Value());
  xb::set_var("_MP", Value());
  return true;
}

bool AGREGAFRM(const std::string& mode, const std::string& module) {
  const int lista = open_format_list();
  dbf::WorkArea& l = area(lista);
  const uint32_t was = l.recno();
  // An empty list, or a pointer at eof, also appends in mode "M".
  const bool adding = mode == "N" || l.eof();
  Value name = Value::str(pad(adding ? std::string() : field_text(l, "NOMBRE"), 6));
  Value detail = Value::str(pad(adding ? std::string() : field_text(l, "DETALLE"), 30));
  const Value f4 = xb::set_key(xb::K_F4, Value());  // no lookups meanwhile
  kit::Dialog dlg("AGREGAFRM", "Selección de Formato para Impresión");
  dlg.default_size(400, 145);
  dlg.say(101, "&Formato:").place(12, 16, 96, 22);
  kit::Get g_name = dlg.get(102, kit::bind_value(name));
  kit::Get g_detail;
  g_name.picture("@!").place(110, 14, 80, 24);
  g_name.valid([&] {
    if (!valid_format_name(name.s())) {
      kit::msg_alert(kBadFormatName);
      return false;
    }
    std::string n = name.s(), d = detail.s();
    BUSCAFRM(n, d);
    name = Value::str(pad(xb::upper_text(xb::alltrim_text(n)), 6));
    detail = Value::str(pad(d, 30));
    g_name.refresh();
    if (g_detail.exists()) g_detail.refresh();
    return valid_format_name(name.s());
  });
  dlg.say(103, "&Descripción:").place(12, 50, 96, 22);
  g_detail = dlg.get(104, kit::bind_value(detail));
  g_detail.place(110, 48, 276, 24);
  dlg.button(1, "&Aceptar", [&] { dlg.end(1); }).default_button().place(186, 96, 95, 28);
  dlg.button(2, "Ca&ncelar", [&] { dlg.end(0); }).cancel().place(291, 96, 95, 28);
  // The name is checked again because Aceptar ends the dialog whether or not the name's validation
  // ran.
  const bool accepted = dlg.activate() == 1 && valid_format_name(name.s());
  xb::set_key(xb::K_F4, f4);
  dbf::AreaSelect here(dbf::workareas(), lista);
  if (!accepted) {
    // On cancel, the previous record is restored when its number is still in range; 0 or a number
    // past the end leaves the pointer where it is.
    if (was > 0 && was <= l.record_count()) l.go_to(was);
    return false;
  }
  if (adding) {
    if (!l.append_blank()) return false;
  } else if (!lock_current(l)) {
    return false;
  }
  // The name is stored trimmed and upper-cased, and MODULO is written for both new and changed
  // rows.
  put_text(l, "NOMBRE", xb::upper_text(xb::alltrim_text(name.s())));
  put_text(l, "DETALLE", detail.s());
  put_text(l, "MODULO", module);
  l.commit();
  l.unlock_all();
  return true;
}

// Shows LISTA in a read-only grid with buttons to add, change and delete. Only Continuar sets
// `leaving`, so the dialog's validation refuses every other way of closing. The format returned is
// the NOMBRE of the row current on exit; it is remembered for this terminal and published to
// OAP99.
std::string BROWSEFRM(const std::string& module) {
  const int lista = open_format_list();
  kit::WorkAreaSource source(lista);
  kit::Dialog dlg("BROWSEFRM", "Seleccione Formato");
  dlg.default_size(400, 247);
  dlg.set_font("MS Sans Serif", 8);
  kit::DataGrid grid = dlg.data_grid(101);
  grid.place(8, 8, 290, 231);
  grid.bind(source);
  {
    dbf::AreaSelect here(dbf::workareas(), lista);
    kit::GridColumn name = kit::field_column("NOMBRE", "Formato");
    name.editable = false;
    kit::GridColumn detail = kit::field_column("DETALLE", "Detalle");
    detail.editable = false;
    detail.width = 24;
    grid.column(std::move(name)).column(std::move(detail));
  }
  kit::GridLook look;
  look.cell = {kit::rgb(0, 0, 0), kit::rgb(238, 238, 255)};
  look.header = {kit::rgb(255, 255, 255), kit::rgb(255, 255, 255), kit::rgb(0, 0, 0)};
  look.order_header = {kit::rgb(255, 255, 255), kit::rgb(255, 0, 0), kit::rgb(0, 0, 0)};
  look.focused = {kit::rgb(0, 0, 0), kit::rgb(0, 255, 0)};
  look.selected = {kit::rgb(0, 0, 0), kit::rgb(255, 255, 255), kit::rgb(0, 228, 0)};
  look.lines = kit::rgb(0, 228, 0);
  grid.look(look);
  const DataGridLease lease(grid, lista);
  // The grid's script object, passed to BORRAREC2 when that function exists.
  const Value object = lease.object();
  auto after = [&] {
    grid.refresh();
    grid.set_focus();
  };
  dlg.button(1, "&Incluir", [&] {
    // INIC_VAR runs with LISTA selected, and only when it is defined.
    if (xb::function_exists("INIC_VAR")) {
      dbf::AreaSelect here(dbf::workareas(), lista);
      xb::call_function("INIC_VAR");
    }
    if (AGREGAFRM("N", module)) grid.go_bottom();
    after();
  }).place(306, 8, 86, 26);
  dlg.button(2, "&Modificar", [&] {
    AGREGAFRM("M", module);
    after();
  }).place(306, 40, 86, 26);
  dlg.button(3, "&Eliminar", [&] {
    dbf::AreaSelect here(dbf::workareas(), lista);
    // A BORRAREC2 defined by the scripts does the deletion. Otherwise the row is deleted only when
    // it is not at eof, is confirmed and can be locked.
    if (xb::function_exists("BORRAREC2")) {
      xb::call_function("BORRAREC2", {object});
    } else if (!area(lista).eof() && kit::msg_yes_no("Borrar este registro ?", "Por favor confirme") &&
               lock_current(area(lista))) {
      area(lista).delete_record();
      area(lista).commit();
      area(lista).unlock_all();
      grid.reset();
    }
    after();
  }).place(306, 72, 86, 26);
  bool leaving = false;
  dlg.button(4, "&Continuar", [&] {
    leaving = true;
    dlg.end(1);
  }).place(306, 213, 86, 26);
  dlg.valid([&] { return leaving; });
  dlg.on_init([&] { grid.set_focus(); });
  dlg.activate();
  std::string format;
  {
    dbf::AreaSelect here(dbf::workareas(), lista);
    grid.refresh();  // the grid's current row is the area's record
    format = field_text(area(lista), "NOMBRE");
  }
  remember_format(module, format);
  set_member("cFormato", format);
  return format;
}

std::string SELECFRM() {
  dbf::WorkAreas& w = dbf::workareas();
  const int caller = w.selected();
  const Value modulo = xb::get_var("MODULO"), n_menu = xb::get_var("N_MENU"), opcion = xb::get_var("OPCION");
  const int option = opcion.is_num() ? static_cast<int>(opcion.n()) : 0;
  const std::string module = option_code(option);
  set_member("cModulo", module);
  xb::set_var("OPCION", Value::integer(6));
  xb::set_var("MODULO", Value::str(option_code(6)));

  // Recorded so that only the tables opened here are closed at the end.
  const bool list_was_open = w.find_alias("LISTA") > 0;
  const bool chosen_was_open = w.find_alias("QLVFORMT") > 0;
  const int lista = open_format_list();
  dbf::WorkArea& l = area(lista);
  std::string format;
  bool browse = false;
  {
    dbf::AreaSelect here(w, lista);
    // Top and bottom scope are the same padded code, so only this option's rows are visible.
    l.set_scope(0, Value::str(pad(module, 8)));
    l.set_scope(1, Value::str(pad(module, 8)));
    l.go_top();
    const bool any = !l.eof();
    bool wants = false;
    if (any) {
      AlertOptions o;
      o.message = "¿ Desea seleccionar Formato ?";
      o.buttons = {"  &No  ", "  &Si  "};
      o.title = "Atención.....";
      // The second button, "Si", returns 2. The question is asked only when rows exist.
      wants = ALERT(o) == 2;
    }
    dbf::WorkArea& q = area(open_chosen_formats());
    bool known = false;
    {
      dbf::AreaSelect in_q(w, q.number());
      known = q.seek(Value::str(terminal() + pad(module, 8)), false);
    }
    if (known) {
      const std::string remembered = field_text(q, "FORMATO");
      l.go_top();
      while (!l.eof() && field_text(l, "NOMBRE") != remembered) l.skip(1);
      // With no rows at all, field_text at eof gives an empty format.
      if (l.eof()) l.go_top();  // no longer listed: the first format
      format = field_text(l, "NOMBRE");
    } else if (any) {
      l.go_top();
      format = field_text(l, "NOMBRE");
      remember_format(module, format);
    }
    // An empty list always opens the browser so that formats can be added.
    browse = !any || wants;
  }
  set_member("cFormato", format);
  if (browse) format = BROWSEFRM(module);
  xb::set_var("OPCION", opcion);
  xb::set_var("MODULO", modulo);
  xb::set_var("N_MENU", n_menu);
  set_member("cModulo", "");
  if (!list_was_open) close_area(w.find_alias("LISTA"));
  if (!chosen_was_open) close_area(w.find_alias("QLVFORMT"));
  if (w.area(caller)) w.select(caller);
  if (format.empty()) return {};
  // A stored name with other characters shows the message and runs nothing.
  if (!valid_format_name(format)) {
    kit::msg_alert(kBadFormatName);
    return {};
  }
  // Format "FAC1" runs "ZQFAC1.XF".
  runner::EJECUTAR("ZQ" + format + ".XF");
  return format;
}

void register_print_format_functions() {
  xb::register_functions({
      {"SELECFRM", [](xb::Args&) { SELECFRM(); return Value(); }},
      {"BROWSEFRM",
       [](xb::Args&) {
         const Value oap = xb::get_var("OAP99");
         // The module is OAP99:cModulo, which SELECFRM sets while it runs; without OAP99 it is
         // empty.
         BROWSEFRM(oap.is_object() ? xb::alltrim_text(xb::eval("OAP99:cModulo").s()) : std::string());
         return Value();
       }},
      {"AGREGAFRM",
       [](xb::Args& a) {
         const Value oap = xb::get_var("OAP99");
         const std::string module = oap.is_object() ? xb::alltrim_text(xb::eval("OAP99:cModulo").s()) : std::string();
         // A mode argument that is not a string means "N".
         return Value::logical(AGREGAFRM(xb::arg(a, 0).is_str() ? xb::arg(a, 0).s() : "N", module));
       }},
      {"BUSCAFRM",
       [](xb::Args& a) {
         std::string name = xb::arg(a, 0).is_str() ? xb::arg(a, 0).s() : std::string();
         std::string detail = xb::arg(a, 1).is_str() ? xb::arg(a, 1).s() : std::string();
         BUSCAFRM(name, detail);
         // The results are written back only to the arguments that were passed.
         if (a.size() > 0) xb::set_ref_arg(a, 0, Value::str(name));
         if (a.size() > 1) xb::set_ref_arg(a, 1, Value::str(detail));
         return Value::logical(true);
       }},
  });
}

}  // namespace ui
