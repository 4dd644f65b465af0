#include "accounting/account_add_record.h"

#include <filesystem>
#include <sstream>

#include "accounting/record_file.h"
#include "common/company_table.h"
#include "common/failure_report.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace accounting {

namespace {

constexpr const char* kTitle = "Atención.....";

std::string record_text(const AccountAdd& a) {
  std::string t = "ZQINC1 ";
  put_hex(t, a.code);
  t += ' ';
  put_number(t, a.cards_before, ' ');
  put_number(t, a.names_before, ' ');
  put_number(t, a.balances_before, ' ');
  put_balance_files(t, a.balances);
  t += "END\n";
  return t;
}

std::optional<AccountAdd> parse(const std::string& text) {
  std::istringstream in(text);
  RecordReader r(in);
  AccountAdd a;
  r.expect("ZQINC1");
  a.code = r.text();
  a.cards_before = static_cast<uint32_t>(r.number());
  a.names_before = static_cast<uint32_t>(r.number());
  a.balances_before = static_cast<uint32_t>(r.number());
  if (!read_balance_files(r, a.balances)) return std::nullopt;
  r.expect("END");
  if (!r.ok()) return std::nullopt;
  return a;
}

// Whether the card of `a` is in: a live accounting card appended by the
// add, on the add's balance record.
bool card_in(dbf::WorkArea& cards, const AccountAdd& a) {
  dbf::AreaSelect here(dbf::workareas(), cards.number());
  for (uint32_t r = cards.record_count(); r > a.cards_before; --r) {
    cards.go_to(r);
    if (cards.deleted() || common::field_value(cards, "APLICA").s() != " ") continue;
    if (xb::rtrim_text(common::field_value(cards, "CODIGO").s()) != a.code) continue;
    return common::field_value(cards, "APU_DAA").n() == a.balances_before + 1.0;
  }
  return false;
}

}  // namespace

std::string account_add_path(const std::string& chart_table) {
  std::filesystem::path p(xb::resolve_path(chart_table));
  p.replace_extension(".INC");
  return p.string();
}

bool write_account_add(const std::string& path, const AccountAdd& add) {
  return write_record_file(path, record_text(add));
}

bool delete_added(dbf::WorkArea& table, uint32_t before, const std::string& code) {
  dbf::AreaSelect here(dbf::workareas(), table.number());
  try {
    table.unlock_all();
    for (uint32_t r = table.record_count(); r > before; --r) {
      table.go_to(r);
      if (table.deleted()) continue;
      const std::string c = xb::rtrim_text(common::field_value(table, "CODIGO").s());
      if (!c.empty() && c != code) continue;
      if (!table.lock_record(r)) {
        // A blank record locked is another terminal's, being filled.
        if (c.empty()) continue;
        return false;
      }
      table.delete_record();
      table.commit();
      table.unlock_record(r);
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

AddSettleResult settle_account_add(dbf::WorkArea& cards, dbf::WorkArea& names, const std::string& current_alias) {
  AddSettleResult result;
  const std::string path = account_add_path(cards.table().path());
  if (!record_file_exists(path)) return result;
  const std::string text = read_record_file(path);
  const auto add = parse(text);
  if (!add) {
    // Only a whole record is ever renamed into place: one that cannot be
    // read says nothing to undo. The balance files' counts, compared before
    // every add, still tell whether they stayed parallel.
    remove_record_file(path);
    return result;
  }
  result.code = add->code;
  BalanceAppender balances(current_alias);
  if (!balances.reopen(add->balances)) {
    result.what = AddSettled::Failed;
    result.error = balances.error();
    return result;
  }
  // Under the locks an add holds to its end: a record still here is a dead
  // add's (one that finished meanwhile took its record away).
  if (read_record_file(path) != text) return {};
  if (card_in(cards, *add)) {
    result.what = AddSettled::Finished;
  } else {
    std::string kept;
    if (!delete_added(cards, add->cards_before, add->code)) kept += "\n" + cards.table().path();
    if (!delete_added(names, add->names_before, add->code)) kept += "\n" + names.table().path();
    kept += balances.take_back_past(add->balances_before, add->code);
    if (!kept.empty()) {
      result.what = AddSettled::Failed;
      result.error = "No se pudo retirar lo grabado en:" + kept;
      return result;
    }
    result.what = AddSettled::Undone;
  }
  remove_record_file(path);
  return result;
}

bool tell_account_settled(const AddSettleResult& r) {
  const std::string code = xb::rtrim_text(r.code);
  switch (r.what) {
    case AddSettled::Nothing:
      return true;
    case AddSettled::Finished:
      kit::msg_alert("La cuenta " + code + " había quedado a medio incluir; se terminó de incluir.", kTitle);
      return true;
    case AddSettled::Undone:
      kit::msg_alert("La cuenta " + code +
                         " había quedado a medio incluir; se retiró lo grabado y los saldos quedaron como estaban.\n"
                         "Inclúyala de nuevo.",
                     kTitle);
      return true;
    case AddSettled::Failed:
      common::report_failure("ZQINCCON", "La cuenta " + (code.empty() ? std::string("que se incluía") : code) +
                                             " quedó a medio incluir y no se pudo deshacer:\n" + r.error +
                                             "\nSe intentará de nuevo al abrir el plan de cuentas.");
      return false;
  }
  return false;
}

}  // namespace accounting
