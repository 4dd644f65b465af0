/*
 * Implements the administration of users. rights_rows and toggle_right translate between menu
 * entries and a user's rights strings. UsersDialog shows the session's users and rights lists and
 * routes each control to the session. USUARIOS takes the exclusive hold on the users table, builds
 * a UsersSession from it and the menu entries, runs the dialog, and afterwards offers to save the
 * pending changes. The grids read their cells through callbacks, so after each change the dialog
 * refills from the session instead of editing rows itself.
 */
#include "shell/users.h"

#include <algorithm>

#include "dbf/workareas.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "runner/tpublic.h"
#include "shell/product.h"
#include "shell/rights.h"
#include "shell/users_form.h"
#include "shell/users_session.h"
#include "ui/alert.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace shell {

namespace {

constexpr int kRightsFieldWidth = kRightsWidth;

// Accepts only "V" or "v" followed by a number from 1 to kRightsFields in a three-character text.
// For example, "V03" gives 3, while "V00" or a number past the count gives -1.
int rights_field_number(const std::string& n_vec) {
  if (n_vec.size() != 3 || (n_vec[0] != 'V' && n_vec[0] != 'v')) return -1;
  const int n = std::atoi(n_vec.c_str() + 1);
  return n >= 1 && n <= kRightsFields ? n : -1;
}

// The users grid's "Path": the company folder up to its first "\".
std::string path_column(const UserRecord& u) { return u.camino.substr(0, u.camino.find('\\')); }

// Room a grid's last column (the short one) keeps whole beside the first,
// with the vertical scroll bar shown: the header's least section width and
// the bar.
constexpr int kLastColumnRoom = 120;

// The first column takes what the grid has left after the last one's room.
std::vector<int> first_column_width(const kit::Grid& grid) {
  // The first column is at least 60 wide. For example, a grid 400 wide gives 280, and one 150 wide
  // gives 60 instead of 30.
  return {std::max(60, grid.geometry().w - kLastColumnRoom)};
}

}  // namespace

// Position plus one is the area number that rights_rows turns into a submenu: area 1,
// Ventas-Compras, is submenu "01".
const std::vector<std::string>& rights_areas() {
  static const std::vector<std::string> areas = {
      "Ventas-Compras", "Deudores",     "Acreedores",          "Inventarios-Bodegas", "Producción",
      "Tesorería",      "Contabilidad", "Presupuestos",        "Indices Financieros", "Activos Fijos",
      "Auditoría",      "Fichas de Terceros", "Nómina"};
  return areas;
}

std::array<std::vector<RightRow>, 3> rights_rows(const std::vector<MenuEntry>& entries, const UserRecord* user,
                                                 int area, int view) {
  std::array<std::vector<RightRow>, 3> lists;
  if (!user) return lists;
  // Fixed five-character code prefixes for views 1 to 3; their matching entries all go to the
  // first list.
  static const char* view_prefix[3] = {"0101T", "0301T", "0401T"};
  char submenu[3];
  // The area is written as two digits, so area 7 gives "07"; the buffer holds two digits and the
  // terminator.
  std::snprintf(submenu, sizeof submenu, "%02d", area);
  for (const MenuEntry& e : entries) {
    // Padding to 7 characters lets positions 0 to 6 be read directly: two for the column, two for
    // the submenu, one type letter and two for the place.
    const std::string code = xb::padr_text(e.code, 7);
    int list = -1;
    if (view >= 1 && view <= 3) {
      if (code.compare(0, 5, view_prefix[view - 1]) == 0) list = 0;
    } else if (code.compare(0, 2, "02") == 0 && code.compare(2, 2, submenu) == 0) {
      list = code[4] == 'T' ? 0 : code[4] == 'I' ? 1 : code[4] == 'P' ? 2 : -1;
    }
    if (list < 0) continue;
    RightRow r;
    r.text = e.text;
    r.n_vec = xb::alltrim_text(e.n_vec);
    // A non-numeric place gives 0, which leaves the row without a mark.
    r.place = std::atoi(code.substr(5, 2).c_str());
    const int field = rights_field_number(r.n_vec);
    // The right is read from rights by field and then place: '1' shows Si, '0' No, and anything
    // else blank.
    if (field > 0 && r.place >= 1 && r.place <= kRightsFieldWidth) {
      const char ch = user->rights[field - 1][r.place - 1];
      r.mark = ch == '1' ? "Si" : ch == '0' ? "No" : "";
    }
    lists[list].push_back(r);
  }
  return lists;
}

// A blank counts as Si: like '1' it becomes '0', and only '0' becomes '1'. Rows with an invalid
// field or place leave the record unchanged.
void toggle_right(UserRecord& user, const RightRow& row) {
  const int field = rights_field_number(row.n_vec);
  if (field < 0 || row.place < 1 || row.place > kRightsFieldWidth) return;
  char& ch = user.rights[field - 1][row.place - 1];
  ch = ch == '0' ? '1' : '0';
}

namespace {

// The users dialog: its controls, wired to the session, and what it shows
// of it (the chosen area and view of the rights lists).
class UsersDialog {
 public:
  // The controls are taken from dlg_ by their ids. This works because dlg_ is declared before them
  // among the members, so it is built first.
  explicit UsersDialog(UsersSession& session)
      : session_(session),
        dlg_("DLG_USUARIOS", "Usuarios del Sistema"),
        user_grid_(dlg_.grid(150)),
        area_box_(dlg_.combo(110, rights_areas())),
        view_box_(dlg_.radio(101, {"Empresa", "Otros", "Seguridad", "Módulos"})),
        lists_{dlg_.grid(151), dlg_.grid(152), dlg_.grid(153)} {
    wire();
  }

  void activate() { dlg_.activate(); }

 private:
  void wire() {
    // Activating a row of a rights list toggles that right; k is captured by value, so each list
    // toggles its own rows.
    for (int k = 0; k < 3; ++k) lists_[k].on_activate([this, k] { toggle(k); });
    user_grid_.on_change([this] { fill_rights(); });
    area_box_.on_change([this] {
      // Selections are raised to at least 1, so a combo with nothing selected still reads as area
      // 1.
      area_ = std::max(1, area_box_.selected());
      fill_rights();
    });
    view_box_.on_change([this] {
      view_ = std::max(1, view_box_.selected());
      fill_rights();
    });
    user_grid_.on_activate([this] { edit(false); });
    dlg_.button(200, "&Nuevo", [this] { edit(true); });
    dlg_.button(201, "&Modificar", [this] { edit(false); });
    dlg_.button(202, "&Baja", [this] { remove(); });
    dlg_.button(203, "&Salir", [this] { dlg_.end(0); }).cancel();
    // The initial selections match the starting values area_ = 1 and view_ = 4.
    dlg_.on_init([this] {
      user_grid_.columns({"Usuario", "Path"}, first_column_width(user_grid_));
      for (kit::Grid& g : lists_) g.columns({"Actividad", "Perm"}, first_column_width(g));
      area_box_.set_selected(1);
      view_box_.set_selected(4);
      fill_users(1);
      fill_rights();
    });
  }

  void fill_users(int select) {
    const auto& users = session_.users();
    // Rows and columns are 1-based in these callbacks: column 1 shows the user name, and any other
    // column the path.
    user_grid_.source(static_cast<int>(users.size()), [this](int row, int col) {
      const UserRecord* u = session_.user(row);
      if (!u) return std::string();
      return col == 1 ? u->name : path_column(*u);
    });
    // The requested row is clamped into 1..count, so 10 with four users selects row 4.
    if (!users.empty()) user_grid_.set_current(std::clamp(select, 1, static_cast<int>(users.size())));
  }

  void fill_rights() {
    // rows_ is replaced as a whole; the cell callbacks read it through this, so they always see
    // the latest lists.
    rows_ = session_.rights(user_grid_.current(), area_, view_);
    for (int k = 0; k < 3; ++k) {
      // Each list keeps its current row across a refill when that row still exists.
      const int keep = lists_[k].current();
      lists_[k].source(static_cast<int>(rows_[k].size()), [this, k](int row, int col) {
        if (row < 1 || row > static_cast<int>(rows_[k].size())) return std::string();
        const RightRow& r = rows_[k][row - 1];
        return col == 1 ? r.text : r.mark;
      });
      if (keep >= 1 && keep <= static_cast<int>(rows_[k].size())) lists_[k].set_current(keep);
    }
    area_box_.enable(view_ == 4);  // the area chooses among the modules only
  }

  void toggle(int k) {
    const int n = lists_[k].current();
    if (n < 1 || n > static_cast<int>(rows_[k].size())) return;
    // The session decides whether the toggle is allowed; a non-empty text is its refusal, and the
    // lists stay as they were.
    if (std::string refusal = session_.toggle(user_grid_.current(), rows_[k][n - 1]); !refusal.empty()) {
      kit::msg_stop(refusal, "Atención.....");
      return;
    }
    fill_rights();
  }

  void edit(bool adding) {
    const UserRecord* u = session_.user(user_grid_.current());
    if (!adding && !u) return;
    UserChange change;
    // Adding starts from a blank record; names_taken supplies the existing users for the form's
    // duplicate check.
    if (!edit_user(adding ? UserRecord{} : *u, adding, session_.names_taken(), change)) return;
    if (std::string error = session_.save_change(change); !error.empty()) {
      kit::msg_stop(error, "Atención.....");
      return;
    }
    // find_user gives a 0-based index or -1, so adding 1 selects the changed user's row, or row 0,
    // which fill_users clamps to 1.
    fill_users(find_user(session_.users(), change.name) + 1);
    fill_rights();
  }

  void remove() {
    const int row = user_grid_.current();
    const UserRecord* u = session_.user(row);
    if (!u) return;
    // The session's refusal is checked before the question, so a refused removal never asks for
    // confirmation.
    if (std::string refusal = session_.removal_refusal(row); !refusal.empty()) {
      kit::msg_stop(refusal, "Atención.....");
      return;
    }
    ui::AlertOptions o;
    o.message = "¿ Seguro desea dar de baja al Usuario  " + u->name + " ?";
    o.buttons = {"  &No  ", "  &Si  "};
    o.title = "Atención....";
    // ALERT returns the 1-based button chosen; only 2 (Si) removes the user.
    if (ui::ALERT(o) != 2) return;
    session_.remove(row);
    fill_users(1);
    fill_rights();
  }

  UsersSession& session_;
  // These starting values must match the selections set in on_init.
  int area_ = 1, view_ = 4;
  std::array<std::vector<RightRow>, 3> rows_;
  kit::Dialog dlg_;
  kit::Grid user_grid_;
  kit::ComboBox area_box_;
  kit::RadioGroup view_box_;
  std::array<kit::Grid, 3> lists_;
};

}  // namespace

void USUARIOS() {
  // The right is checked before the hold, so a refused user never locks the table.
  if (!ui::may_run("USUARIOS")) return;
  // The hold comes first: what is read, changed and saved below is the
  // table no other terminal can touch meanwhile.
  std::unique_ptr<UsersTableHold> hold;
  try {
    // take either throws, and its description is shown, or returns null when the table is held
    // elsewhere; both cases end here without a dialog.
    hold = UsersTableHold::take(users_table_path());
  } catch (const xb::XbError& e) {
    kit::msg_stop(e.error()->description, "Atención.....");
    return;
  }
  if (!hold) {
    kit::msg_stop("La tabla de usuarios está en uso en otra terminal.", "Atención.....");
    return;
  }
  std::vector<MenuEntry> entries = published_menu_entries();
  // The menu table on disk is read only when no menu entries are published.
  if (entries.empty()) entries = menu_entries(read_menu_rows(xb::resolve_path(kMenuTable)));
  UsersSession session(std::move(hold), std::move(entries));
  UsersDialog(session).activate();

  // Only changes still pending after the dialog are offered for saving.
  if (!session.has_pending()) return;
  ui::AlertOptions o;
  o.message = std::string("Ha efectuado modificaciones al Sistema de Seguridad de Usuarios.\r\n"
                          "Para que éstas sean efectivas debe grabarlas y luego,\r\n"
                          "reiniciar su programa ") +
              kProductTitle + ".";
  o.buttons = {"  &Grabar  ", " &Cancelar "};
  o.title = "Atención.....";
  // Any answer but Grabar, including closing the alert, leaves the pending changes unsaved.
  if (ui::ALERT(o) != 1) return;
  if (std::string error = session.save_pending(); !error.empty()) kit::msg_stop(error, "Atención.....");
}

void USUAACTUAL() {
  auto c = runner::public_container("OPSWUS");
  // A missing OPSWUS container or cUsuario member gives an empty name, which is shown as the
  // security system not being initialized.
  std::string name = c && c->has("cUsuario") ? xb::alltrim_text(c->get("cUsuario").s()) : std::string();
  kit::Dialog dlg("DLG_USUAACTUAL", "Usuario actual");
  dlg.say(10, name.empty() ? std::string("Sistema de Seguridad no inicializado") : "Usuario: " + name);
  dlg.button(1, "&OK", [&] { dlg.end(1); }).default_button();
  dlg.activate();
}

void ZQINI53() {
  if (!ui::may_run("ZQINI53")) return;
  // EJECUTAR runs first when it is registered; the pack follows in either case.
  if (xb::function_exists("EJECUTAR")) xb::call_function("EJECUTAR", {xb::Value::str("ZQini53")});
  const std::string path = users_table_path();
  try {
    // A local WorkAreas set keeps this open out of the process-wide work areas.
    dbf::WorkAreas areas;
    areas.open(path, "SACLAVES", {false, false, false}).pack();
  } catch (const std::exception&) {
    // Any exception from the open or the pack is reported as the table being in use.
    kit::msg_stop("La tabla de usuarios está en uso en otra terminal.", "Atención.....");
  }
}

void register_users_functions() {
  // Wraps a routine without arguments or result as a script function that returns NIL.
  auto nil = [](void (*fn)()) {
    return [fn](xb::Args&) {
      fn();
      return xb::Value();
    };
  };
  xb::register_functions({
      {"USUARIOS", nil(USUARIOS)},
      {"ADMONUSERS", nil(ADMONUSERS)},
      {"USUAACTUAL", nil(USUAACTUAL)},
      {"ZQINI53", nil(ZQINI53)},
      {"CLAVPSW", [](xb::Args&) { return xb::Value::integer(1); }},
  });
}

}  // namespace shell
