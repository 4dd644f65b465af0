#include "data/company_rights.h"

#include <memory>

#include "dbf/table.h"
#include "dbf/workareas.h"
#include "xbase/eval.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace data {

namespace {

using xb::Value;

constexpr const char* kUsersTable = "SACLAVES.ORG";

std::string trimmed_upper(const std::string& s) { return xb::upper_text(xb::alltrim_text(s)); }

}  // namespace

CompanyRights company_rights(const std::string& camino) {
  const std::string path = dbf::resolve_file(kUsersTable, ".dbf");
  auto unreadable = [](const std::string& why) {
    return CompanyRights{CompanyRights::Unreadable, Value(), "No se pudo leer Saclaves.org: " + why};
  };
  if (!xb::is_file(path)) return unreadable("el archivo no existe.");
  std::string user;
  if (xb::type_of("OPSWUS:cUsuario") == "C") user = trimmed_upper(xb::eval("OPSWUS:cUsuario").s());
  const std::string want = trimmed_upper(camino);
  try {
    std::unique_ptr<dbf::Table> t = dbf::Table::open(path, true, true);
    const uint32_t n = t->refresh_count();
    if (n == 0) return {CompanyRights::Admitted, Value::array(std::vector<Value>{}), {}};
    std::string image;
    for (uint32_t r = 1; r <= n; ++r) {
      if (!t->read_record(r, image) || image[0] == '*') continue;
      const std::string own = trimmed_upper(dbf::field_text(t->header(), image.data(), "CAMINO"));
      const std::string name = trimmed_upper(dbf::field_text(t->header(), image.data(), "NOMBRE"));
      if (user.empty() || name != user || (!own.empty() && own != want)) continue;
      std::vector<Value> fields;
      for (const auto& f : t->fields()) {
        Value v = f.name == "CLAVE" ? Value::str("") : dbf::decode_field(f, image.data(), nullptr);
        fields.push_back(Value::array({Value::str(f.name), v}));
      }
      return {CompanyRights::Admitted, Value::array(std::move(fields)), {}};
    }
  } catch (const dbf::DbfError& e) {
    return unreadable(e.os_code() == dbf::kSharingViolation
                          ? "la tabla de usuarios está abierta en uso exclusivo en otra terminal."
                          : std::string(e.what()));
  }
  return {};
}

bool admitted_somewhere(const std::vector<CompanyRow>& rows) {
  for (const auto& r : rows)
    if (company_rights(r.camino).outcome != CompanyRights::Refused) return true;
  return false;
}

}  // namespace data
