#include "accounting/left_behind.h"

#include <fstream>

#include "accounting/work_files.h"
#include "common/failure_report.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace accounting {

std::string left_behind_text(const std::vector<LeftBehind>& left) {
  std::string period;
  const xb::Value p = xb::get_var("G_PERIODO");
  if (p.is_str() && !xb::alltrim_text(p.s()).empty()) period = " - Período " + xb::alltrim_text(p.s());
  std::string t = "Asientos sin archivar" + period + "\r\n\r\n";
  t += "Asiento      Motivo\r\n\r\n";
  for (const auto& l : left) {
    std::string key = l.key;
    key.resize(10, ' ');
    t += key + "   " + l.reason + "\r\n";
  }
  t += "\r\n" + std::to_string(left.size()) + (left.size() == 1 ? " asiento quedó" : " asientos quedaron") +
       " en el pendiente.\r\n";
  return t;
}

void show_left_behind(const std::vector<LeftBehind>& left) {
  if (left.empty() || !xb::function_exists("LEAME")) return;
  const std::string path = terminal_file("NOARCHIV.TXT");
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string text = left_behind_text(left);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) {
      common::report_failure("ZQCON43", "No se pudo escribir la lista de asientos sin archivar en " + path + ".");
      return;
    }
  }
  xb::call_function("LEAME", {xb::Value::str(path)});
}

}  // namespace accounting
