#include "accounting/voucher_gate.h"

#include "accounting/journal_line.h"
#include "common/company_table.h"
#include "dbf/workareas.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace accounting {

namespace {

using xb::Value;

bool date_in_open_period(const Value& date) {
  const Value rule = xb::get_var("_VALMES");
  if (!rule.is_block()) return false;
  xb::Args args{date};
  return rule.b()->call(args).l();
}

}  // namespace

bool pending_line_of(const std::string& area) {
  dbf::WorkArea& w = *dbf::workareas().current();
  return !w.deleted() && common::field_value(w, "DPTO").s().substr(0, 3) == area;
}

VoucherCheck check_voucher(const std::string& key, const std::string& area, bool journal_has,
                           AccountLevels& levels) {
  VoucherCheck r;
  dbf::WorkArea& w = *dbf::workareas().current();
  bool bad = false;
  if (w.seek(Value::str(key), false)) {
    for (; !w.eof(); w.skip(1)) {
      const std::string tipo = common::field_value(w, "TIPO_COMP").s();
      const std::string numero = common::field_value(w, "COMPROBA").s();
      if (tipo + numero != key) break;
      if (!pending_line_of(area)) continue;
      VoucherLine l;
      l.recno = w.recno();
      l.code = xb::rtrim_text(common::field_value(w, "CODIGO").s());
      const std::string aplica = common::field_value(w, "APLICA").s();
      l.sub_ledger = aplica == "B" || aplica == "C" || aplica == "P";
      const Value date = common::field_value(w, "FECHA_COM");
      l.date = date.d();
      const auto amount = to_cents(common::field_value(w, "MONTO"));
      if (!amount) bad = true;
      l.amount = amount.value_or(0);
      auto& sum = l.amount > 0 ? r.debits : r.credits;
      if (const auto s = add_cents(sum, l.amount)) sum = *s;
      else bad = true;
      if (!date_in_open_period(date)) bad = true;
      if (!levels.is_account(l.code)) {
        // A blank APLICA must name an account; a sub-ledger line may carry a
        // card code of its sub-ledger, which is then dropped.
        if (!xb::alltrim_text(aplica).empty()) l.to_journal = false;
        else bad = true;
      }
      if (l.to_journal && !bad) {
        auto ch = levels.chain(l.code);
        if (!ch.missing.empty() && r.message.empty())
          r.message = "Asiento " + key + ": la cuenta " + ch.missing + " no tiene registro de saldos.";
        l.balances = std::move(ch.records);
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
  return r;
}

}  // namespace accounting
