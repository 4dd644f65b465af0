#include "common/output_names.h"

#include <array>
#include <cctype>
#include <filesystem>
#include <utility>

#include "kit/msgbox.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace common {

namespace {

// The extension of a plain name, upper case ("" when it has none).
std::string extension_of(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return xb::upper_text(std::string(name.substr(dot + 1)));
}

}  // namespace

std::string terminal_folder() { return xb::var_text("G_CAMINO") + xb::var_text("USER"); }

std::string kept_file_kind(std::string_view name) {
  const std::string ext = extension_of(xb::alltrim_text(std::string(name)));
  if (ext.empty()) return {};
  // A per-period table carries its period as its extension: "ZQDAACON.05".
  if (ext.size() == 2 && std::isdigit(static_cast<unsigned char>(ext[0])) &&
      std::isdigit(static_cast<unsigned char>(ext[1])))
    return "una tabla";
  static const std::array<std::pair<const char*, const char*>, 21> kKinds = {{
      {"DBF", "una tabla"},       {"ORG", "una tabla"},
      {"CDX", "un índice"},       {"IDX", "un índice"},
      {"NTX", "un índice"},       {"FPT", "un memo"},
      {"DBT", "un memo"},         {"MEM", "un archivo de memoria"},
      {"ZQ", "un guion"},         {"ZQS", "un guion"},
      {"XF", "un guion"},         {"PRG", "un guion"},
      {"DLG", "una plantilla"},   {"PAN", "una plantilla"},
      {"TBL", "una plantilla"},   {"INI", "un archivo de configuración"},
      {"CNT", "un archivo de configuración"}, {"MAP", "un archivo de configuración"},
      {"CFG", "un archivo de configuración"}, {"DLL", "una biblioteca del programa"},
      {"EXE", "el programa"},
  }};
  for (const auto& [kept, kind] : kKinds)
    if (ext == kept) return kind;
  return {};
}

std::string output_name_problem(std::string_view typed) {
  const std::string name = xb::alltrim_text(std::string(typed));
  if (name.empty()) return "Escriba el nombre del archivo.";
  if (!xb::is_plain_file_name(name) || name.find("..") != std::string::npos || xb::has_wildcards(name))
    return "\"" + name + "\" no es un nombre de archivo simple: sin carpeta, sin unidad, sin \"..\" ni comodines.\n"
           "El archivo se escribe en la carpeta de la terminal.";
  if (const std::string kind = kept_file_kind(name); !kind.empty())
    return "\"" + name + "\" tiene el nombre de " + kind + " del programa o de una empresa.\n"
           "Use otro nombre para el archivo.";
  return {};
}

namespace {

// The host folder a path lies in, spelled one way whatever way it was
// written (case, separators, "." and ".." components, links).
std::filesystem::path folder_of(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(xb::resolve_path(path)).parent_path();
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(parent.empty() ? "." : parent, ec);
  return ec ? parent.lexically_normal() : canonical;
}

}  // namespace

std::string output_file_problem(const std::string& path) {
  const std::string file = xb::alltrim_text(path);
  const std::string name = std::filesystem::path(xb::resolve_path(file)).filename().string();
  if (const std::string problem = output_name_problem(name); !problem.empty()) return problem;
  if (folder_of(file) != folder_of(terminal_folder() + name))
    return "\"" + file + "\" no está en la carpeta de la terminal (" + terminal_folder() + ").";
  return {};
}

bool may_replace(const std::string& path, const std::string& shown) {
  if (!xb::is_file(xb::resolve_path(path))) return true;
  return kit::msg_yes_no("El archivo " + shown + " ya existe.\n¿ Desea reemplazarlo ?", "Atención.....");
}

}  // namespace common
