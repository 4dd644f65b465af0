#include "data/companies.h"

#include <filesystem>

#include "common/company_table.h"
#include "common/core_tables.h"
#include "common/failure_report.h"
#include "data/company_folder_key.h"
#include "data/company_rights.h"
#include "data/periods.h"
#include "data/printer_setup.h"
#include "data/read_only_table.h"
#include "data/terminal_registry.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/app.h"
#include "kit/dialog.h"
#include "kit/keyboard.h"
#include "kit/msgbox.h"
#include "runner/script_runner.h"
#include "terminal/terminal_params.h"
#include "ui/alert.h"
#include "ui/boxes.h"
#include "ui/main_window.h"
#include "ui/option_rights.h"
#include "xbase/dates.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/mem_file.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace data {

namespace {

using xb::Value;

constexpr const char* kCatalogue = "ZQCTL.ORG";

void set(const char* name, Value v) {
  if (xb::var_exists(name)) xb::set_var(name, std::move(v));
  else xb::declare_public(name, std::move(v));
}

void status(const std::string& text) {
  if (xb::function_exists("ZQMENSAJ")) xb::call_function("ZQMENSAJ", {Value::str(text)});
  else ui::set_status_text(text);
}

void call_if_there(const char* name, xb::Args args = {}) {
  if (xb::function_exists(name)) xb::call_function(name, args);
}

void run_script(const std::string& name) { runner::EJECUTAR(name); }

std::string field_text(const dbf::Table& t, const std::string& image, const char* name) {
  return dbf::field_text(t.header(), image.data(), name);
}

// The rows the picker shows, and the one chosen (0: none).
struct Pick {
  std::vector<CompanyRow> rows;
  int chosen = 0;
  bool leave = false;  // the user chose to end the program instead
};

// Column widths of the picker's grid, in pixels: the name column holds the
// catalogue's 45 characters, the folder column CAMINO's 30.
constexpr int kNameColumn = 400;
constexpr int kFolderColumn = 230;

// Asked when the company-entry picker is closed without a choice: nothing
// works without a company, so the way out is to end the program.
bool confirm_leaving() {
  return kit::msg_yes_no("Debe seleccionar una empresa para continuar.\r\n\r\n"
                         "¿Desea salir del programa?",
                         "Atención...!!!");
}

// The company picker's dialog: a grid with the columns EMPRESA and PATH; a
// double click, Enter or "&Aceptar" chooses. With `must_choose` (company
// entry) closing it without a choice asks whether to end the program, and
// `leave` says the user wants to; otherwise closing just chooses nothing.
void pick_company(Pick& pick, const std::string& title, int start, bool must_choose) {
  kit::Dialog dlg("SelecEmpr", title);
  kit::Grid grid = dlg.grid(101);
  grid.columns({"EMPRESA", "PATH"}, {kNameColumn, kFolderColumn});
  grid.source(static_cast<int>(pick.rows.size()), [&pick](int row, int col) {
    const CompanyRow& r = pick.rows[static_cast<size_t>(row - 1)];
    return col == 1 ? r.empresa : xb::alltrim_text(r.camino);
  });
  grid.set_current(start);
  auto choose = [&] {
    if (grid.current() < 1) return;
    pick.chosen = grid.current();
    dlg.end(1);
  };
  grid.on_activate(choose);
  dlg.button(1, "&Aceptar", choose).default_button();
  dlg.button(2, "&Salir", [&] { dlg.end(0); }).cancel();
  if (must_choose) {
    dlg.valid([&] {
      if (pick.chosen > 0) return true;
      pick.leave = confirm_leaving();
      return pick.leave;
    });
  }
  dlg.activate();
}

// Ends the program at the user's request, from inside company entry: the
// exit procedure still runs (the entry procedure catches the request).
[[noreturn]] void leave_program() { throw xb::QuitRequest{0}; }

// A company table's file: the path its public holds once the table
// catalogue ran, else `file` in the company's folder.
std::string company_table(const char* var, const char* file) {
  const std::string set_path = xb::alltrim_text(xb::get_var(var).is_str() ? xb::get_var(var).s() : "");
  return dbf::resolve_file(set_path.empty() ? xb::get_var("G_CAMINO").s() + file : set_path, ".dbf");
}

bool company_table_exists(const char* var, const char* file) { return xb::is_file(company_table(var, file)); }

// Sets the publics of the chosen catalogue row.
void set_company_publics(const CompanyRow& r) {
  const std::string camino = xb::alltrim_text(r.camino);
  set("G_NUMEMP", Value::integer(r.recno));
  set("G_EMPRESA", Value::str(r.empresa));
  set("G_CAMINO", Value::str(camino));
  set("G_FECHAINI", Value::date(r.fecha_ini ? r.fecha_ini : xb::today()));
  set("G_CON", Value::str(camino.find(".P") != std::string::npos ? "Presupuesto " : "Contabilidad"));
  set("G_TIPINV", Value::str(r.tip_inv));
  for (const char* v : {"G_ULTPER", "G_ULTINV", "G_ULTGES", "G_ULTBAN", "G_PERIODO"}) set(v, Value::str(r.ult_per));
}

// A company table named by its path public (set by the table catalogue),
// else G_CAMINO + `file` as for every table the catalogue leaves unnamed,
// open shared for reading.
ReadOnlyTable open_company_table(const char* var, const char* file) {
  return open_read_only(dbf::resolve_file(common::company_table(var, file), ".dbf"));
}

bool logical_field(const dbf::Table& t, const std::string& image, const char* name) {
  int i = t.header().field_index(name);
  return i >= 0 && dbf::decode_field(t.fields()[static_cast<size_t>(i)], image.data(), nullptr).l();
}

// The invoice series lists of multi-origin invoicing and the point-of-sale
// counters, rebuilt at each company entry from that company's tables.
void multi_origin_lists() {
  const bool sales = xb::get_var("LPARMMLFAC").l(), pos = xb::get_var("LPARMMLFAP").l();
  std::string image;
  if (sales || pos) {
    std::vector<Value> series, pos_series;
    const ReadOnlyTable multifac = open_company_table("MULTIFAC", "MultiFac.dbf");
    tell_if_unreadable(multifac, "ZQESCOGE");
    if (const auto& t = multifac.table) {
      for (uint32_t r = 1, n = t->refresh_count(); r <= n; ++r) {
        if (!t->read_record(r, image) || image[0] == '*') continue;
        const std::string text = xb::alltrim_text(field_text(*t, image, "TEXTO"));
        if (logical_field(*t, image, "USO_POS")) pos_series.push_back(Value::str("POS - " + text));
        else series.push_back(Value::str(text));
      }
    }
    set("AMULTIFAC", Value::array(std::move(series)));
    set("AMULTIFAP", Value::array(std::move(pos_series)));
  }
  std::vector<Value> counters;
  if (pos) {
    ReadOnlyTable docum = open_company_table("ZQDOCUM", "ZQDOCUM.DBF");
    if (docum.table && docum.table->fields().size() < 6) {
      docum = {};
      xb::call_function("CREA_FIC", {Value::str("ZQDOCUM.ORG"), Value::str(common::company_table("ZQDOCUM", "ZQDOCUM.DBF"))});
      docum = open_company_table("ZQDOCUM", "ZQDOCUM.DBF");
    }
    tell_if_unreadable(docum, "ZQESCOGE");
    if (const auto& t = docum.table) {
      for (uint32_t r = 1, n = t->refresh_count(); r <= n; ++r) {
        if (!t->read_record(r, image) || image[0] == '*' || !logical_field(*t, image, "USO_POS")) continue;
        counters.push_back(Value::array({Value::str(field_text(*t, image, "TEXTO")), Value::integer(r)}));
      }
    }
  }
  set("ARECMLTPOS", Value::array(std::move(counters)));
}

CompanyRow chosen_row() {
  // The picker leaves the chosen record number in XG_NUMEMP.
  const auto rows = read_catalogue();
  const uint32_t n = static_cast<uint32_t>(xb::get_var("XG_NUMEMP").n());
  for (const auto& r : rows)
    if (r.recno == n) return r;
  return {};
}

// "PRUEBA\genercla\" + the terminal's folder (USERTERMIN) + "zqCamino.mem".
// The terminal's folder must be one plain folder name (letters, digits,
// ".", "_", "-", and the separator after it): a value naming another
// folder is not followed, and nothing is remembered then. A terminal
// without an identity shares the folder's own file.
std::string remembered_file() {
  const Value v = xb::get_var("USERTERMIN");
  std::string folder = v.is_str() ? xb::alltrim_text(v.s()) : std::string();
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  if (folder.empty()) return "PRUEBA\\genercla\\zqCamino.mem";
  const bool plain = folder.find("..") == std::string::npos &&
                     folder.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-") ==
                         std::string::npos;
  return plain ? "PRUEBA\\genercla\\" + folder + "\\zqCamino.mem" : std::string();
}

}  // namespace

std::string remembered_company() {
  const std::string file = remembered_file();
  if (file.empty()) return {};
  const std::string path = xb::resolve_path(file);
  if (!xb::is_file(path)) return {};
  for (const auto& v : xb::read_mem_file(path))
    if (xb::upper_text(v.name) == "MEMCAM") return xb::alltrim_text(v.value.s());
  return {};
}

void remember_company(const std::string& camino) {
  const std::string file = remembered_file();
  if (file.empty()) return;
  const std::string path = xb::resolve_path(file);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  xb::write_mem_file(path, {{"MEMCAM", Value::str(camino)}});
}

std::vector<CompanyRow> read_catalogue() {
  std::vector<CompanyRow> rows;
  const std::string path = dbf::resolve_file(kCatalogue, ".dbf");
  if (!xb::is_file(path)) return rows;
  std::unique_ptr<dbf::Table> t;
  try {
    t = dbf::Table::open(path, true, true);
  } catch (const dbf::DbfError& e) {
    xb::throw_error(xb::EG_OPEN, std::string("No se puede abrir el catálogo de empresas: ") + e.what(), "SELEEMPR");
  }
  std::string image;
  for (uint32_t r = 1, n = t->refresh_count(); r <= n; ++r) {
    if (!t->read_record(r, image) || image[0] == '*') continue;
    CompanyRow row;
    row.recno = r;
    row.empresa = xb::alltrim_text(field_text(*t, image, "EMPRESA"));
    row.camino = field_text(*t, image, "CAMINO");
    row.tip_inv = field_text(*t, image, "TIP_INV");
    row.ult_per = field_text(*t, image, "ULT_PER");
    int i = t->header().field_index("FECHA_INI");
    if (i >= 0) row.fecha_ini = dbf::decode_field(t->fields()[static_cast<size_t>(i)], image.data(), nullptr).d();
    rows.push_back(row);
  }
  return rows;
}

namespace {

enum class Picked { Company, None, Leave };

// Whether this terminal is inside a company: the picker may then be closed
// to stay in it, instead of asking whether to end the program.
bool company_entered() {
  return xb::get_var("LSELEEMPRE").l() && !xb::alltrim_text(xb::get_var("G_CAMINO").s()).empty();
}

// The publics a pick changes before the company is admitted, kept so that
// leaving the picker inside a company goes back to that company whole (a
// refused pick in between included).
class PickedPublics {
 public:
  PickedPublics() {
    for (const char* name : kNames) kept_.emplace_back(name, xb::get_var(name));
  }
  void restore() const {
    for (const auto& [name, value] : kept_) set(name, value);
    const std::string params =
        xb::resolve_path(xb::alltrim_text(xb::get_var("G_CAMINO").s()) + xb::get_var("USER").s() + "QlvParam.mem");
    if (xb::is_file(params)) common::restore_terminal_params(params);
    call_if_there("ZQBOX");
  }

 private:
  static constexpr const char* kNames[] = {"G_CAMINO", "XG_CAMINO", "XG_NUMEMP", "XG_EMPRESA", "G_TIPINV",
                                           "G_ULTPER", "G_PERIODO", "G_FECHAINI", "CONTLIN",   "TOPEC"};
  std::vector<std::pair<const char*, Value>> kept_;
};

// The company-entry picker and the publics of the company chosen. None when
// the catalogue is empty, the picker was closed by force, or, with a company
// entered (`inside`), the user closed it to stay in that company.
Picked select_company(bool inside) {
  set("ESCOGIO_EMPRESA", Value::logical(false));
  Pick pick;
  pick.rows = read_catalogue();
  if (pick.rows.empty()) return Picked::None;
  int start = 1;
  const std::string remembered = xb::upper_text(remembered_company());
  for (size_t i = 0; i < pick.rows.size(); ++i)
    if (!remembered.empty() && xb::upper_text(xb::alltrim_text(pick.rows[i].camino)) == remembered)
      start = static_cast<int>(i) + 1;
  pick_company(pick, "Seleccione una empresa", start, !inside);
  if (pick.leave) return Picked::Leave;
  if (pick.chosen < 1) return Picked::None;
  const CompanyRow& r = pick.rows[static_cast<size_t>(pick.chosen - 1)];
  remember_company(r.camino);
  set("G_CAMINO", Value::str(xb::alltrim_text(r.camino)));
  set("XG_CAMINO", Value::str(r.camino));
  set("XG_NUMEMP", Value::integer(r.recno));
  set("XG_EMPRESA", Value::str(r.empresa));
  set("G_TIPINV", Value::str(r.tip_inv));
  set("G_ULTPER", Value::str(r.ult_per));
  set("G_PERIODO", Value::str(r.ult_per));
  set("G_FECHAINI", Value::date(r.fecha_ini ? r.fecha_ini : xb::today()));
  call_if_there("TEXTOSAYBAR",
                {Value::str(" " + r.empresa), Value::str(common::period_caption(r.ult_per, r.fecha_ini))});
  // The terminal's parameters in this company.
  const std::string folder = xb::alltrim_text(r.camino) + xb::get_var("USER").s();
  const std::string params = xb::resolve_path(folder + "QlvParam.mem");
  if (xb::is_file(params)) {
    // Into the process-wide variables, and only the parameters with their
    // types: the file sits in a folder every terminal writes.
    common::restore_terminal_params(params);
  } else if (std::filesystem::is_directory(xb::resolve_path(folder))) {
    common::save_terminal_params(params);
  }
  run_script("CierPto1.ZQ");
  run_script("CierPto2.ZQ");
  return Picked::Company;
}

std::string logged_user() {
  return xb::type_of("OPSWUS:cUsuario") == "C" ? xb::alltrim_text(xb::eval("OPSWUS:cUsuario").s()) : std::string();
}

}  // namespace

void SELEEMPR() {
  if (select_company(company_entered()) == Picked::Leave) leave_program();
}

void SELEEMPR2(const std::string& title) {
  set("ESCAPO", Value::logical(true));
  Pick pick;
  pick.rows = read_catalogue();
  if (pick.rows.empty()) return;
  pick_company(pick, title + " - Seleccione una empresa", 1, false);
  if (pick.chosen < 1) return;
  const CompanyRow& r = pick.rows[static_cast<size_t>(pick.chosen - 1)];
  set("ESCAPO", Value::logical(false));
  set("CCAMINONEW", Value::str(xb::alltrim_text(r.camino)));
  set("NG_NUMEMP", Value::integer(r.recno));
  set("CMEMPRESA", Value::str(r.empresa));
  set("MCAMINO", Value::str(r.camino));
  set("MULT", Value::str("00"));
}

void ZQESCOGE() {
  dbf::workareas().close_all();
  const std::vector<CompanyRow> catalogue = read_catalogue();
  if (catalogue.empty()) {
    // Nothing to enter: leave the selection instead of asking forever.
    status("No hay empresas en el catálogo");
    set("ESCAPO", Value::logical(true));
    set("ESCOGIO_EMPRESA", Value::logical(true));
    return;
  }
  if (!admitted_somewhere(catalogue)) {
    // Nothing can be done without a company: say so and end.
    kit::msg_stop("El usuario " + logged_user() + " no tiene acceso a ninguna empresa del catálogo.\r\n"
                  "Solicite al administrador del sistema que le asigne una empresa.\r\n\r\n"
                  "El programa terminará su ejecución.",
                  "Atención");
    leave_program();
  }
  bool first_pick = true;  // a company picked again after a refusal keeps the first one's printer
  const bool inside = company_entered();
  const PickedPublics before;
  for (;;) {
    set("CONTLIN", Value::integer(1));
    set("TOPEC", Value::integer(1));
    set("CONSOLIDACION", Value::logical(true));
    set("XG_CAMINO", Value::str(std::string(30, ' ')));
    set("XG_NUMEMP", Value::integer(1));
    set("XG_EMPRESA", Value::str(""));
    set("ESCAPO", Value::logical(false));
    const Picked picked = select_company(inside);
    if (picked == Picked::Leave) leave_program();
    if (inside && picked == Picked::None) {
      // Left inside a company: it stays the company, as it was.
      before.restore();
      set("ESCAPO", Value::logical(true));
      set("ESCOGIO_EMPRESA", Value::logical(true));
      return;
    }
    set("XG_CAMINO", xb::get_var("G_CAMINO"));
    if (first_pick) load_terminal_printer(xb::get_var("G_CAMINO").s() + xb::get_var("USER").s());
    first_pick = false;
    if (xb::alltrim_text(xb::get_var("G_CAMINO").s()).empty()) {
      kit::stuff_key(kit::K_ESC);
      kit::stuff_key(kit::K_ESC);
      set("ESCAPO", Value::logical(true));
      set("ESCOGIO_EMPRESA", Value::logical(true));  // nothing to enter: leave the selection
      return;
    }
    // A picker closed without a choice (only a forced close can: it insists
    // on one) leaves instead of refusing the previous pick forever.
    if (picked != Picked::Company) {
      set("ESCAPO", Value::logical(true));
      set("ESCOGIO_EMPRESA", Value::logical(true));
      return;
    }
    const CompanyRights rights = company_rights(xb::get_var("G_CAMINO").s());
    if (rights.outcome == CompanyRights::Admitted) {
      // No users to check against: the rights of the login stand.
      if (!rights.rights.a()->items.empty()) set("G_PRIOR", rights.rights);
      break;
    }
    if (rights.outcome == CompanyRights::Unreadable)
      common::report_failure("ZQESCOGE",
                             rights.reason +
                                 "\r\nNo se puede comprobar que el usuario esté autorizado para esta empresa. "
                                 "Intente de nuevo más tarde.",
                             xb::EG_READ);
    else
      kit::msg_alert("Usuario NO autorizado para esta Empresa", "Atención");
  }
  CompanyRow r = chosen_row();
  set_company_publics(r);
  call_if_there("ZQINARC");
  if (!SEMSTATUS()) {
    kit::msg_info("Por favor reintente más tarde.\r\nEl Sistema se encuentra en Mantenimiento.\r\nSeleccione otra empresa",
                  "Atención");
    set("ESCOGIO_EMPRESA", Value::logical(false));
    set("ESCAPO", Value::logical(true));
    set("LMANT", Value::logical(false));
    return;
  }
  set("LMANT", Value::logical(true));
  const std::string user = xb::get_var("USER").s();
  if (!xb::alltrim_text(user).empty()) {
    const common::Done marked = set_terminal_active(xb::alltrim_text(r.camino), user, true);
    if (!marked) {
      // The picker comes back: another company, or the way out.
      common::report_failure("ZQESCOGE", "No se puede entrar en la empresa " + r.empresa + ":\r\n" + marked.why);
      return;
    }
  }
  set("LSELEEMPRE", Value::logical(true));
  set("ESCOGIO_EMPRESA", Value::logical(true));
  multi_origin_lists();
}

void ZQINI31() {
  // The choice at start is no option: without a company nothing can be
  // done. Changing company later is, under its right.
  if (xb::get_var("LSELEEMPRE").l() && !ui::may_run("ZQINI31")) return;
  const std::string previous =
      xb::get_var("LSELEEMPRE").l() ? xb::alltrim_text(xb::get_var("G_CAMINO").s()) : std::string();
  set("ESCOGIO_EMPRESA", Value::logical(false));
  do {
    ZQESCOGE();
  } while (!xb::get_var("ESCOGIO_EMPRESA").l());
  const std::string camino = xb::alltrim_text(xb::get_var("G_CAMINO").s());
  if (!xb::get_var("ESCAPO").l()) {
    working_date_into_period();
    if (!previous.empty() && xb::upper_text(previous) != xb::upper_text(camino))
      // The company left keeps the mark when it cannot be cleared: it only
      // shows this terminal active there until it enters again.
      (void)set_terminal_active(previous, xb::get_var("USER").s(), false);
    if (!company_table_exists("ZQTRAPED", "ZQTRAPED.DBF")) {
      status("Datos no compatibles. Ir a Trabajar con Empresa, Verificar");
    } else if (!company_table_exists("ZQMAE", "ZQMAE.DBF")) {
      kit::clear_keys();
      status("Archivo MAESTRO no encontrado.");
    } else {
      set("N_MENU", Value::integer(2));
      auto box = ui::MIMENSAJ("Preparando datos de la empresa seleccionada");
      run_script("ZQESCOGE.ZQ");
      DELIMPRESOS();
      std::error_code ec;
      std::filesystem::remove(xb::resolve_path(camino + "SemafInv.txt"), ec);
      if (box) box->close();
    }
  }
  set("ESCOGIO_EMPRESA", Value::logical(true));
}

void MIRAPEND() {
  std::vector<std::string> areas;
  auto note = [&](const std::string& a) {
    for (const auto& x : areas)
      if (x == a) return;
    areas.push_back(a);
  };
  // A pending table that is not there holds nothing to post; one that
  // cannot be read is told, or its movements would go unnoticed.
  auto open = [](const std::string& path) {
    ReadOnlyTable t = open_read_only(path);
    tell_if_unreadable(t, "MIRAPEND");
    return std::move(t.table);
  };
  if (auto t = open(company_table("ZQPDTCON", "ZQPDTCON.DBF"))) {
    static const std::pair<const char*, const char*> kinds[] = {
        {"CON", "Contabilidad"}, {"COB", "Deudores"}, {"PAG", "Acreedores"}, {"BAN", "Tesorería"}};
    std::string image;
    for (uint32_t r = 1, n = t->refresh_count(); r <= n; ++r) {
      if (!t->read_record(r, image) || image[0] == '*') continue;
      const std::string dpto = field_text(*t, image, "DPTO");
      for (auto [k, name] : kinds)
        if (dpto.rfind(k, 0) == 0) note(name);
    }
  }
  if (auto t = open(company_table("ZQPDTINV", "ZQPDTINV.DBF")); t && t->refresh_count() > 0) note("Inventario");
  if (auto t = open(company_table("ZQPDTGIN", "ZQPDTGIN.DBF")); t && t->refresh_count() > 0) note("Facturación");
  if (areas.empty()) return;
  std::string text = "Hay movimientos sin integrar en: ;;";
  for (const auto& a : areas) text += "  -  " + a + ";";
  kit::beep();
  ui::AlertOptions o;
  o.message = text;
  o.title = "Atención.....";
  ui::ALERT(o);
}

void ZQINI54() {
  if (!ui::may_run("ZQINI54")) return;
  if (xb::function_exists("CREA_IVA")) {
    xb::call_function("CREA_IVA");
  } else {
    for (const char* v : {"IVA_A", "IVA_B", "IVA_C", "IVA_D"})
      if (!xb::var_exists(v)) xb::declare_public(v, Value::num(std::string(v) == "IVA_B" ? 16 : 0, 5, 2));
  }
  kit::Dialog dlg("ZQINI54", "Tabla de IVAs");
  dlg.say(100, "% IVA");
  const std::pair<const char*, const char*> rates[] = {{"IVA A  -  [Exento]:", "IVA_A"},
                                                       {"IVA B  -  [Gravado]:", "IVA_B"},
                                                       {"IVA C  -  [Incrementado]:", "IVA_C"},
                                                       {"IVA D  -  [Intermedio]:", "IVA_D"}};
  int id = 101;
  for (auto [label, var] : rates) {
    dlg.say(id++, label);
    dlg.get(id++, kit::bind_var(var)).picture("@K 99.99");
  }
  dlg.button(1, " &Ok ", [&] { dlg.end(1); }).default_button();
  dlg.activate();
  xb::save_memvars("iva", "IVA_*");
}

void register_company_functions() {
  auto none = [](void (*fn)()) {
    return [fn](xb::Args&) {
      fn();
      return Value();
    };
  };
  xb::register_functions({
      {"ZQINI31", none(ZQINI31)},
      {"ZQESCOGE", none(ZQESCOGE)},
      {"SELEEMPR", none(SELEEMPR)},
      {"SELEEMPR2",
       [](xb::Args& a) {
         SELEEMPR2(xb::arg(a, 0).s());
         return Value();
       }},
      {"EMPTY_EMPR", [](xb::Args& a) { return Value::logical(!xb::alltrim_text(xb::arg(a, 0).s()).empty()); }},
      {"MIRAPEND", none(MIRAPEND)},
      {"ZQINI54", none(ZQINI54)},
  });
}

void init_companies() {
  static bool done = false;
  if (done) return;
  done = true;
  register_company_functions();
  register_company_folder_key();
  register_period_functions();
  register_terminal_registry_functions();
  register_printer_functions();
}

}  // namespace data
