/*
 * Lets a user choose, create, change or delete a balance-sheet or profit-and-loss format and edit
 * its lines in a grid. ZQCON68 and ZQINI41 publish BALANCE, CONSOLIDACION and LISBAL; ZQDEFBAL
 * reads them back, opens the list and asks PEDIR_NOMBRE for a name until check_format_name accepts
 * one. edit_definition then holds the definition, copies it into the terminal's DEFBAL.DBF under
 * alias BUFFER, runs BROWDEF1's grid over that copy and writes it back through save_definition.
 * CVALDEF, CVALDIR and BUSCAEMP1 are the grid's column checks, named in the valid texts BROWDEF1
 * builds, and they work on the M-prefixed privates that declare_line_image declares.
 */
#include "accounting/statement_format_editor.h"

#include <algorithm>
#include <vector>

#include "accounting/statement_format_files.h"
#include "accounting/work_files.h"
#include "common/account_lookups.h"
#include "common/company_table.h"
#include "common/core_tables.h"
#include "common/f4_lookup.h"
#include "common/failure_report.h"
#include "common/messages.h"
#include "common/running_totals.h"
#include "common/variables.h"
#include "data/companies.h"
#include "dbf/table.h"
#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "forms/picker.h"
#include "forms/radio_choice.h"
#include "kit/binding.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "ui/code_table_editor.h"
#include "ui/option_rights.h"
#include "ui/record_pick_list.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace accounting {

using xb::Value;

namespace {

dbf::WorkAreas& W() { return dbf::workareas(); }

// CVALDEF finds the grid's current row through this alias.
constexpr const char* kLinesAlias = "BUFFER";
// BUSCAEMP1 reuses an area already open under this alias and otherwise opens the catalogue under
// it.
constexpr const char* kCatalogueAlias = "CONTROL";

using xb::var_text;

// A missing BALANCE counts as a balance sheet and a missing CONSOLIDACION as not consolidated, so
// with neither public set the kind is {true, false}.
FormatKind kind_from_publics() {
  FormatKind k;
  k.balance_sheet = !xb::var_exists("BALANCE") || xb::get_var("BALANCE").l();
  k.consolidated = xb::var_exists("CONSOLIDACION") && xb::get_var("CONSOLIDACION").l();
  return k;
}

std::string grid_title(const FormatKind& k) {
  std::string t = k.balance_sheet ? "Definición de Balance General" : "Definición de Estado de Pérdidas y Ganancias";
  return k.consolidated ? t + " Consolidado" : t;
}

// The table-path publics a consolidated edit must leave as it found them,
// and the company's core tables reopened, however the edit ends: left on
// another company's chart, the next posting would write there.
class CompanyPathsGuard {
 public:
  // An absent public saves an empty Value, so saved_ stays index-aligned with kPaths for the
  // destructor.
  explicit CompanyPathsGuard(bool consolidated) : active_(consolidated) {
    if (!active_) return;
    for (const char* name : kPaths) saved_.push_back(xb::var_exists(name) ? xb::get_var(name) : Value());
  }
  // Only publics that still exist are put back, and the company's core tables are reopened only
  // when G_CAMINO names a folder; ZQABRE's result is not checked.
  ~CompanyPathsGuard() {
    if (!active_) return;
    for (size_t i = 0; i < std::size(kPaths); ++i)
      if (xb::var_exists(kPaths[i])) xb::set_var(kPaths[i], saved_[i]);
    if (!var_text("G_CAMINO").empty()) (void)common::ZQABRE();
  }
  // A copy would restore the publics a second time from its own snapshot.
  CompanyPathsGuard(const CompanyPathsGuard&) = delete;
  CompanyPathsGuard& operator=(const CompanyPathsGuard&) = delete;

 private:
  static constexpr const char* kPaths[] = {"ZQMAE", "ZQMAEX1", "ZQNOM", "ZQNOMX1", "ZQDAACON", "ZQDAACOX"};
  bool active_;
  std::vector<Value> saved_;
};

// A work area closed when the object goes.
struct AreaCloser {
  // Stays 0 unless the owner opened the area itself, so an area that was already open is left
  // open.
  int area = 0;
  ~AreaCloser() {
    if (area && W().area(area)) W().close(area);
  }
};

// The editing copy, in the terminal's folder: each terminal edits its own,
// and a copy a crash left behind is made anew.
int open_editing_copy(const FormatKind& k, dbf::WorkArea& definition) {
  // Any copy already at this path is removed before the new one is created, so the grid never
  // starts from a stale file.
  const std::string path = terminal_file("DEFBAL.DBF");
  remove_work_table(path);
  dbf::Table::create(path, definition_fields(k));
  const int previous = W().selected();
  dbf::OpenOptions o;
  o.new_area = true;
  o.shared = false;
  dbf::WorkArea& copy = W().open(path, kLinesAlias, o);
  // Fields are copied by matching name; a field of the copy that the definition lacks is not
  // written.
  for (definition.go_top(); !definition.eof(); definition.skip(1)) {
    common::append_record(copy);
    for (size_t i = 0; i < copy.fields().size(); ++i)
      if (const int j = definition.field_index(copy.fields()[i].name); j >= 0)
        copy.put_from(static_cast<int>(i), definition, j);
    copy.flush_record();
  }
  // A new format starts on a blank line to fill: the grid appends below a
  // row, and a row left blank is no line of the statement.
  if (copy.record_count() == 0) common::append_record(copy);
  copy.commit();
  copy.go_top();
  // The open may change the selection, so the caller's area is selected again before returning.
  W().select(previous);
  return copy.number();
}

// The file is removed even when the area number is 0 or already closed.
void close_editing_copy(int area) {
  if (area && W().area(area)) W().close(area);
  remove_work_table(terminal_file("DEFBAL.DBF"));
}

// A numeric field gets zero with its own width and decimals; any other field gets blanks of its
// width, so a width-5 character field gives five spaces.
void declare_line_image(const FormatKind& k) {
  // The record image the grid edits through, blank.
  for (const auto& f : definition_fields(k)) {
    const std::string var = "M" + f.name;
    const Value blank = f.type == 'N' ? Value::num(0, f.width, f.dec) : Value::str(std::string(f.width, ' '));
    xb::declare_private(var, blank);
  }
}

// A refusal of what the user asked (a name, a format in use elsewhere).
void show(const common::Done& d) {
  // Only failures that carry a reason are shown: a lock wait that gives up returns an empty
  // reason, and nothing is shown for it.
  if (!d && !d.why.empty()) kit::msg_stop(d.why, "Atención.....");
}

// A failed write or erase, told through the error handler so it is logged.
void tell_failure(const common::Done& d) {
  if (!d && !d.why.empty()) common::report_failure("ZQDEFBAL", d.why);
}

// Edits the definition `name`: held against a second editor, copied into
// the editing copy, shown, and written back on Terminar.
void edit_definition(dbf::WorkArea& list, const FormatKind& k, const std::string& folder, const std::string& name) {
  // The hold is declared before the copy's closer, so on every exit the copy is closed first and
  // the hold is released last.
  DefinitionHold hold;
  int copy = 0;
  {
    // The wait text lives only for this block and is gone before the grid opens.
    common::StatusText wait("Por favor espere ...");
    if (const common::Done held = hold.take(list, definition_path(folder, name), k); !held) {
      show(held);
      return;
    }
    try {
      // When the copy cannot be made, the hold's destructor still closes the definition and erases
      // it if this edit created it.
      copy = open_editing_copy(k, *W().area(hold.area()));
    } catch (const std::exception& e) {
      common::report_failure("ZQDEFBAL", std::string("No se pudo preparar la copia de edición.\n") + e.what(),
                             xb::EG_CREATE);
      return;
    }
  }
  // Closes DEFBAL.DBF and deletes it on any exit from here on, whether by return or by exception.
  struct CopyCloser {
    int area;
    ~CopyCloser() { close_editing_copy(area); }
  } closer{copy};
  declare_line_image(k);
  {
    const int previous = W().selected();
    W().select(copy);
    // The grid runs with BUFFER selected, and the caller's area is selected again afterwards.
    BROWDEF1(grid_title(k));
    W().select(previous);
  }
  // The save runs however the grid was left, and a failure goes to the error handler rather than a
  // message box.
  tell_failure(save_definition(list, *W().area(copy), folder, name, k, hold));
}

}  // namespace

std::optional<std::string> PEDIR_NOMBRE(int list, const std::string& proposed) {
  // Padded to 8 to fit the field, since a name is at most 8 characters.
  Value name = Value::str(xb::padr_text(proposed, 8));
  const std::vector<std::string> names = list ? format_names(*W().area(list)) : std::vector<std::string>();
  kit::Dialog dlg("PEDIR_NOMBRE", "Nombre del Formato");
  dlg.default_size(300, 110);
  dlg.say(101, "&Nombre:").place(16, 18, 70, 22);
  kit::Get field = dlg.get(102, kit::bind_value(name));
  field.picture("@!").place(90, 16, 110, 24);
  // Down and Up step through the list's names from the one shown.
  field.on_step([&](int step) {
    if (names.empty()) return;
    const std::string shown = xb::upper_text(xb::alltrim_text(field.value().s()));
    const auto at = std::find(names.begin(), names.end(), shown);
    long i = at == names.end() ? (step > 0 ? -1 : static_cast<long>(names.size())) : at - names.begin();
    i = std::clamp(i + step, 0L, static_cast<long>(names.size()) - 1);
    field.set_value(Value::str(xb::padr_text(names[static_cast<size_t>(i)], 8)));
  });
  dlg.button(1, "&Aceptar", [&] { dlg.end(1); }).default_button().place(48, 62, 95, 28);
  dlg.button(2, "&Cancelar", [&] { dlg.end(0); }).cancel().place(157, 62, 95, 28);
  // Any result other than 1 counts as cancelled, including a close that presses neither button.
  const bool accepted = dlg.activate() == 1;
  // Published before either return, so scripts can tell Cancelar from an empty Aceptar.
  common::assign_or_publish("LCANCSELE", Value::logical(!accepted));
  if (!accepted) return std::nullopt;
  std::string typed = xb::upper_text(xb::alltrim_text(name.s()));
  // The picker opens only when there is a list; if it is left without a choice, the empty name
  // returns and ZQDEFBAL stops.
  if (typed.empty() && list) {
    // Left empty: the list's names to choose from.
    dbf::WorkArea& l = *W().area(list);
    xb::declare_private("XNOMBAL", Value::str(std::string(8, ' ')));
    common::PickerArgs p;
    p.alias = l.alias();
    p.value = Value::str("");
    p.columns = {"NOMBAL"};
    p.filter = "EMPTY(APLICA)";
    p.receiver = "XNOMBAL";
    if (common::PESQUISA(p)) typed = xb::upper_text(xb::alltrim_text(var_text("XNOMBAL")));
  }
  return typed;
}

// The kind is read again from the publics, not from any caller.
void BROWDEF1(const std::string& title) {
  const bool consolidated = kind_from_publics().consolidated;
  auto col = [](const char* heading, const char* field, int width, const char* picture, const char* valid) {
    return Value::array({Value::integer(0), Value::str(heading), Value::str(field), Value::integer(width),
                         Value::str(picture), Value::str(valid)});
  };
  // A valid text holding "_F4" gives the column its lookup button and
  // refuses an empty value (code_table_editor.h).
  std::vector<Value> edc = {col("Nivel", "NIVEL", 5, "99", "MNIVEL > 0")};
  // The Empresa column exists only for consolidated formats; the Nombre column narrows from 40 to
  // 30 when it is there.
  if (consolidated) edc.push_back(col("Empresa", "DIRECTORIO", 24, "@!", "CVALDIR('_F4')"));
  edc.push_back(col("Código", "CODIGO", 18, "@!", "CVALDEF('_F4')"));
  edc.push_back(col("Nombre", "NOMBRE", consolidated ? 30 : 40, "", ""));
  xb::declare_private("EDC", Value::array(std::move(edc)));
  // The two search arrays are saved, replaced by the Nivel and Código columns for this grid, and
  // put back by Restore even if the grid throws.
  const Value fields = xb::get_var("AFLBUSEDT3"), titles = xb::get_var("ATFLBSEDT3");
  xb::set_var("AFLBUSEDT3", Value::array({Value::str("NIVEL"), Value::str("CODIGO")}));
  xb::set_var("ATFLBSEDT3", Value::array({Value::str("Nivel"), Value::str("Código")}));
  struct Restore {
    Value f, t;
    ~Restore() {
      xb::set_var("AFLBUSEDT3", f);
      xb::set_var("ATFLBSEDT3", t);
    }
  } restore{fields, titles};
  ui::ZQEDCTRA3(title);
}

// Returns false only when the code stays empty after the account lookup; every other path accepts
// the code.
bool CVALDEF() {
  std::string code = xb::upper_text(xb::alltrim_text(var_text("MCODIGO")));
  if (code.empty()) {
    (void)common::ZQCONTRA("G1", "MCODIGO");
    code = xb::upper_text(xb::alltrim_text(var_text("MCODIGO")));
    if (code.empty()) return false;
  }
  std::string account = code;
  // A single trailing sign is dropped for the lookup, so "1101-" is looked up as "1101" while
  // MCODIGO keeps its sign.
  if (account.back() == '-' || account.back() == '+') account.pop_back();
  // "@" or "@+" is accepted with no chart lookup, because that line's amount is asked while the
  // statement prints.
  if (account == "@") return true;
  const std::string name = common::BUSNOM(account, " ");
  // An account missing from the chart, or one with a blank name, is still accepted, and the line's
  // text is left as typed.
  if (name == common::kChartNotFound || xb::alltrim_text(name).empty()) return true;  // the text stays
  // The name "CAJA" becomes "CAJA" followed by 15 blanks, then MNOMBRE is padded to 40 characters.
  const std::string text = xb::alltrim_text(name) + std::string(15, ' ');
  xb::set_var("MNOMBRE", Value::str(xb::padr_text(text, 40)));
  // The grid's current row also takes the text and is flushed at once.
  if (const int n = W().find_alias(kLinesAlias)) {
    dbf::WorkArea& lines = *W().area(n);
    if (!lines.eof()) {
      common::put_field(lines, "NOMBRE", Value::str(text));
      lines.flush_record();
    }
  }
  return true;
}

// The caller's selection is restored on every return, and only a catalogue this call opened is
// closed.
bool BUSCAEMP1() {
  const int previous = W().selected();
  AreaCloser opened;
  int n = W().find_alias(kCatalogueAlias);
  if (n == 0) {
    dbf::OpenOptions o;
    o.new_area = true;
    try {
      n = opened.area = W().open(xb::resolve_path("ZQCTL.ORG"), kCatalogueAlias, o).number();
    } catch (const std::exception& e) {
      W().select(previous);
      common::report_failure("BUSCAEMP1", std::string("No se pudo abrir el catálogo de empresas.\n") + e.what(),
                             xb::EG_OPEN);
      return false;
    }
  }
  auto col = [](const char* heading, const char* field, int width) {
    return Value::array({Value::str(heading), Value::str(field), Value(), Value(), Value::integer(width)});
  };
  // B_M gives EDITORVS its two columns: path and company name.
  xb::declare_private("B_M", Value::array({col("Path", "CAMINO", 30), col("Empresa", "EMPRESA", 45)}));
  W().select(n);
  W().area(n)->go_top();
  const bool chosen = ui::EDITORVS();
  // The folder comes from whichever catalogue record EDITORVS leaves current.
  if (chosen) common::assign_or_publish("MDIRECTORIO", common::field_value(*W().area(n), "CAMINO"));
  W().select(previous);
  return chosen;
}

bool CVALDIR() {
  std::string folder = xb::upper_text(xb::alltrim_text(var_text("MDIRECTORIO")));
  if (folder.empty()) {
    // A picker left without a choice, or one that yields an empty folder, accepts the line with
    // the folder still empty.
    if (!BUSCAEMP1()) return true;
    folder = xb::upper_text(xb::alltrim_text(var_text("MDIRECTORIO")));
    if (folder.empty()) return true;
  }
  // A line reads whatever folder it names when printed: only the
  // catalogue's companies may be named, never a folder typed in.
  bool listed = false;
  // Matching is by upper-cased, trimmed CAMINO, and the whole catalogue is read on each check.
  for (const data::CompanyRow& c : data::read_catalogue())
    listed = listed || xb::upper_text(xb::alltrim_text(c.camino)) == folder;
  const auto refuse = [](const std::string& why) {
    kit::msg_stop(why, "Atención.....");
    xb::set_var("MDIRECTORIO", Value::str(std::string(30, ' ')));
    return false;
  };
  if (!listed) return refuse("La carpeta no es de una empresa del catálogo.");
  // The folder is joined straight onto each file name, so these three files must sit directly
  // inside the catalogue's path.
  for (const char* file : {"ZQMAE.DBF", "ZQMAEX1.cdx", "ZQNOM.DBF"})
    if (!xb::is_file(xb::resolve_path(folder + file))) return refuse("No existen los maestros");
  xb::set_var("MDIRECTORIO", Value::str(xb::padr_text(folder, 30)));
  return true;
}

// The paths guard is declared before the list closer, so the list is closed before the publics are
// restored and the core tables reopened.
void ZQDEFBAL() {
  const FormatKind k = kind_from_publics();
  CompanyPathsGuard paths(k.consolidated);
  std::string list_path = var_text("LISBAL");
  // A blank LISBAL falls back to the kind's own list path.
  if (xb::alltrim_text(list_path).empty()) list_path = format_list_path(k);
  AreaCloser list{open_format_list(xb::alltrim_text(list_path), "LISBAL")};
  if (list.area == 0) return;
  dbf::WorkArea& l = *W().area(list.area);
  const std::string folder = format_folder(k);
  for (;;) {
    const std::vector<std::string> names = format_names(l);
    // The first listed name is proposed, and with an empty list the field starts blank.
    const std::optional<std::string> name = PEDIR_NOMBRE(list.area, names.empty() ? std::string() : names.front());
    if (!name || name->empty()) return;
    const bool listed = is_listed(l, *name);
    // A name refused here is reported and asked again; the loop ends only on cancel, an empty
    // name, an answer of 0, or after one edit.
    if (const common::Done ok = check_format_name(*name, folder, k, listed); !ok) {
      show(ok);
      continue;
    }
    if (listed) {
      // For a listed format, 0 leaves, 2 deletes after a confirmation and then asks for a name
      // again, and any other answer edits.
      const int answer = common::ZQMODELI();
      if (answer == 0) return;
      if (answer == 2) {
        if (common::ZQSINO("Desea eliminar esta definición ?") == 1) tell_failure(erase_format(l, folder, *name));
        continue;
      }
    }
    edit_definition(l, k, folder, *name);
    return;
  }
}

void ZQCON68() {
  if (!ui::may_run("ZQCON68")) return;
  common::RadioChoice c;
  c.title = "Definición de";
  c.items = {"Balance General", "Ganancias y Pérdidas"};
  const int chosen = common::choose_item(c, true);
  if (chosen == 0) return;
  const bool balance_sheet = chosen == 1;
  common::assign_or_publish("BALANCE", Value::logical(balance_sheet));
  common::assign_or_publish("CONSOLIDACION", Value::logical(false));
  // The list path is published so ZQDEFBAL opens the list of the kind chosen here.
  common::assign_or_publish("LISBAL", Value::str(format_list_path({balance_sheet, false})));
  ZQDEFBAL();
}

void ZQINI41() {
  if (!ui::may_run("ZQINI41")) return;
  common::RadioChoice c;
  c.title = "Definición de";
  c.items = {"Balance General Consolidado", "Ganancias y Pérdidas Consolidado"};
  const int chosen = common::choose_item(c, true);
  if (chosen != 0) {
    const bool balance_sheet = chosen == 1;
    common::assign_or_publish("CONSOLIDACION", Value::logical(true));
    common::assign_or_publish("BALANCE", Value::logical(balance_sheet));
    common::assign_or_publish("LISBAL", Value::str(format_list_path({balance_sheet, true})));
    ZQDEFBAL();
    // CONSOLIDACION is cleared after the edit so later callers see a non-consolidated kind.
    common::assign_or_publish("CONSOLIDACION", Value::logical(false));
  }
  // Runs even when the choice was cancelled, so LCANCSELE ends false on every return after the
  // rights check.
  common::assign_or_publish("LCANCSELE", Value::logical(false));
}

void register_statement_format_editor() {
  xb::register_functions({
      {"ZQCON68", [](xb::Args&) { ZQCON68(); return Value(); }},
      {"ZQDEFBAL", [](xb::Args&) { ZQDEFBAL(); return Value(); }},
      {"ZQINI41", [](xb::Args&) { ZQINI41(); return Value(); }},
      {"BROWDEF1", [](xb::Args& a) { BROWDEF1(xb::arg(a, 0).is_str() ? a[0].s() : std::string()); return Value(); }},
      {"BUSCAEMP1", [](xb::Args&) { return Value::logical(BUSCAEMP1()); }},
      {"CVALDEF", [](xb::Args&) { return Value::logical(CVALDEF()); }},
      {"CVALDIR", [](xb::Args&) { return Value::logical(CVALDIR()); }},
      {"PEDIR_NOMBRE", [](xb::Args&) {
         // Scripts get the list through the area aliased LISBAL; with none open there are no names
         // to step through and no picker, and a cancel returns "", which LCANCSELE tells apart.
         const std::optional<std::string> n = PEDIR_NOMBRE(W().find_alias("LISBAL"), std::string());
         return Value::str(n.value_or(std::string()));
       }},
  });
}

}  // namespace accounting
