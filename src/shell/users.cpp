#include "shell/users.h"

#include <algorithm>

#include "dbf/workareas.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "runner/tpublic.h"
#include "shell/product.h"
#include "shell/rights.h"
#include "shell/users_form.h"
#include "ui/alert.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace shell {

namespace {

constexpr int kRightsFieldWidth = kRightsWidth;

int rights_field_number(const std::string& n_vec) {
  if (n_vec.size() != 3 || (n_vec[0] != 'V' && n_vec[0] != 'v')) return -1;
  const int n = std::atoi(n_vec.c_str() + 1);
  return n >= 1 && n <= kRightsFields ? n : -1;
}

void sort_by_name(std::vector<UserRecord>& users) {
  std::sort(users.begin(), users.end(), [](const UserRecord& a, const UserRecord& b) { return a.name < b.name; });
}

// The users grid's "Path": the company folder up to its first "\".
std::string path_column(const UserRecord& u) { return u.camino.substr(0, u.camino.find('\\')); }

// Room a grid's last column (the short one) keeps whole beside the first,
// with the vertical scroll bar shown: the header's least section width and
// the bar.
constexpr int kLastColumnRoom = 120;

// The first column takes what the grid has left after the last one's room.
std::vector<int> first_column_width(const kit::Grid& grid) {
  return {std::max(60, grid.geometry().w - kLastColumnRoom)};
}

void tell_last_administrator(const std::string& what) {
  kit::msg_stop(what + "\r\nes el único usuario que puede administrar los usuarios del sistema.", "Atención.....");
}

}  // namespace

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
  static const char* view_prefix[3] = {"0101T", "0301T", "0401T"};
  char submenu[3];
  std::snprintf(submenu, sizeof submenu, "%02d", area);
  for (const MenuEntry& e : entries) {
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
    r.place = std::atoi(code.substr(5, 2).c_str());
    const int field = rights_field_number(r.n_vec);
    if (field > 0 && r.place >= 1 && r.place <= kRightsFieldWidth) {
      const char ch = user->rights[field - 1][r.place - 1];
      r.mark = ch == '1' ? "Si" : ch == '0' ? "No" : "";
    }
    lists[list].push_back(r);
  }
  return lists;
}

void toggle_right(UserRecord& user, const RightRow& row) {
  const int field = rights_field_number(row.n_vec);
  if (field < 0 || row.place < 1 || row.place > kRightsFieldWidth) return;
  char& ch = user.rights[field - 1][row.place - 1];
  ch = ch == '0' ? '1' : '0';
}

void USUARIOS() {
  if (!check_right(kUsersAdminRight)) return;
  // The hold comes first: what is read, changed and saved below is the
  // table no other terminal can touch meanwhile.
  std::unique_ptr<UsersTableHold> hold = UsersTableHold::take(users_table_path());
  if (!hold) {
    kit::msg_stop("La tabla de usuarios está en uso en otra terminal.", "Atención.....");
    return;
  }
  // `saved` is what the table holds; `users` adds the changes of rights and
  // the "Baja"s not yet saved, which the closing question saves or drops.
  std::vector<UserRecord> saved = hold->load();
  sort_by_name(saved);
  std::vector<UserRecord> users = saved;
  std::vector<MenuEntry> entries = published_menu_entries();
  if (entries.empty()) entries = menu_entries(read_menu_rows(xb::resolve_path(kMenuTable)));

  int area = 1, view = 4;
  std::array<std::vector<RightRow>, 3> rows;
  kit::Dialog dlg("DLG_USUARIOS", "Usuarios del Sistema");
  kit::Grid user_grid = dlg.grid(150);
  kit::ComboBox area_box = dlg.combo(110, rights_areas());
  kit::RadioGroup view_box = dlg.radio(101, {"Empresa", "Otros", "Seguridad", "Módulos"});
  std::array<kit::Grid, 3> lists = {dlg.grid(151), dlg.grid(152), dlg.grid(153)};

  auto current = [&]() -> UserRecord* {
    const int n = user_grid.current();
    return n >= 1 && n <= static_cast<int>(users.size()) ? &users[n - 1] : nullptr;
  };
  auto fill_users = [&](int select) {
    user_grid.source(static_cast<int>(users.size()), [&](int row, int col) {
      if (row < 1 || row > static_cast<int>(users.size())) return std::string();
      const UserRecord& u = users[row - 1];
      return col == 1 ? u.name : path_column(u);
    });
    if (!users.empty()) user_grid.set_current(std::clamp(select, 1, static_cast<int>(users.size())));
  };
  auto fill_rights = [&] {
    rows = rights_rows(entries, current(), area, view);
    for (int k = 0; k < 3; ++k) {
      const int keep = lists[k].current();
      lists[k].source(static_cast<int>(rows[k].size()), [&, k](int row, int col) {
        if (row < 1 || row > static_cast<int>(rows[k].size())) return std::string();
        const RightRow& r = rows[k][row - 1];
        return col == 1 ? r.text : r.mark;
      });
      if (keep >= 1 && keep <= static_cast<int>(rows[k].size())) lists[k].set_current(keep);
    }
    area_box.enable(view == 4);  // the area chooses among the modules only
  };
  for (int k = 0; k < 3; ++k) {
    lists[k].on_activate([&, k] {
      UserRecord* u = current();
      const int n = lists[k].current();
      if (!u || n < 1 || n > static_cast<int>(rows[k].size())) return;
      std::vector<UserRecord> after = users;
      toggle_right(after[static_cast<size_t>(u - users.data())], rows[k][n - 1]);
      if (leaves_no_users_administrator(users, after)) {
        tell_last_administrator("No se puede quitar el permiso de administrar usuarios a " + u->name + ":");
        return;
      }
      users = std::move(after);
      fill_rights();
    });
  }
  user_grid.on_change(fill_rights);
  area_box.on_change([&] {
    area = std::max(1, area_box.selected());
    fill_rights();
  });
  view_box.on_change([&] {
    view = std::max(1, view_box.selected());
    fill_rights();
  });
  // "Grabar" in the form saves at once: the user added or changed goes into
  // the table and into the list on screen, pending changes left as they are.
  auto edit = [&](bool adding) {
    UserRecord* u = current();
    if (!adding && !u) return;
    std::vector<UserRecord> taken = users;
    taken.insert(taken.end(), saved.begin(), saved.end());
    UserChange change;
    if (!edit_user(adding ? UserRecord{} : *u, adding, taken, change)) return;
    std::vector<UserRecord> now_saved = saved;
    apply_change(now_saved, change);
    try {
      hold->save(now_saved);
    } catch (const xb::XbError& e) {
      kit::msg_stop(e.error()->description, "Atención.....");
      return;
    }
    saved = std::move(now_saved);
    apply_change(users, change);
    fill_users(find_user(users, change.name) + 1);
    fill_rights();
  };
  user_grid.on_activate([&] { edit(false); });
  dlg.button(200, "&Nuevo", [&] { edit(true); });
  dlg.button(201, "&Modificar", [&] { edit(false); });
  dlg.button(202, "&Baja", [&] {
    UserRecord* u = current();
    if (!u) return;
    if (users.size() == 1) {
      kit::msg_stop("No puede dar de baja al único usuario del sistema.", "Atención.....");
      return;
    }
    std::vector<UserRecord> after = users;
    after.erase(after.begin() + (u - users.data()));
    if (leaves_no_users_administrator(users, after)) {
      tell_last_administrator("No se puede dar de baja al Usuario " + u->name + ":");
      return;
    }
    ui::AlertOptions o;
    o.message = "¿ Seguro desea dar de baja al Usuario  " + u->name + " ?";
    o.buttons = {"  &No  ", "  &Si  "};
    o.title = "Atención....";
    if (ui::ALERT(o) != 2) return;
    users = std::move(after);
    fill_users(1);
    fill_rights();
  });
  dlg.button(203, "&Salir", [&] { dlg.end(0); }).cancel();
  dlg.on_init([&] {
    user_grid.columns({"Usuario", "Path"}, first_column_width(user_grid));
    for (kit::Grid& g : lists) g.columns({"Actividad", "Perm"}, first_column_width(g));
    area_box.set_selected(1);
    view_box.set_selected(4);
    fill_users(1);
    fill_rights();
  });
  dlg.activate();

  if (users == saved) return;
  ui::AlertOptions o;
  o.message = std::string("Ha efectuado modificaciones al Sistema de Seguridad de Usuarios.\r\n"
                          "Para que éstas sean efectivas debe grabarlas y luego,\r\n"
                          "reiniciar su programa ") +
              kProductTitle + ".";
  o.buttons = {"  &Grabar  ", " &Cancelar "};
  o.title = "Atención.....";
  if (ui::ALERT(o) != 1) return;
  try {
    hold->save(users);
  } catch (const xb::XbError& e) {
    kit::msg_stop(e.error()->description, "Atención.....");
  }
}

void USUAACTUAL() {
  auto c = runner::public_container("OPSWUS");
  std::string name = c && c->has("cUsuario") ? xb::alltrim_text(c->get("cUsuario").s()) : std::string();
  kit::Dialog dlg("DLG_USUAACTUAL", "Usuario actual");
  dlg.say(10, name.empty() ? std::string("Sistema de Seguridad no inicializado") : "Usuario: " + name);
  dlg.button(1, "&OK", [&] { dlg.end(1); }).default_button();
  dlg.activate();
}

void ZQINI53() {
  if (!check_right(kPackUsersRight)) return;
  if (xb::function_exists("EJECUTAR")) xb::call_function("EJECUTAR", {xb::Value::str("ZQini53")});
  const std::string path = users_table_path();
  try {
    dbf::WorkAreas areas;
    areas.open(path, "SACLAVES", {false, false, false}).pack();
  } catch (const std::exception&) {
    kit::msg_stop("La tabla de usuarios está en uso en otra terminal.", "Atención.....");
  }
}

void register_users_functions() {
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
