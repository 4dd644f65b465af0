#include "chart/chart_folder.h"

#include <filesystem>

#include "common/core_tables.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace charttest {

std::function<void(const std::string& name)> script_hook;
bool hook_installation_scripts = false;

using xb::Value;

void ChartTest::SetUp() {
  CompanyTest::SetUp();
  set_period("01", "01");
  xb::call_function("WAITRED", {Value::integer(0)});
  kit::set_unattended_handler([this](const std::string& d) { messages_.push_back(d); });
  script_hook = [this](const std::string& name) { scripts.push_back(name); };
  if (!hook_installation_scripts) return;
  // The installation's scripts the chart runs, as the tests' own: each
  // hands its name to script_hook.
  hooks_.emplace(std::filesystem::current_path().string());
  for (const char* name : {"ZQ0mocon", "ZQ2elcon", "ZQdabod", "zqCon33", "zqInfor"}) hooks_->hook(name);
  testsupport::TestScripts::script_hook() = [](const std::string& name) {
    if (script_hook) script_hook(name);
  };
}

void ChartTest::TearDown() {
  kit::set_unattended_handler(nullptr);
  testsupport::TestScripts::script_hook() = nullptr;
  script_hook = nullptr;
  hooks_.reset();
  CompanyTest::TearDown();
}

void ChartTest::set_period(const std::string& period, const std::string& last_open) {
  xb::declare_public("G_PERIODO", Value::str(period), true);
  xb::declare_public("G_ULTPER", Value::str(last_open), true);
}

void ChartTest::add_period_file(const std::string& period) {
  std::filesystem::copy_file(folder.file("PRUEBA/ZQDAACON.01"), folder.file("PRUEBA/ZQDAACON." + period),
                             std::filesystem::copy_options::overwrite_existing);
  if (std::filesystem::exists(folder.file("PRUEBA/ZQDAACOX.01")))
    std::filesystem::copy_file(folder.file("PRUEBA/ZQDAACOX.01"), folder.file("PRUEBA/ZQDAACOX." + period),
                               std::filesystem::copy_options::overwrite_existing);
}

void ChartTest::open_chart() {
  ASSERT_TRUE(common::ZQABRE());
  dbf::WorkAreas& W = dbf::workareas();
  const std::string period = xb::get_var("G_PERIODO").s();
  W.select(0);
  dbf::WorkArea& b = W.open("PRUEBA/ZQDAACON." + period, "DAACON", {true});
  dbf::WorkArea& m = *W.area(W.find_alias("MAESTRO"));
  // Related by record number, as the chart's browse relates them.
  if (std::filesystem::exists(folder.file("PRUEBA/ZQDAACOX." + period))) {
    b.order_list_add(folder.file("PRUEBA/ZQDAACOX." + period));
    b.set_order(1);
    m.add_relation(b.number(), xb::compile_block("Str(APU_DAA,5,0)"), "Str(APU_DAA,5,0)");
  }
  m.set_filter(xb::compile_block("Empty(Aplica)"), "Empty(Aplica)");
  m.set_order(1);
  m.go_top();
  W.select(m.number());
}

namespace {

// Reads a table with its own open, as another program would.
template <class Fn>
void with_table(const std::string& file, Fn fn) {
  dbf::WorkAreas& W = dbf::workareas();
  const int previous = W.selected();
  dbf::WorkArea& w = W.open(file, "LEERCHART", {true});
  fn(w);
  W.close(w.number());
  W.select(previous);
}

}  // namespace

ChartTest::Card ChartTest::card(const std::string& code) {
  Card c;
  with_table(folder.file("PRUEBA/ZQMAE.DBF"), [&](dbf::WorkArea& w) {
    for (w.go_top(); !w.eof(); w.skip(1)) {
      const std::string aplica = w.get(w.field_index("APLICA")).s();
      if (aplica != " " || xb::rtrim_text(w.get(w.field_index("CODIGO")).s()) != code || w.deleted()) continue;
      c.found = true;
      c.name = static_cast<uint32_t>(w.get(w.field_index("APU_NOM")).n());
      c.balance = static_cast<uint32_t>(w.get(w.field_index("APU_DAA")).n());
      c.kind = w.get(w.field_index("TIPO_CTA")).s();
      c.detail = w.get(w.field_index("MARCA")).l();
    }
  });
  return c;
}

std::string ChartTest::name_at(uint32_t record) {
  std::string name;
  with_table(folder.file("PRUEBA/ZQNOM.DBF"), [&](dbf::WorkArea& w) {
    if (record < 1 || record > w.record_count()) return;
    w.go_to(record);
    name = xb::rtrim_text(w.get(w.field_index("NOMBRE")).s());
  });
  return name;
}

uint32_t ChartTest::records_of(const std::string& file) {
  uint32_t n = 0;
  with_table(folder.file(file), [&](dbf::WorkArea& w) { n = w.record_count(); });
  return n;
}

std::string ChartTest::id_at(const std::string& file, uint32_t record) {
  std::string id;
  with_table(folder.file(file), [&](dbf::WorkArea& w) {
    if (record < 1 || record > w.record_count()) return;
    w.go_to(record);
    id = xb::rtrim_text(w.get(w.field_index("ID")).s());
  });
  return id;
}

}  // namespace charttest
