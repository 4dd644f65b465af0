#include "accounting/ledger_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "accounting/hooks.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "xbase/error.h"
#include "xbase/dates.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace ledgertest {

namespace {

using xb::Value;
namespace fs = std::filesystem;

dbf::WorkAreas& W() { return dbf::workareas(); }

// Opens a table in a free area with the bags that exist: exclusively to
// write, shared and read only to look.
dbf::WorkArea& open_table(const std::string& file, const std::vector<std::string>& bags = {}, bool write = true) {
  W().select(0);
  dbf::WorkArea& w = W().open(file, "FIXTURE" + std::to_string(W().selected()), {true, !write, !write});
  for (const auto& b : bags)
    if (fs::exists(b)) w.order_list_add(b);
  if (w.order_count()) w.set_order(1);
  return w;
}

void put(dbf::WorkArea& w, const char* field, const Value& v) { w.put(w.field_index(field), v); }

std::string padded(const std::string& s, size_t n) {
  std::string r = s;
  r.resize(n, ' ');
  return r;
}

const std::vector<dbf::FieldDesc> kChart = {{"APLICA", 'C', 1, 0, 0},  {"CODIGO", 'C', 20, 0, 0},
                                            {"APU_NOM", 'N', 5, 0, 0}, {"APU_DAA", 'N', 5, 0, 0},
                                            {"APU_DIR", 'C', 15, 0, 0}};
const std::vector<dbf::FieldDesc> kBalances = {
    {"ID", 'C', 20, 0, 0},        {"SALDO_ANT", 'N', 18, 2, 0}, {"DEBITOS", 'N', 18, 2, 0},
    {"CREDITOS", 'N', 18, 2, 0},  {"FECHA_AL", 'D', 8, 0, 0},   {"PRESUP_ANT", 'N', 18, 2, 0},
    {"PRESUP", 'N', 18, 2, 0},    {"DEBITO_ACC", 'N', 18, 2, 0}};
const std::vector<dbf::FieldDesc> kJournal = {
    {"CODIGO", 'C', 20, 0, 0}, {"TIPO_COMP", 'C', 2, 0, 0}, {"COMPROBA", 'C', 8, 0, 0}, {"FECHA_COM", 'D', 8, 0, 0},
    {"TIPO", 'C', 2, 0, 0},    {"NUMERO", 'C', 8, 0, 0},    {"CTA_DIR", 'C', 5, 0, 0},  {"DETALLE", 'C', 35, 0, 0},
    {"MONTO", 'N', 18, 2, 0},  {"VENCE", 'D', 8, 0, 0},     {"APLICA", 'C', 1, 0, 0},   {"TF", 'C', 2, 0, 0},
    {"DPTO", 'C', 3, 0, 0}};

const char* const kPeriods[] = {"00", "01"};

}  // namespace

LedgerFolder::LedgerFolder() {
  char tmpl[] = "/tmp/zqledger-XXXXXX";
  path_ = ::mkdtemp(tmpl);
  old_ = fs::current_path().string();
  fs::current_path(path_);
  fs::create_directory("EMP");
  enter(path_);
  write_hook_scripts();
  W().close_all();
  dbf::Table::create("EMP/ZQMAE.DBF", kChart);
  for (const char* p : kPeriods) dbf::Table::create(std::string("EMP/ZQDAACON.") + p, kBalances);
  dbf::Table::create("EMP/ZQPDTCON.DBF", kJournal);
  {
    dbf::WorkArea& w = open_table("EMP/ZQMAE.DBF");
    w.order_create(fs::absolute("EMP/ZQMAEX1.CDX").string(), "APLICA", "APLICA+CODIGO", "", false);
    W().close(w.number());
  }
  kit::set_unattended_handler([this](const std::string& d) { messages_.push_back(d); });
  previous_handler_ = xb::set_error_handler([this](xb::Error& e) {
    messages_.push_back(e.description);
    return xb::ErrorAction::Default;
  });
}

void LedgerFolder::enter(const std::string& folder) {
  fs::current_path(folder);
  xb::declare_public("G_CAMINO", Value::str("EMP\\"), true);
  xb::declare_public("G_PERIODO", Value::str("01"), true);
  xb::declare_public("G_FECHAINI", Value::date(xb::ymd_to_day(2026, 1, 1)), true);
  xb::declare_public("G_APL", Value::str("CON"), true);
  xb::declare_public("NETER", Value::logical(false), true);
  xb::declare_public("MEN1", Value::str("Seleccione su opción"), true);
  for (const char* v : {"ZQMAE", "ZQPDTCON", "ZQPDCOX1", "ZQTRACON", "ZQTRCOX1", "ZQTRCOX2", "ZQDAACON", "ZQDAACOX"})
    xb::declare_public(v, Value(), true);
  xb::eval("PUBLIC _VALMES := {|dFec| VALTYPE(dFec) == \"D\" .AND. YEAR(dFec) == YEAR(G_FECHAINI) .AND. "
           "(G_PERIODO $ \"00,13\" .OR. STRZERO(MONTH(dFec), 2) == G_PERIODO)}");
  xb::eval("PUBLIC _ORDEN := \"TIPO_COMP+COMPROBA\"");
  xb::call_function("WAITRED", {Value::integer(0)});
}

LedgerFolder::~LedgerFolder() {
  xb::set_error_handler(previous_handler_);
  kit::set_unattended_handler(nullptr);
  W().close_all();
  fs::current_path(old_);
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void LedgerFolder::add_account(const std::string& code) {
  uint32_t recno = 0;
  for (const char* p : kPeriods) {
    dbf::WorkArea& b = open_table(std::string("EMP/ZQDAACON.") + p);
    EXPECT_TRUE(b.append_blank());
    put(b, "ID", Value::str(code));
    b.commit();
    recno = b.recno();
    W().close(b.number());
  }
  dbf::WorkArea& m = open_table("EMP/ZQMAE.DBF", {"EMP/ZQMAEX1.CDX"});
  EXPECT_TRUE(m.append_blank());
  put(m, "APLICA", Value::str(" "));
  put(m, "CODIGO", Value::str(code));
  put(m, "APU_DAA", Value::num(recno, 5, 0));
  m.commit();
  W().close(m.number());
}

void LedgerFolder::add_account_with_groups(const std::string& code) {
  std::vector<std::string> chain;
  for (size_t i = 0; i + 1 < code.size(); ++i)
    if (code[i] == '.') chain.push_back(code.substr(0, i + 1));
  chain.push_back(code);
  for (const auto& c : chain)
    if (balance_record(c) == 0) add_account(c);
}

void LedgerFolder::add_card(const std::string& kind, const std::string& code) {
  dbf::WorkArea& m = open_table("EMP/ZQMAE.DBF", {"EMP/ZQMAEX1.CDX"});
  EXPECT_TRUE(m.append_blank());
  put(m, "APLICA", Value::str(kind));
  put(m, "CODIGO", Value::str(code));
  m.commit();
  W().close(m.number());
}

void LedgerFolder::add_line(const Line& l) {
  dbf::WorkArea& p = open_table("EMP/ZQPDTCON.DBF", {"EMP/ZQPDCOX1.CDX"});
  EXPECT_TRUE(p.append_blank());
  put(p, "CODIGO", Value::str(l.code));
  put(p, "TIPO_COMP", Value::str(l.tipo_comp));
  put(p, "COMPROBA", Value::str(l.comproba));
  put(p, "FECHA_COM", Value::date(xb::ymd_to_day(2026, l.month, l.day)));
  put(p, "DETALLE", Value::str(l.detalle));
  put(p, "MONTO", Value::num(l.amount, 18, 2));
  put(p, "APLICA", Value::str(l.aplica));
  put(p, "DPTO", Value::str(l.dpto));
  put(p, "TIPO", Value::str(l.tipo));
  put(p, "NUMERO", Value::str(l.numero));
  put(p, "TF", Value::str(l.tf));
  p.commit();
  W().close(p.number());
}

void LedgerFolder::post_here(int modo, const std::vector<std::string>& keys, const std::string& area,
                             bool picker, bool as_script) {
  W().close_all();
  W().select(0);
  dbf::WorkArea& m = W().open("EMP/ZQMAE.DBF", "MAESTRO", {true, true, false});
  m.order_list_add(fs::absolute("EMP/ZQMAEX1.CDX").string());
  m.set_order(1);
  std::string list;
  for (const auto& k : keys) list += padded(k, 10);
  xb::declare_public("G_APL", Value::str(area), true);
  xb::declare_public("LYAMANAUTO", Value::logical(!picker), true);
  xb::declare_public("MODO", Value::integer(modo), true);
  xb::declare_public("LA_LISTA", Value::str(list), true);
  xb::declare_public("N_OBJ", Value::integer(static_cast<long long>(keys.size())), true);
  if (as_script)
    xb::eval("ZQCON43()");
  else
    xb::call_function("ZQCON43");
}

uint32_t LedgerFolder::balance_record(const std::string& code) {
  dbf::WorkArea& m = open_table("EMP/ZQMAE.DBF", {"EMP/ZQMAEX1.CDX"}, false);
  const bool found = m.seek(Value::str(" " + padded(code, 20)), false);
  const uint32_t r = found ? static_cast<uint32_t>(m.get(m.field_index("APU_DAA")).n()) : 0;
  W().close(m.number());
  return r;
}

Value LedgerFolder::balance_field(const std::string& code, const char* field) {
  const uint32_t r = balance_record(code);
  dbf::WorkArea& b = open_table("EMP/ZQDAACON.01", {}, false);
  b.go_to(r);
  const Value v = b.get(b.field_index(field));
  W().close(b.number());
  return v;
}

int64_t LedgerFolder::debits(const std::string& code) {
  return std::llround(balance_field(code, "DEBITOS").n() * 100);
}
int64_t LedgerFolder::credits(const std::string& code) {
  return std::llround(balance_field(code, "CREDITOS").n() * 100);
}
Value LedgerFolder::last_date(const std::string& code) { return balance_field(code, "FECHA_AL"); }

std::vector<std::string> LedgerFolder::codes_in(const std::string& file, const char* field) {
  std::vector<std::string> out;
  if (!fs::exists(file)) return out;
  dbf::WorkArea& t = open_table(file, {}, false);
  for (t.go_top(); !t.eof(); t.skip(1))
    if (!t.deleted()) {
      std::string c = t.get(t.field_index(field)).s();
      c.erase(c.find_last_not_of(' ') + 1);
      out.push_back(c);
    }
  W().close(t.number());
  return out;
}

size_t LedgerFolder::live_records(const std::string& file) { return codes_in(file).size(); }

}  // namespace ledgertest
