#include "inventory/cost_routines.h"

#include "common/messages.h"
#include "dbf/workareas.h"
#include "inventory/cost_engine.h"
#include "xbase/database_hook.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/settings.h"
#include "xbase/std_strings.h"

namespace inventory {

using xb::Value;

namespace {

double number_of(const Value& v) { return v.is_num() ? v.n() : 0; }

// The failure of `alias->field` as the evaluator tells it: no such area, or
// no such field in it.
[[noreturn]] void no_field(const char* alias, const char* field) {
  const std::string ref = std::string(alias) + "->" + field;
  if (dbf::workareas().find_alias(alias) == 0)
    xb::throw_error(xb::EG_NOALIAS, "Alias no definido: " + std::string(alias), ref);
  xb::throw_error(xb::EG_NOVAR, "Variable no definida: " + ref, ref);
}

// A field of another work area, as `alias->field` reads and writes it.
double read_field(const char* alias, const char* field) {
  Value v;
  xb::DatabaseHook* h = xb::database_hook();
  if (!h || !h->get_field(alias, field, v)) no_field(alias, field);
  return number_of(v);
}

void write_field(const char* alias, const char* field, double v, int dec) {
  xb::DatabaseHook* h = xb::database_hook();
  if (!h || !h->put_field(alias, field, Value::num(xb::round_decimal(v, dec), -1, dec))) no_field(alias, field);
}

// The figures CALCOS reads, from the current balance record.
ItemBalance current_balance() {
  ItemBalance b;
  b.entra_act = read_field("DAAINV", "ENTRA_ACT");
  b.salid_act = read_field("DAAINV", "SALID_ACT");
  b.costo_act = read_field("DAAINV", "COSTO_ACT");
  return b;
}

// REEM_SA: the pending exit's quantity into the balance's SALID_ACT, when
// the archive counts it.
void REEM_SA() {
  const Value kind = xb::get_var("XTIPO");
  if (!archive_counts_exit(read_field("PENDIENTE", "BULTOS"), kind.is_str() ? kind.s() : std::string())) return;
  write_field("DAAINV", "SALID_ACT", read_field("DAAINV", "SALID_ACT") + read_field("PENDIENTE", "CANTIDAD"),
              kQuantityDecimals);
}

}  // namespace

bool VVALIN(const std::string& code) {
  const std::string c = xb::alltrim_text(code);
  if (!c.empty() && c.back() == '.') {
    common::ZQMENSAJ("Código inválido");
    return false;
  }
  return true;
}

void register_cost_routines() {
  xb::register_functions({
      {"DIV_ZERO",
       [](xb::Args& a) {
         return Value::num(DIV_ZERO(number_of(xb::arg(a, 0)), number_of(xb::arg(a, 1))), -1, xb::settings().decimals);
       }},
      {"CALCOS", [](xb::Args&) { return Value::num(average_cost(current_balance()), -1, kUnitCostDecimals); }},
      {"REEM_SA", [](xb::Args&) { REEM_SA(); return Value(); }},
      {"VVALIN", [](xb::Args& a) { return Value::logical(VVALIN(xb::arg(a, 0).is_str() ? xb::arg(a, 0).s() : "")); }},
  });
}

}  // namespace inventory
