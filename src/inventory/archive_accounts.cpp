#include "inventory/archive_accounts.h"

#include "common/company_table.h"
#include "common/f4_lookup.h"
#include "common/failure_report.h"
#include "dbf/engine_error.h"
#include "dbf/workareas.h"
#include "inventory/cost_routines.h"
#include "inventory/item_tables.h"
#include "kit/dialog.h"
#include "runner/net.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/native_block.h"
#include "xbase/std_strings.h"

namespace inventory {

namespace {

using xb::Value;

constexpr const char* kSettings = "WOR10INV";
constexpr size_t kAccountWidth = 20;

std::string padded(std::string s) {
  s.resize(kAccountWidth, ' ');
  return s;
}

std::string settings_path() { return common::company_table("ZQWOR10", "ZQWOR10.DBF"); }

struct Field {
  const char* name;
  std::string CounterAccounts::*member;
  const char* var;
};
constexpr Field kFields[] = {{"CTA_ENT", &CounterAccounts::entries, "XCTA_EN"},
                             {"CTA_SAL", &CounterAccounts::exits, "XCTA_SA"},
                             {"CTA_AJ", &CounterAccounts::adjustments, "XCTA_AJ"}};

}  // namespace

CounterAccounts saved_counter_accounts() {
  CounterAccounts a{padded(""), padded(""), padded("")};
  if (!open_table(settings_path(), kSettings, {}, {})) return a;
  dbf::WorkAreas& W = dbf::workareas();
  dbf::WorkArea& s = *W.area(W.find_alias(kSettings));
  dbf::AreaSelect here(W, s.number());
  s.go_top();
  if (!s.eof())
    for (const Field& f : kFields) {
      const Value v = s.field_index(f.name) >= 0 ? common::field_value(s, f.name) : Value();
      a.*f.member = padded(v.is_str() ? v.s() : "");
    }
  close_alias(kSettings);
  return a;
}

bool save_counter_accounts(const CounterAccounts& a) {
  if (!open_table(settings_path(), kSettings, {}, {})) return false;
  dbf::WorkAreas& W = dbf::workareas();
  dbf::WorkArea& s = *W.area(W.find_alias(kSettings));
  bool saved = false;
  try {
    dbf::AreaSelect here(W, s.number());
    s.go_top();
    if (s.eof() ? runner::APPENDLOCK() : runner::LOCKR()) {
      for (const Field& f : kFields) common::put_field(s, f.name, Value::str(a.*f.member));
      s.commit();
      s.unlock_all();
      saved = true;
    }
  } catch (const dbf::DbfError& e) {
    common::report_failure("ZQINV45", "No se guardaron las contrapartidas en " + settings_path() + ": " + e.what());
  }
  close_alias(kSettings);
  return saved;
}

std::optional<CounterAccounts> ask_counter_accounts(const CounterAccounts& offered) {
  for (const Field& f : kFields) xb::declare_private(f.var, Value::str(padded(offered.*f.member)));
  // F4 in a field lists the chart into that field's variable.
  xb::SetKeyGuard keys;
  xb::set_key(xb::K_F4, xb::native_block([](xb::Args& a) {
    const std::string var = a.size() > 2 && a[2].is_str() ? xb::upper_name(a[2].s()) : std::string();
    for (const Field& f : kFields)
      if (var == f.var) common::ZQCONTRA("G1", var);
    return Value();
  }));
  kit::Dialog dlg("DLG_CTAS_INV", "Indique asiento y códigos contables");
  const char* labels[] = {"Contrapartida de Entrada:", "Contrapartida de Salida:", "Contrapartida de Ajuste:"};
  for (int i = 0; i < 3; ++i) {
    dlg.say(10 + 2 * i, labels[i]);
    const char* var = kFields[i].var;
    dlg.get(11 + 2 * i, kit::bind_var(var)).picture("@!").valid([var] { return VVALIN(xb::var_text(var)); });
  }
  bool accepted = false;
  dlg.button(1, "&Continuar", [&] {
    for (const Field& f : kFields)
      if (!VVALIN(xb::var_text(f.var))) return;
    accepted = true;
    dlg.end(1);
  });
  dlg.button(2, "Ca&ncelar", [&] { dlg.end(0); }).cancel();
  dlg.activate();
  if (!accepted) return std::nullopt;
  CounterAccounts a;
  for (const Field& f : kFields) a.*f.member = padded(xb::var_text(f.var));
  return a;
}

}  // namespace inventory
