/*
 * Recosts the items of an account range in the current period by a fixed factor, a price list or
 * the last cost, as a run that can be finished after being cut short. plan works out every changed
 * balance, each adjustment amount and an optional journal voucher, and write_intent stores all of
 * it in ZQRECOST.INT before any data file is touched. carry_out then rewrites the balances,
 * appends one AJINV movement line per nonzero difference, posts the voucher, saves the NUMAJ
 * number and removes the record last. settle_dead_recost replays a record left behind, with
 * carry_out skipping what the dead run already did, and recost_items calls it before planning a
 * new run.
 */
#include "inventory/recosting.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "accounting/cents.h"
#include "accounting/journal_line.h"
#include "accounting/pending_run_guard.h"
#include "accounting/record_file.h"
#include "common/company_table.h"
#include "common/core_tables.h"
#include "common/f4_lookup.h"
#include "common/failure_report.h"
#include "common/messages.h"
#include "common/variables.h"
#include "counters/doc_counters.h"
#include "dbf/workareas.h"
#include "inventory/archive_intent.h"
#include "inventory/archive_voucher.h"
#include "inventory/balance_record.h"
#include "inventory/cost_routines.h"
#include "inventory/item_tables.h"
#include "inventory/repricing.h"
#include "inventory/movement_file.h"
#include "inventory/whole_files.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "reports/criteria/report_range.h"
#include "reports/criteria/report_vars.h"
#include "runner/dbuse.h"
#include "ui/option_dialog.h"
#include "ui/option_rights.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/mem_file.h"
#include "xbase/memvars.h"
#include "xbase/native_block.h"
#include "xbase/number_format.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace inventory {

namespace {

using accounting::Cents;
using accounting::put_number;
using xb::Value;

constexpr const char* kTitle = "Atención.....";
// Alias of the period's movement file while carry_out holds it exclusively; the Closing guard
// closes it on every exit.
constexpr const char* kMovements = "TRAINV";
constexpr const char* kJournal = "PENCON";

dbf::WorkAreas& W() { return dbf::workareas(); }

// Stored values round to kValueDecimals, while unit costs go through unit() and kUnitCostDecimals
// instead.
double money(double v) { return xb::round_decimal(v, kValueDecimals); }
double unit(double v) { return xb::round_decimal(v, kUnitCostDecimals); }

// What the run does, named whole in its record before anything is written.
struct RecostIntent {
  // Resolved file names, the NUMAJ.MEM path and the value carry_out writes there are fixed at plan
  // time, so a replay touches the same files and writes the same number.
  std::string period, balances, movements, numaj, numaj_value;
  // Record count of the movement file before this run appended anything; a replay looks only above
  // it for adjustment lines already written.
  uint32_t movements_before = 0;
  struct Item {
    uint32_t record = 0;
    std::string code, vat;
    // before lets a replay tell untouched records from rewritten ones; after is what carry_out
    // writes.
    ItemBalance before, after;
    Cents difference = 0;  // the value adjustment's amount
  };
  std::vector<Item> items;
  int32_t date = 0;
  std::vector<VoucherLine> voucher;
  // Notes of a run cut short.
  std::optional<uint32_t> journal_before;
  bool journal_done = false;
};

std::string record_path() {
  return xb::resolve_path(xb::alltrim_text(xb::get_var("G_CAMINO").s()) + "ZQRECOST.INT");
}

std::string numaj_path() { return xb::resolve_path(xb::alltrim_text(xb::get_var("G_CAMINO").s()) + "NUMAJ.MEM"); }

bool write_intent(const std::string& path, const RecostIntent& a) {
  std::string text = "ZQRCS1\nP ";
  for (const std::string* s : {&a.period, &a.balances, &a.movements, &a.numaj, &a.numaj_value}) put_text_word(text, *s);
  put_number(text, a.movements_before, ' ');
  put_number(text, a.date, '\n');
  text += "N ";
  put_number(text, static_cast<int64_t>(a.items.size()), ' ');
  put_number(text, static_cast<int64_t>(a.voucher.size()), '\n');
  for (const auto& i : a.items) {
    text += "I ";
    put_number(text, i.record, ' ');
    put_text_word(text, i.code);
    put_text_word(text, i.vat);
    put_number(text, i.difference, ' ');
    put_balance_words(text, i.before);
    put_balance_words(text, i.after);
    text += '\n';
  }
  for (const VoucherLine& v : a.voucher) {
    text += "V ";
    for (const std::string* s : {&v.code, &v.kind, &v.voucher, &v.number, &v.third, &v.detail, &v.doc_kind})
      put_text_word(text, *s);
    put_number(text, v.date, ' ');
    put_number(text, v.amount, '\n');
  }
  text += "END\n";
  return accounting::write_record_file(path, text);
}

// nullopt when there is none; `damaged` when one is there but unreadable.
std::optional<RecostIntent> read_intent(const std::string& path, bool& damaged) {
  damaged = false;
  if (!accounting::record_file_exists(path)) return std::nullopt;
  // damaged stays true through every early return after this point and is cleared only once END
  // and the notes were read.
  damaged = true;
  std::ifstream in(path, std::ios::binary);
  accounting::RecordReader words(in);
  RecostIntent a;
  words.expect("ZQRCS1");
  words.expect("P");
  for (std::string* s : {&a.period, &a.balances, &a.movements, &a.numaj, &a.numaj_value}) *s = words.text();
  a.movements_before = static_cast<uint32_t>(words.number());
  a.date = static_cast<int32_t>(words.number());
  words.expect("N");
  const int64_t ni = words.number(), nv = words.number();
  // Negative counts or counts above ten million are taken as damage before any loop runs on them.
  if (!words.ok() || ni < 0 || nv < 0 || ni > 10'000'000 || nv > 10'000'000) return std::nullopt;
  for (int64_t k = 0; k < ni && words.ok(); ++k) {
    RecostIntent::Item i;
    words.expect("I");
    i.record = static_cast<uint32_t>(words.number());
    i.code = words.text();
    i.vat = words.text();
    i.difference = words.number();
    i.before = read_balance_words(words);
    i.after = read_balance_words(words);
    a.items.push_back(i);
  }
  for (int64_t k = 0; k < nv && words.ok(); ++k) {
    VoucherLine v;
    words.expect("V");
    for (std::string* s : {&v.code, &v.kind, &v.voucher, &v.number, &v.third, &v.detail, &v.doc_kind}) *s = words.text();
    v.date = static_cast<int32_t>(words.number());
    v.amount = words.number();
    a.voucher.push_back(v);
  }
  words.expect("END");
  if (!words.ok()) return std::nullopt;
  std::string line;
  // Notes follow END; a note not read whole is ignored, so a note cut off by a crash counts as
  // never written.
  while (std::getline(in, line)) {
    const accounting::NoteLine note = accounting::read_note_line(line);
    if (!note.whole) continue;
    if (note.tag == "J0" && note.numbers.size() == 1) a.journal_before = static_cast<uint32_t>(note.numbers[0]);
    if (note.tag == "J" && note.numbers.empty()) a.journal_done = true;
  }
  damaged = false;
  return a;
}

// Stops a replay whose record no longer fits the files; the DbfError reaches told, which reports
// it to the user.
[[noreturn]] void damaged(const std::string& what) {
  throw dbf::DbfError("El recosteo interrumpido no se puede terminar: " + what +
                      ".\nNo se recostea nada; revise los saldos del inventario.");
}

// The key of an adjustment line in the movement file.
std::string adjustment_key(const std::string& item, Cents amount) { return item_key(item) + std::to_string(amount); }

// Opens the period's movement file with its index bags, not shared, from area 0, and restores the
// selected area afterwards; a refusal is thrown as a sharing violation so told shows it as a file
// in use.
void open_movements_alone(const std::string& path, const std::string& period) {
  close_alias(kMovements);
  runner::DbUseArgs a;
  a.file = path;
  a.alias = kMovements;
  std::vector<Value> bags, keys;
  for (const BagKey& b : kMovementBags) {
    bags.push_back(Value::str(movements_bag_path(b.bag, period)));
    keys.push_back(Value::str(b.key));
  }
  a.bags = Value::array(bags);
  a.keys = Value::array(keys);
  a.shared = false;
  const int previous = W().selected();
  W().select(0);
  const bool ok = runner::DBUSE(a);
  W().select(previous);
  if (!ok) throw dbf::DbfError("No se pudo abrir " + path, dbf::kSharingViolation);
}

// Stages 2 to 4 of the record: the balances, the adjustment lines, the
// voucher and the run counter; `a` carries the notes of a run cut short.
void carry_out(const RecostIntent& a, bool settling) {
  // What it opens is closed however it ends: a file left open here would
  // keep the next run (the one that finishes this) out.
  struct Closing {
    ~Closing() {
      close_alias(kMovements);
      close_alias(kJournal);
    }
  } closing;
  const std::string path = record_path();
  accounting::NoteAppender notes(path, "para anotar el recosteo");
  // If another terminal has the balance file, this stage has written nothing yet and the run stops
  // here.
  HeldFile held = hold_alone(dbf::resolve_file(a.balances, ".dbf"));
  if (held.in_use) throw dbf::DbfError("El archivo " + a.balances + " está en uso", dbf::kSharingViolation);
  dbf::Table& b = *held.table;
  std::string image;
  for (const auto& i : a.items) {
    if (!b.read_record(i.record, image)) damaged("falta el saldo del registro " + std::to_string(i.record));
    const ItemBalance now = image_balance(b, image);
    // A record already showing the after figures was written by a run cut short and is skipped;
    // one showing neither before nor after was changed by someone else and aborts the replay.
    if (same_balance(now, i.after)) continue;
    if (!same_balance(now, i.before)) damaged("el saldo de " + xb::rtrim_text(i.code) + " cambió");
    put_image_balance(b, image, i.after);
    b.write_record(i.record, image);
  }
  // The balances are synced and released before the movement file is opened, so they reach the
  // disk before any adjustment line is written.
  b.sync();
  held.table.reset();

  open_movements_alone(a.movements, a.period);
  dbf::WorkArea& t = *W().area(W().find_alias(kMovements));
  {
    dbf::AreaSelect here(W(), t.number());
    std::multiset<std::string> there;
    // Only when replaying: collects item-plus-cents keys of the AJINV lines appended after
    // movements_before. Each key found excuses one planned line, so lines with equal keys are
    // matched one to one.
    if (settling)
      for (uint32_t r = a.movements_before + 1; r <= t.record_count(); ++r) {
        t.go_to(r);
        if (t.deleted() || xb::alltrim_text(common::field_value(t, "NUMERO").s()) != "AJINV") continue;
        there.insert(adjustment_key(common::field_value(t, "NO_PARTE").s(),
                                    accounting::to_cents(common::field_value(t, "COSTO_TOT").n()).value_or(0)));
      }
    const std::string stamp_date = xb::day_to_dtos(xb::today());
    const std::string stamp_time = xb::time_text();
    for (const auto& i : a.items) {
      // A zero difference gets no adjustment line.
      if (i.difference == 0) continue;
      const auto found = there.find(adjustment_key(i.code, i.difference));
      if (found != there.end()) {
        there.erase(found);
        continue;
      }
      if (!t.append_blank()) throw dbf::DbfError("No se pudo agregar al archivo de movimientos " + a.movements);
      common::put_field(t, "PROV_CLI", Value::str("00000"));
      common::put_field(t, "NO_PARTE", Value::str(i.code));
      common::put_field(t, "TIPO", Value::str("AJ"));
      common::put_field(t, "NUMERO", Value::str("AJINV"));
      common::put_field(t, "FECHA_TRA", Value::date(a.date));
      // Quantity zero: the line moves value only, not stock.
      common::put_field(t, "CANTIDAD", Value::num(0, -1, 2));
      common::put_field(t, "COSTO_TOT", accounting::cents_value(i.difference));
      common::put_field(t, "IVA", Value::str(xb::lower_text(i.vat)));
      // Date and time are taken once above, so every line of the run carries the same stamp.
      common::put_field(t, "FECHA", Value::str(stamp_date));
      common::put_field(t, "HORA", Value::str(stamp_time));
      t.flush_record();
    }
    t.commit();
  }
  close_alias(kMovements);

  // The journal stage is skipped when there is no voucher, or when a J note shows it was already
  // committed.
  if (!a.voucher.empty() && !a.journal_done) {
    open_voucher_journal();
    dbf::WorkArea& j = *W().area(W().find_alias(kJournal));
    // A J0 note means an earlier run reached this stage; take_back_voucher gets the noted count
    // before the voucher is appended again.
    if (a.journal_before) {
      take_back_voucher(a.voucher, *a.journal_before);
    } else {
      // The journal's count is noted before appending, so a run cut after this point leaves the
      // count a replay needs.
      std::string n = "J0 ";
      put_number(n, j.record_count(), ' ');
      notes.append(n + ";\n");
    }
    append_voucher(a.voucher);
    j.commit();
    // Written only after the commit; a replay that reads it skips the journal entirely.
    notes.append("J ;\n");
    close_alias(kJournal);
  }
  if (!a.numaj.empty()) {
    xb::write_mem_file(a.numaj, {{"XNUMERO", Value::str(a.numaj_value)}});
  }
  // Removing the record last marks the run finished; a failure before this point leaves it for
  // settle_dead_recost.
  accounting::remove_record_file(path);
}

// The master's items of the range in account order (CODIGO+NO_PARTE).
struct RangeItem {
  uint32_t record = 0;
  std::string account, code, vat;
  double price = 0;
};

bool within(const std::string& account, const RecostRequest& r) {
  const std::string from = xb::rtrim_text(r.from), to = xb::rtrim_text(r.to);
  // A bound holding * or ? is a pattern matched against the account's first characters, as many as
  // the pattern has; the to bound is then ignored.
  if (from.find_first_of("*?") != std::string::npos) {
    const std::string p = xb::alltrim_text(from);
    return xb::like_match(p, std::string_view(account).substr(0, std::min(account.size(), p.size())));
  }
  // As xBase compares texts: on the length of the bound.
  if (!from.empty() && account.compare(0, from.size(), from) < 0) return false;
  // E.g. from "11" to "12": account "1105" compares "11" with "11" and "1299" compares "12" with
  // "12", so both are in range, while "1301" is out.
  if (!to.empty() && account.compare(0, to.size(), to) > 0) return false;
  return true;
}

std::vector<RangeItem> items_in_range(const RecostRequest& r) {
  std::vector<RangeItem> out;
  auto t = dbf::Table::open(dbf::resolve_file(item_master_path(), ".dbf"), true, true);
  const dbf::Header& h = t->header();
  const std::string price_field = std::string("PRECIO_") + r.price_list;
  // With no PRECIO_ field for the chosen list the index is negative and every price stays 0.
  const int price = h.field_index(price_field);
  std::string image;
  for (uint32_t n = 1, count = t->refresh_count(); n <= count; ++n) {
    // Records marked deleted ('*' in the first byte) are left out.
    if (!t->read_record(n, image) || image[0] == '*') continue;
    RangeItem i;
    i.record = n;
    i.account = dbf::field_text(h, image.data(), "CODIGO");
    i.code = dbf::field_text(h, image.data(), "NO_PARTE");
    i.vat = xb::alltrim_text(dbf::field_text(h, image.data(), "IVA"));
    if (price >= 0) i.price = dbf::decode_field(t->fields()[static_cast<size_t>(price)], image.data(), nullptr).n();
    if (within(i.account, r)) out.push_back(i);
  }
  // Plan relies on this order: items of one account come together, and the stable sort keeps
  // master order among equal keys.
  std::stable_sort(out.begin(), out.end(),
                   [](const RangeItem& a, const RangeItem& b) { return a.account + a.code < b.account + b.code; });
  return out;
}

// The figures after recosting `x` (`price`: the item's chosen price).
ItemBalance recosted(const ItemBalance& x, const RecostRequest& r, double price) {
  ItemBalance y = x;
  const double factor = 1 + r.percentage / 100;
  // Negative stock counts as zero, so in Price and LastCost modes a short item's value becomes 0.
  const double stock = std::max(0.0, x.stock());
  switch (r.mode) {
    case RecostMode::Factor:
      // A value while short is the shortage's marker, not money.
      if (x.stock() < 0) return y;
      y.costo_act = money(x.costo_act * factor);
      y.ult_copac = unit(x.ult_copac * factor);
      break;
    case RecostMode::Price:
      // E.g. percentage 10, price 50 and stock 3 give costo_act money(1.1 × 50 × 3) = 165 and
      // ult_copac 55.
      y.costo_act = money(factor * price * stock);
      y.ult_copac = unit(factor * price);
      break;
    case RecostMode::LastCost:
      y.costo_act = money(x.ult_costo * stock);
      y.ult_copac = x.ult_costo;
      break;
  }
  // With positive stock the unit cost is rederived from the new value: Factor at 10% on costo_act
  // 100 and stock 4 gives 110 and 27.5.
  if (stock > 0) y.ult_copac = unit(DIV_ZERO(y.costo_act, stock));
  return y;
}

// Voucher line numbers, zero-padded to eight digits: 3 becomes "00000003".
std::string eight_digits(size_t n) {
  char b[16];
  std::snprintf(b, sizeof b, "%08zu", n);
  return b;
}

RecostIntent plan(const RecostRequest& r) {
  RecostIntent a;
  // An empty G_PERIODO is taken as period "01".
  a.period = xb::var_text("G_PERIODO").empty() ? "01" : xb::var_text("G_PERIODO");
  a.balances = dbf::resolve_file(balances_path(a.period), ".dbf");
  a.movements = dbf::resolve_file(movements_path(a.period), ".dbf");
  a.date = r.date;
  a.numaj = numaj_path();
  // Starts at "00000000" when NUMAJ.MEM or its text XNUMERO is missing; numaj_value is what
  // SIG_DOC returns from it, and carry_out writes it only after everything else.
  std::string last = "00000000";
  if (std::filesystem::exists(a.numaj))
    for (const xb::MemVar& v : xb::read_mem_file(a.numaj))
      if (v.name == "XNUMERO" && v.value.is_str()) last = v.value.s();
  a.numaj_value = common::SIG_DOC(last);
  {
    auto t = dbf::Table::open(a.movements, true, true);
    // Counted before any line is appended, so a replay can tell this run's AJINV lines from older
    // ones.
    a.movements_before = t->refresh_count();
  }
  auto b = dbf::Table::open(a.balances, true, true);
  const uint32_t count = b->refresh_count();
  std::string image;
  // The difference of each account, in the order the accounts come.
  std::vector<std::pair<std::string, Cents>> accounts;
  for (const RangeItem& i : items_in_range(r)) {
    // Balances are read at the master's record number; items beyond the balance file or whose
    // balance record cannot be read are skipped.
    if (i.record > count || !b->read_record(i.record, image)) continue;
    RecostIntent::Item item;
    item.record = i.record;
    item.code = i.code;
    item.vat = i.vat;
    item.before = image_balance(*b, image);
    item.after = recosted(item.before, r, i.price);
    // Unchanged items are dropped and get neither an adjustment line nor a voucher amount.
    if (same_balance(item.before, item.after)) continue;
    item.difference = *accounting::to_cents(item.after.costo_act) - *accounting::to_cents(item.before.costo_act);
    // A new pair starts whenever the account changes: items of 1105, 1105, 1110 give two pairs,
    // the first summing both 1105 differences.
    if (accounts.empty() || accounts.back().first != i.account) accounts.emplace_back(i.account, 0);
    accounts.back().second += item.difference;
    a.items.push_back(item);
  }
  // With no voucher number the run changes balances and movements only.
  if (xb::alltrim_text(r.voucher).empty()) return a;
  Cents total = 0;
  for (const auto& [account, amount] : accounts) {
    // An account whose differences cancel out gets no voucher line.
    if (amount == 0) continue;
    a.voucher.push_back({account, "AI", r.voucher, r.date, eight_digits(a.voucher.size() + 1), "00000",
                         "RECOSTEO DE INVENTARIO", amount, "AJ"});
    total += amount;
  }
  // The counter line carries the opposite of the total: accounts of +30 and -10 give a counter
  // line of -20. It is added only when the total is nonzero and a counter account was given.
  if (total != 0 && !xb::alltrim_text(r.counter_account).empty())
    a.voucher.push_back({r.counter_account, "AI", r.voucher, r.date, eight_digits(a.voucher.size() + 1), "00000",
                         "CORRECCION MONETARIA", -total, "AJ"});
  return a;
}

// Runs `work`, telling a failure; false when it failed.
bool told(const std::function<void()>& work) {
  // A sharing violation is shown as a file in use elsewhere; other DbfError and filesystem
  // failures are reported under ZQINV65. Either way it returns false.
  try {
    work();
    return true;
  } catch (const dbf::DbfError& e) {
    if (e.os_code() == dbf::kSharingViolation)
      common::tell_in_use(std::string(e.what()) +
                          " en otra terminal: no se recosteó el inventario.\nIntente de nuevo cuando nadie trabaje "
                          "en el inventario.");
    else
      common::report_failure("ZQINV65", std::string(e.what()));
  } catch (const std::filesystem::filesystem_error& e) {
    common::report_failure("ZQINV65", std::string(e.what()));
  }
  return false;
}

}  // namespace

// True when no record is left; false, after telling the user, when the record is damaged;
// otherwise whatever may_go_on makes of settle_dead_run for a run pending on the balance file,
// whose finish replays carry_out in settling mode.
bool settle_dead_recost() {
  const std::string path = record_path();
  if (!accounting::record_file_exists(path)) return true;
  bool broken = false;
  const auto a = read_intent(path, broken);
  if (broken || !a) {
    common::report_failure("ZQINV65", "El registro de un recosteo interrumpido (" + path +
                                          ") está dañado.\nNo se recostea ni se recalcula nada; revise los saldos.",
                           xb::EG_READ);
    return false;
  }
  accounting::PendingRun run;
  run.pending = a->balances;
  run.record = path;
  run.running = "Otra terminal está recosteando el inventario; intente más tarde.";
  run.waiting =
      "Un recosteo del inventario quedó interrumpido y se terminará en cuanto ninguna otra terminal tenga abiertos "
      "los saldos del inventario.\nSalga de las opciones de inventario en las otras terminales e intente de nuevo.";
  run.finish = [&] {
    const bool done = told([&] { carry_out(*a, true); });
    if (done)
      kit::msg_alert("El recosteo del inventario que había quedado interrumpido se terminó.", kTitle);
    return done;
  };
  return accounting::may_go_on(accounting::settle_dead_run(run));
}

RecostRun recost_items(const RecostRequest& request) {
  RecostRun out;
  if (!settle_dead_recost()) return out;
  // Every work area is closed before plan and carry_out open their files.
  W().close_all();
  const common::StatusText status("Recosteo en proceso ...");
  RecostIntent a;
  if (!told([&] { a = plan(request); })) return out;
  // The record is written before any change; if writing it fails, nothing has been changed.
  if (!write_intent(record_path(), a)) {
    common::report_failure("ZQINV65", "No se pudo escribir el registro del recosteo " + record_path() + ".");
    return out;
  }
  if (!told([&] { carry_out(a, false); })) return out;
  out.done = true;
  out.recosted = a.items.size();
  out.voucher = !a.voucher.empty();
  return out;
}

namespace {

// The dialog of each criterion; false when cancelled.
bool ask_request(RecostRequest& r) {
  // Indexed by mode in the order of ZQINV65's menu: factor, price, last cost.
  const char* names[] = {"RECOSTEO1", "RECOSTEO2", "RECOSTEO3"};
  const char* titles[] = {"Recosteo según Factor Fijo", "Recosteo según Precio", "Recosteo según Ultimo Costo"};
  const int mode = static_cast<int>(r.mode);
  Value percentage = Value::num(0, 7, 3);
  Value price = Value::str("A");
  // A private variable, so the F4 handler and the valid block can reach XCTA_AJ by name.
  xb::declare_private("XCTA_AJ", Value::str(std::string(20, ' ')));
  Value voucher = Value::str(std::string(8, ' '));
  Value date = Value::date(xb::text_to_day(xb::var_text("G_FECHA")));
  if (date.d() == 0) date = Value::date(xb::today());
  xb::SetKeyGuard keys;
  // F4 acts only while XCTA_AJ is being read; on any other field it does nothing.
  xb::set_key(xb::K_F4, xb::native_block([](xb::Args& a) {
    const std::string var = a.size() > 2 && a[2].is_str() ? xb::upper_name(a[2].s()) : std::string();
    if (var == "XCTA_AJ") common::ZQCONTRA("G1", var);
    return Value();
  }));
  kit::Dialog dlg(names[mode], titles[mode]);
  // Control ids count up from 10, so the fields after the percentage and price shift with the
  // mode.
  int id = 10;
  if (r.mode != RecostMode::LastCost) {
    dlg.say(id++, "Porcentaje:");
    dlg.get(id++, kit::bind_value(percentage)).picture("@K 999.999");
  }
  if (r.mode == RecostMode::Price) {
    dlg.say(id++, "Tipo Precio [ABCD]:");
    // The price list must be one of A, B, C or D and not blank.
    dlg.get(id++, kit::bind_value(price)).picture("@K! A").valid([&] {
      return std::string("ABCD").find(xb::alltrim_text(price.s())) != std::string::npos &&
             !xb::alltrim_text(price.s()).empty();
    });
  }
  dlg.say(id++, "Contrapartida de ajuste:");
  dlg.get(id++, kit::bind_var("XCTA_AJ")).picture("@!").valid([] { return VVALIN(xb::var_text("XCTA_AJ")); });
  dlg.say(id++, "Asiento:");
  dlg.get(id++, kit::bind_value(voucher)).picture("@K 99999999");
  dlg.say(id++, "Fecha:");
  dlg.get(id++, kit::bind_value(date));
  bool accepted = false;
  dlg.button(1, "&Aceptar", [&] {
    if (r.mode != RecostMode::LastCost && percentage.n() <= 0) {
      kit::msg_alert("El porcentaje debe ser mayor que cero.", kTitle);
      return;
    }
    if (!VVALIN(xb::var_text("XCTA_AJ"))) return;
    // A voucher number needs a counter account; without a voucher number the counter account may
    // stay blank.
    if (!xb::alltrim_text(voucher.s()).empty() && xb::var_text("XCTA_AJ").empty()) {
      kit::msg_alert("Indique la contrapartida del asiento.", kTitle);
      return;
    }
    accepted = true;
    dlg.end(1);
  });
  dlg.button(2, "Ca&ncelar", [&] { dlg.end(0); }).cancel();
  dlg.activate();
  if (!accepted) return false;
  r.percentage = percentage.n();
  // A blank price list falls back to 'A'.
  r.price_list = xb::alltrim_text(price.s()).empty() ? 'A' : xb::alltrim_text(price.s())[0];
  r.counter_account = xb::var_text("XCTA_AJ");
  // E.g. "123" becomes "00000123"; a blank voucher stays empty, which plan reads as no voucher.
  r.voucher = xb::alltrim_text(voucher.s()).empty() ? std::string() : xb::padl_text(xb::alltrim_text(voucher.s()), 8, '0');
  r.date = date.d();
  return true;
}

// The range of "Códigos contables" over the master in account order.
bool ask_range(RecostRequest& r) { return ask_item_range(true, "Códigos contables", r.from, r.to); }

}  // namespace

void ZQINV65() {
  if (!ui::may_run("ZQINV65")) return;
  xb::PrivateFrame frame("ZQINV65");
  ui::PROMPT(1, 1, "Según factor fijo");
  ui::PROMPT(2, 1, "Según precio");
  ui::PROMPT(3, 1, "Según último costo");
  ui::Menu2Options o;
  o.title = "Criterio ";
  const int choice = ui::MENU2(o);
  // Escape or any choice outside 1 to 3 ends the option with nothing asked.
  if (choice < 1 || choice > 3) return;
  RecostRequest r;
  // Choice 1, 2 or 3 maps to factor, price or last cost, as the prompts list them.
  r.mode = static_cast<RecostMode>(choice - 1);
  if (!ask_request(r)) return;
  if (!ask_range(r)) return;
  const RecostRun run = recost_items(r);
  common::ZQABRE();
  // With a voucher the user is sent to check the pending journal; otherwise they are told how many
  // items were recosted, or that none changed.
  if (run.done && run.voucher) kit::msg_info("Verifique Asiento Contable en el Pendiente de Contabilidad", kTitle);
  else if (run.done)
    kit::msg_info(run.recosted ? "Se recostearon " + std::to_string(run.recosted) + " artículos."
                               : "Ningún artículo del rango cambió de valor.",
                  kTitle);
}

void register_recosting_functions() {
  xb::register_functions({
      {"ZQINV65", [](xb::Args&) { return ZQINV65(), Value(); }},
  });
}

}  // namespace inventory
