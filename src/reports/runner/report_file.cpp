#include "reports/runner/report_file.h"

#include <filesystem>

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

// The host folder a path lies in, spelled one way whatever way it was
// written (case, separators, "." and ".." components, links).
std::filesystem::path folder_of(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(xb::resolve_path(path)).parent_path();
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(parent.empty() ? "." : parent, ec);
  return ec ? parent.lexically_normal() : canonical;
}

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

std::string spool_file_problem(const std::string& spool) {
  const std::string file = xb::alltrim_text(spool);
  const std::string name = std::filesystem::path(xb::resolve_path(file)).filename().string();
  if (const std::string problem = common::output_name_problem(name); !problem.empty()) return problem;
  if (folder_of(file) != folder_of(common::terminal_folder() + name))
    return "\"" + file + "\" no está en la carpeta de la terminal (" + common::terminal_folder() + ").";
  return {};
}

}  // namespace reports
