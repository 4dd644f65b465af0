/*
 * Turns an amount into a series of bills of exchange. PANGIRO asks for the issue date, period,
 * count, interest, interest account and series, stores them in memory variables, and sets FUERA to
 * tell whether the user cancelled. GENGIRO then reads those variables, adjusts the total by the
 * interest, has split_bills cut it into numbered, dated instalments, and writes each instalment as
 * a line of the pending documents table PDTCOB through ZQRPLTCE. Due dates come from the closures
 * _MAS30 and _MASN, which must exist as memory variables. All three routines are registered by
 * name.
 */
#include "bills/bills_of_exchange.h"

#include <cmath>

#include "common/routine_args.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "kit/app.h"
#include "kit/dialog.h"
#include "runner/areg.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/native_block.h"
#include "xbase/number_format.h"
#include "xbase/std_dates.h"
#include "xbase/std_strings.h"
#include "xbase/transform.h"

namespace common {

using xb::Value;

namespace {

std::string zero3(int n) {
  std::string s = std::to_string(n);
  // The number is padded to three digits, so 7 gives "007"; a number of four or more digits is
  // left as it is.
  return std::string(s.size() < 3 ? 3 - s.size() : 0, '0') + s;
}

Value call_closure(const char* name, xb::Args args) {
  const Value c = xb::get_var(name);
  // A missing or non-block closure stops with an error that names the closure and ZQINICI.ZQ.
  if (!c.is_block()) xb::throw_error(xb::EG_NOVAR, "Falta la función " + std::string(name) + " de ZQINICI.ZQ", name);
  return c.b()->call(args);
}

double num_var(const char* name, double dflt) {
  const Value v = xb::get_var(name);
  return v.is_num() ? v.n() : dflt;
}

using xb::var_text;

}  // namespace

std::vector<Bill> split_bills(double total, const Value& issue, int count, int period, const std::string& series) {
  // A count below 1 is treated as a single bill.
  const int n = std::max(count, 1);
  // Every bill but the last gets the whole-unit share, and the last takes the rest to the cent:
  // 1000.50 in 3 bills gives 333, 333 and 334.50.
  const double each = std::trunc(total / n);
  std::vector<Bill> bills;
  Value due = issue;
  // Monthly steps are given the issue's day of the month; without a date, day 1 is used.
  const int issue_day = issue.is_date() ? static_cast<int>(xb::call_function("DAY", {issue}).n()) : 1;
  for (int i = 1; i <= n; ++i) {
    // Each due date is stepped from the previous one, so the first falls one period after issue
    // rather than on it.
    due = period == 30 ? call_closure("_MAS30", {due, Value::integer(issue_day)})
                       : call_closure("_MASN", {due, Value(), Value::integer(period)});
    Bill b;
    // With series "A" and 3 bills, the numbers are "A001/003", "A002/003" and "A003/003".
    b.number = series + zero3(i) + "/" + zero3(n);
    b.amount = i < n ? each : xb::round_decimal(total - each * (n - 1), 2);
    b.due = due;
    bills.push_back(b);
  }
  return bills;
}

bool GENGIRO(double total, const Value& issue) {
  const bool payables = var_text("G_APL") == "PAG";
  const double interest = num_var("XINTERES", 0);
  // Interest lowers the amount for payables (G_APL is PAG) and raises it otherwise: 1000 with 50
  // interest gives 950 or 1050.
  const double amount = total + (payables ? -interest : interest);
  const std::string card = xb::alltrim_text(var_text("XCOD_EFEC")) + var_text("XCTA_EFEC");
  const std::string party = var_text("XCTA_EFEC");
  const std::string series = xb::upper_text(var_text("XSERIE")).substr(0, 1);
  bool all = true;
  for (const Bill& b : split_bills(amount, issue, static_cast<int>(num_var("XNUMGIRO", 1)),
                                   static_cast<int>(num_var("XPERGIRO", 30)), series)) {
    // The values fill PDTCOB's fields by position through AREG; the bill's number, amount and due
    // date are the fifth, sixth and ninth values.
    xb::Args values{Value::str(card), Value::str(party), issue, Value::str("LT"), Value::str(b.number),
                    Value::num(b.amount, -1, 2), xb::get_var("YREFEREN"), Value::str("CCE"), b.due,
                    Value::str(std::string(25, ' ')), Value::integer(0), Value::str("NC")};
    const Value ok = xb::call_function("ZQRPLTCE", values);
    // The call comes before the test, so every bill is written even after one fails; the result is
    // true only when each call returned logical true.
    all = all && ok.is_logical() && ok.l();
  }
  return all;
}

namespace {

// ZQRPLTCE(values...): one line of the pending documents table PDTCOB,
// filled by position.
bool ZQRPLTCE(const xb::Args& values) {
  dbf::WorkAreas& areas = dbf::workareas();
  const int pending = areas.find_alias("PDTCOB");
  if (pending == 0)
    xb::throw_error(xb::EG_NOALIAS, "La tabla de documentos pendientes (PDTCOB) no está abierta", "ZQRPLTCE");
  // PDTCOB is selected only for the scope of AREG, which writes into the current area.
  dbf::AreaSelect here(areas, pending);
  return runner::AREG(Value::array(values));
}

}  // namespace

void PANGIRO(double total) {
  // FUERA starts true, so the dialog counts as cancelled unless Aceptar sets it to false.
  assign_or_publish("FUERA", Value::logical(true));
  const int line = kit::text_height() + 14;
  const int cw = kit::text_width("0");
  struct Row {
    const char* label;
    const char* var;
    const char* picture;
    const char* valid;
  };
  const std::string side = var_text("TUAPLIC");
  const Row rows[] = {
      {"Fecha de emisión de las letras:", "FECHA_GEN", "", ""},
      {"Período de dias entre cada letra:", "XPERGIRO", "9999", "XPERGIRO > 0"},
      {"Número de letras a emitir:", "XNUMGIRO", "999", "XNUMGIRO > 0"},
      {"Intereses:", "XINTERES", "999,999,999.99", "XINTERES >= 0"},
      {"Código contable intereses:", "XCOD_INT", "@K", ""},
      {"Serie:", "XSERIE", "!", ""},
  };
  const std::string labels[] = {"Total a convertir" + std::string(15, ' ') + "$:",
                                "Código contable efectos por " + side + ":", "Código de cuenta:"};
  int label_w = 0;
  // Every label shares one column width, the widest label's, so all the fields line up at x0.
  for (const auto& l : labels) label_w = std::max(label_w, kit::text_width(l));
  for (const auto& r : rows) label_w = std::max(label_w, kit::text_width(r.label));
  const int x0 = 16 + label_w + 12;
  const int field_w = 24 * cw + 16;

  xb::SetKeyGuard keys;
  // F4 opens the chart's lookup only in the interest account field.
  xb::set_key(xb::K_F4, xb::native_block([](xb::Args& a) {
    const std::string var = a.size() > 2 && a[2].is_str() ? xb::upper_name(a[2].s()) : std::string();
    if (var == "XCOD_INT")
      xb::call_function("ZQCONTRA", {Value(), Value(), Value(), Value::str("G1"), Value::str(var)});
    return Value();
  }));
  kit::Dialog dlg("PANGIRO", "Elmentos de Conversión");
  int y = 14;
  const std::string values[] = {xb::transform_value(Value::num(total, -1, 2), "###,###,###,###.##"),
                                var_text("XCOD_EFEC"), var_text("XCTA_EFEC")};
  for (int i = 0; i < 3; ++i, y += line) {
    dlg.say(200 + i, labels[i]).raised().place(16, y + 3, label_w, line - 10);
    dlg.say(210 + i, values[i]).raised().place(x0, y + 3, field_w, line - 10);
  }
  y += 6;
  int id = 101;
  for (const Row& r : rows) {
    // A variable not yet defined is published as nil so that the get has something to bind to.
    if (!xb::var_exists(r.var)) assign_or_publish(r.var, Value());
    dlg.say(300 + id, r.label).place(16, y + 3, label_w, line - 10);
    kit::Get g = dlg.get(id++, kit::bind_var(r.var));
    if (*r.picture) g.picture(r.picture);
    // Each check is compiled from its expression text, for example XNUMGIRO > 0.
    if (*r.valid) g.valid(kit::check_of(xb::compile_block(r.valid)));
    // The series field is only three characters wide, since only its first letter is used.
    g.place(x0, y, std::string(r.var) == "XSERIE" ? 3 * cw + 16 : field_w, line - 6);
    y += line;
  }
  const int width = x0 + field_w + 16;
  dlg.button(1, "&Aceptar", [&] {
    assign_or_publish("FUERA", Value::logical(false));
    dlg.end(1);
  }).default_button().place(width - 16 - 200, y + 10, 96, 30);
  dlg.button(2, "Ca&ncelar", [&] {
    assign_or_publish("FUERA", Value::logical(true));
    dlg.end(0);
  }).cancel().place(width - 16 - 96, y + 10, 96, 30);
  dlg.default_size(width, y + 10 + 30 + 14);
  dlg.activate();
}

void register_bills_of_exchange() {
  xb::register_functions({
      {"PANGIRO", [](xb::Args& a) { PANGIRO(xb::arg(a, 0).is_num() ? xb::arg(a, 0).n() : 0); return Value(); }},
      {"GENGIRO",
       [](xb::Args& a) {
         return Value::logical(GENGIRO(xb::arg(a, 0).is_num() ? xb::arg(a, 0).n() : 0, xb::arg(a, 1)));
       }},
      {"ZQRPLTCE", [](xb::Args& a) { return Value::logical(ZQRPLTCE(a)); }},
  });
}

}  // namespace common
