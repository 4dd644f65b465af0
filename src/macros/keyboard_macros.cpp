#include "macros/keyboard_macros.h"

#include <filesystem>

#include "common/messages.h"
#include "common/routine_args.h"
#include "common/variables.h"
#include "dbf/transfer.h"
#include "dbf/workareas.h"
#include "forms/prompt_dialog.h"
#include "kit/msgbox.h"
#include "macros/line_page.h"
#include "xbase/dates.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace common {

using xb::Value;

namespace {

constexpr const char* kNameRule = "El nombre de la macro sólo admite letras, números y \"_\" (hasta 8).";

using xb::var_text;

// Asks a macro name; "" when the user gave up (Esc or nothing typed).
std::string ask_macro_name(const std::string& question) {
  xb::PrivateFrame frame("ASKMACRO");
  frame.declare("CMACRONOM", Value::str(std::string(8, ' ')));
  for (;;) {
    if (!LEER_DATOS(Value::array({Value::array({Value::str(question), Value::str("CMACRONOM,@!")})}), "Macros"))
      return {};
    const std::string name = xb::alltrim_text(xb::upper_text(xb::get_var("CMACRONOM").s()));
    if (name.empty()) return {};
    if (is_macro_name(name)) return name;
    kit::msg_stop(kNameRule, "Atención");
  }
}

void set_field(dbf::WorkArea& w, const char* field, const Value& v) {
  const int i = w.field_index(field);
  if (i >= 0) w.put(i, v);
}

// The unit cost of the item in the period's balances: cost / (entries -
// exits), 0 when that difference is 0 or the item is unknown. The balance
// table runs parallel to the items by record number.
double unit_cost(const std::string& item) {
  dbf::WorkArea* items = dbf::workareas().area_with_alias("DFAINV");
  dbf::WorkArea* balances = dbf::workareas().area_with_alias("DAAINV");
  if (!items || !balances || item.empty()) return 0;
  const uint32_t keep = items->recno();
  const bool found = items->seek(Value::str(item), false);
  const uint32_t record = items->recno();
  items->go_to(keep);
  if (!found) return 0;
  const uint32_t keep_balance = balances->recno();
  balances->go_to(record);
  auto num = [&](const char* f) {
    const int i = balances->field_index(f);
    return i >= 0 && !balances->eof() ? balances->get(i).n() : 0.0;
  };
  const double units = num("ENTRA_ACT") - num("SALID_ACT");
  const double cost = units == 0 ? 0 : num("COSTO_ACT") / units;
  balances->go_to(keep_balance);
  return cost;
}

std::string var_of(const xb::Args& a) {
  return xb::upper_name(text_arg(a, 2));
}

// ZQCOPY: the focused field's value into CLIPBOARD.
void ZQCOPY(const xb::Args& a) {
  const std::string var = var_of(a);
  if (var.empty() || !xb::var_exists(var)) return;
  assign_or_publish("CLIPBOARD", Value::str(clipboard_text(xb::get_var(var))));
}

// ZQPONER: CLIPBOARD typed into the focused field.
void ZQPONER() {
  const std::string text = var_text("CLIPBOARD");
  if (!text.empty()) xb::stuff_keys(text);
}

void SAL_MAC(const xb::Args& a) {
  dbf::WorkArea* buffer = dbf::workareas().area_with_alias("BUFFER");
  if (var_of(a) != "MENUH" || !buffer || buffer->record_count() == 0) return;
  const std::string name = ask_macro_name("Nombre de la Macro que desea GUARDAR :");
  if (name.empty()) return;
  bool saved = false;
  {
    const StatusText status("Guardando macro ...");
    saved = save_macro(name);
  }
  if (!saved) kit::msg_stop("No se pudo guardar la macro " + name, "Atención");
}

void REC_MAC(const xb::Args& a) {
  if (var_of(a) != "XNO_PARTE" || !dbf::workareas().area_with_alias("BUFFER")) return;
  const std::string name = ask_macro_name("Nombre de la Macro que desea INCLUIR :");
  if (name.empty()) return;
  if (!std::filesystem::exists(macro_file(name))) {
    kit::msg_stop("Macro inexistente", "Atención");
    return;
  }
  long added = 0;
  {
    const StatusText status("Incluyendo macro ...");
    include_macro(name, xb::alltrim_text(var_text("XNO_PARTE")), added);
  }
  if (dbf::WorkArea* buffer = dbf::workareas().area_with_alias("BUFFER"))
    show_last_line_page(*buffer, lines_per_page());
  // The old line screen shows the lines again on Esc, then "I" includes.
  xb::stuff_keys(std::string(1, static_cast<char>(xb::K_ESC)) + "I");
}

void REC_MEMO(const xb::Args& a) {
  if (var_of(a) != "XNO_PARTE") return;
  dbf::WorkArea* items = dbf::workareas().area_with_alias("DFAINV");
  const std::string item = var_text("XNO_PARTE");
  // An empty code would match the first item: only a typed item counts.
  if (!items || xb::alltrim_text(item).empty() || !items->seek(Value::str(xb::alltrim_text(item)), false)) return;
  const int memo_field = items->field_index("TEXTO");
  const std::string memo = memo_field >= 0 ? items->get(memo_field).s() : std::string();
  assign_or_publish("CLIPBOARD", Value::str(item));
  xb::PrivateFrame frame("REC_MEMO");
  frame.declare("NLINMEMO", Value::integer(0));
  if (!LEER_DATOS(Value::array({Value::array({Value::str("Número de Línea del Detalle que desea INCLUIR : "),
                                              Value::str("NLINMEMO,999")})}),
                  "Detalle del artículo"))
    return;
  const std::vector<std::string> lines = xb::memo_lines(memo, 40, 4, true);
  const int wanted = static_cast<int>(xb::get_var("NLINMEMO").n());
  std::vector<int> keys;
  auto type_line = [&](const std::string& text) {
    keys.push_back(xb::K_HOME);
    keys.push_back(xb::K_CTRL_Y);
    for (unsigned char c : text) keys.push_back(c);
  };
  if (wanted > 0) {
    std::string line = wanted <= static_cast<int>(lines.size()) ? lines[static_cast<size_t>(wanted) - 1] : "";
    line.resize(40, ' ');
    type_line(line + " " + item);
  } else {
    for (const auto& l : lines) type_line(l);
  }
  xb::stuff_key_codes(keys);
}

}  // namespace

bool is_macro_name(const std::string& name) {
  if (name.empty() || name.size() > 8) return false;
  for (unsigned char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

std::string macro_file(const std::string& name) {
  return xb::resolve_path(var_text("G_CAMINO") + xb::upper_text(name) + ".MC");
}

bool save_macro(const std::string& name) {
  dbf::WorkArea* buffer = dbf::workareas().area_with_alias("BUFFER");
  if (!buffer || !is_macro_name(name)) return false;
  const uint32_t keep = buffer->recno();
  const std::string file = macro_file(name);
  std::error_code ec;
  std::filesystem::remove(file, ec);  // a macro saved again replaces the old one
  dbf::copy_to(*buffer, file, {}, dbf::Scope{});
  buffer->go_to(keep);
  return std::filesystem::exists(file);
}

bool include_macro(const std::string& name, const std::string& item, long& added) {
  added = 0;
  dbf::WorkArea* buffer = dbf::workareas().area_with_alias("BUFFER");
  if (!buffer || !is_macro_name(name) || !std::filesystem::exists(macro_file(name))) return false;
  const uint32_t first_new = buffer->record_count() + 1;
  added = dbf::append_from(*buffer, macro_file(name), {}, dbf::Scope{});
  const double cost = unit_cost(item);
  const bool delivery_note = xb::upper_text(xb::alltrim_text(var_text("XAPL"))) == "ALB";
  for (uint32_t r = first_new; r <= buffer->record_count(); ++r) {
    buffer->go_to(r);
    if (!buffer->lock_record()) continue;
    set_field(*buffer, "COSTO_TOT", Value::num(cost, -1, 2));
    set_field(*buffer, "PROV_CLI", xb::get_var("XPROV_CLI"));
    set_field(*buffer, "TIPO", xb::get_var("XTIPO"));
    set_field(*buffer, "NUMERO", xb::get_var("XNUMERO"));
    set_field(*buffer, "FECHA_TRA", xb::get_var("XEMISION"));
    if (const int b = buffer->field_index("BULTOS"); delivery_note && b >= 0 && buffer->get(b).n() == 0)
      buffer->put(b, Value::integer(1));
    buffer->flush_record();
    buffer->unlock_record(r);
  }
  return true;
}

std::string clipboard_text(const Value& v) {
  if (v.is_str()) return xb::alltrim_text(v.s());
  if (v.is_date()) {
    int y = 0, m = 0, d = 0;
    xb::day_to_ymd(v.d(), y, m, d);
    if (v.d() == 0) return "  -  -    ";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", d, m, y);
    return buf;
  }
  if (v.is_num()) return xb::alltrim_text(xb::call_function("STR", {v}).s());
  if (v.is_logical()) return v.l() ? ".T." : ".F.";
  return {};
}

void register_keyboard_macros() {
  xb::register_functions({
      {"ZQCOPY", [](xb::Args& a) { ZQCOPY(a); return Value(); }},
      {"ZQPONER", [](xb::Args&) { ZQPONER(); return Value(); }},
      {"SAL_MAC", [](xb::Args& a) { SAL_MAC(a); return Value(); }},
      {"REC_MAC", [](xb::Args& a) { REC_MAC(a); return Value(); }},
      {"REC_MEMO", [](xb::Args& a) { REC_MEMO(a); return Value(); }},
  });
}

}  // namespace common
