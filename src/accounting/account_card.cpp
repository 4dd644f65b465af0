#include "accounting/account_card.h"

#include "common/variables.h"
#include "kit/dialog.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace accounting {

namespace {

using xb::Value;

constexpr int kCodeWidth = 20;
constexpr int kNameWidth = 40;

}  // namespace

const std::vector<AccountKind>& account_kinds() {
  static const std::vector<AccountKind> kinds = {
      {" ", "Normal"},         {"R", "Retención"},          {"P", "Pagos a Terceros"}, {"A", "Ajuste"},
      {"1", "Pagos - Ajuste"}, {"2", "Retención - Ajuste"}, {"C", "Centro de Costo"},
  };
  return kinds;
}

std::string account_kind_name(const std::string& letter) {
  const std::string l = letter.empty() ? " " : letter.substr(0, 1);
  for (const auto& k : account_kinds())
    if (l == k.letter) return k.name;
  return account_kinds().front().name;
}

std::string account_kind_letter(const std::string& name) {
  for (const auto& k : account_kinds())
    if (xb::rtrim_text(name) == k.name) return k.letter;
  return " ";
}

void declare_card_variables() {
  xb::declare_private("MCODIGO", Value::str(std::string(kCodeWidth, ' ')));
  xb::declare_private("MNOMBRE", Value::str(std::string(kNameWidth, ' ')));
  xb::declare_private("MMARCA_APL", Value::str("   "));
  xb::declare_private("MTIPO_CTA", Value::str(" "));
  xb::declare_private("MMARCA_TIP", Value::str("  "));
  xb::declare_private("MPOR_RET", Value::num(0, 7, 3));
  xb::declare_private("MVALOR", Value::num(0, 14, 2));
}

bool FICHACON(const std::string& mode, const std::function<bool()>& code_ok) {
  std::vector<std::string> names;
  for (const auto& k : account_kinds()) names.push_back(k.name);
  Value kind = Value::str(account_kind_name(xb::get_var("MTIPO_CTA").s()));

  kit::Dialog dlg("FICHACON", "Cuenta de Contabilidad");
  dlg.say(10, "Código Contable:");
  // The code the check last passed (a modified card starts with its own):
  // Aceptar takes no other, even when the focus left the refused field.
  auto code_now = [] {
    const Value v = xb::get_var("MCODIGO");
    return v.is_str() ? xb::rtrim_text(v.s()) : std::string();
  };
  std::string passed = mode == "M" ? code_now() : std::string();
  auto checked = [&] {
    if (!code_ok()) return false;
    passed = code_now();
    return true;
  };
  dlg.get(11, kit::bind_var("MCODIGO")).picture("@!").valid(checked);
  dlg.say(12, "Nombre de la Cuenta:");
  dlg.get(13, kit::bind_var("MNOMBRE")).picture("@!");
  dlg.say(14, "G1:");
  dlg.get(15, kit::bind_var("MMARCA_APL")).picture("@!");
  dlg.say(16, "Tipo:");
  dlg.combo(17, names, kit::bind_value(kind));
  dlg.say(18, "G2:");
  dlg.get(19, kit::bind_var("MMARCA_TIP")).picture("@!");
  dlg.say(20, "% Ret:");
  dlg.get(21, kit::bind_var("MPOR_RET")).picture("@ 99.999");
  dlg.say(22, "Valor:");
  dlg.get(23, kit::bind_var("MVALOR")).picture("@ 99,999,999.99");
  bool accepted = false;
  // A new card's code is checked again in case its field was never
  // visited; a modified card's check may run a script, so it runs again
  // only for a code it has not passed (the button settles the focused
  // field first).
  dlg.button(1, "&Aceptar", [&] {
    if (mode != "M" ? !code_ok() : code_now() != passed && !checked()) return;
    accepted = true;
    dlg.end(1);
  });
  dlg.button(2, "&Cancelar", [&] { dlg.end(0); }).cancel();
  dlg.activate();
  if (!accepted) {
    common::assign_or_publish("LCANCCON", Value::logical(true));
    return false;
  }
  common::assign_or_publish("LCANCCON", Value::logical(false));
  common::assign_or_publish("MTIPO_CTA", Value::str(account_kind_letter(kind.s())));
  return true;
}

}  // namespace accounting
