#include "terminal/terminal_params.h"

#include <filesystem>

#include "common/variables.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace common {

namespace {

using xb::Value;

Value F() { return Value::logical(false); }
Value N(double n) { return Value::num(n); }
Value S(std::string s) { return Value::str(std::move(s)); }
Value E() { return Value::str(""); }

const char* const kVatNames[] = {"IVA_A", "IVA_B", "IVA_C", "IVA_D", "IVA_AS", "IVA_BS", "IVA_CS", "IVA_DS"};

}  // namespace

const std::vector<TerminalParam>& terminal_params() {
  static const std::vector<TerminalParam> params = [] {
    const std::string cmd = "CHR(87)" + std::string(8, ' ');
    // LPARMLASER starts empty and becomes 1 or 2 once the dialog is used.
    return std::vector<TerminalParam>{
        {"LPARMPRFCH", F(), false, "L"},          {"LPARMEDPRP", F(), false, "L"},
        {"LPARMTPIVP", S("3"), false, "C"},       {"LPARMBDPOS", S("  "), false, "C"},
        {"LPARMPRBSP", S("A"), false, "C"},       {"LPARMIMPNR", E(), false, "C"},
        {"LPARMLASER", E(), false, "CN"},         {"LPARMLIMPS", N(2), false, "N"},
        {"LPARMLIMCJ", N(2), false, "N"},         {"LPARMLIMDS", N(2), false, "N"},
        {"LPARMLIMBZ", N(2), false, "N"},         {"LPARMLIMLB", N(2), true, "N"},
        {"LPARMIMPPS", E(), false, "C"},          {"LPARMPTOCJ", E(), false, "C"},
        {"LPARMPTODS", E(), false, "C"},          {"LPARMCCCJP", S(std::string(20, ' ')), false, "C"},
        {"LPARMPTOBZ", E(), false, "C"},          {"LPARMBPSBZ", N(9600), true, "N"},
        {"LPARMBDDBZ", N(7), true, "N"},          {"LPARMPRDBZ", N(3), true, "N"},
        {"LPARMBDPBZ", N(1), true, "N"},          {"LPARMENQBZ", S(cmd), true, "C"},
        {"LPARMCD1BZ", S(cmd), true, "C"},        {"LPARMPTOLB", E(), true, "C"},
        {"LPARMBPSLB", N(9600), true, "N"},       {"LPARMBDDLB", N(7), true, "N"},
        {"LPARMPRDLB", N(3), true, "N"},          {"LPARMBDPLB", N(1), true, "N"},
        {"LPARMACBTP", F(), true, "L"},           {"LPARMPASLI", F(), false, "L"},
        {"LPARMINPOS", F(), false, "L"},          {"LPARMINFAC", F(), false, "L"},
        {"LPARMEXCUP", F(), false, "L"},          {"LPARMMLFAC", F(), false, "L"},
        {"LPARMMLFAP", F(), false, "L"},
    };
  }();
  return params;
}

void reset_terminal_params(bool all) {
  for (const auto& p : terminal_params())
    if (all || !p.kept_on_reset) xb::declare_public(p.name, p.start, true);
}

std::string terminal_param_file() {
  return xb::resolve_path(xb::get_var("G_CAMINO").s() + xb::get_var("USER").s() + "QlvParam.mem");
}

std::vector<ExpectedVar> terminal_param_vars() {
  std::vector<ExpectedVar> vars;
  for (const auto& p : terminal_params()) vars.push_back({p.name, p.types});
  return vars;
}

int restore_terminal_params(const std::string& path) { return restore_expected_mem(path, terminal_param_vars()); }

void save_terminal_params(const std::string& path) {
  std::vector<xb::MemVar> vars;
  for (const auto& p : terminal_params()) vars.push_back({p.name, xb::get_var(p.name)});
  xb::write_mem_file(path, vars);
}

std::string PUERTO(int index) {
  static const char kNames[] = "LPT1,LPT2,LPT3,COM1,COM2,COM3,COM4";
  if (index < 0 || index > 6) return {};
  return std::string(kNames + index * 5, 4);
}

void set_printer_port_defaults() {
  assign_or_publish("P_CHR", Value::str("|"));
  for (const auto& [name, port] : {std::pair{"P_LIS", 0}, {"P_LISPV", 1}, {"P_LISCM", 5}, {"P_LISDS", 6}})
    assign_or_publish(name, Value::integer(port));
}

std::vector<ExpectedVar> vat_rate_vars() {
  std::vector<ExpectedVar> vars;
  for (const char* name : kVatNames) vars.push_back({name, "N"});
  return vars;
}

std::vector<ExpectedVar> printer_port_vars() {
  auto port_index = [](const Value& v) { return v.n() >= 0 && v.n() <= 6 && v.n() == static_cast<int>(v.n()); };
  std::vector<ExpectedVar> vars;
  for (const char* name : {"P_FAC", "P_LET", "P_LIS", "P_LISPV", "P_LISCM", "P_LISDS"})
    vars.push_back({name, "N", port_index});
  vars.push_back({"P_CHR", "C", [](const Value& v) { return v.s().size() <= 1; }});
  return vars;
}

void CREA_IVA() {
  for (const char* name : kVatNames) xb::declare_public(name, N(std::string(name) == "IVA_B" ? 16 : 0), true);
  const std::string file = xb::resolve_path("IVA.MEM");
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    restore_expected_mem(file, vat_rate_vars());
    return;
  }
  std::vector<xb::MemVar> vars;
  for (const char* name : kVatNames) vars.push_back({name, xb::get_var(name)});
  xb::write_mem_file(file, vars);
}

void register_terminal_param_functions() {
  xb::register_functions({
      {"PUERTO", [](xb::Args& a) { return Value::str(PUERTO(xb::arg(a, 0).is_num() ? static_cast<int>(xb::arg(a, 0).n()) : -1)); }},
      {"CREA_IVA", [](xb::Args&) { CREA_IVA(); return Value(); }},
  });
}

}  // namespace common
