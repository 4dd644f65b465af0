#include "common/account_lookups.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>
#include <filesystem>

#include "common/company_table.h"
#include "common/variables.h"
#include "common/messages.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "runner/net.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace common {

namespace {

using xb::Value;

dbf::WorkAreas& W() { return dbf::workareas(); }

// Seeks the whole key in the area's controlling order.
bool seek_key(dbf::WorkArea& w, const std::string& key) {
  std::string k = key;
  if (dbf::Tag* tag = w.order_tag(w.order()); tag && tag->info().key_type == 'C') k.resize(static_cast<size_t>(tag->info().key_length), ' ');
  return w.seek(Value::str(k), false);
}

// Reads `field` of the record of `alias` whose key is `key`; nullopt when
// the alias is not open or the key is not there.
std::optional<Value> lookup(const char* alias, const std::string& key, const char* field) {
  const int n = W().find_alias(alias);
  if (n == 0) return std::nullopt;
  dbf::AreaSelect here(W(), n);
  dbf::WorkArea& w = *W().area(n);
  if (!seek_key(w, key)) return std::nullopt;
  return field_value(w, field);
}

std::string text_of(const std::optional<Value>& v, const std::string& otherwise) {
  return v ? v->s() : otherwise;
}

}  // namespace

int ZQNIVEL(const std::string& code) {
  const std::string c = xb::rtrim_text(code);
  const int level = static_cast<int>(std::count(c.begin(), c.end(), '.'));
  assign_or_publish("XNIVEL", Value::integer(level));
  return level;
}

std::string ZQNIVANT(const std::string& code) {
  const std::string c = xb::rtrim_text(code);
  if (c.size() < 2) return " ";
  const size_t dot = c.find_last_of('.', c.size() - 2);
  return dot == std::string::npos ? " " : c.substr(0, dot + 1);
}

std::string BUSNOM(const std::string& code, const std::string& kind) {
  const std::string k = kind.empty() ? " " : kind.substr(0, 1);
  const bool chart = k == " " || k == "B" || k == "V" || k == "D";
  const std::string not_found = chart ? kChartNotFound : kPartyNotFound;
  const int m = W().find_alias("MAESTRO");
  if (m == 0) return not_found;
  Value pointer;
  {
    dbf::AreaSelect here(W(), m);
    dbf::WorkArea& w = *W().area(m);
    std::string c = code;
    const int i = w.field_index("CODIGO");
    if (i >= 0) c.resize(w.fields()[static_cast<size_t>(i)].width, ' ');
    if (!seek_key(w, k + c)) return not_found;
    pointer = field_value(w, chart ? "APU_NOM" : "APU_DIR");
  }
  if (!chart) return BUSNOMDI(pointer.s());
  const int n = W().find_alias("NOMBRE");
  if (n == 0) return not_found;
  dbf::AreaSelect here(W(), n);
  dbf::WorkArea& w = *W().area(n);
  w.go_to(static_cast<uint32_t>(std::max(0.0, pointer.n())));
  return field_value(w, "NOMBRE").s();
}

std::string BUSNOMDI(const std::string& key) { return text_of(lookup("DIREC", key, "NOMBRE"), kPartyNotFound); }
std::string BUSNOMNIT(const std::string& key) { return text_of(lookup("DIREC", key, "DIREC4"), kPartyNotFound); }
std::string BUSNOMIN(const std::string& item) { return text_of(lookup("DFAINV", item, "NOMBRE"), kItemNotFound); }
std::string BUSNOMKEY(const std::string& key) { return text_of(lookup("DICDAT", key, "LINEA"), kNoAbbreviation); }

std::string CODCXC() {
  dbf::WorkArea* w = W().current();
  if (!w) return std::string(15, ' ');
  std::string code = xb::rtrim_text(field_value(*w, "CODIGO").s());
  const size_t key = xb::alltrim_text(field_value(*w, "APU_DIR").s()).size();
  code = code.substr(0, code.size() > key ? code.size() - key : 0);
  code.resize(std::max<size_t>(code.size(), 15), ' ');
  return code.substr(0, 15);
}

bool RET_DOS(const xb::Value& date) {
  Value d = date;
  if (d.is_str()) d = Value::date(xb::text_to_day(d.s()));
  assign_or_publish("G_FECHA", Value::str(xb::day_to_text(d.d())));
  const Value rule = xb::get_var("_VALMES");
  bool ok = false;
  if (rule.is_block()) {
    xb::Args args{d};
    ok = rule.b()->call(args).l();
  }
  if (!ok) kit::msg_stop("Fecha de la Transacción no corresponde al período en curso", "Error.....");
  return ok;
}

bool HAYMOV(const std::string& code) {
  const std::string area = xb::get_var("G_APL").s();
  const char *journal, *index, *last;
  if (area == "CON") journal = "ZQTRACON.", index = "ZQTRCOX1.", last = "G_ULTPER";
  else if (area == "BAN") journal = "ZQTRABAN.", index = "ZQTRBAX2.", last = "G_ULTBAN";
  else return false;
  const StatusText status("Buscando movimientos ...");
  const std::string camino = xb::alltrim_text(xb::get_var("G_CAMINO").s());
  const Value lv = xb::get_var(last);
  const int last_period = lv.is_num() ? static_cast<int>(lv.n()) : std::atoi(lv.s().c_str());
  dbf::AreaSelect here(W(), 20);
  bool found = false;
  for (int p = 0; p <= last_period && !found; ++p) {
    char ext[16];
    std::snprintf(ext, sizeof ext, "%02d", p);
    const std::string file = camino + journal + ext;
    if (!std::filesystem::exists(xb::resolve_path(file))) continue;
    W().close(20);
    W().select(20);
    // A journal that cannot be searched counts as holding movements: the
    // callers refuse to rename or delete the account rather than let it
    // pass unchecked (NETUSE has told the user why it could not open it).
    if (!runner::NETUSE(xb::alltrim_text(file), "HAYMOV", {.shared = true, .new_area = false})) {
      found = true;
      break;
    }
    dbf::WorkArea& w = *W().current();
    const std::string bag = dbf::resolve_file(camino + index + ext, ".cdx");
    if (!std::filesystem::exists(bag)) {
      kit::msg_stop("No se pueden buscar los movimientos de la cuenta en " + file + ": falta su índice " + index + ext +
                        ". Reindexe los archivos del área.",
                    "Error.....");
      found = true;
      break;
    }
    w.order_list_add(bag);
    w.set_order(1);
    found = w.seek(Value::str(code), false);
  }
  W().close(20);
  return found;
}

std::string PENDMOV(const std::string& code) {
  const std::string want = xb::rtrim_text(code);
  const std::string path = dbf::resolve_file(company_table("ZQPDTCON", "ZQPDTCON.DBF"), ".dbf");
  const std::string file = std::filesystem::path(path).filename().string();
  std::vector<std::string> keys;
  try {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return {};
    const StatusText status("Buscando líneas pendientes ...");
    auto t = dbf::Table::open(path, true, true);
    const int codigo = t->header().field_index("CODIGO"), tipo = t->header().field_index("TIPO_COMP"),
              numero = t->header().field_index("COMPROBA");
    if (codigo < 0) return {};
    auto text = [&](const std::string& image, int field) {
      return field < 0 ? std::string() : dbf::decode_field(t->fields()[static_cast<size_t>(field)], image.data(), nullptr).s();
    };
    std::string image;
    const uint32_t n = t->refresh_count();
    for (uint32_t r = 1; r <= n; ++r) {
      if (!t->read_record(r, image) || image[0] == '*') continue;
      if (xb::rtrim_text(text(image, codigo)) != want) continue;
      const std::string key = xb::rtrim_text(text(image, tipo) + text(image, numero));
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
  } catch (const dbf::DbfError& e) {
    const std::string why = e.os_code() == dbf::kSharingViolation
                                ? "otra terminal lo tiene abierto en uso exclusivo (contabilizando)"
                                : std::string(e.what());
    return "No se pudo revisar si la cuenta " + want + " tiene líneas pendientes de contabilizar: no se pudo leer " +
           file + ": " + why + ".";
  }
  if (keys.empty()) return {};
  constexpr size_t kNamed = 5;  // a message box, not a report
  std::string list;
  for (size_t i = 0; i < keys.size() && i < kNamed; ++i) list += (i ? ", " : "") + keys[i];
  if (keys.size() > kNamed) list += " y " + std::to_string(keys.size() - kNamed) + " más";
  return "La cuenta " + want + " tiene líneas pendientes de contabilizar en " + file +
         (keys.size() == 1 ? ", en el asiento " : ", en los asientos ") + list + ".";
}

bool DUPLICA() {
  dbf::WorkArea* w = W().current();
  if (!w || !w->found()) return false;
  const int menu = static_cast<int>(xb::get_var("MENUH").n());
  if (menu == 1) return true;
  return menu == 2 && w->recno() != static_cast<uint32_t>(xb::get_var("XREG").n());
}

bool CHEKDAA(const std::string& file) {
  std::error_code ec;
  if (std::filesystem::exists(xb::resolve_path(xb::alltrim_text(file)), ec)) return true;
  ZQMENSAJ("Archivo de datos actualizables no encontrado");
  return false;
}

double ZQPRECIO(const std::string& list) {
  dbf::WorkArea* w = W().current();
  const std::string l = list.empty() || list[0] == ' ' ? "A" : xb::upper_text(list.substr(0, 1));
  if (!w || l < "A" || l > "D") return 0.0;
  return field_value(*w, ("PRECIO_" + l).c_str()).n();
}

double EL_PVP() {
  dbf::WorkArea* w = W().current();
  if (!w) return 0.0;
  const double qty = field_value(*w, "CANTIDAD").n();
  const double divisor = qty * (1 - field_value(*w, "DESC").n() / 100);
  if (divisor == 0) return 0.0;
  return xb::round_decimal(field_value(*w, "PRECI_TOT").n() / divisor, 2);
}

}  // namespace common
