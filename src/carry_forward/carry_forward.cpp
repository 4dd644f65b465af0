#include "carry_forward/carry_forward.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "common/lock_wait.h"
#include "common/messages.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "ui/alert.h"
#include "ui/boxes.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"

namespace common {

namespace {

using xb::Value;

struct AreaRule {
  const char* area;
  const char* base;       // balance table base name
  const char* last_var;   // the public holding the area's last period
  std::vector<const char*> movement;  // the period's own figures, none in a new period
};

const AreaRule kRules[] = {
    {"CON", "ZQDAACON", "G_ULTPER", {"DEBITOS", "CREDITOS", "PRESUP", "FECHA_AL"}},
    {"BAN", "ZQDAABAN", "G_ULTBAN", {"DEBITOS", "CREDITOS"}},
    // Inventory and salespeople keep running figures (the period's values
    // are the totals to date): a new period starts with them.
    {"INV", "ZQDAAINV", "G_ULTINV", {}},
    {"GES", "ZQDAAGVE", "G_ULTINV", {}},  // the commercial clock follows inventory's
};

const AreaRule* rule_for(const std::string& area) {
  for (const auto& r : kRules)
    if (area == r.area) return &r;
  return nullptr;
}

std::string two(int p) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", p);
  return b;
}

int period_of(const Value& v) {
  if (v.is_num()) return static_cast<int>(v.n());
  try {
    return std::stoi(v.s());
  } catch (...) {
    return -1;
  }
}

// The target record's new values from the source record, by area.
class Carrier {
 public:
  Carrier(const std::string& area, dbf::Table& src, dbf::Table& dst) : area_(area), src_(src), dst_(dst) {}

  void carry(const std::string& from, std::string& to) {
    auto get = [&](const char* name) { return field(src_, from, name); };
    if (area_ == "CON") {
      put(to, "SALDO_ANT", get("SALDO_ANT") + get("DEBITOS") - get("CREDITOS"));
      put(to, "PRESUP_ANT", get("PRESUP_ANT") + get("PRESUP"));
      put(to, "DEBITO_ACC", get("DEBITO_ACC") + get("DEBITOS"));
    } else if (area_ == "BAN") {
      put(to, "SALDO_ANT", get("SALDO_ANT") + get("DEBITOS") - get("CREDITOS"));
    } else if (area_ == "INV") {
      static const std::pair<const char*, const char*> pairs[] = {
          {"ENTRA_ANT", "ENTRA_ACT"}, {"SALID_ANT", "SALID_ACT"}, {"COSTO_ANT", "COSTO_ACT"},
          {"VENTA_ANT", "VENTA_ACT"}, {"ULT_COPAN", "ULT_COPAC"}, {"ALBA_ANT", "ALBA_ACT"}};
      for (auto [t, s] : pairs) put(to, t, get(s));
    } else if (area_ == "GES") {
      put(to, "ACUVTAS", get("ACUVTAS"));
      put(to, "ACUCOM", get("ACUCOM"));
    }
  }

 private:
  // A field the table lacks counts as 0 and is not written: templates of an
  // area may carry fewer balance fields than the rule names.
  static double field(dbf::Table& t, const std::string& image, const char* name) {
    int i = t.header().field_index(name);
    if (i < 0) return 0;
    return dbf::decode_field(t.fields()[static_cast<size_t>(i)], image.data(), nullptr).n();
  }
  void put(std::string& image, const char* name, double v) {
    int i = dst_.header().field_index(name);
    if (i >= 0) dbf::encode_field(dst_.fields()[static_cast<size_t>(i)], image.data(), Value::num(v));
  }
  std::string area_;
  dbf::Table& src_;
  dbf::Table& dst_;
};

void report_failure(const std::string& text) {
  ZQMENSAJ(text);
  ui::AlertOptions o;
  o.message = text;
  o.title = "Atención.....";
  ui::ALERT(o);
}


}  // namespace

const std::vector<std::string>& balance_areas() {
  static const std::vector<std::string> areas = [] {
    std::vector<std::string> a;
    for (const auto& r : kRules) a.push_back(r.area);
    return a;
  }();
  return areas;
}

void write_next_period_balances(const std::string& area, const std::string& from, const std::string& work) {
  const AreaRule* rule = rule_for(area);
  if (!rule) throw dbf::DbfError("Área sin tabla de saldos: " + area, 0);
  std::filesystem::copy_file(from, work, std::filesystem::copy_options::overwrite_existing);
  auto src = dbf::Table::open(from, true, true);
  auto dst = dbf::Table::open(work, false, false);
  Carrier carrier(area, *src, *dst);
  std::string a;
  for (uint32_t r = 1, n = dst->refresh_count(); r <= n; ++r) {
    // The record as it is now, not as the copy caught it.
    if (!src->read_record(r, a)) break;
    std::string b = a;
    for (const char* name : rule->movement) {
      const int i = dst->header().field_index(name);
      if (i < 0) continue;
      const dbf::FieldDesc& f = dst->fields()[static_cast<size_t>(i)];
      dbf::encode_field(f, b.data(), f.type == 'D' ? Value::date(0) : Value::num(0));
    }
    carrier.carry(a, b);
    dst->write_record(r, b);
  }
  dst->sync();
}

std::string balance_table_path(const std::string& area, int period) {
  const AreaRule* r = rule_for(area);
  if (!r) return {};
  return dbf::resolve_file(xb::get_var("G_CAMINO").s() + r->base + "." + two(period), ".dbf");
}

bool TRANSALDO() {
  const std::string area = xb::get_var("G_APL").s();
  const AreaRule* rule = rule_for(area);
  if (!rule) return true;
  const int last = period_of(xb::get_var(rule->last_var));
  std::optional<StatusText> status;
  for (int p = period_of(xb::get_var("G_PERIODO")); p >= 0 && p < last; ++p) {
    const std::string from = balance_table_path(area, p), to = balance_table_path(area, p + 1);
    if (!xb::is_file(to)) {
      report_failure("No se transfirieron los saldos: falta el archivo del período " + two(p + 1) + ".");
      return false;
    }
    const std::string text = "Transfiriendo saldos del período " + two(p) + " al período " + two(p + 1);
    if (status) status->set(text);
    else status.emplace(text);
    try {
      auto src = dbf::Table::open(from, true, true);
      auto dst = dbf::Table::open(to, true, false);
      const uint32_t n = src->refresh_count();
      if (dst->refresh_count() < n) {
        report_failure("No se transfirieron los saldos al período " + two(p + 1) + ": su archivo tiene " +
                       std::to_string(dst->record_count()) + " registros y el del período " + two(p) + " tiene " +
                       std::to_string(n) + ".");
        return false;
      }
      Carrier carrier(area, *src, *dst);
      std::string a, b;
      for (uint32_t r = 1; r <= n; ++r) {
        if (!src->read_record(r, a)) break;
        if (!wait_for_lock([&] { return dst->lock_record(r); }, to)) {
          report_failure("No se terminaron de transferir los saldos al período " + two(p + 1) +
                         ": se canceló la espera del registro " + std::to_string(r) +
                         ". Ejecute de nuevo la transferencia.");
          return false;
        }
        // Read under the lock: another terminal may have written it.
        if (!dst->read_record(r, b)) {
          dst->unlock_record(r);
          report_failure("No se transfirieron los saldos: no se pudo leer el registro " + std::to_string(r) + " de " +
                         to + ".");
          return false;
        }
        carrier.carry(a, b);
        dst->write_record(r, b);
        dst->unlock_record(r);
      }
    } catch (const dbf::DbfError& e) {
      report_failure(std::string("No se transfirieron los saldos: ") + e.what());
      return false;
    }
  }
  return true;
}

void ZQCON64() {
  ZQDECIS("¿ Desea ejecutar el proceso de transferencia de saldos ?", false);
  if (xb::get_var("CONFORME").s() != "S") return;
  auto box = ui::MIMENSAJ("Transfiriendo saldos");
  TRANSALDO();
  if (box) box->close();
}

void QUITAPON() {
  dbf::WorkArea* w = dbf::workareas().current();
  if (!w) xb::throw_error(xb::EG_NOTABLE, "No hay tabla abierta en el área actual", "QUITAPON");
  const long tam = static_cast<long>(xb::get_var("TAM").n());
  long count = static_cast<long>(xb::get_var("CONTAR").n());
  for (; count < tam; ++count) {
    if (!w->append_blank()) xb::throw_error(xb::EG_APPENDLOCK, "No se pudo agregar un registro", "QUITAPON");
    w->commit();
  }
  if (count > tam) {
    // Packing removes every deleted record; one kept below TAM would shift
    // the records after it off their numbers. So those are recalled for the
    // pack and marked again after it.
    std::vector<uint32_t> kept_deleted;
    for (uint32_t r = 1; r <= static_cast<uint32_t>(count); ++r) {
      w->go_to(r);
      if (r <= static_cast<uint32_t>(tam)) {
        if (w->deleted()) {
          kept_deleted.push_back(r);
          w->recall();
        }
      } else {
        w->delete_record();
      }
    }
    w->commit();
    w->pack();
    for (uint32_t r : kept_deleted) {
      w->go_to(r);
      w->delete_record();
    }
    w->commit();
  }
  w->unlock_all();
}

void register_carry_forward_functions() {
  xb::register_functions({
      {"TRANSALDO", [](xb::Args&) { return Value::logical(TRANSALDO()); }},
      {"ZQCON64",
       [](xb::Args&) {
         ZQCON64();
         return Value();
       }},
      {"QUITAPON",
       [](xb::Args&) {
         QUITAPON();
         return Value();
       }},
  });
}

}  // namespace common
