#include "cards/commission_table.h"

#include <cctype>

#include "cards/department_options.h"
#include "common/failure_report.h"
#include "common/routine_args.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "xbase/functions.h"
#include "xbase/mem_file.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace cards {

namespace {

using xb::Value;

// The rows as the editor shows them, and the rate each edits.
struct RateRow {
  const char* label;
  int rate;
};
constexpr RateRow kRows[] = {{"Precio  A: ", 1}, {"Precio  B: ", 2}, {"Precio  C: ", 3}, {"Precio  D: ", 4},
                             {"Precio >A: ", 0}, {"Precio <D: ", 5}, {"No Reg.  : ", 6}};

std::string rate_name(int i) { return "COMI_" + std::to_string(i); }

// Rates are kept to the hundredth of a percent the picture shows.
double hundredths(double v) { return xb::round_decimal(v, 2); }

}  // namespace

// The memory files the program and a company keep under names a table
// could take: the document numbers, the VAT rates, the terminal's ports and
// parameters, the browses' saved variables, the print-format settings. A
// table of one of these names would be written over the file, and the file
// read back as rates.
constexpr const char* kKeptMemoryFiles[] = {"NUMFAC", "NUMPFAC",  "NUMALB",   "NUMCMP",   "NUMPCMP",
                                            "NUMPTO", "NUMAJ",    "IVA",      "PUERTO",   "QLVPARAM",
                                            "DBEDIT", "ZQCAMINO", "FACT_NOR", "PEDIDO",   "REMISION"};

std::string table_name_problem(const std::string& given) {
  const std::string name = xb::upper_text(xb::alltrim_text(given));
  bool plain = !name.empty() && name.size() <= 8;
  for (unsigned char c : name) plain = plain && (std::isalnum(c) || c == '_' || c == '-');
  if (!plain) return "El nombre de la tabla de comisiones debe tener de 1 a 8 letras, números, \"_\" o \"-\".";
  const std::string kept = "\"" + name + "\" es el nombre de un archivo del programa. Use otro nombre para la tabla.";
  // The program's own files all begin with "ZQ".
  if (name.rfind("ZQ", 0) == 0) return kept;
  for (const char* k : kKeptMemoryFiles)
    if (name == k) return kept;
  // Any other memory file already there must be a commission table: one
  // that holds none of the rates belongs to something else.
  const std::string path = commission_table_path(name);
  if (!xb::is_file(xb::resolve_path(path))) return {};
  for (const xb::MemVar& v : xb::read_mem_file(path))
    for (int i = 0; i < 7; ++i)
      if (xb::upper_text(v.name) == rate_name(i)) return {};
  return kept;
}

bool is_table_name(const std::string& name) { return table_name_problem(name).empty(); }

std::string commission_table_path(const std::string& name) {
  return xb::var_text("G_CAMINO") + xb::upper_text(xb::alltrim_text(name)) + ".MEM";
}

CommissionRates read_commission_table(const std::string& name) {
  CommissionRates rates{};
  const std::string path = commission_table_path(name);
  if (!xb::is_file(xb::resolve_path(path))) return rates;
  for (const xb::MemVar& v : xb::read_mem_file(path))
    for (int i = 0; i < 7; ++i)
      if (xb::upper_text(v.name) == rate_name(i) && v.value.is_num()) rates[i] = v.value.n();
  return rates;
}

bool write_commission_table(const std::string& name, const CommissionRates& rates) {
  std::vector<xb::MemVar> vars;
  for (int i = 0; i < 7; ++i) vars.push_back({rate_name(i), Value::num(hundredths(rates[i]), 5, 2)});
  const std::string path = commission_table_path(name);
  xb::write_mem_file(path, vars);
  // The runtime tells a write it could not make; what it left is checked.
  CommissionRates back{};
  if (xb::is_file(xb::resolve_path(path))) back = read_commission_table(name);
  for (int i = 0; i < 7; ++i)
    if (back[i] != hundredths(rates[i])) {
      common::report_failure("DEFINE_TABLA", "No se grabó la tabla de comisiones " + path + ".");
      return false;
    }
  return true;
}

bool DEFINE_TABLA(const std::string& name) {
  std::array<Value, 7> values;
  const CommissionRates rates = read_commission_table(name);
  for (int i = 0; i < 7; ++i) values[i] = Value::num(rates[i], 5, 2);
  kit::Dialog dlg("DEFINE_TABLA", "Tabla de Comisiones");
  dlg.say(100, "%Comis.").right().move(120, 12, 80, 20);
  int y = 38;
  for (size_t r = 0; r < std::size(kRows); ++r, y += 30) {
    const int id = 101 + static_cast<int>(r);
    dlg.say(200 + id, kRows[r].label).right().move(16, y + 3, 96, 20);
    dlg.get(id, kit::bind_value(values[kRows[r].rate])).picture("@K 99.99").move(120, y, 80, 24);
  }
  bool saved = false;
  dlg.button(1, " &Ok ", [&] {
    CommissionRates edited{};
    for (int i = 0; i < 7; ++i) edited[i] = values[i].is_num() ? values[i].n() : 0;
    saved = write_commission_table(name, edited);
    if (saved) dlg.end(1);
  }).default_button().move(70, y + 8, 96, 30);
  dlg.set_size(236, y + 50);
  dlg.activate();
  return saved;
}

bool TABLACOMIS() {
  // The rates belong to the cards of the kind being edited.
  if (!may_write_departments()) return false;
  const std::string name = xb::upper_text(xb::alltrim_text(xb::var_text("MTABLA")));
  if (name.empty()) return true;
  if (const std::string problem = table_name_problem(name); !problem.empty()) {
    kit::msg_stop(problem, "Atención.....");
    return false;
  }
  DEFINE_TABLA(name);
  return true;
}

void register_commission_table_routines() {
  xb::register_functions({
      {"DEFINE_TABLA",
       [](xb::Args& a) {
         const std::string name = xb::alltrim_text(common::text_arg(a, 0));
         return Value::logical(is_table_name(name) && DEFINE_TABLA(name));
       }},
      {"TABLACOMIS", [](xb::Args&) { return Value::logical(TABLACOMIS()); }},
  });
}

}  // namespace cards
