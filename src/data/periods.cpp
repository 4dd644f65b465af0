#include "data/periods.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "carry_forward/carry_forward.h"
#include "common/account_lookups.h"
#include "common/date_text.h"
#include "common/failure_report.h"
#include "common/lock_wait.h"
#include "common/messages.h"
#include "common/script_helpers.h"
#include "data/new_tables.h"
#include "common/variables.h"
#include "dbf/os_file.h"
#include "dbf/os_reason.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "runner/script_runner.h"
#include "ui/alert.h"
#include "ui/option_rights.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace data {

namespace {

using xb::Value;

constexpr const char* kMissingTitle = "Error......";
constexpr const char* kMarkerBase = "ZQDAAGVE.";

std::string two(int p) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", p);
  return b;
}

std::string missing_text(const std::string& period) { return "Período " + period + " inexistente o no está en línea"; }

// The catalogue's last period of the company entered moves up to `period`
// (the company reached it): company entry then starts there.
void raise_last_period(const std::string& period) {
  for (const char* v : {"G_ULTPER", "G_ULTINV", "G_ULTGES", "G_ULTBAN"})
    if (std::atoi(xb::get_var(v).s().c_str()) < std::atoi(period.c_str()))
      common::assign_or_publish(v, Value::str(period));
  const std::string path = dbf::resolve_file("ZQCTL.ORG", ".dbf");
  const uint32_t rec = static_cast<uint32_t>(xb::get_var("G_NUMEMP").n());
  if (!xb::is_file(path) || rec == 0) return;
  auto t = dbf::Table::open(path, true, false);
  const int field = t->header().field_index("ULT_PER");
  if (field < 0 || rec > t->refresh_count()) return;
  if (!common::wait_for_lock([&] { return t->lock_record(rec); }, path)) return;
  std::string image;
  if (t->read_record(rec, image)) {
    const dbf::FieldDesc& f = t->fields()[static_cast<size_t>(field)];
    const std::string now = xb::alltrim_text(dbf::decode_field(f, image.data(), nullptr).s());
    if (std::atoi(now.c_str()) < std::atoi(period.c_str()) || now.empty()) {
      dbf::encode_field(f, image.data(), Value::str(period));
      t->write_record(rec, image);
      t->sync();
    }
  }
  t->unlock_record(rec);
}

// The period dialog: the period typed, or empty when cancelled.
std::string ask_period() {
  Value typed = Value::str(xb::alltrim_text(xb::get_var("G_PERIODO").s()));
  kit::Dialog dlg("CAMBIOPER", "Cambio de Período");
  dlg.say(101, "Digite período:");
  dlg.get(102, kit::bind_value(typed)).picture("@K 99");
  bool accepted = false;
  dlg.button(1, " &Ok ",
             [&] {
               accepted = true;
               dlg.end(1);
             })
      .default_button();
  dlg.button(2, "&Cancelar", [&] { dlg.end(0); }).cancel();
  dlg.activate();
  return accepted ? xb::alltrim_text(typed.s()) : std::string();
}

// Offers to make a period that does not exist yet, right after one that
// does; true once it exists.
bool offer_new_period(const std::string& period) {
  const int p = std::atoi(period.c_str());
  if (p < 1 || p > 13 || !period_exists(two(p - 1))) {
    kit::msg_stop(missing_text(period), kMissingTitle);
    return false;
  }
  ui::AlertOptions o;
  o.message =
      "El período " + period + " no existe todavía.;¿ Desea crearlo con los saldos del período " + two(p - 1) + " ?";
  o.buttons = {"  &Si  ", "  &No  "};
  o.title = "Atención......";
  o.default_button = 2;
  if (ui::ALERT(o) != 1) return false;
  const common::Done made = [&] {
    const common::StatusText status("Creando los archivos del período " + period);
    return make_period(period);
  }();
  if (made) return true;
  common::report_failure("ZQINI11", made.why, xb::EG_CREATE);
  return false;
}

// The start-up script's rule for the open period, without a message.
bool in_open_period(int32_t day) {
  const Value rule = xb::get_var("_VALMES");
  if (!rule.is_block()) return true;
  xb::Args args{Value::date(day)};
  return rule.b()->call(args).l();
}

int32_t working_day() {
  const Value g = xb::get_var("G_FECHA");
  if (g.is_date()) return g.d();
  return g.is_str() ? xb::text_to_day(g.s()) : 0;
}

void set_working_day(int32_t day) { common::assign_or_publish("G_FECHA", Value::str(xb::day_to_text(day))); }

}  // namespace

std::string period_two_digits(const std::string& typed) {
  const std::string t = xb::alltrim_text(typed);
  if (t.empty() || t.size() > 2) return {};
  for (char c : t)
    if (c < '0' || c > '9') return {};
  return two(std::atoi(t.c_str()));
}

bool period_exists(const std::string& period) {
  const std::string folder = xb::alltrim_text(xb::get_var("G_CAMINO").s());
  return !folder.empty() && xb::is_file(dbf::resolve_file(folder + kMarkerBase + period, ".dbf"));
}

int32_t period_first_day(const std::string& period, int32_t fecha_ini) {
  int y = 0, m = 0, d = 0;
  xb::day_to_ymd(fecha_ini ? fecha_ini : xb::today(), y, m, d);
  const int p = std::atoi(period.c_str());
  if (p == 0) return xb::ymd_to_day(y - 1, 12, 1);
  if (p >= 13) return xb::ymd_to_day(y, 12, 31);
  return xb::ymd_to_day(y, p, 1);
}

common::Done make_period(const std::string& period) {
  const int p = std::atoi(period.c_str());
  const std::string previous = two(p - 1);
  if (p < 1 || !period_exists(previous)) return common::Done::failed(missing_text(period));
  // One terminal at a time makes it: the previous period's marker table is
  // held under its file lock meanwhile (nothing else writes it whole).
  const std::string guard_path = common::balance_table_path("GES", p - 1);
  try {
    auto guard = dbf::Table::open(guard_path, true, false);
    if (!common::wait_for_lock([&] { return guard->lock_file(); }, guard_path, "Bloqueo de Archivo"))
      return common::Done::failed("No se creó el período " + period + ": se canceló la espera.");
    data::NewTables tables;
    if (!period_exists(period)) {
      for (const std::string& area : common::balance_areas()) {
        const std::string from = common::balance_table_path(area, p - 1);
        const std::string to = common::balance_table_path(area, p);
        // A table already there (an area's own, or one put in place by a
        // try that stopped before the marker) is kept as it is.
        if (!xb::is_file(from) || xb::is_file(to)) continue;
        data::remove_leftover_work_files(to);
        const std::string work = data::work_name(to);
        tables.add(work, to);
        common::write_next_period_balances(area, from, work);
      }
      tables.put_in_place();
    }
    guard->unlock_all();
  } catch (const std::filesystem::filesystem_error& e) {
    // The copy of the previous period's table: the system's words are English.
    return common::Done::failed("No se creó el período " + period + ".\r\nNo se puede copiar " + e.path1().string() +
                                ": " + dbf::os_reason(e.code().value()));
  } catch (const std::exception& e) {
    // The engine's message names the file: on a line of its own.
    return common::Done::failed("No se creó el período " + period + ".\r\n" + e.what());
  }
  return {};
}

void working_date_into_period() {
  const int32_t day = working_day();
  if (day != 0 && in_open_period(day)) return;
  set_working_day(period_first_day(xb::get_var("G_PERIODO").s(), xb::get_var("G_FECHAINI").d()));
}

void ZQINI11() {
  if (!ui::may_run("ZQINI11")) return;
  if (!xb::get_var("LSELEEMPRE").l() || xb::alltrim_text(xb::get_var("G_CAMINO").s()).empty()) {
    kit::msg_stop("Debe seleccionar una empresa", kMissingTitle);
    return;
  }
  if (!common::check_script_allows()) return;
  const std::string typed = ask_period();
  if (typed.empty()) return;
  const std::string period = period_two_digits(typed);
  if (period.empty()) {
    kit::msg_stop(missing_text(typed), kMissingTitle);
    return;
  }
  if (!period_exists(period) && !offer_new_period(period)) return;
  common::assign_or_publish("G_PERIODO", Value::str(period));
  set_working_day(period_first_day(period, xb::get_var("G_FECHAINI").d()));
  try {
    raise_last_period(period);
  } catch (const std::exception& e) {
    common::report_failure("ZQINI11", std::string("No se pudo anotar el período en el catálogo de empresas: ") + e.what());
  }
  if (xb::function_exists("ZQBOX")) xb::call_function("ZQBOX");
  ZQINPER();
}

bool ZQINI21() {
  if (!common::check_script_allows()) {
    common::assign_or_publish("_EXIT", Value::logical(true));
    return false;
  }
  const Value before = xb::get_var("G_FECHA");
  Value date = Value::date(working_day());
  kit::Dialog dlg("FECHAOPER", "Indique Fecha operación");
  dlg.say(101, "[DD-MM-AAAA]");
  dlg.say(102, "Fecha operación:");
  kit::Say weekday = dlg.say(104, xb::rtrim_text(common::DIASTR(date)));
  // The weekday follows the date as it is typed, before the date is checked.
  auto show_weekday = [&](int32_t day) {
    if (day != 0) weekday.set_text(xb::rtrim_text(common::DIASTR(Value::date(day))));
  };
  dlg.get(103, kit::bind_value(date))
      .valid([&] { return common::RET_DOS(date); })
      .on_typing([&](const std::string& text) { show_weekday(xb::text_to_day(text)); })
      .on_change([&] { show_weekday(date.d()); });
  bool accepted = false;
  dlg.button(1, "&Aceptar",
             [&] {
               if (!common::RET_DOS(date)) return;
               accepted = true;
               dlg.end(1);
             })
      .default_button();
  dlg.button(2, "Ca&ncelar", [&] { dlg.end(0); }).cancel();
  dlg.activate();
  // The date check sets the working date even for a date it refuses.
  if (accepted)
    set_working_day(date.d());
  else
    common::assign_or_publish("G_FECHA", before);
  common::assign_or_publish("_EXIT", Value::logical(!accepted));
  return accepted;
}

void ZQINPER() {
  runner::EJECUTAR("ZQinper.ZQ");
}

bool FVALPER(const std::string& base, const std::string& period) {
  if (xb::get_var("INICIA").l() || xb::get_var("DUPLICA").l()) return true;
  std::string folder = xb::alltrim_text(xb::get_var("XCAMINO").is_str() ? xb::get_var("XCAMINO").s() : "");
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  const std::string two_digits = period_two_digits(period);
  if (!two_digits.empty() && xb::is_file(dbf::resolve_file(folder + xb::alltrim_text(base) + "." + two_digits, ".dbf")))
    return true;
  common::ZQMENSAJ("Período inexistente");
  return false;
}

void register_period_functions() {
  auto period_text = [](const Value& v) {
    return v.is_num() ? two(static_cast<int>(v.n())) : v.is_str() ? v.s() : std::string();
  };
  xb::register_functions({
      {"ZQINI11", [](xb::Args&) { return ZQINI11(), Value(); }},
      {"ZQINI21", [](xb::Args&) { return Value::logical(ZQINI21()); }},
      {"ZQINPER", [](xb::Args&) { return ZQINPER(), Value(); }},
      {"FVALPER",
       [period_text](xb::Args& a) { return Value::logical(FVALPER(xb::arg(a, 0).s(), period_text(xb::arg(a, 1)))); }},
  });
}

}  // namespace data
