/*
 * Dialogs that fill a FormatRequest with a format's name, print levels, periods and dates, plus a
 * prompt for one line's amount. Each name dialog builds its own fields and then hands over to
 * run_name_dialog. That shared routine binds the name, lets Up and Down step through the names of
 * the list open under LISBAL, runs the dialog's own check, and then takes the typed name or a pick
 * from that list. It also sets LCANCSELE for the caller. Without a LISBAL area, only a typed name
 * can end the dialog. GETNOMBAL1 and PEDIR_VALOR are also registered for calls by name.
 */
#include "accounting/statement_format_dialogs.h"

#include <algorithm>
#include <vector>

#include "accounting/statements.h"
#include "common/company_table.h"
#include "common/routine_args.h"
#include "common/variables.h"
#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "forms/picker.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace accounting {

using xb::Value;

namespace {

// The name field is padded to this width, and stepped names are padded the same way.
constexpr int kNameWidth = 8;

std::string two_digits(const Value& v) {
  const std::string t = xb::alltrim_text(v.is_str() ? v.s() : std::string());
  // "5" becomes "05" and "12" stays. "123", "1a", blank text and any non-string give empty, which
  // period_ok rejects.
  if (t.empty() || t.size() > 2 || t.find_first_not_of("0123456789") != std::string::npos) return {};
  return t.size() == 1 ? "0" + t : t;
}

// The name typed, or chosen from the list when left empty; empty when the
// lookup was left without a choice.
std::string name_or_lookup(const Value& typed) {
  const std::string name = xb::upper_text(xb::alltrim_text(typed.s()));
  // With the field left empty and no list open, the result is empty and Aceptar leaves the dialog
  // open.
  if (!name.empty() || dbf::workareas().find_alias("LISBAL") == 0) return name;
  common::assign_or_publish("XNOMBAL", Value::str(""));
  common::PickerArgs a;
  a.alias = "LISBAL";
  a.value = Value::str("");
  a.columns = {"NOMBAL"};
  // This is the same blank-APLICA filter that listed_names uses, so lookup and stepping offer the
  // same names.
  a.filter = "EMPTY(APLICA)";
  a.receiver = "XNOMBAL";
  if (!common::PESQUISA(a)) return {};
  return xb::upper_text(xb::alltrim_text(xb::get_var("XNOMBAL").s()));
}

// The names of the list open under LISBAL (rows with a blank APLICA).
std::vector<std::string> listed_names() {
  std::vector<std::string> names;
  const int n = dbf::workareas().find_alias("LISBAL");
  if (n == 0) return names;
  dbf::WorkArea& list = *dbf::workareas().area(n);
  const uint32_t here = list.recno();
  for (list.go_top(); !list.eof(); list.skip(1))
    if (xb::alltrim_text(common::field_value(list, "APLICA").s()).empty())
      names.push_back(xb::alltrim_text(common::field_value(list, "NOMBAL").s()));
  // The list's record pointer is restored, since other dialogs read LISBAL in place.
  list.go_to(here);
  return names;
}

// The part every name dialog shares: the name (101, 102) and the buttons;
// `check` validates the other fields before Aceptar ends the dialog.
bool run_name_dialog(kit::Dialog& dlg, FormatRequest& r, const std::function<bool()>& check) {
  Value name = Value::str(xb::padr_text(r.name, kNameWidth));
  kit::Get field = dlg.get(102, kit::bind_value(name)).picture("@!");
  // Down and Up step the name through the list's names from the one shown.
  const std::vector<std::string> names = listed_names();
  field.on_step([&](int step) {
    if (names.empty()) return;
    const std::string shown = xb::upper_text(xb::alltrim_text(field.value().s()));
    long at = -1;
    for (size_t i = 0; i < names.size(); ++i)
      if (xb::upper_text(names[i]) == shown) at = static_cast<long>(i);
    // An unknown name jumps to the first entry, and a known one moves by step within bounds. With
    // 3 names and the second shown, +1 gives the third, and another +1 stays there.
    at = at < 0 ? 0 : std::clamp(at + step, 0L, static_cast<long>(names.size()) - 1);
    field.set_value(Value::str(xb::padr_text(names[static_cast<size_t>(at)], kNameWidth)));
  });
  bool accepted = false;
  dlg.button(1, "&Aceptar",
             [&] {
               // The dialog's own fields are checked before the name is looked up, so a bad level
               // or period keeps the dialog open without opening the picker.
               if (!check()) return;
               const std::string chosen = name_or_lookup(name);
               if (chosen.empty()) return;
               r.name = chosen;
               accepted = true;
               dlg.end(1);
             })
      .default_button();
  dlg.button(2, "&Cancelar", [&] { dlg.end(0); }).cancel();
  dlg.activate();
  // Closing by Cancelar or Esc sets LCANCSELE true, and Aceptar sets it false.
  common::assign_or_publish("LCANCSELE", Value::logical(!accepted));
  return accepted;
}

// A level outside 1..9, including the unset 0, is offered as 3.
Value levels_value(const FormatRequest& r) { return Value::num(r.levels > 0 && r.levels < 10 ? r.levels : 3, 1, 0); }

bool levels_ok(const Value& v, FormatRequest& r) {
  // A non-numeric value counts as 0, so it is rejected.
  const int n = v.is_num() ? static_cast<int>(v.n()) : 0;
  if (n < 1 || n > 9) {
    kit::msg_stop("El número de niveles debe ser de 1 a 9.", "Atención.....");
    return false;
  }
  r.levels = n;
  return true;
}

bool period_ok(const Value& v, std::string& into) {
  const std::string p = two_digits(v);
  // Comparing as text works because both strings have two digits: "14" > "13" is rejected, and
  // "00" through "13" pass.
  if (p.empty() || p > "13") {
    kit::msg_stop("El período debe ser de 00 a 13.", "Atención.....");
    return false;
  }
  into = p;
  return true;
}

}  // namespace

bool GETNOMBAL1(FormatRequest& r) {
  kit::Dialog dlg("NOMBAL1", "Nombre del Formato");
  return run_name_dialog(dlg, r, [] { return true; });
}

bool GETNOMBAL2(FormatRequest& r, bool consolidated) {
  kit::Dialog dlg("NOMBAL2", "Nombre del Formato");
  Value levels = levels_value(r);
  Value period = Value::str(r.period.empty() ? "00" : r.period);
  dlg.get(104, kit::bind_value(levels)).picture("9");
  dlg.get(106, kit::bind_value(period)).picture("99");
  // For a company statement the period prompt and field are hidden, and the check below skips
  // them.
  if (!consolidated) {
    dlg.item(105).hide();
    dlg.item(106).hide();
  }
  return run_name_dialog(dlg, r, [&] {
    if (!levels_ok(levels, r)) return false;
    return !consolidated || period_ok(period, r.period);
  });
}

bool GETNOMBAL3(FormatRequest& r, bool consolidated) {
  // The company's parameters (the consolidated statements' own table when
  // consolidated) are open, on their one record, while the period is asked,
  // as the statement options hold them: scripts run from the dialog find
  // them, and a consolidated print finds its table made.
  struct Parameters {
    int area;
    ~Parameters() {
      if (area) dbf::workareas().close(area);
    }
  } parameters{open_company_parameters(consolidated)};
  kit::Dialog dlg("NOMBAL3", "Nombre del Formato");
  Value levels = levels_value(r);
  Value first_date = Value::date(r.first_date), last_date = Value::date(r.last_date);
  Value first = Value::str(r.first_period), last = Value::str(r.last_period);
  dlg.get(104, kit::bind_value(levels)).picture("9");
  dlg.get(106, kit::bind_value(first_date));
  dlg.get(108, kit::bind_value(last_date));
  dlg.get(110, kit::bind_value(first)).picture("99");
  dlg.get(112, kit::bind_value(last)).picture("99");
  return run_name_dialog(dlg, r, [&] {
    // The checks run in order and stop at the first failure. Levels may already be stored in r
    // when a period then fails.
    if (!levels_ok(levels, r) || !period_ok(first, r.first_period) || !period_ok(last, r.last_period)) return false;
    // The dates are copied only once levels and both periods have passed.
    r.first_date = first_date.d();
    r.last_date = last_date.d();
    return true;
  });
}

std::optional<Cents> PEDIR_VALOR(const std::string& text) {
  kit::Dialog dlg("PEDIRVALOR", "Valor de la línea");
  Value amount = Value::num(0, 17, 2);
  dlg.say(101, xb::alltrim_text(text) + ": ");
  dlg.get(102, kit::bind_value(amount)).picture("99999999999999.99");
  std::optional<Cents> typed;
  dlg.button(1, "&Aceptar",
             [&] {
               // An amount that to_cents cannot hold keeps the dialog open. Cancelar leaves typed
               // empty, so the caller gets nullopt.
               typed = to_cents(amount);
               if (typed) dlg.end(1);
             })
      .default_button();
  dlg.button(2, "&Cancelar", [&] { dlg.end(0); }).cancel();
  dlg.activate();
  return typed;
}

void register_statement_format_dialogs() {
  // By name the dialogs answer the format's name, empty after Cancelar.
  xb::register_functions({
      {"GETNOMBAL1",
       [](xb::Args&) {
         FormatRequest r;
         // Cancelar answers an empty name.
         return Value::str(GETNOMBAL1(r) ? r.name : std::string());
       }},
      {"PEDIR_VALOR",
       [](xb::Args& a) {
         const std::optional<Cents> c = PEDIR_VALOR(common::text_arg(a, 0));
         // By name, Cancelar answers 0 instead of nothing.
         return cents_value(c.value_or(0));
       }},
  });
}

}  // namespace accounting
