#include "killed_period.h"

#include <signal.h>
#include <unistd.h>

#include <fstream>

#include "data/periods.h"
#include "dbf/os_file.h"
#include "engine_faults.h"
#include "xbase/dates.h"
#include "xbase/memvars.h"

namespace datatest {

int make_period_killed_at_write(const std::string& folder, int kill_at) {
  if (::chdir(folder.c_str()) != 0) return 2;
  using xb::Value;
  xb::declare_public("G_CAMINO", Value::str("PRUEBA\\"), true);
  xb::declare_public("USER", Value::str("00000001.001\\"), true);
  xb::declare_public("G_FECHAINI", Value::date(xb::ymd_to_day(2026, 1, 1)), true);
  xb::declare_public("G_PERIODO", Value::str("01"), true);
  int writes = 0;
  engine_faults().write_fault = [&writes, kill_at](const std::string&, uint64_t, size_t) {
    if (++writes == kill_at) ::raise(SIGKILL);
    return 0;
  };
  const bool made = static_cast<bool>(data::make_period("02"));
  engine_faults().write_fault = nullptr;
  if (kill_at == 0) std::ofstream(folder + "/writes") << writes;
  return made ? 0 : 1;
}

}  // namespace datatest
