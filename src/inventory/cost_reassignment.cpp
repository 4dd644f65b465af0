/*
 * Rebuilds the period's journal lines for inventory transfers or production from the costs the
 * movement lines carry now, and moves the balance records by the differences. reassign_costs first
 * settles any run left unfinished, then reads the side lines through side_lines and read_accounts
 * and opens the books. plan then builds a ReassignIntent of journal lines to remove and add and
 * balance changes, and write_intent stores it in the record file before carry_out touches
 * anything. carry_out deletes, appends and posts, appending progress notes ("A0", "A", "W", "WE")
 * to the record, which it removes last. settle_dead_reassignment rereads the record with its notes
 * and calls carry_out again to finish from where the notes stop.
 */
#include "inventory/cost_reassignment.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "accounting/account_levels.h"
#include "accounting/balance_update.h"
#include "accounting/cents.h"
#include "accounting/journal_line.h"
#include "accounting/record_file.h"
#include "common/company_table.h"
#include "common/core_tables.h"
#include "common/failure_report.h"
#include "common/messages.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "inventory/archive_intent.h"
#include "inventory/archive_voucher.h"
#include "inventory/item_tables.h"
#include "inventory/movement_file.h"
#include "kit/msgbox.h"
#include "runner/dbuse.h"
#include "runner/net.h"
#include "ui/option_rights.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace inventory {

namespace {

using accounting::Cents;
using accounting::put_number;
using xb::Value;

// Aliases under which open_books opens the period journal and the balance file; area() finds the
// open areas by these names.
constexpr const char* kJournal = "TRACONRA";
constexpr const char* kBalances = "SALDOSRA";
constexpr const char* kTitle = "Atención.....";

dbf::WorkAreas& W() { return dbf::workareas(); }
// Used only after open_books has opened the alias.
dbf::WorkArea& area(const char* alias) { return *W().area(W().find_alias(alias)); }

// Non-string fields read as an empty string, so comparisons of keys never see a number or date.
std::string text(dbf::WorkArea& w, const char* f) {
  const Value v = common::field_value(w, f);
  return v.is_str() ? xb::rtrim_text(v.s()) : std::string();
}

// What the run does, named whole before anything is written.
struct ReassignIntent {
  // File names kept in the record, so a settling run reopens the same journal and balance file
  // even if the current period has changed.
  std::string period, journal, balances;
  struct Removed {
    // carry_out checks recno, key and amount against the live line before deleting it, so a
    // journal edited since planning stops the run.
    uint32_t recno = 0;
    std::string key;  // TIPO_COMP + COMPROBA + CODIGO of the line
    Cents amount = 0;
  };
  std::vector<Removed> removed;
  std::vector<VoucherLine> added;
  // One image per balance record holding the debits and credits to add and the latest date
  // touched, as plan sums them.
  std::vector<accounting::BalanceImage> changes;
  // Notes of a run cut short.
  std::optional<uint32_t> journal_before;
  // From the "A" note, written only after the appended voucher was committed; a settling run then
  // skips the append.
  bool journal_done = false;
  // The balance writes noted as before and after images; filled only when a "WE" note closed the
  // list, and then used in place of add_to_balances.
  std::vector<accounting::BalanceWrite> writes;
};

// The same path is written, read, appended to and finally removed, so its existence alone marks an
// unfinished run.
std::string record_path() {
  return xb::resolve_path(xb::alltrim_text(xb::get_var("G_CAMINO").s()) + "ZQREASIG.INT");
}

// The layout is a "ZQRAS1" header, a "P" line with the three names, an "N" line with the three
// counts, then "R", "V" and "B" lines in that order and "END"; carry_out's notes follow after
// "END". The result is write_record_file's.
bool write_intent(const std::string& path, const ReassignIntent& a) {
  std::string t = "ZQRAS1\nP ";
  for (const std::string* s : {&a.period, &a.journal, &a.balances}) put_text_word(t, *s);
  t += "\nN ";
  put_number(t, static_cast<int64_t>(a.removed.size()), ' ');
  put_number(t, static_cast<int64_t>(a.added.size()), ' ');
  put_number(t, static_cast<int64_t>(a.changes.size()), '\n');
  for (const auto& r : a.removed) {
    t += "R ";
    put_number(t, r.recno, ' ');
    put_text_word(t, r.key);
    put_number(t, r.amount, '\n');
  }
  for (const VoucherLine& v : a.added) {
    t += "V ";
    for (const std::string* s : {&v.code, &v.kind, &v.voucher, &v.number, &v.third, &v.detail, &v.doc_kind})
      put_text_word(t, *s);
    put_number(t, v.date, ' ');
    put_number(t, v.amount, '\n');
  }
  for (const auto& c : a.changes) {
    t += "B ";
    put_number(t, c.recno, ' ');
    put_number(t, c.debits, ' ');
    put_number(t, c.credits, ' ');
    put_number(t, c.last_date, '\n');
  }
  t += "END\n";
  return accounting::write_record_file(path, t);
}

// damaged is set true as soon as the file exists and false again only after a full parse, so a
// nullopt with damaged false means no record at all.
std::optional<ReassignIntent> read_intent(const std::string& path, bool& damaged) {
  damaged = false;
  if (!accounting::record_file_exists(path)) return std::nullopt;
  damaged = true;
  std::ifstream in(path, std::ios::binary);
  accounting::RecordReader w(in);
  ReassignIntent a;
  w.expect("ZQRAS1");
  w.expect("P");
  for (std::string* s : {&a.period, &a.journal, &a.balances}) *s = w.text();
  w.expect("N");
  const int64_t nr = w.number(), na = w.number(), nb = w.number();
  // Negative counts or counts above 10,000,000 reject the record before any loop runs.
  if (!w.ok() || nr < 0 || na < 0 || nb < 0 || nr > 10'000'000 || na > 10'000'000 || nb > 10'000'000)
    return std::nullopt;
  // The loops stop once the reader fails, and the "END" check below then rejects the record.
  for (int64_t k = 0; k < nr && w.ok(); ++k) {
    w.expect("R");
    ReassignIntent::Removed r;
    r.recno = static_cast<uint32_t>(w.number());
    r.key = w.text();
    r.amount = w.number();
    a.removed.push_back(r);
  }
  for (int64_t k = 0; k < na && w.ok(); ++k) {
    w.expect("V");
    VoucherLine v;
    for (std::string* s : {&v.code, &v.kind, &v.voucher, &v.number, &v.third, &v.detail, &v.doc_kind}) *s = w.text();
    v.date = static_cast<int32_t>(w.number());
    v.amount = w.number();
    a.added.push_back(v);
  }
  for (int64_t k = 0; k < nb && w.ok(); ++k) {
    w.expect("B");
    accounting::BalanceImage c;
    c.recno = static_cast<uint32_t>(w.number());
    c.debits = w.number();
    c.credits = w.number();
    c.last_date = static_cast<int32_t>(w.number());
    a.changes.push_back(c);
  }
  w.expect("END");
  if (!w.ok()) return std::nullopt;
  std::string line;
  std::vector<accounting::BalanceWrite> writes;
  // Only whole note lines count, so a line cut by a kill is passed over.
  while (std::getline(in, line)) {
    const accounting::NoteLine note = accounting::read_note_line(line);
    if (!note.whole) continue;
    const auto& n = note.numbers;
    // "A0" carries one number (the journal count), "A" none, and "W" eight: recno, debits, credits
    // and last date of the before image, then the same four of the after image. A "WE" note takes
    // every whole "W" note read before it.
    if (note.tag == "A0" && n.size() == 1) a.journal_before = static_cast<uint32_t>(n[0]);
    else if (note.tag == "A" && n.empty()) a.journal_done = true;
    else if (note.tag == "W" && n.size() == 8)
      writes.push_back({{static_cast<uint32_t>(n[0]), n[1], n[2], static_cast<int32_t>(n[3])},
                        {static_cast<uint32_t>(n[4]), n[5], n[6], static_cast<int32_t>(n[7])}});
    else if (note.tag == "WE" && n.empty()) a.writes = writes;
  }
  damaged = false;
  return a;
}

// Throws a DbfError, which told reports under the routine's name, leaving the record file in
// place.
[[noreturn]] void damaged(const std::string& what) {
  throw dbf::DbfError("La reasignación contable interrumpida no se puede terminar: " + what +
                      ".\nNo se reasigna nada; revise el diario del período.");
}

// Each field is right-trimmed and joined with "|"; for example TIPO_COMP "E", COMPROBA "12" and
// CODIGO "1.4.01" give "E|12|1.4.01".
std::string journal_key(dbf::WorkArea& j) { return text(j, "TIPO_COMP") + "|" + text(j, "COMPROBA") + "|" + text(j, "CODIGO"); }

void open_books(const std::string& journal, const std::string& balances) {
  // Any area already under the alias is closed first, so reopening after an earlier failure does
  // not stack areas; a failed open throws.
  auto open = [](const std::string& file, const char* alias, const std::vector<std::string>& bags,
                 const std::vector<std::string>& keys) {
    close_alias(alias);
    if (!open_table(file, alias, bags, keys)) throw dbf::DbfError("No se pudo abrir " + file);
  };
  open(journal, kJournal,
       {accounting::period_journal_index_path(1), accounting::period_journal_index_path(2)},
       {accounting::kJournalByCodeKey, accounting::journal_by_voucher_key()});
  // The balance file is opened on one key, STR(RECNO(),5,0), beside its index bag.
  open(balances, kBalances, {accounting::balance_index_path()}, {"STR(RECNO(),5,0)"});
}

void close_books() {
  // Called after told on success and failure alike.
  close_alias(kJournal);
  close_alias(kBalances);
}

// Stages 2 to 4: the lines taken out, the new ones in, the balances moved.
void carry_out(const ReassignIntent& a) {
  const std::string path = record_path();
  accounting::NoteAppender notes(path, "para anotar la reasignación");
  dbf::WorkArea& j = area(kJournal);
  {
    dbf::AreaSelect here(W(), j.number());
    // The whole journal file is locked while the old lines are deleted.
    if (!runner::LOCKF(true)) throw dbf::DbfError("No se pudo bloquear el diario del período");
    for (const auto& r : a.removed) {
      j.go_to(r.recno);
      // A record past the end or with another key means the journal was edited since planning, and
      // the run stops.
      if (j.eof() || journal_key(j) != r.key) damaged("una línea del diario cambió");
      // A line already deleted by an earlier, cut run is skipped, so the deletions can run again
      // harmlessly.
      if (j.deleted()) continue;
      if (accounting::to_cents(common::field_value(j, "MONTO").n()).value_or(0) != r.amount)
        damaged("el valor de una línea del diario cambió");
      j.delete_record();
    }
    j.commit();
  }
  // With "A" noted, the voucher is already in the committed journal and is not appended twice.
  if (!a.journal_done) {
    if (a.journal_before) {
      // A cut run may have appended part of the voucher; take_back_voucher gets the count recorded
      // before that append.
      take_back_voucher(a.added, *a.journal_before, kJournal);
    } else {
      std::string n = "A0 ";
      put_number(n, j.record_count(), ' ');
      // The count is noted before appending, so a kill during the append leaves the point to take
      // back to.
      notes.append(n + ";\n");
    }
    append_voucher(a.added, kJournal);
    j.commit();
    // Noted only after the commit, so "A" never claims an append that may be lost.
    notes.append("A ;\n");
  }
  dbf::WorkArea& b = area(kBalances);
  if (!a.writes.empty()) {
    // A cut run already noted its before and after images, and finish_balance_writes completes
    // them instead of adding the changes again.
    accounting::finish_balance_writes(b, a.writes, {});
  } else {
    accounting::add_to_balances(b, a.changes, [&notes](const std::vector<accounting::BalanceWrite>& writes) {
      // One append, closed by "WE": a run cut while noting leaves no part
      // of the list that a settling run would take for all of it.
      std::string all;
      for (const auto& w : writes) {
        std::string n = "W ";
        for (int64_t v : {static_cast<int64_t>(w.before.recno), w.before.debits, w.before.credits,
                          static_cast<int64_t>(w.before.last_date), static_cast<int64_t>(w.after.recno),
                          w.after.debits, w.after.credits, static_cast<int64_t>(w.after.last_date)})
          put_number(n, v, ' ');
        all += n + ";\n";
      }
      notes.append(all + "WE ;\n");
      // Flushed before add_to_balances goes on, so the notes reach the disk before the balance
      // records change.
      notes.sync();
    });
  }
  b.commit();
  // The last step; until it runs, the next reassignment first settles this one.
  accounting::remove_record_file(path);
}

// Only DbfError is caught and reported; any other exception passes to the caller.
bool told(const std::function<void()>& work, const char* routine) {
  try {
    work();
    return true;
  } catch (const dbf::DbfError& e) {
    common::report_failure(routine, std::string(e.what()));
  }
  return false;
}

// rfind(p, 0) == 0 is a prefix test; for example "1.4.01" matches "1.4".
bool starts_with_any(const std::string& s, std::initializer_list<const char*> prefixes) {
  for (const char* p : prefixes)
    if (s.rfind(p, 0) == 0) return true;
  return false;
}

struct Warehouse {
  // group is the account group used as a counter account, kept untrimmed; kind is the trimmed
  // TIPO_BD, such as "PP" or "MP".
  std::string group, kind;
};

std::map<std::string, Warehouse> read_warehouses() {
  std::map<std::string, Warehouse> out;
  const std::string path = dbf::resolve_file(warehouses_path(), ".dbf");
  // No warehouse file gives an empty map, so every counter account from warehouses is then empty.
  if (!std::filesystem::exists(path)) return out;
  auto t = dbf::Table::open(path, true, true);
  std::string image;
  for (uint32_t r = 1, n = t->refresh_count(); r <= n; ++r) {
    // Unreadable records and records marked deleted with '*' are skipped.
    if (!t->read_record(r, image) || image[0] == '*') continue;
    const dbf::Header& h = t->header();
    // emplace keeps the first record of a repeated trimmed CODBOD.
    out.emplace(xb::alltrim_text(dbf::field_text(h, image.data(), "CODBOD")),
                Warehouse{dbf::field_text(h, image.data(), "GRUPO"), xb::alltrim_text(dbf::field_text(h, image.data(), "TIPO_BD"))});
  }
  return out;
}

std::map<std::string, std::string> read_accounts() {
  std::map<std::string, std::string> out;
  auto t = dbf::Table::open(dbf::resolve_file(item_master_path(), ".dbf"), true, true);
  std::string image;
  for (uint32_t r = 1, n = t->refresh_count(); r <= n; ++r) {
    if (!t->read_record(r, image) || image[0] == '*') continue;
    const std::string code = item_key(dbf::field_text(t->header(), image.data(), "NO_PARTE"));
    // For an item key that repeats, the first record's CODIGO is kept, untrimmed.
    if (!out.count(code)) out[code] = dbf::field_text(t->header(), image.data(), "CODIGO");
  }
  return out;
}

// One line of a document side as the reassignment reads it.
struct SideLine {
  std::string kind, number, account, third, warehouse;
  Cents cost = 0;
  int32_t date = 0;
  // Also set only for exits whose recorded cost is 0, in side_lines.
  bool standard = false;  // production: a standard cost stood in for 0
};

struct Side {
  // kind, number, third and date come from the first line of the side that plan sees.
  std::string kind, number, third;
  int32_t date = 0;
  std::vector<std::pair<std::string, Cents>> accounts;  // in order of first appearance
  std::string counter;
  Cents standard = 0;  // production: the standard costs used
};

// The journal is read through a second, read-only area with its own temporary index; nothing is
// written here. A DbfError for an account missing from the plan of accounts aborts before any
// record is written.
ReassignIntent plan(Reassignment which, const std::vector<SideLine>& lines,
                    const std::map<std::string, Warehouse>& warehouses, ReassignmentRun& out) {
  ReassignIntent a;
  // An empty G_PERIODO counts as period "01", the same default side_lines uses.
  a.period = xb::var_text("G_PERIODO").empty() ? "01" : xb::var_text("G_PERIODO");
  a.journal = accounting::period_journal_path();
  a.balances = accounting::balance_file_path();
  // The sides, in order of first appearance.
  std::vector<Side> sides;
  // Lines are grouped by kind and number, and costs summed per account; for example, costs 500 and
  // 300 on 1.4.01 and 200 on 1.4.02 give accounts [(1.4.01, 800), (1.4.02, 200)].
  for (const SideLine& l : lines) {
    auto it = std::find_if(sides.begin(), sides.end(), [&](const Side& s) { return s.kind == l.kind && s.number == l.number; });
    if (it == sides.end()) {
      sides.push_back({l.kind, l.number, l.third, l.date, {}, {}, 0});
      it = sides.end() - 1;
    }
    auto acc = std::find_if(it->accounts.begin(), it->accounts.end(), [&](const auto& p) { return p.first == l.account; });
    if (acc == it->accounts.end()) it->accounts.emplace_back(l.account, l.cost);
    else acc->second += l.cost;
    if (l.standard) it->standard += l.cost;
  }
  // The counter-accounts.
  std::string in_counter, out_counter;
  if (which == Reassignment::Production) {
    // The first record of ZQWOR10 gives the counters, and the first "PP" and "MP" warehouses below
    // override them when present.
    common::OpenedTable settings(common::company_table("ZQWOR10", "ZQWOR10.DBF"), "WOR10RA");
    if (settings.ok()) {
      settings.area().go_top();
      if (!settings.area().eof()) {
        in_counter = text(settings.area(), "CTA_ENT");
        out_counter = text(settings.area(), "CTA_SAL");
      }
    }
    // The first warehouse of each kind, in code order.
    bool pp = false, mp = false;
    // The map iterates in code order, so the lowest code of each kind wins.
    for (const auto& [code, w] : warehouses) {
      if (w.kind == "PP" && !pp) in_counter = w.group, pp = true;
      if (w.kind == "MP" && !mp) out_counter = w.group, mp = true;
    }
  }
  for (Side& s : sides) {
    if (which == Reassignment::Transfers) {
      // A transfer side takes the group of the warehouse on the first line with the same number
      // and the opposite kind letter; no such line or warehouse leaves it empty, and the counter
      // line is then skipped.
      const char other = s.kind[0] == 'E' ? 'S' : 'E';
      for (const SideLine& l : lines)
        if (l.number == s.number && l.kind[0] == other) {
          const auto w = warehouses.find(l.warehouse);
          s.counter = w == warehouses.end() ? std::string() : w->second.group;
          break;
        }
    } else {
      s.counter = s.kind[0] == 'E' ? in_counter : out_counter;
    }
  }
  // The journal lines they replace, found by document kind, number and
  // account (Tracon1x's key), and each side's voucher checked to stay
  // balanced.
  const std::string bag =
      xb::resolve_path(xb::alltrim_text(xb::get_var("G_CAMINO").s()) + xb::var_text("USER") + "Tracon1x.cdx");
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(bag).parent_path(), ec);
  std::filesystem::remove(bag, ec);
  // Opened in a new area, read-only, under TRACON1X, so the journal opened by open_books keeps its
  // own orders.
  W().select(0);
  dbf::OpenOptions o;
  o.new_area = true;
  o.read_only = true;
  dbf::WorkArea& j = W().open(dbf::resolve_file(a.journal, ".dbf"), "TRACON1X", o);
  struct Closing {
    dbf::WorkArea& j;
    std::string bag;
    // Runs on every exit from plan, a throw included, closing the area and deleting the bag.
    ~Closing() {
      W().close(j.number());
      std::error_code e;
      std::filesystem::remove(bag, e);
    }
  } closing{j, bag};
  j.order_create(bag, "TRACON1X", "UPPER(TIPO)+NUMERO+CODIGO", "", false);
  auto lines_of = [&](const std::string& prefix) {
    std::vector<uint32_t> out_lines;
    // A soft seek to the prefix, then records are collected while their key still starts with it;
    // deleted ones are left out. Keys use untrimmed field values, as the index does.
    for (bool f = j.seek(Value::str(prefix), false); f && !j.eof(); j.skip(1)) {
      const std::string key = xb::upper_text(common::field_value(j, "TIPO").s()) + common::field_value(j, "NUMERO").s() +
                              common::field_value(j, "CODIGO").s();
      if (key.compare(0, prefix.size(), prefix) != 0) break;
      if (!j.deleted()) out_lines.push_back(j.recno());
    }
    return out_lines;
  };
  std::set<uint32_t> taken;
  for (const Side& s : sides) {
    // Kind padded to two and upper-cased, number to eight; for example "e" and "12" give "E 12
    // ".
    const std::string doc = xb::upper_text(xb::padr_text(s.kind, 2)) + xb::padr_text(s.number, 8);
    // Entries debit the item accounts and credit the counter, exits the reverse; an exit with 800
    // and 200 gives -800, -200 and a counter line of +1000.
    const int sign = s.kind[0] == 'E' ? 1 : -1;
    std::vector<std::pair<std::string, Cents>> lines_in;  // account, amount
    Cents side_total = 0;
    for (const auto& [account, total] : s.accounts) {
      lines_in.emplace_back(account, sign * total);
      side_total += total;
    }
    lines_in.emplace_back(s.counter, -sign * side_total);
    std::vector<ReassignIntent::Removed> removed;
    std::string detail;
    // voucher_sum starts as the sum of the document's live lines; each replaced line is taken off
    // and each new line added. With old lines -700, -200 and +900, replacing all three with -800,
    // -200 and +1000 gives 0. If the old +900 sits on another account, it stays, the new counter
    // is added, and the sum is 900, so the side is listed.
    Cents voucher_sum = 0;
    for (uint32_t r : lines_of(doc)) {
      j.go_to(r);
      voucher_sum += accounting::to_cents(common::field_value(j, "MONTO").n()).value_or(0);
    }
    std::vector<VoucherLine> added;
    for (const auto& [account, amount] : lines_in) {
      if (account.empty()) continue;
      std::optional<uint32_t> old;
      // Each old line is replaced once, also when a side's counter line
      // is on its own item account.
      for (uint32_t r : lines_of(doc + xb::padr_text(account, 20)))
        if (!taken.count(r) && std::none_of(removed.begin(), removed.end(), [r](const auto& x) { return x.recno == r; })) {
          old = r;
          break;
        }
      // A new line keeps the detail of the line it replaces; the side's first such detail goes to
      // its lines that replace none.
      std::string line_detail = detail;
      if (old) {
        j.go_to(*old);
        const Cents was = accounting::to_cents(common::field_value(j, "MONTO").n()).value_or(0);
        removed.push_back({*old, journal_key(j), was});
        line_detail = text(j, "DETALLE");
        if (detail.empty()) detail = line_detail;
        voucher_sum -= was;
      }
      added.push_back({account, s.kind, s.number, s.date, s.number, s.third, line_detail, amount, ""});
      voucher_sum += amount;
    }
    for (VoucherLine& v : added)
      if (v.detail.empty()) v.detail = detail;
    if (voucher_sum != 0) {
      out.unbalanced.push_back(s.kind + " " + s.number);
      continue;
    }
    // Lines are marked taken only for sides that balance, so a listed side reserves nothing.
    for (const auto& r : removed) taken.insert(r.recno);
    a.removed.insert(a.removed.end(), removed.begin(), removed.end());
    a.added.insert(a.added.end(), added.begin(), added.end());
    if (which == Reassignment::Production && s.standard != 0) {
      // Standard costs get a pair of "NC" lines that net to zero: the work-in-progress counter
      // credited and the raw-material counter debited by the standard total.
      a.added.push_back({in_counter, "NC", s.number, s.date, s.number, "00000", detail, -s.standard, ""});
      a.added.push_back({out_counter, "NC", s.number, s.date, s.number, "00000", detail, s.standard, ""});
    }
  }
  // The balance records the differences move: the account's and every
  // level's above it.
  accounting::AccountLevels levels(area(kBalances).record_count());
  std::map<uint32_t, accounting::BalanceImage> changes;
  // Each amount moves every record in the account's chain, meaning its own and every level above;
  // positive amounts add to debits, negative ones to credits as positive sums.
  auto move = [&](const std::string& account, Cents amount, int32_t day) {
    const auto& chain = levels.chain(account);
    if (!chain.missing.empty()) throw dbf::DbfError("La cuenta " + chain.missing + " no está en el plan de cuentas");
    for (uint32_t r : chain.records) {
      auto& c = changes[r];
      c.recno = r;
      if (amount > 0) c.debits += amount;
      else c.credits -= amount;
      c.last_date = std::max(c.last_date, day);
    }
  };
  // Removing a line reverses its sums; for example, replacing -700 with -800 on 1.4.01 leaves each
  // chain record with credits of -700 + 800 = +100.
  for (const auto& r : a.removed) {
    j.go_to(r.recno);
    const Value d = common::field_value(j, "FECHA_COM");
    const std::string account = text(j, "CODIGO");
    // Taking a line out moves its sums back.
    const auto& chain = levels.chain(account);
    if (!chain.missing.empty()) throw dbf::DbfError("La cuenta " + chain.missing + " no está en el plan de cuentas");
    for (uint32_t rec : chain.records) {
      auto& c = changes[rec];
      c.recno = rec;
      if (r.amount > 0) c.debits -= r.amount;
      else c.credits += r.amount;
      // FECHA_COM is read from the old line through the TRACON1X area still open; a non-date
      // counts as 0.
      c.last_date = std::max(c.last_date, d.is_date() ? d.d() : 0);
    }
  }
  for (const VoucherLine& v : a.added) move(v.code, v.amount, v.date);
  // Records whose debits and credits both net to zero are dropped, even when their date would have
  // changed.
  for (const auto& [r, c] : changes)
    if (c.debits != 0 || c.credits != 0) a.changes.push_back(c);
  return a;
}

// The lines of the period that the reassignment takes.
std::vector<SideLine> side_lines(Reassignment which, const std::map<std::string, std::string>& accounts) {
  std::vector<SideLine> out;
  const std::string period = xb::var_text("G_PERIODO").empty() ? "01" : xb::var_text("G_PERIODO");
  const std::string path = dbf::resolve_file(movements_path(period), ".dbf");
  if (!std::filesystem::exists(path)) return out;
  auto t = dbf::Table::open(path, true, true);
  const dbf::Header& h = t->header();
  std::string image;
  for (uint32_t r = 1, n = t->refresh_count(); r <= n; ++r) {
    if (!t->read_record(r, image) || image[0] == '*') continue;
    const Movement m = movement_of(*t, image, r);
    const auto acc = accounts.find(m.item);
    if (acc == accounts.end()) continue;
    const std::string account = xb::alltrim_text(acc->second);
    const std::string kind = xb::upper_text(m.kind);
    if (kind.empty() || (kind[0] != 'E' && kind[0] != 'S')) continue;
    const bool accounted = dbf::decode_field(h.fields[static_cast<size_t>(h.field_index("LCONTB"))], image.data(), nullptr).l();
    // account keeps the untrimmed CODIGO, while the prefix tests use the trimmed one.
    SideLine l{kind, m.number, acc->second, dbf::field_text(h, image.data(), "PROV_CLI"), m.warehouse,
               accounting::to_cents(m.cost).value_or(0), m.date, false};
    if (which == Reassignment::Transfers) {
      // Transfers take only movements that are transfers, carry no prod_fin, have an account under
      // 1.4, 6.1 or 7.1 and are already accounted (LCONTB).
      if (!starts_with_any(account, {"1.4", "6.1", "7.1"}) || !m.transfer || !m.prod_fin.empty()) continue;
      if (!accounted) continue;
    } else {
      if (m.prod_fin.find("PR") == std::string::npos ||
          !starts_with_any(account, {"1.4", "6.1", "7.1", "7.2", "7.3", "7.4", "7.5", "7.6", "7.7", "7.8", "7.9"}))
        continue;
      // An exit with no cost but a positive standard cost is costed at the standard and flagged,
      // so plan adds the "NC" pair for it.
      if (kind[0] == 'S' && m.cost == 0 && m.csti_prd > 0) {
        l.cost = accounting::to_cents(m.csti_prd).value_or(0);
        l.standard = true;
      }
    }
    out.push_back(l);
  }
  return out;
}

}  // namespace

bool settle_dead_reassignment() {
  const std::string path = record_path();
  // No record means nothing to settle, and true.
  if (!accounting::record_file_exists(path)) return true;
  bool broken = false;
  const auto a = read_intent(path, broken);
  // A damaged or unreadable record is reported and not acted on; the file stays for someone to
  // look at.
  if (broken || !a) {
    common::report_failure("OTROSAUDINV", "El registro de una reasignación contable interrumpida (" + path +
                                              ") está dañado.\nNo se reasigna nada; revise el diario del período.",
                           xb::EG_READ);
    return false;
  }
  const bool done = told(
      [&] {
        // Uses the names saved in the record, not the current period's.
        open_books(a->journal, a->balances);
        carry_out(*a);
      },
      "OTROSAUDINV");
  // Runs whether carry_out succeeded or threw.
  close_books();
  if (done) kit::msg_alert("La reasignación contable que había quedado interrumpida se terminó.", kTitle);
  return done;
}

ReassignmentRun reassign_costs(Reassignment which, bool ask) {
  ReassignmentRun out;
  // A run left unfinished that cannot be settled blocks a new one; done stays false.
  if (!settle_dead_reassignment()) return out;
  const std::vector<SideLine> lines = side_lines(which, read_accounts());
  if (lines.empty()) {
    // No lines counts as done, with nothing replaced or added.
    out.done = true;
    return out;
  }
  if (ask) {
    const char* question = which == Reassignment::Transfers
                               ? "Reasignar Costos a Contabilidad por Transferencias de Inventario"
                               : "Reasignar Costos a Contabilidad por Transacciones de Producción";
    // Any answer but 1 is a refusal, and the run still counts as done.
    if (common::ZQSINO(question) != 1) {
      out.done = true;
      return out;
    }
  }
  if (!W().find_alias("MAESTRO")) common::ZQABRE();
  ReassignIntent a;
  const bool done = told(
      [&] {
        open_books(accounting::period_journal_path(), accounting::balance_file_path());
        a = plan(which, lines, read_warehouses(), out);
        // With nothing to remove or add, no record is written; unbalanced sides remain in out.
        if (a.removed.empty() && a.added.empty()) return;
        // The record is written before the first change, so a kill from here on leaves something
        // to settle.
        if (!write_intent(record_path(), a))
          throw dbf::DbfError("No se pudo escribir el registro de la reasignación " + record_path());
        carry_out(a);
      },
      which == Reassignment::Transfers ? "AUDITRANSF" : "AUDSOLOPRD");
  close_books();
  if (!done) return out;
  out.done = true;
  out.replaced = a.removed.size();
  out.added = a.added.size();
  return out;
}

namespace {

void tell(const ReassignmentRun& r) {
  // Speaks only for a finished run that left sides out.
  if (!r.done || r.unbalanced.empty()) return;
  std::string list;
  for (const auto& d : r.unbalanced) list += "\n" + d;
  kit::msg_alert("Estos documentos no se reasignaron: su asiento dejaría de cuadrar (su contrapartida está en otra "
                 "cuenta):" + list,
                 kTitle);
}

}  // namespace

void AUDITRANSF() { tell(reassign_costs(Reassignment::Transfers)); }
void AUDSOLOPRD() { tell(reassign_costs(Reassignment::Production)); }

void OTROSAUDINV() {
  if (!ui::may_run("OTROSAUDINV")) return;
  // AUDSOLOPRD runs even when AUDITRANSF failed, since each one reports its own failure.
  AUDITRANSF();
  AUDSOLOPRD();
  common::ZQABRE();
}

void register_cost_reassignment_functions() {
  xb::register_functions({
      {"OTROSAUDINV", [](xb::Args&) { return OTROSAUDINV(), Value(); }},
      {"AUDITRANSF", [](xb::Args&) { return ui::may_run("OTROSAUDINV") ? (AUDITRANSF(), Value()) : Value(); }},
      {"AUDSOLOPRD", [](xb::Args&) { return ui::may_run("OTROSAUDINV") ? (AUDSOLOPRD(), Value()) : Value(); }},
  });
}

}  // namespace inventory
