#include "accounting/ledger_checker.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>

#include "dbf/workareas.h"

namespace ledgertest {

namespace {

struct Sums {
  int64_t debit = 0;
  int64_t credit = 0;
  bool operator==(const Sums&) const = default;
  void add(int64_t cents) { (cents > 0 ? debit : credit) += cents > 0 ? cents : -cents; }
  void add(const Sums& o) {
    debit += o.debit;
    credit += o.credit;
  }
};

std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

int64_t cents(const xb::Value& v) { return std::llround(v.n() * 100.0); }

// Every live record of a table, read through its own work area.
template <class F>
size_t each_record(const std::string& file, F f) {
  if (!std::filesystem::exists(file)) return 0;
  dbf::WorkAreas& W = dbf::workareas();
  const int previous = W.selected();
  W.select(0);
  dbf::WorkArea& w = W.open(file, "CHECKER", {true, true, true});
  size_t n = 0;
  for (uint32_t r = 1; r <= w.record_count(); ++r) {
    w.go_to(r);
    ++n;
    if (!w.deleted()) f(w);
  }
  W.close(w.number());
  W.select(previous);
  return n;
}

std::string field(dbf::WorkArea& w, const char* name) { return w.get(w.field_index(name)).s(); }

bool is_group(const std::string& code) { return !code.empty() && code.back() == '.'; }

// The group directly above a code: up to the last "." before its last
// character; "" for a top code.
std::string parent_of(const std::string& code) {
  if (code.size() < 2) return "";
  const size_t dot = code.rfind('.', code.size() - 2);
  return dot == std::string::npos ? "" : code.substr(0, dot + 1);
}

std::string money(const Sums& s) {
  return "debitos " + std::to_string(s.debit) + " creditos " + std::to_string(s.credit);
}

}  // namespace

std::vector<std::string> check_ledger(const std::string& folder, const std::set<std::string>& dropped) {
  std::vector<std::string> faults;
  std::map<std::string, uint32_t> cards;  // code -> balance record
  each_record(folder + "ZQMAE.DBF", [&](dbf::WorkArea& w) {
    if (field(w, "APLICA") == " ")
      cards[trimmed(field(w, "CODIGO"))] = static_cast<uint32_t>(w.get(w.field_index("APU_DAA")).n());
  });
  std::map<uint32_t, Sums> posted;
  const size_t n01 = each_record(folder + "ZQDAACON.01", [&](dbf::WorkArea& w) {
    posted[w.recno()] = {cents(w.get(w.field_index("DEBITOS"))), cents(w.get(w.field_index("CREDITOS")))};
  });
  const size_t n00 = each_record(folder + "ZQDAACON.00", [](dbf::WorkArea&) {});
  if (n00 != n01)
    faults.push_back("los archivos de saldos 00 y 01 tienen " + std::to_string(n00) + " y " + std::to_string(n01) +
                     " registros");

  std::map<std::string, Sums> own;  // lines on exactly this code
  std::map<std::string, int64_t> voucher_sum;
  Sums whole;
  each_record(folder + "ZQTRACON.01", [&](dbf::WorkArea& w) {
    const std::string code = trimmed(field(w, "CODIGO"));
    const std::string key = field(w, "TIPO_COMP") + field(w, "COMPROBA");
    const int64_t c = cents(w.get(w.field_index("MONTO")));
    own[code].add(c);
    voucher_sum[key] += c;
    if (!dropped.count(key)) whole.add(c);
    if (!cards.count(code)) faults.push_back("línea del diario en " + code + ", que no es cuenta");
  });

  for (const auto& [code, recno] : cards) {
    Sums expected;
    for (const auto& [line_code, s] : own)
      if (line_code == code || (is_group(code) && line_code.compare(0, code.size(), code) == 0)) expected.add(s);
    const Sums got = posted.count(recno) ? posted[recno] : Sums{};
    if (!(got == expected))
      faults.push_back("saldo de " + code + ": " + money(got) + ", según el diario " + money(expected));
    if (!is_group(code)) continue;
    Sums children = own.count(code) ? own[code] : Sums{};
    for (const auto& [child, child_recno] : cards)
      if (parent_of(child) == code) children.add(posted.count(child_recno) ? posted[child_recno] : Sums{});
    if (!(got == children))
      faults.push_back("el grupo " + code + " (" + money(got) + ") no suma sus cuentas (" + money(children) + ")");
  }
  for (const auto& [key, sum] : voucher_sum)
    if (!dropped.count(key) && sum != 0) faults.push_back("el asiento " + key + " suma " + std::to_string(sum));
  if (whole.debit != whole.credit) faults.push_back("débitos y créditos del período: " + money(whole));
  return faults;
}

}  // namespace ledgertest
