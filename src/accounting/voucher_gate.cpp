#include "accounting/voucher_gate.h"

#include <utility>

#include "common/company_table.h"
#include "xbase/dates.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace accounting {

using xb::Value;

namespace {

// Sets the area's filter aside while it lives.
class FilterAside {
 public:
  explicit FilterAside(dbf::WorkArea& w) : w_(w), block_(w.filter_block()), text_(w.filter_text()) {
    w_.clear_filter();
  }
  ~FilterAside() { w_.set_filter(block_, text_); }
  FilterAside(const FilterAside&) = delete;
  FilterAside& operator=(const FilterAside&) = delete;

 private:
  dbf::WorkArea& w_;
  xb::BlockPtr block_;
  std::string text_;
};

}  // namespace

VoucherGate::VoucherGate(dbf::WorkArea& pending, std::string area, AccountLevels& levels)
    : w_(pending),
      area_(std::move(area)),
      levels_(levels),
      codigo_(pending.field_index("CODIGO")),
      tipo_comp_(pending.field_index("TIPO_COMP")),
      comproba_(pending.field_index("COMPROBA")),
      fecha_com_(pending.field_index("FECHA_COM")),
      monto_(pending.field_index("MONTO")),
      aplica_(pending.field_index("APLICA")),
      dpto_(pending.field_index("DPTO")) {}

std::string VoucherGate::text(int field) { return common::field_value(w_, field).s(); }

Value VoucherGate::value(int field) { return common::field_value(w_, field); }

bool VoucherGate::date_in_open_period(const Value& date) {
  const bool cacheable = date.is_date();
  if (cacheable)
    if (auto it = open_dates_.find(date.d()); it != open_dates_.end()) return it->second;
  const Value rule = xb::get_var("_VALMES");
  bool open = false;
  if (rule.is_block()) {
    xb::Args args{date};
    open = rule.b()->call(args).l();
  }
  if (cacheable) open_dates_.emplace(date.d(), open);
  return open;
}

bool VoucherGate::line_of_area() { return !w_.deleted() && value(dpto_).s().compare(0, 3, area_) == 0; }

std::string VoucherGate::key_of_line() { return text(tipo_comp_) + text(comproba_); }

bool VoucherGate::line_has_key(const std::string& key) {
  const Value tipo = value(tipo_comp_), numero = value(comproba_);
  const std::string &t = tipo.s(), &n = numero.s();
  return key.size() == t.size() + n.size() && key.compare(0, t.size(), t) == 0 &&
         key.compare(t.size(), n.size(), n) == 0;
}

std::vector<std::string> VoucherGate::keys_of_area() {
  FilterAside aside(w_);
  std::vector<std::string> keys;
  for (w_.go_top(); !w_.eof(); w_.skip(1)) {
    if (!line_of_area()) continue;
    std::string k = key_of_line();
    if (keys.empty() || keys.back() != k) keys.push_back(std::move(k));
  }
  return keys;
}

VoucherCheck VoucherGate::check(const std::string& key, bool journal_has) {
  VoucherCheck r;
  bool bad = false;
  FilterAside aside(w_);
  if (w_.seek(Value::str(key), false)) {
    for (; !w_.eof(); w_.skip(1)) {
      if (!line_has_key(key)) break;
      if (!line_of_area()) continue;
      VoucherLine l;
      l.recno = w_.recno();
      l.code = xb::rtrim_text(text(codigo_));
      const Value aplica_value = value(aplica_);
      const std::string& aplica = aplica_value.s();
      l.sub_ledger = aplica == "B" || aplica == "C" || aplica == "P";
      const Value date = fecha_com_ < 0 ? Value() : w_.get(fecha_com_);
      l.date = date.is_date() ? date.d() : 0;
      const auto amount = to_cents(monto_ < 0 ? Value() : w_.get(monto_));
      auto fault = [&](std::string why) {
        bad = true;
        if (r.reason.empty()) r.reason = std::move(why);
      };
      if (!amount) fault("importe fuera de límite en la cuenta " + l.code + " (pasa de " + kMaxAmountText + ")");
      l.amount = amount.value_or(0);
      auto& sum = l.amount > 0 ? r.debits : r.credits;
      if (const auto s = add_cents(sum, l.amount)) sum = *s;
      else fault(std::string("las sumas exceden el límite de los importes (") + kMaxAmountText + ")");
      if (!date_in_open_period(date))
        fault("fecha " + (date.is_date() ? xb::day_to_text(date.d()) : std::string("vacía")) +
              " fuera del período");
      if (!levels_.is_account(l.code)) {
        // A blank APLICA must name an account; a sub-ledger line may carry a
        // card code of its sub-ledger, which is then dropped.
        if (!xb::alltrim_text(aplica).empty()) l.to_journal = false;
        else fault("la cuenta " + (l.code.empty() ? std::string("(vacía)") : l.code) + " no existe en el plan");
      }
      if (l.to_journal && !bad) {
        const auto& ch = levels_.chain(l.code);
        if (!ch.missing.empty() && r.message.empty()) {
          r.message = "Asiento " + key + ": la cuenta " + ch.missing + " no tiene registro de saldos.";
          if (r.reason.empty()) r.reason = "la cuenta " + ch.missing + " no tiene registro de saldos";
        }
        l.balances = ch.records;
      }
      r.lines.push_back(std::move(l));
    }
  }
  if (r.lines.empty()) {
    r.verdict = VoucherCheck::Verdict::NoLines;
    return r;
  }
  if (journal_has) r.verdict = VoucherCheck::Verdict::AlreadyPosted;
  else if (bad || !r.message.empty() || r.debits + r.credits != 0) r.verdict = VoucherCheck::Verdict::Bad;
  else r.verdict = VoucherCheck::Verdict::Post;
  if (r.verdict == VoucherCheck::Verdict::Bad && r.reason.empty())
    r.reason = !r.message.empty() ? r.message
                                  : "débitos " + cents_text(r.debits) + " y créditos " + cents_text(-r.credits) +
                                        " no cuadran";
  return r;
}

}  // namespace accounting
