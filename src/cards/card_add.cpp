#include "cards/card_add.h"

#include <filesystem>
#include <optional>
#include <sstream>

#include "accounting/added_records.h"
#include "accounting/balance_append.h"
#include "accounting/record_file.h"
#include "cards/card_add_texts.h"
#include "cards/lookup_rows.h"
#include "common/card_picker.h"
#include "common/company_table.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "runner/net.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace cards {

namespace {

using accounting::BalanceAppender;
using accounting::BalanceFileName;
using xb::Value;

constexpr const char* kErrorTitle = "Error.....";
constexpr const char* kTitle = "Atención.....";
constexpr const char* kBalancesAlias = "DAACOB";  // the card grids' open balances

dbf::WorkAreas& W() { return dbf::workareas(); }

using xb::var_text;

// A path the period script names, else the company folder's file of the
// current period.
std::string period_path(const char* name) {
  const std::string named = xb::alltrim_text(var_text(name));
  if (!named.empty()) return named;
  return var_text("G_CAMINO") + name + "." + xb::alltrim_text(var_text("G_PERIODO"));
}

struct CardAddRecord {
  char kind = 'C';
  std::string account, key;
  uint32_t master_before = 0, lookup_before = 0, balances_before = 0;
  std::vector<BalanceFileName> balances;
};

std::string record_text(const CardAddRecord& a) {
  using accounting::put_hex;
  std::string t = "ZQINCCOB1 ";
  put_hex(t, std::string(1, a.kind));
  t += ' ';
  put_hex(t, a.account);
  t += ' ';
  put_hex(t, a.key);
  t += ' ';
  accounting::put_number(t, a.master_before, ' ');
  accounting::put_number(t, a.lookup_before, ' ');
  accounting::put_number(t, a.balances_before, ' ');
  accounting::put_balance_files(t, a.balances);
  return t + "END\n";
}

std::optional<CardAddRecord> parse(const std::string& text) {
  std::istringstream in(text);
  accounting::RecordReader r(in);
  CardAddRecord a;
  r.expect("ZQINCCOB1");
  const std::string kind = r.text();
  a.account = r.text();
  a.key = r.text();
  a.master_before = static_cast<uint32_t>(r.number());
  a.lookup_before = static_cast<uint32_t>(r.number());
  a.balances_before = static_cast<uint32_t>(r.number());
  if (!accounting::read_balance_files(r, a.balances)) return std::nullopt;
  r.expect("END");
  if (!r.ok() || kind.size() != 1) return std::nullopt;
  a.kind = kind[0];
  return a;
}

std::string record_path(char kind) {
  std::filesystem::path p(dbf::resolve_file(card_balances_file(kind), ".dbf"));
  p.replace_extension(".INC");
  return p.string();
}

// The directory's name and tax number of `key`, for a row settled later.
std::pair<std::string, std::string> party_of(const std::string& key) {
  const int n = W().find_alias("DIREC");
  if (!n) return {};
  return directory_party(*W().area(n), key);
}

dbf::WorkArea* master() {
  const int n = W().find_alias("MAESTRO");
  return n ? W().area(n) : nullptr;
}

}  // namespace

std::string card_code(const std::string& account, const std::string& key) {
  return xb::padr_text(xb::alltrim_text(account) + xb::alltrim_text(key), 20);
}

accounting::PeriodBalances card_balances(char kind) {
  accounting::PeriodBalances b;
  b.file = card_balances_file(kind);
  b.bag = card_balances_bag(kind);
  b.id_field = "CODIGO";
  b.adding = "Incluyendo ficha en período ";
  b.not_added = "No se incluyó la ficha.";
  return b;
}

std::string append_card(dbf::WorkArea& m, char kind, const std::string& account, const std::string& key,
                        uint32_t record) {
  dbf::AreaSelect here(W(), m.number());
  if (!m.append_blank(false)) return "No se agregó la ficha " + xb::alltrim_text(card_code(account, key)) + ".";
  common::put_field(m, "APLICA", Value::str(std::string(1, kind)));
  common::put_field(m, "CODIGO", Value::str(card_code(account, key)));
  common::put_field(m, "MARCA", Value::logical(true));
  common::put_field(m, "APU_DIR", Value::str(key));
  common::put_field(m, "APU_DAA", Value::integer(record));
  m.commit();
  return {};
}

std::pair<std::string, std::string> directory_party(dbf::WorkArea& d, const std::string& key) {
  dbf::AreaSelect here(W(), d.number());
  const uint32_t at = d.recno();
  const int order = d.order();
  d.set_order(1);
  std::pair<std::string, std::string> out;
  if (d.seek(Value::str(xb::padr_text(key, 5)), false))
    out = {xb::rtrim_text(common::field_value(d, "NOMBRE").s()), xb::rtrim_text(common::field_value(d, "DIREC4").s())};
  d.set_order(order);
  d.go_to(at);
  return out;
}

bool seek_card(dbf::WorkArea& m, char kind, const std::string& code) {
  dbf::AreaSelect here(W(), m.number());
  const int order = m.order();
  // A browse's slice of MAESTRO (its filter on one kind) would hide the
  // cards of another kind: lifted for the seek, put back after.
  const xb::BlockPtr filter = m.filter_block();
  const std::string filter_text = m.filter_text();
  m.clear_filter();
  m.set_order(1);
  const bool found = m.seek(Value::str(std::string(1, kind) + code), false) && !m.deleted();
  m.set_order(order);
  m.set_filter(filter, filter_text);
  return found;
}

std::string card_balances_file(char kind) {
  return period_path(kind == 'P' ? "ZQDAAPAG" : kind == 'B' ? "ZQDAABAN" : "ZQDAACOB");
}
std::string card_balances_bag(char kind) { return period_path(kind == 'P' ? "ZQDAAPGX" : "ZQDAACBX"); }

bool settle_card_add(char kind) {
  const std::string path = record_path(kind);
  if (!accounting::record_file_exists(path)) return true;
  const std::string text = accounting::read_record_file(path);
  const auto add = parse(text);
  if (!add) {
    accounting::remove_record_file(path);
    return true;
  }
  dbf::WorkArea* m = master();
  if (!m) return true;
  BalanceAppender balances(kBalancesAlias, card_balances(kind));
  accounting::FileLockHold master_lock(m);
  OpenLookupTable lookup;
  accounting::FileLockHold lookup_lock;
  std::string error;
  if (!balances.reopen(add->balances)) error = balances.error();
  else if (!master_lock.lock()) error = "No se pudo bloquear " + m->table().path() + ".";
  else {
    lookup.area = common::open_card_lookup_table();
    lookup_lock.w = W().area(lookup.area);
    if (!lookup_lock.lock()) error = "No se pudo bloquear F4Direc.";
  }
  // Under the locks an add holds to its end: a record still here is a dead
  // add's.
  if (error.empty() && accounting::read_record_file(path) != text) return true;
  const std::string code = card_code(add->account, add->key);
  const std::string shown = xb::alltrim_text(code);
  if (error.empty()) {
    dbf::WorkArea& f = *lookup_lock.w;
    if (seek_card(*m, add->kind, code) &&
        common::field_value(*m, "APU_DAA").n() == static_cast<double>(add->balances_before + 1)) {
      // The card got written: only its lookup row may be missing.
      if (!find_lookup_row(f, add->kind, add->account, add->key)) {
        const auto [name, nit] = party_of(add->key);
        error = append_lookup_row(f, add->kind, add->account, add->key, name, nit);
      }
      if (error.empty()) {
        accounting::remove_record_file(path);
        kit::msg_alert(settled_add_text(shown, true), kTitle);
        return true;
      }
    } else {
      std::string kept;
      if (!accounting::take_back_added(f, add->lookup_before, "CLAVE", add->key)) kept += "\nF4Direc";
      if (!accounting::take_back_added(*m, add->master_before, "CODIGO", shown)) kept += "\n" + m->table().path();
      kept += balances.take_back_past(add->balances_before, add->account);
      if (kept.empty()) {
        accounting::remove_record_file(path);
        kit::msg_alert(settled_add_text(shown, false), kTitle);
        return true;
      }
      error = "No se pudo retirar lo grabado en:" + kept;
    }
  }
  kit::msg_stop(unsettled_add_text(shown, error), kTitle);
  return false;
}

CardAdd add_card(const NewCard& card) {
  dbf::WorkArea* m = master();
  if (!m) {
    kit::msg_stop("El archivo de fichas no está abierto.", kErrorTitle);
    return CardAdd::kFailed;
  }
  if (!settle_card_add(card.kind)) return CardAdd::kFailed;
  const std::string code = card_code(card.account, card.key);
  const std::string shown = xb::alltrim_text(code);
  BalanceAppender balances(kBalancesAlias, card_balances(card.kind));
  if (!balances.prepare()) {
    kit::msg_stop(balances.error(), kErrorTitle);
    return CardAdd::kFailed;
  }
  accounting::FileLockHold master_lock(m);
  if (!master_lock.lock()) {
    kit::msg_stop("No se pudo bloquear " + m->table().path() + ". No se incluyó la ficha.", kErrorTitle);
    return CardAdd::kFailed;
  }
  // Checked under the lock: another terminal may have added it.
  if (seek_card(*m, card.kind, code)) return CardAdd::kExisted;
  OpenLookupTable lookup;
  lookup.area = common::open_card_lookup_table();
  accounting::FileLockHold lookup_lock(W().area(lookup.area));
  if (!lookup_lock.lock()) {
    kit::msg_stop("No se pudo bloquear F4Direc. No se incluyó la ficha.", kErrorTitle);
    return CardAdd::kFailed;
  }
  dbf::WorkArea& f = *lookup_lock.w;
  CardAddRecord add;
  add.kind = card.kind;
  add.account = xb::alltrim_text(card.account);
  add.key = xb::alltrim_text(card.key);
  add.master_before = m->record_count();
  add.lookup_before = f.record_count();
  add.balances_before = balances.count();
  add.balances = balances.files();
  const std::string record = record_path(card.kind);
  if (!accounting::write_record_file(record, record_text(add))) {
    kit::msg_stop("No se pudo escribir el registro " + record + ". No se incluyó la ficha.", kErrorTitle);
    return CardAdd::kFailed;
  }
  const std::vector<std::pair<std::string, Value>> terms = {{"CLAVE", Value::str(add.key)},
                                                            {"ESTATUS", Value::str(card.status)},
                                                            {"CREDITO", card.credit},
                                                            {"RECARGO", Value::str(card.vat)},
                                                            {"MODCLI", Value::str(card.price)}};
  if (!balances.append(add.account, terms)) {
    if (balances.taken_back()) accounting::remove_record_file(record);
    kit::msg_stop(balances.error() + (balances.taken_back() ? "" : "\n" + std::string(kTakenBackLater)), kErrorTitle);
    return CardAdd::kFailed;
  }
  std::string failure;
  try {
    failure = append_card(*m, card.kind, add.account, add.key, balances.next_record());
    if (failure.empty()) failure = append_lookup_row(f, card.kind, add.account, add.key, card.name, card.nit);
  } catch (const std::exception& e) {
    failure = std::string("No se pudo grabar la ficha:\n") + e.what();
  }
  if (failure.empty()) {
    accounting::remove_record_file(record);
    return CardAdd::kWritten;
  }
  std::string kept;
  if (!accounting::take_back_added(f, add.lookup_before, "CLAVE", add.key)) kept += "\nF4Direc";
  if (!accounting::take_back_added(*m, add.master_before, "CODIGO", shown)) kept += "\n" + m->table().path();
  kept += balances.take_back();
  if (kept.empty()) accounting::remove_record_file(record);
  kit::msg_stop(failed_add_text(failure, kept), kErrorTitle);
  return CardAdd::kFailed;
}

}  // namespace cards
