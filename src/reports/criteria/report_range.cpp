#include "reports/criteria/report_range.h"

#include <cstdio>

#include "common/messages.h"
#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "reports/criteria/report_vars.h"
#include "reports/criteria/wildcard.h"
#include "ui/main_window.h"
#include "xbase/dates.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/native_block.h"
#include "xbase/std_strings.h"

namespace reports {

using xb::Value;

namespace {

constexpr const char* kNotFound = "<<< No encontrado >>>";

dbf::WorkArea* current_table() { return dbf::workareas().current(); }

bool has_wildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

std::string dd_mm_yyyy(int32_t day) {
  if (day == 0) return {};
  int y = 0, m = 0, d = 0;
  xb::day_to_ymd(day, y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", d, m, y);
  return buf;
}

// Characters 3 to 8 of the date as yyyymmdd: the key text of date ranges.
std::string yymmdd(int32_t day) { return day == 0 ? std::string() : xb::day_to_dtos(day).substr(2, 6); }

std::string index_key_text() {
  // The controlling order's key, asked by its number.
  const Value k = xb::eval("INDEXKEY(INDEXORD())");
  return k.is_str() ? xb::alltrim_text(k.s()) : std::string();
}

// The range dialog; true when the user chose "Continuar".
bool ask_range(bool dates) {
  const bool stock = option_flag("lInfExInv");
  kit::Dialog dlg("ZQRANGO", "Indique rango de " + text("OBJETOS"));
  dlg.say(101, "Desde :");
  kit::Get from = dlg.get(102, kit::bind_var("INICIO"));
  dlg.say(103, "Hasta :");
  kit::Get to = dlg.get(104, kit::bind_var("FINAL"));
  if (!dates) {
    from.picture("@K!");
    to.picture("@K!");
  }
  // Leaving "Desde" proposes the same value as the end.
  from.valid([to]() mutable {
    to.set_value(xb::get_var("INICIO"));
    return true;
  });
  Value listing = Value::num(1);
  kit::Get price;
  if (stock) {
    if (!xb::get_var("OAP99").is_object() || !xb::eval("OAP99:cPrecEx").is_str()) set_option("cPrecEx", Value::str("A"));
    dlg.radio(105, {"&1. Listado Normal de Existencias", "&2. Listado de Existencias con Precio"},
              kit::bind_value(listing))
        .on_change([&] { price.refresh(); });
    dlg.say(106, "Precio[A,B,C,D]:");
    price = dlg.get(107, kit::bind([] { return xb::eval("OAP99:cPrecEx"); },
                                   [](const Value& v) { set_option("cPrecEx", v); }))
                .picture("@K! A")
                .when([&] { return ACTIVAOGET3(static_cast<int>(listing.n())); })
                .valid([] { return std::string(" ABCD").find(xb::eval("OAP99:cPrecEx").s()) != std::string::npos; });
  }
  bool cancelled = true;
  kit::Button go = dlg.button(1, "&Continuar", [&] { FINDLGRANG(cancelled = false, dlg); }).default_button();
  kit::Button stop = dlg.button(2, "Ca&ncelar", [&] { FINDLGRANG(cancelled = true, dlg); }).cancel();
  if (!stock) {
    // Only the stock listing asks for a price list.
    for (int id : {105, 106, 107})
      if (kit::Control c = dlg.item(id); c.exists()) c.hide();
    go.move(210, 96, 100, 30);
    stop.move(320, 96, 100, 30);
    dlg.set_size(440, 142);
  }
  dlg.activate();
  if (!cancelled && stock && listing.n() == 2) {
    set_flag("USAR_ARC", true);
    set_text("SAL_ARC", priced_stock_parts(xb::alltrim_text(text("CKEYINF3"))));
  }
  return !cancelled;
}

// Soft seek of PREFIJO + start; whether any key lies within the range.
bool position_on_start(const std::string& start, const std::string& end) {
  dbf::WorkArea* wa = current_table();
  if (!wa) return false;
  const std::string prefix = text("PREFIJO");
  if (area() == "CON" && option() == 9) {
    // The journal by date: the first record of that day, from the top.
    for (wa->go_top(); !wa->eof(); wa->skip(1))
      if (yymmdd(xb::eval("FECHA_COM").d()) == start) return true;
    return false;
  }
  if (area() == "GES" && option() == 10 && number("N_MENU") == 5) {
    wa->go_top();
    return true;
  }
  wa->seek(Value::str(prefix + xb::rtrim_text(start)), true);
  if (wa->eof()) return false;
  const Value key = xb::eval(index_key_text());
  if (!key.is_str()) return true;
  std::string last = prefix + xb::rtrim_text(end);
  if (last.size() < key.s().size()) last = xb::padr_text(last, static_cast<long long>(key.s().size()), '*');
  return key.s() <= last;
}

void reposition() {
  dbf::WorkArea* wa = current_table();
  if (!wa) return;
  const std::string prefix = text("PREFIJO");
  if (prefix.empty()) wa->go_top();
  else wa->seek(Value::str(prefix), true);
}

}  // namespace

std::string priced_stock_parts(const std::string& report_key) {
  if (report_key == "REBOD") return "REBOP";
  if (report_key == "XBOD") return "XBODP";
  return "INV5P";
}

bool ACTIVAOGET3(int choice) { return choice == 2; }

void FINDLGRANG(bool cancelled, kit::Dialog& dialog) {
  set_flag("LCANCSELE", cancelled);
  if (cancelled) set_flag("_EXIT", true);
  dialog.end(cancelled ? 0 : 1);
}

bool VALMAYOR(const std::string& lower, std::string& upper) {
  if (xb::alltrim_text(upper) == "=") {
    upper = lower;
    return true;
  }
  if (xb::last_key() == xb::K_UP) return true;
  return xb::alltrim_text(upper).empty() || upper >= lower;
}

bool ES_IMAGEN(const std::string& pattern) {
  const std::string p = pattern.find('*') != std::string::npos ? xb::alltrim_text(pattern) : pattern;
  const std::string field = xb::alltrim_text(text("I_CAMPO"));
  if (field.empty()) return false;
  const Value v = xb::eval(field);
  if (!v.is_str()) return false;
  return xb::like_match(p, std::string_view(v.s()).substr(0, std::min(v.s().size(), p.size())));
}

bool ZQSELIMA() {
  set("FINAL", xb::get_var("MAXIMO"));
  dbf::WorkArea* wa = current_table();
  set_text("I_CAMPO", wa && xb::upper_text(wa->alias()) == "MAESTRO" ? std::string("CODIGO") : index_key_text());
  const std::string pattern = text("INICIO");
  bool found = false;
  {
    const common::StatusText status("Buscando imagen ...");
    if (wa)
      for (wa->go_top(); !wa->eof(); wa->skip(1))
        if ((found = ES_IMAGEN(pattern))) break;
  }
  if (!found || !condition_holds()) {
    kit::msg_alert("Imagen no encontrada.....", "Atención......");
    set_flag("LCANCSELE", true);
    set_flag("SALIR", true);
    return false;
  }
  // The filter names INICIO: it holds the pattern until the report ends.
  std::string filter = "ES_IMAGEN(INICIO)";
  const std::string a = area();
  const int opt = option();
  if ((a == "COB" || a == "PAG") && opt == 1) filter = "(ES_IMAGEN(INICIO) .OR. MARCA)";
  else if (a == "INV" && opt == 10) filter = "ES_IMAGEN(INICIO) .AND. TIPO $ \"FE,FC,FH,FT,FL,FD\"";
  else if (a == "CON" && opt == 2) filter = "ES_IMAGEN(INICIO) .AND. MARCA";
  if (!(a == "CON" && opt == 4)) {
    const uint32_t at = wa->recno();
    wa->set_filter(xb::compile_block(filter), filter);
    wa->go_to(at);
  }
  set_flag("POR_IMAGEN", true);
  set_text("SUBTIT2", "IMAGEN : " + xb::alltrim_text(pattern));
  return true;
}

bool ZQRANGO(bool skip_dialog) {
  set_flag("LCANCSELE", true);
  const common::StatusText asking("Indique rango de " + text("OBJETOS"));
  set_text("MAXIMO", std::string(1, '\xFE'));
  set_text("SUBTIT2", "");
  const bool dates = flag("RGO_FECHA");
  for (;;) {
    const int width = number("BLANCOS") > 0 ? static_cast<int>(number("BLANCOS")) : 10;
    set("INICIO", dates ? Value::date(0) : Value::str(std::string(width, ' ')));
    set("FINAL", dates ? Value::date(0) : Value::str(std::string(width, ' ')));
    bool accepted = true;
    {
      // F4 in "Desde" or "Hasta" asks the lookup dispatcher by the
      // variable's name.
      xb::SetKeyGuard keys;
      xb::set_key(xb::K_F4, xb::native_block([](xb::Args& a) {
        const std::string var = a.size() > 2 && a[2].is_str() ? a[2].s() : std::string();
        if (xb::function_exists("ZQCONTRA")) xb::call_function("ZQCONTRA", {Value(), Value(), Value(), Value(), Value::str(var)});
        return Value();
      }));
      const bool asked = !skip_dialog && !option_flag("lNoParar");
      accepted = !asked || (ask_range(dates) && !esc_waiting());
      set_flag("LCANCSELE", !accepted);
    }
    set_option("lNoParar", Value::logical(false));
    if (!accepted) return false;

    std::string start, end, start_shown, end_shown;
    if (dates) {
      const int32_t d1 = xb::get_var("INICIO").d(), d2 = xb::get_var("FINAL").d();
      start_shown = dd_mm_yyyy(d1);
      end_shown = dd_mm_yyyy(d2);
      start = yymmdd(d1);
      end = yymmdd(d2);
      set_text("INICIO", start);
      set_text("FINAL", end);
    } else {
      start = text("INICIO");
      end = text("FINAL");
      start_shown = xb::alltrim_text(start);
      end_shown = xb::alltrim_text(end);
    }
    if (has_wildcard(start)) return ZQSELIMA();
    const bool no_start = xb::alltrim_text(start).empty(), no_end = xb::alltrim_text(end).empty();
    if (no_start && no_end) {
      set_text("SUBTIT2", "INFORME GENERAL");
      set("FINAL", xb::get_var("MAXIMO"));
      return true;
    }
    if (no_end) {
      set("FINAL", xb::get_var("MAXIMO"));
      end = text("MAXIMO");
    } else {
      if (xb::alltrim_text(end) == "=") {
        end = start;
        end_shown = start_shown;
        set_text("FINAL", end);
      }
      set_text("SUBTIT2", "HASTA " + end_shown);
    }
    if (no_start) return true;
    if (position_on_start(start, end)) {
      set_text("SUBTIT2", "DESDE " + start_shown + " " + "HASTA " + (no_end ? std::string() : end_shown));
      return true;
    }
    kit::msg_alert(kNotFound, "Atención.....");
    reposition();
    set_flag("LCANCSELE", true);
  }
}

}  // namespace reports
