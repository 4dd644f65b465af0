#include "forms/layout_card.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "calculator/text_calculator.h"
#include "common/record_image.h"
#include "dbf/workareas.h"
#include "forms/card_lettering.h"
#include "forms/form_fault.h"
#include "kit/app.h"
#include "kit/dialog_object.h"
#include "kit/msgbox.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace common {

using xb::Value;

namespace {

constexpr int kMargin = 12;
constexpr int kLabelGap = 6;
constexpr int kSayBase = 1000;
constexpr int kGetBase = 2000;
constexpr int kLetteringId = 901;

const char* const kDirNote =
    "Si el tercero es persona natural digite primero Apellidos y luego Nombres. Indique si es Persona Natural o "
    "Jurídica.";

std::string upper(const std::string& s) { return xb::upper_name(s); }

void row_fault(const LayoutRow& r, const std::string& what) {
  form_fault("ACTUAREG", "Pantalla: fila " + std::to_string(r.source_row) + " (" + r.var + "): " + what);
}

// The compiled clause, or nullptr for an empty text; a text that does not
// compile is reported and `ok` turns false.
xb::BlockPtr clause(const LayoutRow& r, const std::string& text, bool& ok) {
  if (text.empty() || !ok) return nullptr;
  if (xb::type_of(text) == "UE") {
    row_fault(r, "la expresión no es válida: " + text);
    ok = false;
    return nullptr;
  }
  return xb::compile_block(text);
}

double line_of(const LayoutRow& r) {
  return r.line < 0 ? xb::get_var("CONTLIN").n() : r.line;
}

bool row_shown(const LayoutRow& r) {
  if (!r.has_cond || r.cond.empty()) return true;
  bool ok = true;
  xb::BlockPtr b = clause(r, r.cond, ok);
  if (!ok || !b) return ok;
  xb::Args none;
  return b->call(none).l();
}

// Field `name` of the area, read at each refresh (display-only binding).
kit::Binding field_binding(int area, const std::string& name) {
  return kit::bind(
      [area, name]() -> Value {
        dbf::WorkArea* w = dbf::workareas().area(area);
        const int i = w ? w->field_index(name) : -1;
        return i >= 0 ? w->get(i) : Value();
      },
      [](const Value&) {});
}

void set_tooltips(kit::Get& g, const std::string& var, std::vector<Value>& notes) {
  if (var == "MTP_P") {
    g.set_tooltip("Digite:\nJ  si es Persona Jurídica,\nN  si es Persona Natural.");
    notes[0] = Value::str(var);
  } else if (var == "MESTR_NOMB") {
    g.set_tooltip(
        "Si el tercero es Persona Natural digite:\n1111   si tiene dos apellidos y 2 nombres,\n"
        "1110   si tiene dos apellidos y un nombre,\n1011   si tiene un apellido y dos nombres,\n"
        "1010   si tiene un apellido y un nombre.");
    notes[1] = Value::str(var);
  } else if (var == "MTP_N") {
    g.set_tooltip(
        "Digite:\n11. Registro civil de nacimiento,\n12. Tarjeta de identidad,\n13. Cédula de ciudadanía,\n"
        "21. Tarjeta de extranjería,\n22. Cédula de extranjería,\n31. NIT,\n41. Pasaporte,\n"
        "42. Tipo de documento extranjero,\n43. Sin identificación del exterior o\npara uso definido por la DIAN.");
    notes[2] = Value::str(var);
  }
}

bool is_blank(const char* var) {
  const Value v = xb::get_var(var);
  if (v.is_str()) return xb::alltrim_text(v.s()).empty();
  if (v.is_num()) return v.n() == 0;
  return v.is_nil();
}

int field_width(const CardMetrics& m, const LayoutRow& r) {
  return static_cast<int>(std::lround(std::max(r.length, 1) * m.column)) + 12;
}

}  // namespace

CardMetrics card_metrics(const std::vector<LayoutRow>& rows) {
  CardMetrics m;
  m.column = kit::text_width("0000000000") / 10.0;
  m.line = kit::text_height() + 14;
  int left = kMargin;
  for (const auto& r : rows) {
    if (r.label.empty()) continue;
    const int need = kit::text_width(r.label) + kLabelGap + kMargin - static_cast<int>(r.column * m.column);
    left = std::max(left, need);
  }
  m.left = left;
  double top = 1e9;
  for (const auto& r : rows) top = std::min(top, line_of(r));
  m.top = kMargin - static_cast<int>(std::lround((rows.empty() ? 0 : top) * m.line));
  return m;
}

int ACTUAREG(kit::Dialog& dlg, const std::vector<LayoutRow>& rows, bool fields_only, int mode) {
  const CardMetrics m = card_metrics(rows);
  std::vector<Value> aoget(rows.size());
  std::vector<Value> notes(3);
  const int area = dbf::workareas().selected();
  int bottom = kMargin;
  for (size_t i = 0; i < rows.size(); ++i) {
    const LayoutRow& r = rows[i];
    if (!row_shown(r) || r.var.empty()) continue;
    const bool on_image = mode == kCardShow || mode == kCardEdit;
    const std::string var = on_image ? "M" + r.var : r.var;
    if (on_image && !xb::var_exists(var)) {
      row_fault(r, "no existe la variable " + var);
      continue;
    }
    bool ok = true;
    const bool editable = mode == kCardEdit && r.editable;
    xb::BlockPtr valid = editable ? clause(r, r.valid, ok) : nullptr;
    xb::BlockPtr when = editable ? clause(r, r.when, ok) : nullptr;
    if (!ok) continue;

    const int x = m.left + static_cast<int>(std::lround(r.column * m.column));
    const int y = m.top + static_cast<int>(std::lround(line_of(r) * m.line));
    const bool memo = var == "MTEXTO";
    const int w = field_width(m, r);
    const int h = memo ? m.line * 3 - 6 : m.line - 6;
    const int id = static_cast<int>(i) + 1;
    if (!fields_only && !r.label.empty()) {
      const int lw = kit::text_width(r.label) + 2;
      dlg.say(kSayBase + id, r.label).right().move(x - kLabelGap - lw, y + 3, lw, m.line - 10);
    }
    kit::Binding b = on_image ? kit::bind_var(var) : field_binding(area, var);
    kit::Get g = memo ? dlg.memo(kGetBase + id, b) : dlg.get(kGetBase + id, b);
    g.move(x, y, w, h);
    if (!r.picture.empty()) g.picture(r.picture);
    if (!editable) {
      g.read_only();
      if (!fields_only) g.frameless();
    } else {
      if (valid) g.valid(kit::check_of(valid));
      // A text field with a validation runs its when text as an action on
      // entry; the kit offers no entry action, so it is not an entry
      // condition there.
      if (when && !(valid && xb::get_var(var).is_str())) g.when(kit::check_of(when));
    }
    set_tooltips(g, var, notes);
    aoget[i] = Value::str(var);
    bottom = std::max(bottom, y + h);
  }
  PUBLICA("AOGET", Value::array(std::move(aoget)));
  if (xb::get_var("OOBJMDMG01").is_array()) PUBLICA("OOBJMDMG01", Value::array(std::move(notes)));
  return bottom;
}

bool VALIDATFIC() {
  const std::string apl = upper(xb::alltrim_text(xb::get_var("G_APL").is_str() ? xb::get_var("G_APL").s() : ""));
  const char* const title = "Error.....";
  if (apl == "DIR") {
    const Value opt = xb::get_var("CLAVPASS");
    const bool with_nit = (opt.is_num() && opt.n() == 72) || (opt.is_str() && xb::alltrim_text(opt.s()) == "72");
    if (is_blank("MCLAVE") || is_blank("MNOMBRE") || (with_nit && is_blank("MDIREC4"))) {
      kit::msg_stop("Datos incompletos.\nDebe incluir por lo menos Código de Tercero, Nombre y NIT/CC", title);
      return false;
    }
  } else if (apl == "GES" || apl == "COB" || apl == "PAG") {
    if (is_blank("XCODIGO") || is_blank("MCLAVE") || is_blank("MNOMBRE") || is_blank("MDIREC4")) {
      kit::msg_stop(
          "Datos incompletos.\nDebe incluir por lo menos Código Contable, Código de Tercero, Nombre y NIT/CC", title);
      return false;
    }
  }
  return true;
}

namespace {

// The rows of the loaded layout `_MP`, else of the table; nothing (after
// saying so) when the table is missing or does not open.
std::optional<std::vector<LayoutRow>> layout_for(std::string file) {
  const Value mp = xb::get_var("_MP");
  if (mp.is_array()) return layout_rows(mp);
  if (file.empty()) file = "ZQPANT.ORG";
  if (file == "ZQPANT.ORG") {
    const Value creafic = xb::get_var("CREAFIC");
    if (creafic.is_block()) {
      xb::Args a{Value::str(file)};
      creafic.b()->call(a);
    }
  }
  const int page = static_cast<int>(xb::get_var("CONTPAN").n());
  LoadedLayout l = load_layout(file, page > 0 ? page : 1);
  if (!l.ok) {
    kit::msg_stop("No se pudo abrir la pantalla " + file + ".", "Atención");
    return std::nullopt;
  }
  if (l.rows.size() && l.rows.front().has_page) PUBLICA("MAXPAN", Value::integer(l.max_page));
  PUBLICA("_MP", layout_value(l.rows));
  return l.rows;
}

// What "&Cancelar" leaves for the caller (and the script running it,
// which stops at its end flag _EXIT).
void cancelled_card() {
  PUBLICA("SALIR", Value::logical(true));
  PUBLICA("_EXIT", Value::logical(true));
  PUBLICA("LCANCSELE", Value::logical(true));
}

// The card dialog: the caller's ODLGEDC, or one of our own.
std::shared_ptr<kit::Dialog> card_dialog() {
  if (auto d = kit::dialog_of(xb::get_var("ODLGEDC"))) return d;
  return std::make_shared<kit::Dialog>("DLGEDC", "Ficha");
}

}  // namespace

void LEEPANT(const std::string& file_arg, int mode) {
  PUBLICA("OOBJMDMG01", Value::array({Value(), Value(), Value()}));
  if (!xb::get_var("CONTPAN").is_num()) {
    PUBLICA("CONTPAN", Value::integer(1));
    PUBLICA("MAXPAN", Value::integer(1));
  }
  if (mode == kCardNone) return;
  const std::string file = upper(xb::alltrim_text(file_arg));
  PUBLICA("SALIR", Value::logical(true));
  PUBLICA("CONFORME", Value::str("N"));
  const std::optional<std::vector<LayoutRow>> loaded = layout_for(file);
  if (!loaded) {
    // No card to accept: the caller sees a cancelled one.
    cancelled_card();
    return;
  }
  const std::vector<LayoutRow>& rows = *loaded;
  std::shared_ptr<kit::Dialog> dlg = card_dialog();
  int bottom = ACTUAREG(*dlg, rows, false, mode);
  int right = 0;
  for (const auto& r : rows) {
    const CardMetrics m = card_metrics(rows);
    right = std::max(right, m.left + static_cast<int>(std::lround(r.column * m.column)) + field_width(m, r));
  }
  right = std::max(right + 12, 420);
  const int fields_bottom = bottom;
  if (file == "ZQDIR.PAN") {
    const int h = kit::text_height() * 2 + 8;
    dlg->say(900, kDirNote).raised().set_colors(kit::Color{200, 0, 0}, kit::Color{240, 240, 240});
    dlg->item(900).move(12, bottom + 10, right - 24, h);
    bottom += h + 10;
  }
  // The lettering left of the buttons, and a raised frame around the
  // fields and another around the button row.
  const int band = bottom + 8;
  card_lettering(*dlg, kLetteringId, {12, band + 6, 120, 34});
  dlg->on_paint([right, fields_bottom, band](kit::Painter& p) {
    raised_frame(p, {4, 4, right - 8, fields_bottom + 6});
    raised_frame(p, {4, band, right - 8, 46});
  });
  bool pressed = false;
  dlg->button(1, "&Aceptar", [&] {
    PUBLICA("LCANCSELE", Value::logical(false));
    PUBLICA("SALIR", Value::logical(false));
    // An item card added or changed first completes the item's other data.
    const Value area = xb::get_var("G_APL"), action = xb::get_var("MENUH");
    if (area.is_str() && xb::alltrim_text(area.s()) == "INV" && action.is_num() &&
        (action.n() == 1 || action.n() == 2) && xb::function_exists("PUTOTROSIN"))
      xb::call_function("PUTOTROSIN");
    if (VALIDATFIC()) {
      pressed = true;
      PUBLICA("CONFORME", Value::str("S"));
      dlg->end(1);
    }
  }).move(right - 212, band + 8, 96, 30);
  dlg->button(2, "&Cancelar", [&] {
    pressed = true;
    cancelled_card();
    dlg->end(0);
  }).cancel().move(right - 108, band + 8, 96, 30);
  dlg->set_size(right, band + 46 + 6);
  dlg->set_closable(false);
  dlg->valid([&] { return pressed; });
  {
    xb::SetKeyGuard keys;
    bind_calculator_key();
    dlg->activate();
  }
  // The caller's dialog may outlive this call: nothing may point at our
  // locals any more.
  dlg->valid({});
  dlg->on_paint({});
  dlg->button(1).action({});
  dlg->button(2).action({});
  PUBLICA("_MP", Value());
}

void LEEPANT2(const std::string& file_arg, int mode) {
  const std::string file = upper(xb::alltrim_text(file_arg));
  std::optional<std::vector<LayoutRow>> loaded = layout_for(file);
  if (!loaded) return;
  std::vector<LayoutRow>& rows = *loaded;
  kit::Dialog dlg("LEEPANT", "LeePant");
  // Fields without a validation of their own check their range.
  for (auto& r : rows) {
    if (r.valid.empty() && !r.low.empty() && !r.high.empty())
      r.valid = "M" + r.var + ">=(" + r.low + ").AND.M" + r.var + "<=(" + r.high + ")";
  }
  const int bottom = ACTUAREG(dlg, rows, false, mode == kCardNone ? kCardEdit : mode);
  int right = 420;
  const CardMetrics m = card_metrics(rows);
  for (const auto& r : rows)
    right = std::max(right, m.left + static_cast<int>(std::lround(r.column * m.column)) + field_width(m, r) + 12);
  dlg.button(1, "&Aceptar", [&] { dlg.end(1); }).move(right - 212, bottom + 14, 96, 30);
  dlg.button(2, "&Cancelar", [&] { dlg.end(0); }).cancel().move(right - 108, bottom + 14, 96, 30);
  dlg.set_size(right, bottom + 58);
  dlg.activate();
  PUBLICA("_MP", Value());
}

}  // namespace common
