/*
 * Gates point-of-sale actions behind a supervisor's code and maintains the list of supervisors.
 * `LGETPASSUPP` reads the on/off setting and loads the supervisor rows. It then asks for a code up
 * to three times, matches it against the stored hashes and logs the approval in the company's log
 * table. `BROWSUPPOS` opens the supervisors table exclusively and hashes any code still stored in
 * the clear. It then runs a grid whose New, Modify and Delete buttons call `PONESUPPOS` and
 * `BORRASUPPOS` and reload the rows afterwards. Every table is opened through `UsedTable`, which
 * closes it and restores the caller's selected area.
 */
#include "shell/pos_supervisors.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "common/company_table.h"
#include "dbf/workareas.h"
#include "kit/app.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "runner/dbuse.h"
#include "runner/tpublic.h"
#include "shell/password.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace shell {

namespace {

using xb::Value;

const char* const kSettingFile = "zqSupPos.ini";
const char* const kSupervisorsFile = "zqSupPos.dbf";
const char* const kNoSupervisors = "No hay supervisores P.O.S. definidos: la acción no puede autorizarse.";

// One structure entry as {name, type, width, decimals}, the array form given to DBUSE.
Value row(const char* name, const char* type, int width, int dec = 0) {
  return Value::array({Value::str(name), Value::str(type), Value::integer(width), Value::integer(dec)});
}

Value supervisors_structure() {
  return Value::array({row("NOMBRE", "C", 40), row("CLAVE", "C", kPasswordHashWidth)});
}

Value log_structure() {
  return Value::array({row("CLAVE", "C", 10), row("NOMBRE", "C", 40), row("FECH_LOG", "D", 8),
                       row("HORA_LOG", "C", 8), row("COD_ACC", "C", 2), row("FACTURA", "C", 10),
                       row("NO_PARTE", "C", 15), row("CANTIDAD", "N", 12, 2), row("VALOR_LOG", "N", 14, 2)});
}

// Plain concatenation, so G_CAMINO must already end in a separator.
std::string log_file() { return xb::get_var("G_CAMINO").s() + "zqAprPos.dbf"; }

bool exists(const std::string& name) {
  std::error_code ec;
  // The error_code form means an unreadable folder counts as a missing file instead of throwing.
  return std::filesystem::exists(xb::resolve_path(name), ec);
}

// A table opened through DBUSE (created when missing) in a new area; closed
// and the caller's area selected again when it goes.
class UsedTable {
 public:
  // `previous_` is captured before `select(0)` changes the selection. `area_` stays 0 when DBUSE
  // fails, and `ok()` reports that.
  UsedTable(const std::string& file, const std::string& alias, const Value& structure, bool shared,
            const char* bag = nullptr, const char* key = nullptr)
      : previous_(dbf::workareas().selected()) {
    runner::DbUseArgs a;
    a.file = file;
    a.alias = alias;
    a.structure = structure;
    a.shared = shared;
    a.no_cancel = true;
    if (bag) {
      a.bags = Value::str(bag);
      a.keys = Value::str(key);
    }
    dbf::workareas().select(0);
    if (runner::DBUSE(a)) area_ = dbf::workareas().selected();
  }
  ~UsedTable() {
    // Closes only an area that was opened, but always reselects `previous_`, because the
    // constructor changed the selection even on failure.
    if (area_) dbf::workareas().close(area_);
    dbf::workareas().select(previous_);
  }
  // A copy would close the same area twice.
  UsedTable(const UsedTable&) = delete;
  UsedTable& operator=(const UsedTable&) = delete;
  bool ok() const { return area_ != 0; }
  // Only valid when `ok()` is true.
  dbf::WorkArea& area() const { return *dbf::workareas().area(area_); }

 private:
  int previous_ = 0;
  int area_ = 0;
};

struct Supervisor {
  uint32_t recno;
  std::string name;
  std::string hash;
};

std::vector<Supervisor> read_supervisors(dbf::WorkArea& w) {
  std::vector<Supervisor> rows;
  for (w.go_top(); !w.eof(); w.skip(1))
    if (!w.deleted())
      rows.push_back({w.recno(), common::field_value(w, "NOMBRE").s(), xb::alltrim_text(common::field_value(w, "CLAVE").s())});
  // Rows are sorted by name to match the grid, so grid row r is `rows[r-1]`. The stable sort keeps
  // record order among equal names.
  std::stable_sort(rows.begin(), rows.end(), [](const Supervisor& a, const Supervisor& b) { return a.name < b.name; });
  return rows;
}

// The supervisor whose hash matches the typed code, if any.
const Supervisor* matching(const std::vector<Supervisor>& rows, const std::string& code) {
  // Each verify is a slow Argon2 check, so a wrong code costs one check per supervisor.
  if (code.empty()) return nullptr;
  for (const Supervisor& s : rows)
    if (verify_password(s.hash, code)) return &s;
  return nullptr;
}

// `rfind` at position 0 is a prefix test: "$argon2id$..." is a hash, while "1234" is a clear code.
bool is_hash(const std::string& text) { return text.rfind("$argon2", 0) == 0; }

// Rows of an older table still holding a code in the clear get its hash.
void hash_clear_codes(dbf::WorkArea& w) {
  for (w.go_top(); !w.eof(); w.skip(1)) {
    const std::string stored = xb::alltrim_text(common::field_value(w, "CLAVE").s());
    if (w.deleted() || stored.empty() || is_hash(stored)) continue;
    // Clear codes are upper-cased before hashing because typed codes are upper-cased before
    // matching; a stored "abc" then accepts "abc" or "ABC". Rows already hashed are skipped, so
    // running this again changes nothing.
    std::string clear = xb::upper_text(stored);
    common::put_field(w, "CLAVE", Value::str(hash_password(clear)));
    wipe(clear);
    w.commit();
  }
}

void log_approval(const std::string& code, const std::string& name) {
  UsedTable log(log_file(), "LogSuperv", log_structure(), true);
  // A log that cannot be opened is skipped, and the approval still stands.
  if (!log.ok()) return;
  // The line values come from the screen that asked: the line being entered
  // for a return, the current row of the sale for the other line actions.
  Value part = Value::str(""), qty = Value::num(0), value = Value::num(0);
  if (code == "01") {
    part = xb::get_var("XNO_PARTE"), qty = xb::get_var("XCANTIDAD"), value = xb::get_var("XPRECI_TOT");
  } else if (code == "02" || code == "03" || code == "09") {
    if (dbf::WorkArea* buffer = dbf::workareas().area(dbf::workareas().find_alias("BUFFER"))) {
      part = common::field_value(*buffer, "NO_PARTE");
      qty = common::field_value(*buffer, "CANTIDAD");
      value = common::field_value(*buffer, "PRECI_TOT");
    }
  }
  dbf::WorkArea& w = log.area();
  if (!w.append_blank()) return;
  common::put_field(w, "NOMBRE", Value::str(name));
  common::put_field(w, "FECH_LOG", Value::date(xb::today()));
  common::put_field(w, "HORA_LOG", Value::str(xb::call_function("TIME").s()));
  common::put_field(w, "COD_ACC", Value::str(code));
  // Type and number are joined, so "FV" and "12345" give "FV12345".
  common::put_field(w, "FACTURA", Value::str(xb::get_var("XTIPO").s() + xb::get_var("XNUMERO").s()));
  if (code == "01" || code == "02" || code == "03" || code == "09") {
    // The type checks leave a field blank when a memvar or field holds another type.
    if (part.is_str()) common::put_field(w, "NO_PARTE", part);
    if (qty.is_num()) common::put_field(w, "CANTIDAD", qty);
    if (value.is_num()) common::put_field(w, "VALOR_LOG", value);
  }
  w.commit();
  // Releases the lock taken by `append_blank` on the shared table.
  w.unlock_all();
}

}  // namespace

// The first CONTROL line decides, and all other lines are ignored. A missing file or no exact
// match, such as "CONTROL=n" or "CONTROL = N", counts as on.
bool supervisor_control_on() {
  std::ifstream in(xb::resolve_path(kSettingFile));
  std::string line;
  while (std::getline(in, line)) {
    // Strips the carriage return so that a file with CRLF line ends still matches.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "CONTROL=N") return false;
    if (line == "CONTROL=S") return true;
  }
  return true;
}

void set_supervisor_control(bool on) {
  // Rewrites the whole file. A failure to open it is silent, so the setting stays as it was.
  std::ofstream out(xb::resolve_path(kSettingFile), std::ios::trunc);
  out << "# Point-of-sale actions need a supervisor's code: S yes, N no.\n"
      << (on ? "CONTROL=S\n" : "CONTROL=N\n");
}

bool LGETPASSUPP(const std::string& code) {
  if (!supervisor_control_on()) return true;
  std::vector<Supervisor> rows;
  // Without the file, no UsedTable is made, so DBUSE never creates the table here and the action
  // is refused.
  if (exists(kSupervisorsFile)) {
    UsedTable sup(kSupervisorsFile, "SupervPos", supervisors_structure(), true);
    // The table closes at the end of this block, before the dialog opens.
    if (sup.ok()) rows = read_supervisors(sup.area());
  }
  if (rows.empty()) {
    kit::msg_stop(kNoSupervisors, "Atención");
    return false;
  }
  const Supervisor* approved = nullptr;
  int attempts = 0;
  Value typed = Value::str(std::string(10, ' '));
  kit::Dialog dlg("DLG_CLAVESUP", "Supervisor P.O.S. - Por favor digite su clave");
  dlg.say(10, "Password:");
  dlg.get(11, kit::bind_value(typed)).password().picture("@!");
  // `take_secret` blanks the edit on every try. The third wrong code ends the dialog with 0 and
  // shows no alert.
  dlg.button(1, "&Ingresar", [&] {
    ++attempts;
    SecretText secret = take_secret(typed);
    approved = matching(rows, xb::upper_text(xb::alltrim_text(secret.view())));
    if (approved || attempts >= 3) {
      dlg.end(approved ? 1 : 0);
      return;
    }
    kit::msg_alert("Password incorrecto !", "Atención");
    typed = Value::str(std::string(10, ' '));
    dlg.refresh();
  }).default_button();
  dlg.activate();
  // Closing the dialog any other way also leaves `approved` null.
  if (!approved) return false;
  if (auto oapos = runner::public_container("OAPOS")) oapos->set("NombSup", Value::str(approved->name));
  log_approval(code, approved->name);
  kit::msg_info("Transacción autorizada y registrada a nombre de:\r\n\r\n" + xb::alltrim_text(approved->name),
                "Intervención de SUPERVISOR.....");
  return true;
}

namespace {

// New ("N") or modify ("M") the supervisor on the grid's current row.
bool PONESUPPOS(const std::string& mode, dbf::WorkArea& w, const std::vector<Supervisor>& rows, int current) {
  // `current` is the grid's 1-based row. Modify only renames: the code edit is read-only and
  // blank.
  const bool adding = mode == "N";
  if (!adding && (current < 1 || current > static_cast<int>(rows.size()))) return false;
  Value name = Value::str(adding ? std::string(40, ' ') : rows[static_cast<size_t>(current - 1)].name);
  Value code = Value::str(std::string(10, ' '));
  kit::Dialog dlg("DLG_DATOSSUP", "Datos del Usuario");
  dlg.say(10, "Nombre");
  dlg.get(11, kit::bind_value(name)).picture("@!");
  dlg.say(12, "Código");
  dlg.get(13, kit::bind_value(code)).picture("@!").password().read_only(!adding);
  std::string hash;
  dlg.button(1, "&Grabar", [&] {
    if (adding) {
      SecretText secret = take_secret(code);
      const std::string typed = xb::upper_text(xb::alltrim_text(secret.view()));
      // An empty code and a code that already matches any supervisor are both refused. The dialog
      // stays open in both cases.
      if (typed.empty() || matching(rows, typed)) {
        kit::msg_stop("Código ya existe", "Atención.....");
        return;
      }
      hash = hash_password(typed);
    }
    dlg.end(1);
  });
  dlg.button(2, "&Cancelar", [&] { dlg.end(0); }).cancel();
  if (dlg.activate() != 1) return false;
  if (adding) {
    if (!w.append_blank()) return false;
    common::put_field(w, "CLAVE", Value::str(hash));
    // Every new supervisor turns the control on, including the first one.
    set_supervisor_control(true);
  } else {
    // Positions by record number, because grid order (by name) differs from record order.
    w.go_to(rows[static_cast<size_t>(current - 1)].recno);
  }
  common::put_field(w, "NOMBRE", name);
  w.commit();
  return true;
}

bool BORRASUPPOS(dbf::WorkArea& w, const std::vector<Supervisor>& rows, int current) {
  if (current < 1 || current > static_cast<int>(rows.size())) return false;
  const Supervisor& s = rows[static_cast<size_t>(current - 1)];
  kit::beep();
  kit::MessageBoxSpec ask;
  ask.resource = "MSGALERT";
  ask.title = "Atención....";
  ask.text = "¿ Seguro desea dar de baja al Usuario  " + xb::alltrim_text(s.name) + " ?";
  ask.buttons = {"  &No  ", "  &Si  "};
  ask.icon = kit::MsgIcon::Alert;
  // `message_box` returns the 1-based button, so 2 is "Si".
  if (kit::message_box(ask) != 2) return false;
  w.go_to(s.recno);
  w.delete_record();
  w.commit();
  // Pack renumbers the records, so the caller must reread the rows; `reload` does this. It relies
  // on the table being opened exclusively in BROWSUPPOS.
  w.pack();
  return true;
}

}  // namespace

void BROWSUPPOS() {
  if (!ui::may_run("BROWSUPPOS")) return;
  // The temporary opens the log table, creating it when missing, and closes it again at the end of
  // the statement.
  if (!xb::get_var("G_CAMINO").s().empty()) UsedTable log(log_file(), "LogSuperv", log_structure(), true);
  // Opened exclusively with a CDX bag keyed on NOMBRE, which the pack in BROWSUPPOS needs.
  UsedTable sup(kSupervisorsFile, "SupervPos", supervisors_structure(), false, "zqSupPox.cdx", "NOMBRE");
  if (!sup.ok()) return;
  dbf::WorkArea& w = sup.area();
  hash_clear_codes(w);
  std::vector<Supervisor> rows = read_supervisors(w);
  Value control = Value::logical(supervisor_control_on());

  kit::Dialog dlg("Dlg_SupPOS", "Supervisores P.O.S.");
  kit::Grid grid = dlg.grid(10);
  grid.columns({"NOMBRE"}, {300});
  auto reload = [&] {
    rows = read_supervisors(w);
    // The source captures `rows` by reference, so the grid shows whatever the last reread left in
    // it.
    grid.source(static_cast<int>(rows.size()), [&rows](int r, int) { return rows[static_cast<size_t>(r - 1)].name; });
    grid.refresh();
    control = Value::logical(supervisor_control_on());
    dlg.refresh();
  };
  reload();
  dlg.check(11, "Pedir clave de supervisor en P.O.S.", kit::bind_value(control)).on_change([&] {
    // Each toggle writes the setting file at once.
    set_supervisor_control(control.l());
  });
  dlg.button(1, "&Nuevo", [&] {
    if (PONESUPPOS("N", w, rows, grid.current())) reload();
  }).set_tooltip("Inicluír nuevo Supervisor P.O.S.");
  dlg.button(2, "&Modificar", [&] {
    if (PONESUPPOS("M", w, rows, grid.current())) reload();
  }).set_tooltip("Modificar Supervisor P.O.S.");
  dlg.button(3, "&Borrar", [&] {
    if (BORRASUPPOS(w, rows, grid.current())) reload();
  }).set_tooltip("Borrar Supervisor P.O.S. de tabla");
  dlg.button(4, "&Salir", [&] { dlg.end(0); }).cancel();
  dlg.activate();
}

void register_pos_supervisor_functions() {
  xb::register_functions({
      {"LGETPASSUPP", [](xb::Args& a) { return Value::logical(LGETPASSUPP(xb::arg(a, 0).s())); }},
      {"BROWSUPPOS", [](xb::Args&) { BROWSUPPOS(); return Value(); }},
  });
}

}  // namespace shell
