/*
 * Checks account codes typed into entry dialogs against the chart. card_field seeks kind plus
 * padded code in MAESTRO and puts the record position back, end of file included. is_account_card
 * and parent_exists rest on it, and with code_shape_ok they make up VALIDCODCONT (an existing
 * detail account), CHECK_CONT (a code whose parent exists) and ECONVAL (a new code). The other
 * routines give third-party names, detect a pending journal and read amount-or-percentage entries.
 */
#include "accounting/account_validators.h"

#include <cstdlib>
#include <filesystem>

#include "accounting/journal_line.h"
#include "common/account_lookups.h"
#include "common/company_table.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/std_strings.h"

namespace accounting {

namespace {

using xb::Value;

constexpr const char* kInvalid = "Código inválido";
constexpr const char* kNoParent = "Nivel anterior del código no existe";
constexpr const char* kErrorTitle = "Error.....";
constexpr const char* kAttention = "Atención.....";
constexpr int kEsc = 27;

dbf::WorkAreas& W() { return dbf::workareas(); }

// Seeks kind + code in MAESTRO and reads one field of the card found,
// leaving the chart where it was.
bool card_field(const std::string& kind, const std::string& code, const char* field, Value* out) {
  const int m = W().find_alias("MAESTRO");
  if (m == 0) return false;
  dbf::AreaSelect here(W(), m);
  dbf::WorkArea& w = *W().area(m);
  const uint32_t was = w.recno();
  const bool was_eof = w.eof();
  std::string c = xb::rtrim_text(code);
  const int i = w.field_index("CODIGO");
  // The code is padded to CODIGO's width so that kind + code lines up with an APLICA+CODIGO key.
  if (i >= 0) c.resize(w.fields()[static_cast<size_t>(i)].width, ' ');
  const bool found = w.seek(Value::str(kind + c), false);
  if (found && out) *out = common::field_value(w, field);
  // A chart left at end of file is put back past its last record, since going to the saved recno
  // alone would not restore eof.
  if (was_eof) w.go_to(w.record_count() + 1);
  else w.go_to(was);
  return found;
}

bool ends_with_point(const std::string& code) {
  const std::string c = xb::rtrim_text(code);
  return !c.empty() && c.back() == '.';
}

// The parent level of a code is an account (a code without one has none
// to miss).
bool parent_exists(const std::string& code) {
  const std::string parent = common::ZQNIVANT(code);
  // A parent of a single blank means the code has no level above it, and that passes without a
  // lookup.
  return parent == " " || is_account_card(parent);
}

}  // namespace

bool code_shape_ok(const std::string& code) {
  const std::string c = xb::rtrim_text(code);
  if (!c.empty() && c[0] == '.') return false;
  if (c.find("..") != std::string::npos) return false;
  // For example "1.1." passes, ".1" and "1..1" fail, and so does any code with a point as its 20th
  // character.
  return !(c.size() >= 20 && c[19] == '.');
}

bool is_account_card(const std::string& code) { return card_field(" ", code, "CODIGO", nullptr); }

bool VALIDCODCONT(const std::string& code) {
  const std::string c = xb::upper_text(xb::rtrim_text(code));
  if (xb::alltrim_text(c).empty()) return true;
  if (!code_shape_ok(c)) {
    kit::msg_stop(kInvalid, kErrorTitle);
    return false;
  }
  // A code ending in a point is a group, not a detail account, so it is refused even when its card
  // exists.
  if (ends_with_point(c) || !is_account_card(c)) {
    kit::msg_stop(std::string(20, ' ') + "Error en la Codificación Contable.\r\n\r\n" +
                      "Por favor pulse la tecla \"F4\" y verifique que el código exista y que sea cuenta de movimiento.",
                  kAttention);
    return false;
  }
  return true;
}

bool CHECK_CONT(const std::string& code) {
  const std::string c = xb::rtrim_text(code);
  if (xb::alltrim_text(c).empty()) return false;
  if (!code_shape_ok(c)) {
    kit::msg_stop(kInvalid, kErrorTitle);
    return false;
  }
  if (!parent_exists(c)) {
    kit::msg_stop(kNoParent, kErrorTitle);
    return false;
  }
  // Every check has passed, yet Esc as the last key still answers false.
  return xb::last_key() != kEsc;
}

bool ECONVAL(const std::string& code) {
  // LEDCTRAVS true marks editing inside a grid: there the code is uppercased and the duplicate
  // message is not shown.
  const bool in_grid = xb::get_var("LEDCTRAVS").is_logical() && xb::get_var("LEDCTRAVS").l();
  std::string c = xb::rtrim_text(code);
  if (in_grid) c = xb::upper_text(c);
  if (xb::alltrim_text(c).empty() || !code_shape_ok(c)) {
    kit::msg_stop(kInvalid, kErrorTitle);
    return false;
  }
  if (is_account_card(c)) {
    if (!in_grid) kit::msg_stop("Registro ya existe", kErrorTitle);
    return false;
  }
  if (!parent_exists(c)) {
    kit::msg_stop(kNoParent, kErrorTitle);
    const Value v = xb::get_var("MCODIGO");
    if (v.is_str()) common::assign_or_publish("MCODIGO", Value::str(std::string(v.s().size(), ' ')));
    return false;
  }
  return true;
}

std::string NOMDIGES(const std::string& key) {
  const std::string name = common::BUSNOMDI(key);
  // BUSNOMDI's not-found marker becomes a fixed text of 36 characters (15 plus 21 blanks).
  if (name == common::kPartyNotFound) return " No registrado " + std::string(21, ' ');
  if (xb::get_var("CTA_APLICA").is_str() && xb::get_var("CTA_APLICA").s() == "C") {
    if (const int d = W().find_alias("DIREC")) {
      dbf::WorkArea& w = *W().area(d);  // positioned on the key by BUSNOMDI
      const struct {
        const char* var;
        const char* field;
      } copies[] = {{"XDIREC1", "DIREC1"}, {"XDIREC2", "DIREC2"}, {"XDIREC3", "DIREC3"}, {"XDIREC4", "DIREC4"},
                    {"XTLF1", "TLF1"},     {"XTLF2", "TLF2"},     {"XOBSERVA", "OBSERVA"}};
      // Each of the seven directory fields goes to its X variable through assign_or_publish.
      for (const auto& c : copies) common::assign_or_publish(c.var, common::field_value(w, c.field));
    }
  }
  return name;
}

bool SIHAYPDTCNT() {
  const std::string path = pending_journal_path();
  if (!std::filesystem::exists(dbf::resolve_file(path, ".dbf"))) return false;
  bool any = false;
  {
    common::OpenedTable t(path, "PDTCNT");
    if (!t.ok()) return false;
    dbf::WorkArea& w = t.area();
    // Stops at the first line not marked deleted; deleted lines alone do not count as pending.
    for (w.go_top(); !w.eof() && !any; w.skip(1)) any = !w.deleted();
  }
  if (any) kit::msg_info("Integrar movimientos en contabilidad", kAttention);
  return any;
}

AmountEntry amount_or_percentage(double base, double result, const std::string& text, int width, int decimals,
                                 int last_key) {
  AmountEntry e{true, false, result, text};
  // After the Up key the entry is accepted as it stands, with result and text untouched.
  if (last_key == xb::K_UP) return e;
  std::string t = xb::alltrim_text(text);
  const bool percentage = !t.empty() && (t[0] == 'X' || t[0] == 'x' || t[0] == '*');
  if (percentage) t = xb::alltrim_text(t.substr(1));
  char* end = nullptr;
  const double typed = std::strtod(t.c_str(), &end);
  // strtod must consume the whole text: "X10" passes as 10 percent, while "10a" or a bare "X" is
  // refused with the text kept.
  if (t.empty() || *end != '\0') {
    e.accepted = false;
    return e;
  }
  if (percentage) {
    // With base 200: width 0 and "X10" give 200*10/100 = 20; width 8, decimals 2 and "X50" give
    // 50*100/200 = 25.00.
    e.result = width > 0 ? (base == 0 ? 0 : xb::round_decimal(typed * 100 / base, decimals))
                         : xb::round_decimal(base * typed / 100, 0);
    e.computed = true;
  } else {
    // As the text shows it: what is used is what the user sees.
    e.result = xb::round_decimal(typed, width > 0 ? decimals : 0);
  }
  e.text = width > 0 ? xb::format_number(e.result, width + 1, decimals) : xb::format_number(e.result, 10, 0);
  return e;
}

}  // namespace accounting
