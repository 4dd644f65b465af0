#include "shell/login.h"

#include "dbf/workareas.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "runner/tpublic.h"
#include "shell/password.h"
#include "shell/rights.h"
#include "shell/startup.h"
#include "xbase/error.h"
#include "xbase/memvars.h"

namespace shell {

namespace {

// A hash of nothing anyone types, checked when the name is unknown so that
// a wrong name costs the same time as a wrong password.
const std::string& decoy_hash() {
  static const std::string h = hash_password("\x01 no es una clave \x01");
  return h;
}

// Nobody logged in: the user is told why the program ends, then it ends.
[[noreturn]] void end_program(const std::string& why) {
  kit::msg_stop(why + "\r\nEl programa terminará su ejecución.", "Atención.....");
  dbf::workareas().close_all();
  xb::declare_public("LERRORINIC", xb::Value::logical(true), true);
  throw xb::QuitRequest{1};
}

}  // namespace

void log_in(const UserRecord& user) {
  xb::declare_public("G_PRIOR", rights_value(user_fields(user)), true);
  auto c = runner::public_container("OPSWUS");
  if (!c) c = runner::create_public_container("OPSWUS");
  c->add("cUsuario", xb::Value::str(user.name));
  c->add("xg_Camino", xb::Value::str(user.camino));
  c->add("xg_Clave", xb::Value::str(""));
}

LoginOutcome ask_password(const std::vector<UserRecord>& users) {
  xb::Value name = xb::Value::str(std::string(kUserNameWidth, ' '));
  xb::Value pass = xb::Value::str(std::string(32, ' '));
  int attempts = 0, found = -1;
  kit::Dialog dlg("DLG_PASSWORD", kLoginTitle);
  dlg.say(10, "Usuario:");
  dlg.get(11, kit::bind_value(name)).picture("@!");
  dlg.say(12, "Password:");
  kit::Get pass_get = dlg.get(13, kit::bind_value(pass)).password();
  dlg.button(1, "&Ingresar", [&] {
    ++attempts;
    SecretText typed = take_secret(pass);
    const int i = find_user(users, name.s());
    const bool ok = !typed.empty() && i >= 0 && verify_password(users[i].hash, typed.view());
    if (i < 0 && !typed.empty()) verify_password(decoy_hash(), typed.view());
    if (ok) {
      found = i;
      dlg.end(1);
      return;
    }
    if (attempts >= kLoginAttempts) {
      dlg.end(0);
      return;
    }
    kit::msg_alert("Password incorrecto !", "Atención");
    pass_get.refresh();
    pass_get.set_focus();
  }).default_button();
  dlg.activate();
  take_secret(pass);
  return {found, found < 0 && attempts >= kLoginAttempts};
}

int LGETPASSWORD(const std::vector<UserRecord>& users) { return ask_password(users).user; }

bool new_password_ok(const SecretText& first, const SecretText& second, bool required) {
  if ((required || !first.empty()) && first.view().size() < kMinPasswordLength) {
    kit::msg_alert("La contraseña debe tener al menos 6 caracteres.", "Atención");
    return false;
  }
  if (first.view() != second.view()) {
    kit::msg_alert("Las contraseñas no coinciden.", "Atención");
    return false;
  }
  return true;
}

NewPasswordFields::NewPasswordFields()
    : pass_(xb::Value::str(std::string(32, ' '))), again_(xb::Value::str(std::string(32, ' '))) {}

NewPasswordFields::~NewPasswordFields() {
  take_secret(pass_);
  take_secret(again_);
}

void NewPasswordFields::declare(kit::Dialog& dlg, const std::string& label) {
  dlg.say(12, label);
  dlg.get(13, kit::bind_value(pass_)).password();
  dlg.say(14, "Confirme la contraseña:");
  dlg.get(15, kit::bind_value(again_)).password();
}

bool ask_first_administrator(UserRecord& out) {
  xb::Value name = xb::Value::str(std::string(kUserNameWidth, ' '));
  NewPasswordFields password;
  bool made = false;
  kit::Dialog dlg("DLG_PRIMERUSUARIO", "Torvinella Vandremoor - Administrador del Sistema");
  dlg.say(9, "No hay usuarios definidos. Cree el usuario administrador:");
  dlg.say(10, "Usuario:");
  dlg.get(11, kit::bind_value(name)).picture("@!");
  password.declare(dlg, "Contraseña:");
  dlg.button(1, "C&rear", [&] {
    SecretText p1 = password.take_first(), p2 = password.take_second();
    dlg.refresh();
    if (user_key(name.s()).empty()) {
      kit::msg_alert("Escriba el nombre del usuario administrador.", "Atención");
      return;
    }
    if (!new_password_ok(p1, p2, true)) return;
    out = new_user(name.s());
    out.hash = hash_password(p1.view());
    made = true;
    dlg.end(1);
  }).default_button();
  dlg.button(2, "&Cancelar", [&] { dlg.end(0); }).cancel();
  dlg.activate();
  return made;
}

void ZQPAS() {
  // Nothing stays over the login: the splash has said its word.
  close_splash();
  const std::string path = users_table_path();
  ensure_users_table(path);
  dbf::workareas().neterr = false;
  std::vector<UserRecord> users = load_users(path);
  if (users.empty()) {
    UserRecord admin;
    if (!ask_first_administrator(admin)) end_program("No se creó el usuario administrador.");
    // Another terminal may have created its administrator meanwhile: then
    // that table stands and this user logs in like any other.
    users = load_users(path);
    if (users.empty()) {
      users.push_back(admin);
      save_users(users, path);
      log_in(admin);
      return;
    }
    kit::msg_info("Otra terminal ya creó el usuario administrador. Ingrese con su usuario.", "Atención.....");
  }
  const LoginOutcome got = ask_password(users);
  if (got.user < 0)
    end_program(got.attempts_used ? "La contraseña fue rechazada tres veces." : "No ingresó ningún usuario.");
  log_in(users[static_cast<size_t>(got.user)]);
}

}  // namespace shell
