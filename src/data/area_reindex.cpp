#include "data/area_reindex.h"

#include <string>

#include "common/messages.h"
#include "common/variables.h"
#include "runner/script_runner.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace data {

namespace {

using xb::Value;

struct AreaTask {
  const char* routine;
  const char* script;
  bool fresh_read;  // the accounting and commercial tasks drop the script cache first
};

const AreaTask kAreaTasks[] = {
    {"ZQNTXCON", "ZQtask1", true}, {"ZQNTXGES", "ZQtask2", true},  {"ZQNTXINV", "ZQtask3", false},
    {"ZQNTXCOB", "ZQtask4", false}, {"ZQNTXPAG", "ZQtask5", false}, {"ZQNTXBAN", "ZQtask6", false},
    {"ZQNTXDIR", "ZQtask7", false},
};

void run_task(const AreaTask& t) {
  if (t.fresh_read) common::assign_or_publish("VZQT", Value());
  runner::EJECUTAR(t.script);
}

}  // namespace

void ZQINARC() {
  runner::EJECUTAR("ZQinarc.ZQ");
  const std::string company = xb::get_var("G_CAMINO").is_str() ? xb::get_var("G_CAMINO").s() : std::string();
  common::assign_or_publish("F4DIREC", Value::str(company + "F4Direc.dbf"));
  common::assign_or_publish("F4DIRECX1", Value::str(company + "F4Direcx1.cdx"));
}

void ZQINDEX() {
  for (const AreaTask& t : kAreaTasks) run_task(t);
  if (xb::function_exists("ZQNTXACF")) xb::call_function("ZQNTXACF");
  common::ZQMENSAJ("Seleccione su opción");
}

void register_area_reindex_functions() {
  xb::register_functions({
      {"ZQINARC", [](xb::Args&) { ZQINARC(); return Value(); }},
      {"ZQINDEX", [](xb::Args&) { ZQINDEX(); return Value(); }},
  });
  for (const AreaTask& t : kAreaTasks)
    xb::register_function(t.routine, [&t](xb::Args&) { run_task(t); return Value(); });
}

}  // namespace data
