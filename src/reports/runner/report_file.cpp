#include "reports/runner/report_file.h"

#include "common/output_names.h"
#include "forms/prompt_dialog.h"
#include "kit/msgbox.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace reports {

using xb::Value;

namespace {

constexpr const char* kNameVar = "CARCHINF";

}  // namespace

std::string ARCHINFORME() {
  xb::PrivateFrame frame("ARCHINFORME");
  frame.declare(kNameVar, Value::str(std::string(40, ' ')));
  const Value mask = Value::array({Value::array({Value::str("Nombre del archivo:"), Value::str(kNameVar)})});
  for (;;) {
    if (!common::LEER_DATOS(mask, "Informe a un archivo")) return {};
    const std::string name = xb::alltrim_text(xb::var_text(kNameVar));
    if (name.empty()) return {};
    if (const std::string problem = common::output_name_problem(name); !problem.empty()) {
      kit::msg_stop(problem, "Atención.....");
      continue;
    }
    const std::string path = xb::confine_name(common::terminal_folder(), name);
    if (common::may_replace(path, name)) return path;
  }
}

}  // namespace reports
