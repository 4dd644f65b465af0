#include "ui/security_tables.h"

#include <filesystem>

#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "xbase/std_strings.h"

namespace ui {

namespace {

struct SecurityTable {
  const char* name;  // upper case; a trailing "*" stands for any text before ".DBF"
  const char* what;
  const char* option;  // "" : nothing may change it
};

constexpr SecurityTable kTables[] = {
    {"SACLAVES.ORG", "la de los usuarios del sistema y sus permisos", "Seguridad › Usuarios del sistema"},
    {"BUFFPSW*", "una copia de trabajo de los usuarios del sistema", "Seguridad › Usuarios del sistema"},
    {"ZQSUPPOS.DBF", "la de los supervisores del punto de venta", "Seguridad › Supervisores P.O.S."},
    {"ZQAPRPOS.DBF", "el registro de las aprobaciones de los supervisores", ""},
    {"ZQUSERS.DBF", "la de las terminales activas de la empresa", "Seguridad › Control de Terminales"},
};

bool matches(const std::string& file, const std::string& pattern) {
  if (pattern.empty() || pattern.back() != '*') return file == pattern;
  const std::string stem = pattern.substr(0, pattern.size() - 1);
  return file.rfind(stem, 0) == 0 && file.size() > 4 && file.substr(file.size() - 4) == ".DBF";
}

}  // namespace

std::string security_table_refusal(const std::string& path) {
  const std::string file = xb::upper_text(std::filesystem::path(path).filename().string());
  for (const SecurityTable& t : kTables) {
    if (!matches(file, t.name)) continue;
    const std::string shown = std::filesystem::path(path).filename().string();
    std::string text = "La tabla " + shown + " es " + t.what + ": no se edita con el editor de tablas.";
    text += *t.option ? std::string("\nUse la opción \"") + t.option + "\"." : std::string("\nNadie la modifica.");
    return text;
  }
  return {};
}

bool editor_refuses(dbf::WorkArea* area) {
  if (!area) area = dbf::workareas().current();
  const std::string refusal = area ? security_table_refusal(area->table().path()) : std::string();
  if (refusal.empty()) return false;
  kit::msg_stop(refusal, "Atención.....");
  return true;
}

}  // namespace ui
