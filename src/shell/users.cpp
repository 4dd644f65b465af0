#include "shell/users.h"

#include <algorithm>
#include <filesystem>

#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "shell/login.h"
#include "shell/password.h"
#include "shell/rights.h"
#include "shell/tpublic.h"
#include "ui/alert.h"
#include "xbase/error.h"
#include "xbase/std_strings.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"

namespace shell {

namespace {

constexpr int kRightsFieldWidth = kRightsWidth;

int rights_field_number(const std::string& n_vec) {
  if (n_vec.size() != 3 || (n_vec[0] != 'V' && n_vec[0] != 'v')) return -1;
  const int n = std::atoi(n_vec.c_str() + 1);
  return n >= 1 && n <= kRightsFields ? n : -1;
}

std::string padded(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

std::string user_line(const UserRecord& u) {
  const std::string path = u.camino.substr(0, u.camino.find('\\'));
  return padded(u.name, 30) + " " + path;
}

std::string right_line(const RightRow& r) { return padded(r.text, 40) + " " + r.mark; }

// Holds the users table open exclusively while the administration runs, so
// no other terminal logs in against a table about to be replaced.
struct ExclusiveUsersTable {
  std::unique_ptr<dbf::Table> table;
  explicit ExclusiveUsersTable(const std::string& path) { table = dbf::Table::open(path, false, false); }
};

// "Datos del Usuario": a new user (adding) or the user's name, password and
// company. Returns true when saved into `u`.
bool edit_user(UserRecord& u, bool adding, const std::vector<UserRecord>& users) {
  xb::Value name = xb::Value::str(padded(u.name, kUserNameWidth));
  xb::Value pass = xb::Value::str(std::string(32, ' '));
  xb::Value again = xb::Value::str(std::string(32, ' '));
  xb::Value camino = xb::Value::str(padded(u.camino, kUserPathWidth));
  bool saved = false;
  kit::Dialog dlg("DLG_DATOSUSUARIO", "Datos del Usuario");
  dlg.say(10, "Usuario:");
  dlg.get(11, kit::bind_value(name)).picture("@!").read_only(!adding);
  dlg.say(12, adding ? "Password:" : "Password nuevo:");
  dlg.get(13, kit::bind_value(pass)).password();
  dlg.say(14, "Confirme el password:");
  dlg.get(15, kit::bind_value(again)).password();
  dlg.say(16, "Empresa:");
  dlg.get(17, kit::bind_value(camino)).picture("@!");
  dlg.button(1, "&Grabar", [&] {
    SecretText p1 = take_secret(pass), p2 = take_secret(again);
    dlg.refresh();
    const std::string key = user_key(name.s());
    if (adding && (key.empty() || find_user(users, key) >= 0)) {
      kit::msg_stop(key.empty() ? "Escriba el nombre del usuario." : "Usuario ya existe", "Atención.....");
      return;
    }
    if (!new_password_ok(p1, p2, adding)) return;
    if (adding) u = new_user(key);
    if (!p1.empty()) u.hash = hash_password(p1.view());
    u.camino = user_key(camino.s());
    saved = true;
    dlg.end(1);
  }).default_button();
  dlg.button(2, "&Cancelar", [&] { dlg.end(0); }).cancel();
  dlg.activate();
  take_secret(pass);
  take_secret(again);
  return saved;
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
    const std::string code = padded(e.code, 7);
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
  const std::string path = users_table_path();
  ensure_users_table(path);
  std::vector<UserRecord> users = load_users(path);
  std::unique_ptr<ExclusiveUsersTable> hold;
  try {
    hold = std::make_unique<ExclusiveUsersTable>(path);
  } catch (const std::exception&) {
    kit::msg_stop("La tabla de usuarios está en uso en otra terminal.", "Atención.....");
    return;
  }
  std::sort(users.begin(), users.end(), [](const UserRecord& a, const UserRecord& b) { return a.name < b.name; });
  std::vector<MenuEntry> entries = published_menu_entries();
  if (entries.empty()) entries = menu_entries(read_menu_rows(xb::resolve_path(kMenuTable)));

  bool changed = false;
  int area = 1, view = 4;
  std::array<std::vector<RightRow>, 3> rows;
  kit::Dialog dlg("DLG_USUARIOS", "Usuarios del Sistema");
  kit::ListBox user_list = dlg.list(150, {});
  kit::ComboBox area_box = dlg.combo(110, rights_areas());
  kit::RadioGroup view_box = dlg.radio(101, {"Empresa", "Utilidades", "Seguridad", "Módulos"});
  std::array<kit::ListBox, 3> lists = {dlg.list(151, {}), dlg.list(152, {}), dlg.list(153, {})};

  auto current = [&]() -> UserRecord* {
    const int n = user_list.selected();
    return n >= 1 && n <= static_cast<int>(users.size()) ? &users[n - 1] : nullptr;
  };
  auto fill_users = [&](int select) {
    std::vector<std::string> lines;
    for (const UserRecord& u : users) lines.push_back(user_line(u));
    user_list.set_items(lines);
    if (!users.empty()) user_list.set_selected(std::clamp(select, 1, static_cast<int>(users.size())));
  };
  auto fill_rights = [&] {
    rows = rights_rows(entries, current(), area, view);
    for (int k = 0; k < 3; ++k) {
      std::vector<std::string> lines;
      for (const RightRow& r : rows[k]) lines.push_back(right_line(r));
      const int keep = lists[k].selected();
      lists[k].set_items(lines);
      if (keep >= 1 && keep <= static_cast<int>(lines.size())) lists[k].set_selected(keep);
    }
  };
  for (int k = 0; k < 3; ++k) {
    lists[k].on_activate([&, k] {
      UserRecord* u = current();
      const int n = lists[k].selected();
      if (!u || n < 1 || n > static_cast<int>(rows[k].size())) return;
      toggle_right(*u, rows[k][n - 1]);
      changed = true;
      fill_rights();
    });
  }
  user_list.on_change(fill_rights);
  area_box.on_change([&] {
    area = std::max(1, area_box.selected());
    fill_rights();
  });
  view_box.on_change([&] {
    view = std::max(1, view_box.selected());
    fill_rights();
  });
  auto edit = [&](bool adding) {
    UserRecord* u = current();
    if (!adding && !u) return;
    UserRecord work = adding ? UserRecord{} : *u;
    if (!edit_user(work, adding, users)) return;
    if (adding) users.push_back(work);
    else *u = work;
    std::sort(users.begin(), users.end(), [](const UserRecord& a, const UserRecord& b) { return a.name < b.name; });
    changed = true;
    fill_users(find_user(users, work.name) + 1);
    fill_rights();
  };
  user_list.on_activate([&] { edit(false); });
  dlg.button(200, "&Nuevo", [&] { edit(true); });
  dlg.button(201, "&Modificar", [&] { edit(false); });
  dlg.button(202, "&Baja", [&] {
    UserRecord* u = current();
    if (!u) return;
    if (users.size() == 1) {
      kit::msg_stop("No puede dar de baja al único usuario del sistema.", "Atención.....");
      return;
    }
    ui::AlertOptions o;
    o.message = "¿ Seguro desea dar de baja al Usuario  " + u->name + " ?";
    o.buttons = {"  &No  ", "  &Si  "};
    o.title = "Atención....";
    if (ui::ALERT(o) != 2) return;
    users.erase(users.begin() + (u - users.data()));
    changed = true;
    fill_users(1);
    fill_rights();
  });
  dlg.button(203, "&Salir", [&] { dlg.end(0); }).cancel();
  dlg.on_init([&] {
    area_box.set_selected(1);
    view_box.set_selected(4);
    fill_users(1);
    fill_rights();
  });
  dlg.activate();

  if (changed) {
    ui::AlertOptions o;
    o.message = "Ha efectuado modificaciones al Sistema de Seguridad de Usuarios.\r\n"
                "Para que éstas sean efectivas debe grabarlas y luego,\r\n"
                "reiciar su programa Torvinella Vandremoro.";
    o.buttons = {"  &Grabar  ", " &Cancelar "};
    o.title = "Atención.....";
    if (ui::ALERT(o) == 1) {
      hold.reset();
      save_users(users, path);
    }
  }
}

void ADMONUSERS() {
  if (!check_right(kTerminalsAdminRight)) return;
  // The registry's path variable when the table catalogue has set it, else
  // the registry's name in the company's folder.
  const std::string folder = xb::alltrim_text(xb::get_var("G_CAMINO").s());
  const xb::Value var = xb::get_var("ZQUSERS");
  std::string name = var.is_str() ? xb::alltrim_text(var.s()) : std::string();
  if (name.empty() && !folder.empty()) name = folder + "\\ZQusers.dbf";
  const std::string path = name.empty() ? std::string() : xb::resolve_path(name);
  if (path.empty() || !std::filesystem::exists(path)) {
    kit::msg_stop("No hay una empresa seleccionada.", "Atención.....");
    return;
  }
  dbf::WorkAreas areas;
  dbf::WorkArea* wa = nullptr;
  try {
    wa = &areas.open(path, "USR", {false, true, false});
  } catch (const std::exception&) {
    kit::msg_stop("No se pudo abrir el registro de terminales.", "Atención.....");
    return;
  }
  const int term = wa->field_index("TERMINAL"), active = wa->field_index("ACTIVO");
  if (term < 0 || active < 0) return;
  std::vector<uint32_t> recnos;
  auto lines = [&] {
    std::vector<std::string> out;
    recnos.clear();
    for (wa->go_top(); !wa->eof(); wa->skip(1)) {
      recnos.push_back(wa->recno());
      out.push_back(padded(xb::alltrim_text(wa->get(term).s()), 16) + (xb::alltrim_text(wa->get(active).s()) == "S" ? "Si" : "No"));
    }
    return out;
  };
  kit::Dialog dlg("DLG_TERMINALES", "Control de Terminales");
  kit::ListBox list = dlg.list(101, lines());
  dlg.say(102, "Doble Click o ENTER");
  dlg.say(103, "para cambiar estado");
  list.on_activate([&] {
    const int n = list.selected();
    if (n < 1 || n > static_cast<int>(recnos.size())) return;
    wa->go_to(recnos[n - 1]);
    if (!wa->lock_record()) {
      kit::msg_stop("El registro está en uso en otra terminal.", "Atención.....");
      return;
    }
    wa->put(active, xb::Value::str(xb::alltrim_text(wa->get(active).s()) == "S" ? "N" : "S"));
    wa->commit();
    wa->unlock_record(recnos[n - 1]);
    list.set_items(lines());
    list.set_selected(n);
  });
  dlg.button(1, "&Salir", [&] { dlg.end(0); }).cancel();
  dlg.activate();
}

void USUAACTUAL() {
  auto c = public_container("OPSWUS");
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
