/*
 * Provides the "Datos del Usuario" form and the in-memory update it produces. company_choices
 * builds the company combo from the catalogue. edit_user runs the form and, on Grabar, checks the
 * input and fills a UserChange. apply_change merges such a change into the users list and keeps
 * the list sorted by name.
 */
#include "shell/users_form.h"

#include <algorithm>

#include "data/companies.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "shell/login.h"
#include "shell/password.h"
#include "xbase/std_strings.h"

namespace shell {

std::vector<CompanyChoice> company_choices(const std::string& current_camino) {
  // The first choice, with an empty path, stands for all companies; combo index 1 maps to
  // choices[0].
  std::vector<CompanyChoice> out = {{"Todas las empresas", ""}};
  const std::string current = user_key(current_camino);
  // An empty current path counts as found, since the all-companies choice covers it.
  bool found = current.empty();
  for (const data::CompanyRow& row : data::read_catalogue()) {
    const std::string camino = user_key(row.camino);
    if (camino.empty()) continue;
    out.push_back({row.empresa.empty() ? camino : row.empresa, camino});
    found = found || camino == current;
  }
  // A company missing from the catalogue is still offered, so opening and saving the form keeps
  // the user's company.
  if (!found) out.push_back({current + " (no está en el catálogo)", current});
  return out;
}

bool edit_user(const UserRecord& user, bool adding, const std::vector<UserRecord>& users, UserChange& out) {
  xb::Value name = xb::Value::str(xb::padr_text(user.name, kUserNameWidth));
  NewPasswordFields password;
  const std::vector<CompanyChoice> choices = company_choices(user.camino);
  std::vector<std::string> labels;
  int chosen = 1;
  for (const CompanyChoice& c : choices) {
    labels.push_back(c.label);
    // The last choice whose path equals the user's is picked; with no match, choice 1 (all
    // companies) stays selected.
    if (c.camino == user_key(user.camino)) chosen = static_cast<int>(labels.size());
  }
  bool saved = false;
  kit::Dialog dlg("DLG_DATOSUSUARIO", "Datos del Usuario");
  dlg.say(10, "Usuario:");
  dlg.get(11, kit::bind_value(name)).picture("@!").read_only(!adding);
  password.declare(dlg, adding ? "Contraseña:" : "Contraseña nueva:");
  dlg.say(16, "Empresa:");
  kit::ComboBox company = dlg.combo(17, labels);
  company.set_selected(chosen);
  dlg.button(1, "&Grabar", [&] {
    SecretText p1 = password.take_first(), p2 = password.take_second();
    dlg.refresh();
    const std::string key = user_key(name.s());
    // Only a new user needs a name that is not empty and not already in the list; for an existing
    // user the name field is read-only.
    if (adding && (key.empty() || find_user(users, key) >= 0)) {
      kit::msg_stop(key.empty() ? "Escriba el nombre del usuario." : "Usuario ya existe", "Atención.....");
      return;
    }
    if (!new_password_ok(p1, p2, adding)) return;
    const int k = company.selected();
    out = UserChange{};
    out.adding = adding;
    out.name = adding ? key : user.name;
    // An empty password leaves hash empty, which apply_change reads as keeping the current hash.
    if (!p1.empty()) out.hash = hash_password(p1.view());
    // A selection outside the choices keeps the user's current path.
    out.camino = k >= 1 && k <= static_cast<int>(choices.size()) ? choices[k - 1].camino : user_key(user.camino);
    saved = true;
    dlg.end(1);
  }).default_button();
  dlg.button(2, "&Cancelar", [&] { dlg.end(0); }).cancel();
  dlg.activate();
  return saved;
}

void apply_change(std::vector<UserRecord>& users, const UserChange& change) {
  int i = find_user(users, change.name);
  // A change for a name not in the list is dropped unless it adds a user.
  if (i < 0) {
    if (!change.adding) return;
    users.push_back(new_user(change.name));
    i = static_cast<int>(users.size()) - 1;
  }
  UserRecord& u = users[static_cast<size_t>(i)];
  if (!change.hash.empty()) u.hash = change.hash;
  u.camino = change.camino;
  // The list is re-sorted after every change, so an index taken before this call may point to
  // another user; callers look the user up again afterwards.
  std::sort(users.begin(), users.end(), [](const UserRecord& a, const UserRecord& b) { return a.name < b.name; });
}

}  // namespace shell
