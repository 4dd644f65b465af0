#include "accounting/posting.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "accounting/account_levels.h"
#include "accounting/balance_update.h"
#include "accounting/cents.h"
#include "accounting/journal_line.h"
#include "accounting/left_behind.h"
#include "accounting/opening_purge.h"
#include "accounting/pending_guard.h"
#include "accounting/posting_intent.h"
#include "accounting/posting_picker.h"
#include "accounting/voucher_gate.h"
#include "accounting/voucher_save.h"
#include "common/company_table.h"
#include "common/core_tables.h"
#include "common/failure_report.h"
#include "common/messages.h"
#include "common/variables.h"
#include "dbf/engine_error.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "runner/dbuse.h"
#include "runner/net.h"
#include "runner/script_runner.h"
#include "ui/option_rights.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace accounting {

namespace {

using xb::Value;

constexpr const char* kPending = "PENDIENTE";
constexpr const char* kJournal = "TRACON";
constexpr const char* kBalances = "DAACON";
constexpr const char* kTitle = "Atención.....";

dbf::WorkAreas& W() { return dbf::workareas(); }

dbf::WorkArea& area(const char* alias) { return *W().area(W().find_alias(alias)); }
void select(const char* alias) { W().select(W().find_alias(alias)); }

void close_alias(const char* alias) {
  if (const int n = W().find_alias(alias)) W().close(n);
}

// The run's open tables, held while a hook or the picker runs: whatever
// they do, the pending journal, the journal and the balances stay open
// under the run (a close is refused with a runtime error).
class RunTablesHeld {
 public:
  RunTablesHeld() {
    for (const char* alias : {kPending, kJournal, kBalances})
      if (dbf::WorkArea* a = W().area_with_alias(alias)) holds_.push_back(std::make_unique<dbf::AreaHold>(*a, "ZQCON43"));
  }

 private:
  std::vector<std::unique_ptr<dbf::AreaHold>> holds_;
};

// Runs an installation hook afresh (its cached lines dropped first).
void run_hook(const char* name) {
  const RunTablesHeld held;
  common::assign_or_publish("VZQI", Value());
  runner::EJECUTAR(name);
}

bool open_table(const std::string& file, const char* alias, std::vector<Value> bags, std::vector<Value> keys,
                bool shared) {
  close_alias(alias);
  W().select(0);
  runner::DbUseArgs a;
  a.file = file;
  a.alias = alias;
  a.bags = Value::array(std::move(bags));
  a.keys = Value::array(std::move(keys));
  a.quick = true;
  a.structure = journal_structure();
  a.shared = shared;
  return runner::DBUSE(a);
}

// The balance file is opened without its index: its key is the record
// number, which an update never changes, and posting never appends to it.
bool open_balances(const std::string& file) {
  close_alias(kBalances);
  W().select(0);
  runner::DbUseArgs a;
  a.file = file;
  a.alias = kBalances;
  a.quick = true;
  return runner::DBUSE(a);
}

int number_var(const char* name) {
  const Value v = xb::get_var(name);
  return v.is_num() ? static_cast<int>(v.n()) : 0;
}

void set_opening_flag(bool on) {
  const Value o = xb::get_var("OAP99");
  if (o.is_object()) xb::eval(on ? "OAP99:lEsCierrEjr := .T." : "OAP99:lEsCierrEjr := .F.");
}

// The pending fields each posted line is looked at by, found once for a
// batch (-1: the table lacks it, and it reads as empty).
struct LineFields {
  explicit LineFields(const dbf::WorkArea& p)
      : tipo_comp(p.field_index("TIPO_COMP")),
        comproba(p.field_index("COMPROBA")),
        tipo(p.field_index("TIPO")),
        numero(p.field_index("NUMERO")),
        tf(p.field_index("TF")),
        aplica(p.field_index("APLICA")) {}
  int tipo_comp, comproba, tipo, numero, tf, aplica;
};

// The opening voucher: "ININICIO" in the voucher and document keys, TF "00".
bool opening_line(dbf::WorkArea& p, const LineFields& f) {
  auto text = [&](int field) { return common::field_value(p, field).s(); };
  // TF first: it rules out nearly every line at the cost of one field.
  return text(f.tf) == "00" && (text(f.tipo_comp) + text(f.comproba)).find("ININICIO") != std::string::npos &&
         (text(f.tipo) + text(f.numero)).find("ININICIO") != std::string::npos;
}

// The payments applied to each document (TIPO+NUMERO) in ZQTRAABF, for
// the hooks: the table is read once, at the first voucher that needs a
// total, and closed again.
class PaymentTotals {
 public:
  double of(const std::string& key) {
    if (!loaded_) load();
    const auto it = totals_.find(key);
    return it == totals_.end() ? 0.0 : static_cast<double>(it->second) / 100.0;
  }

 private:
  void load() {
    loaded_ = true;
    const std::string file = common::company_table("ZQTRAABF", "ZQTRAABF.DBF");
    if (!std::filesystem::exists(dbf::resolve_file(file, ".dbf"))) return;
    runner::NetUseOptions o;
    o.no_cancel = true;
    const int previous = W().selected();
    W().select(0);
    if (runner::NETUSE(file, "TRABONFAC", o)) {
      dbf::WorkArea& t = *W().current();
      const int tipo = t.field_index("TIPO"), numero = t.field_index("NUMERO"), pago = t.field_index("VALOR_PAGO");
      for (t.go_top(); !t.eof(); t.skip(1)) {
        if (t.deleted()) continue;
        const std::string key = (tipo < 0 ? "" : t.get(tipo).s()) + (numero < 0 ? "" : t.get(numero).s());
        Cents& total = totals_[key];
        if (const auto c = to_cents(pago < 0 ? Value() : t.get(pago))) total = add_cents(total, *c).value_or(total);
      }
      W().close(t.number());
    }
    W().select(previous);
  }

  bool loaded_ = false;
  std::unordered_map<std::string, Cents> totals_;
};

// What one run carries from batch to batch.
struct RunState {
  std::string marker;      // the intent record's path (posting_intent.h)
  IntentPeriod where;      // the period the run posts into and its files
  bool opening = false;    // an opening line was posted in this run
  size_t finished = 0;     // vouchers of an interrupted run it finished
  size_t posted = 0;       // vouchers this run posted
  std::vector<LeftBehind> left;
  PaymentTotals payments;
};

// The open period and its files, as a batch's intent record keeps them.
IntentPeriod open_period() {
  IntentPeriod p;
  p.period = current_period();
  p.journal = period_journal_path();
  p.journal_by_code = period_journal_index_path(1);
  p.journal_by_voucher = period_journal_index_path(2);
  p.balances = balance_file_path();
  return p;
}

// Opens the journal and the balance file of `where` under TRACON and
// DAACON, the journal in its voucher order.
[[nodiscard]] bool open_period_files(const IntentPeriod& where) {
  close_alias(kJournal);
  W().select(0);
  const bool opened =
      open_balances(where.balances) &&
      open_table(where.journal, kJournal, {Value::str(where.journal_by_code), Value::str(where.journal_by_voucher)},
                 {Value::str(kJournalByCodeKey), Value::str(journal_by_voucher_key())}, true);
  if (opened) area(kJournal).set_order(2);
  return opened;
}

// Vouchers checked and waiting to be written together: one intent record,
// one write per balance record they change. A larger batch writes each
// balance record and each journal index page fewer times; the journal's
// file lock is held while a batch's lines are appended.
constexpr size_t kBatchVouchers = 5000;

struct Batch {
  std::vector<IntentLine> lines;
  std::unordered_map<uint32_t, BalanceImage> changes;  // by record number
  std::set<std::string> keys;
};

// Adds a checked voucher's amounts to the batch's balance changes; false
// (the batch unchanged) when a sum, with what its record holds now, would
// pass kMaxCents. The voucher's changes are staged apart and merged only
// when every sum fits.
bool add_to_changes(const VoucherCheck& v, std::unordered_map<uint32_t, BalanceImage>& batch_changes) {
  // A voucher touches a few records: a short list is searched faster than
  // a tree is built.
  std::vector<BalanceImage> staged;
  for (const auto& l : v.lines) {
    if (!l.to_journal) continue;
    for (uint32_t r : l.balances) {
      auto it = std::find_if(staged.begin(), staged.end(), [r](const BalanceImage& i) { return i.recno == r; });
      if (it == staged.end()) {
        const auto in_batch = batch_changes.find(r);
        it = staged.insert(staged.end(), in_batch != batch_changes.end() ? in_batch->second : BalanceImage{r, 0, 0, 0});
      }
      BalanceImage& change = *it;
      const auto sum = l.amount > 0 ? add_cents(change.debits, l.amount) : add_cents(change.credits, -l.amount);
      if (!sum) return false;
      (l.amount > 0 ? change.debits : change.credits) = *sum;
      change.last_date = l.date;
    }
  }
  dbf::WorkArea& b = area(kBalances);
  for (const auto& change : staged) {
    b.go_to(change.recno);
    const auto d = to_cents(common::field_value(b, "DEBITOS"));
    const auto c = to_cents(common::field_value(b, "CREDITOS"));
    if (!d || !c || !add_cents(*d, change.debits) || !add_cents(*c, change.credits)) return false;
  }
  for (const auto& change : staged) batch_changes[change.recno] = change;
  return true;
}

// The journal field each pending field goes to: the one of the same name,
// as a whole-record copy between the two tables makes it.
std::vector<std::pair<int, int>> same_named_fields(dbf::WorkArea& from, dbf::WorkArea& to) {
  std::vector<std::pair<int, int>> pairs;
  for (size_t i = 0; i < from.fields().size(); ++i)
    if (const int t = to.field_index(from.fields()[i].name); t >= 0) pairs.emplace_back(static_cast<int>(i), t);
  return pairs;
}

// The journal's file lock, taken once for the lines of a batch's vouchers
// instead of an append lock and a record lock for each line; released (the
// lines written, all at once: the engine holds a file-locked table's
// appends back until the unlock) before a sub-ledger hook and on leaving.
// A run killed meanwhile leaves the journal with none, some or all of the
// batch's lines; the next run completes each voucher from the intent
// record. The holder releases it: the release writes the lines, and a
// failed write must reach the caller; only an error already leaving lets
// the destructor do it.
class VoucherLock {
 public:
  explicit VoucherLock(dbf::WorkArea& journal) : journal_(journal), exceptions_(std::uncaught_exceptions()) {}
  ~VoucherLock() {
    if (std::uncaught_exceptions() <= exceptions_) return;
    try {
      release();
    } catch (...) {
      // The error that is leaving matters more.
    }
  }
  VoucherLock(const VoucherLock&) = delete;
  VoucherLock& operator=(const VoucherLock&) = delete;

  // False when the user cancelled the wait for the lock.
  bool hold() {
    if (held_) return true;
    dbf::AreaSelect here(W(), journal_.number());
    if (!runner::LOCKF()) return false;
    held_ = true;
    return true;
  }
  void release() {
    if (!held_) return;
    held_ = false;
    journal_.unlock_all();
  }

 private:
  dbf::WorkArea& journal_;
  int exceptions_;
  bool held_ = false;
};

// Stage 3 of the intent (posting_intent.h): the batch's changes, noted
// before any is written; or, after an interruption, what its note (whole)
// says is missing. Records noted one by one by an older version get their
// noted sums, the others their change.
void settle_balances(const PostingIntent& intent, dbf::WorkArea& b, const std::string& marker) {
  if (!intent.writes.empty()) {
    finish_balance_writes(b, intent.writes, intent.settled);
    return;
  }
  std::map<uint32_t, BalanceImage> noted;
  for (const auto& img : intent.written) noted[img.recno] = img;
  std::vector<BalanceImage> images, changes;
  for (const auto& [r, img] : noted) images.push_back(img);
  for (const auto& change : intent.balances)
    if (!noted.count(change.recno)) changes.push_back(change);
  write_balance_images(b, images);
  IntentNotes notes(marker);
  add_to_balances(b, changes, [&notes](const std::vector<BalanceWrite>& writes) { notes.note_writes(writes); });
}

// Stages 2 to 5 of the intent (posting_intent.h) for the lines not `done`.
// False when an append was cancelled: the intent record stays for the next
// run.
[[nodiscard]] bool carry_out(const PostingIntent& intent, const std::vector<bool>& done, RunState& run) {
  dbf::WorkArea& p = area(kPending);
  dbf::WorkArea& j = area(kJournal);
  const auto copy = same_named_fields(p, j);
  const LineFields fields(p);
  std::string key;
  {
    VoucherLock lock(j);
    for (size_t i = 0; i < intent.lines.size(); ++i) {
      if (done[i]) continue;
      const IntentLine& l = intent.lines[i];
      W().select(p.number());
      p.go_to(l.recno);
      if (opening_line(p, fields)) run.opening = true;
      const std::string aplica = common::field_value(p, fields.aplica).s();
      if ((aplica == "B" || aplica == "C" || aplica == "P")) {
        if (l.key != key) {
          key = l.key;
          common::assign_or_publish("XCOMPROBA", Value::str(key));
          common::assign_or_publish("NTOTABON", Value::num(run.payments.of(key), 18, 2));
          select(kPending);
          p.go_to(l.recno);
        }
        // The hook runs as any other program would, the journal not held.
        lock.release();
        run_hook("ZQintei");
        select(kPending);
        p.go_to(l.recno);
      }
      if (!l.to_journal) continue;
      if (!lock.hold() || !j.append_blank(false)) {
        lock.release();
        return false;
      }
      for (const auto& [from, to] : copy) j.put_from(to, p, from);
      j.flush_record();
    }
    lock.release();
  }
  // The lines reach the disk before the record that would add them again.
  j.commit();
  dbf::WorkArea& b = area(kBalances);
  select(kBalances);
  settle_balances(intent, b, run.marker);
  // Under SET EXCLUSIVE the balance file is held in memory too: it reaches
  // the file before the record of the batch goes.
  b.commit();
  select(kPending);
  // The pending journal is open exclusively: its marks are held in memory
  // until it commits, which must come before the record of the batch goes,
  // or a run killed in between would post these lines again.
  for (const auto& l : intent.lines) {
    p.go_to(l.recno);
    if (!p.deleted()) p.delete_record();
  }
  p.commit();
  remove_intent(run.marker);
  return true;
}

// The journal lines of the key already in the period journal.
size_t journal_count(const std::string& key) {
  dbf::WorkArea& j = area(kJournal);
  dbf::AreaSelect here(W(), j.number());
  size_t n = 0;
  if (!j.seek(Value::str(key), false)) return 0;
  for (; !j.eof(); j.skip(1)) {
    if (common::field_value(j, "TIPO_COMP").s() + common::field_value(j, "COMPROBA").s() != key) break;
    if (!j.deleted()) ++n;
  }
  return n;
}

bool journal_has(const std::string& key) {
  dbf::WorkArea& j = area(kJournal);
  dbf::AreaSelect here(W(), j.number());
  return j.seek(Value::str(key), false);
}

// Completes the batch an interrupted run left half posted, with the
// period's files open. False when the record cannot be honoured: then
// nothing more may be posted or packed.
[[nodiscard]] bool finish_interrupted(const PostingIntent* intent, RunState& run) {
  dbf::WorkArea& p = area(kPending);
  select(kPending);
  for (const auto& l : intent->lines) {
    bool same = l.recno >= 1 && l.recno <= p.record_count();
    if (same) {
      p.go_to(l.recno);
      const auto amount = to_cents(common::field_value(p, "MONTO"));
      same = common::field_value(p, "TIPO_COMP").s() + common::field_value(p, "COMPROBA").s() == l.key &&
             xb::rtrim_text(common::field_value(p, "CODIGO").s()) == l.code && amount && *amount == l.amount;
    }
    if (!same) {
      common::report_failure("ZQCON43", "Las líneas pendientes del asiento " + l.key +
                                            " cambiaron después de una interrupción.\nNo se contabiliza nada; "
                                            "revise el diario.",
                             xb::EG_READ);
      return false;
    }
  }
  // Of each voucher the journal already holds its first lines.
  std::map<std::string, size_t> in_journal, seen;
  std::vector<bool> done(intent->lines.size(), false);
  for (size_t i = 0; i < intent->lines.size(); ++i) {
    const IntentLine& l = intent->lines[i];
    if (!in_journal.count(l.key)) in_journal[l.key] = journal_count(l.key);
    done[i] = seen[l.key] < in_journal[l.key];
    if (l.to_journal && done[i]) ++seen[l.key];
  }
  if (!carry_out(*intent, done, run)) return false;
  // Every voucher of the batch was half archived: its lines, its balances
  // or its pending marks were still to be written.
  run.finished = in_journal.size();
  const std::string count = std::to_string(run.finished) + (run.finished == 1 ? " asiento" : " asientos");
  const std::string period = intent->where.period.empty() ? "" : " del período " + intent->where.period;
  kit::msg_alert("Una contabilización interrumpida había dejado " + count + period +
                     " a medio archivar. Se terminó de archivar.",
                 kTitle);
  return true;
}

// Finishes an interrupted run's batch in the period it was posting into,
// whatever period is open now. False when it cannot be (said to the user).
[[nodiscard]] bool finish_in_its_period(RunState& run) {
  bool damaged = false;
  const auto intent = read_intent(run.marker, damaged);
  if (damaged) {
    common::report_failure("ZQCON43", "El registro de contabilización interrumpida (" + run.marker +
                                          ") está dañado.\nNo se contabiliza nada; revise el diario.",
                           xb::EG_READ);
    return false;
  }
  if (!intent) return true;
  // A record written before the period was kept finishes in the open one.
  const IntentPeriod where = intent->where.journal.empty() ? open_period() : intent->where;
  bool finished = false;
  if (open_period_files(where)) {
    const common::StatusText status("Contabilizando");
    finished = finish_interrupted(&*intent, run);
  }
  close_alias(kJournal);
  close_alias(kBalances);
  return finished;
}

// What a run did, as its last message tells it.
std::string run_counts(const RunState& run) {
  return "Asientos contabilizados: " + std::to_string(run.posted) +
         "\nAsientos que quedaron en el pendiente: " + std::to_string(run.left.size());
}

// Writes the batch (posting_intent.h) and empties it; false when it could
// not be written whole.
[[nodiscard]] bool write_batch(Batch& batch, RunState& run) {
  if (batch.lines.empty()) return true;
  PostingIntent intent;
  intent.where = run.where;
  intent.lines.swap(batch.lines);
  intent.balances.reserve(batch.changes.size());
  for (auto& [r, change] : batch.changes) intent.balances.push_back(change);
  // Written in record order, as the balance file lies.
  std::sort(intent.balances.begin(), intent.balances.end(),
            [](const BalanceImage& x, const BalanceImage& y) { return x.recno < y.recno; });
  batch.changes.clear();
  const size_t vouchers = batch.keys.size();
  batch.keys.clear();
  if (!write_intent(run.marker, intent)) {
    common::report_failure("ZQCON43", "No se pudo escribir el registro de contabilización " + run.marker + ".");
    return false;
  }
  const bool carried = carry_out(intent, std::vector<bool>(intent.lines.size(), false), run);
  if (carried) run.posted += vouchers;
  // The next batch fills the same storage.
  intent.lines.clear();
  batch.lines.swap(intent.lines);
  return carried;
}

// The vouchers a run takes: those listed (the picker's or the caller's),
// or every pending voucher of the area.
std::vector<std::string> keys_to_post(const std::optional<std::vector<std::string>>& listed, VoucherGate& gate) {
  if (listed) return *listed;
  select(kPending);
  return gate.keys_of_area();
}

// Checks and posts each chosen voucher; false when one stayed pending or
// the run had to stop.
[[nodiscard]] bool post_vouchers(const std::vector<std::string>& keys, VoucherGate& gate, RunState& run,
                   common::StatusText& status) {
  bool complete = true;
  Batch batch;
  // Made for a few lines a voucher and kept from batch to batch, the
  // storage grows a few times in a run at most.
  batch.lines.reserve(4 * std::min(keys.size(), kBatchVouchers));
  for (const std::string& key : keys) {
    if (batch.keys.count(key)) continue;  // listed twice: its lines are already taken
    status.set("Verificando asiento " + xb::alltrim_text(key));
    const bool posted_before = journal_has(key);
    select(kPending);
    VoucherCheck v = gate.check(key, posted_before);
    if (v.verdict == VoucherCheck::Verdict::NoLines) continue;
    if (v.verdict == VoucherCheck::Verdict::AlreadyPosted) {
      kit::msg_alert("Asiento " + key + " ya existe.", kTitle);
      run.left.push_back({key, "ya existe en el diario del período"});
      complete = false;
      continue;
    }
    if (v.verdict == VoucherCheck::Verdict::Post && !add_to_changes(v, batch.changes))
      v.message = "Asiento " + key + ": los saldos resultantes exceden la capacidad de sus campos.";
    if (!v.message.empty()) kit::msg_alert(v.message, kTitle);
    if (v.verdict != VoucherCheck::Verdict::Post || !v.message.empty()) {
      run.left.push_back({key, !v.reason.empty() ? v.reason : v.message});
      complete = false;
      continue;
    }
    status.set("Archivando asiento " + xb::alltrim_text(key));
    batch.keys.insert(key);
    for (auto& l : v.lines) batch.lines.push_back({l.recno, key, std::move(l.code), l.amount, l.to_journal});
    if (batch.keys.size() >= kBatchVouchers && !write_batch(batch, run)) return false;
  }
  return write_batch(batch, run) && complete;
}

// Closes the run's tables when an error leaves it (their own writes may
// fail again then: the first error is the one the user is told).
class CloseOnError {
 public:
  ~CloseOnError() {
    if (std::uncaught_exceptions() <= exceptions_) return;
    for (const char* alias : {kJournal, kBalances, kPending}) {
      try {
        close_alias(alias);
      } catch (...) {
      }
    }
  }

 private:
  int exceptions_ = std::uncaught_exceptions();
};

// The run's own tables are closed on every way out; every table is closed
// once it got past the selection, as its callers expect.
PostingResult run(const PostingRequest& request) {
  PostingResult result;
  CloseOnError close_on_error;
  const bool interactive = request.take == PostingTake::Picker;
  // The hooks see the area the picker's run posts in, and LFROMCONTAB
  // while a run is under way; the caller's area comes back at the end.
  const Value saved_area = xb::get_var("G_APL");
  const std::string area_code = posting_area(request.area);
  if (!W().find_alias("MAESTRO")) common::ZQABRE();
  set_opening_flag(false);

  const std::string pending = pending_journal_path();
  if (!open_table(pending, kPending, {Value::str(pending_index_path())}, {Value::str(kPendingKey)}, false)) {
    runner::NETERROR();
    return result;
  }
  dbf::WorkArea& p = area(kPending);
  // What an earlier run or save left cut short is settled before anything
  // else, whatever was opened in between and whatever this run goes on to
  // post (even nothing).
  tell_settled(settle_save(p));
  RunState state;
  state.marker = intent_path(pending);
  if (!finish_in_its_period(state)) {
    close_alias(kPending);
    kit::msg_alert("Existen asientos sin archivar", kTitle);
    common::assign_or_publish("G_APL", saved_area);
    W().close_all();
    return result;
  }
  result.finished = state.finished;
  select(kPending);
  const std::string filter = "SUBSTR(DPTO,1,3)==\"" + area_code + "\"";
  p.set_filter(xb::compile_block(filter), filter);
  p.go_top();

  runner::set_neter(false);
  run_hook("ZQintec");
  select(kPending);
  if (runner::neter()) {
    close_alias(kPending);
    return result;
  }
  p.go_top();
  if (p.eof()) {
    // A run that only finished an interrupted batch has said so already.
    if (!state.finished) kit::msg_alert("<<< Archivo sin registros >>>", "Atención......");
    close_alias(kPending);
    result.ran = true;
    result.complete = true;
    return result;
  }
  // The vouchers the run takes: the picker's (who chose there is told how
  // the run ended; unattended callers tell their own users), the caller's
  // list, or every pending voucher of the area.
  std::optional<std::vector<std::string>> listed;
  if (interactive) {
    common::assign_or_publish("G_APL", Value::str("CON"));
    common::assign_or_publish("LFROMCONTAB", Value::logical(true));
    {
      const RunTablesHeld held;
      result.picker = pick_pending(voucher_picker_mode());
    }
    listed = result.picker->confirmed ? result.picker->keys : std::vector<std::string>();
  } else if (request.take == PostingTake::Listed) {
    listed = request.keys;
  }
  if (listed && listed->empty()) {
    close_alias(kPending);
    common::assign_or_publish("G_APL", saved_area);
    common::assign_or_publish("LFROMCONTAB", Value::logical(false));
    result.ran = true;
    result.complete = true;
    return result;
  }

  state.where = open_period();
  const bool opened = open_period_files(state.where);
  common::assign_or_publish("LFROMCONTAB", Value::logical(true));
  bool complete = false;
  if (opened) {
    common::StatusText status("Contabilizando");
    AccountLevels levels(area(kBalances).record_count());
    VoucherGate gate(area(kPending), area_code, levels);
    complete = post_vouchers(keys_to_post(listed, gate), gate, state, status);
    select(kPending);
    // Packing renumbers the pending lines: never while a record still
    // names them.
    if (pending_may_pack(area(kPending))) area(kPending).pack();
    // What closing would write is written here, where a failure is told.
    for (const char* alias : {kJournal, kBalances, kPending}) area(alias).commit();
  }
  close_alias(kJournal);
  close_alias(kBalances);
  close_alias(kPending);
  if (!opened) {
    // No voucher was looked at: counts would say none was left behind.
    kit::msg_alert("Existen asientos sin archivar\nNo se pudieron abrir los archivos del período " +
                       state.where.period + ": ningún asiento se contabilizó y todos siguen en el pendiente.",
                   kTitle);
  } else if (!complete) {
    kit::msg_alert("Existen asientos sin archivar\n" + run_counts(state), kTitle);
    show_left_behind(state.left);
  } else if (interactive) {
    kit::msg_info("Contabilización terminada.\n" + run_counts(state), kTitle);
  }
  run_hook("ZQinte");
  common::assign_or_publish("LFROMCONTAB", Value::logical(false));
  common::assign_or_publish("G_APL", saved_area);
  W().close_all();
  // The flag is the run's own finding: a stale flag from an earlier run
  // would purge newly archived opening documents.
  set_opening_flag(state.opening);
  if (state.opening) purge_opening_documents();
  const Value idle = xb::get_var("MEN1");
  common::ZQMENSAJ(idle.is_str() && !idle.s().empty() ? idle.s() : common::kIdleText);
  result.ran = opened;
  result.posted = state.posted;
  result.left = std::move(state.left);
  result.complete = opened && complete;
  return result;
}

}  // namespace

PostingResult post_pending(const PostingRequest& request) {
  // An unattended run posts what another option handed it, under that
  // option's right; the picker's runs (the menu, the voucher dialogs'
  // "Contabilizar", scripts) need the posting right itself.
  if (request.take == PostingTake::Picker && !ui::may_run("ZQCON43")) {
    W().close_all();
    return {};
  }
  PostingResult result;
  dbf::engine_call("ZQCON43", [&] { result = run(request); });
  return result;
}

void ZQCON43() {
  PostingRequest request;
  request.area = xb::var_text("G_APL");
  if (xb::get_var("LYAMANAUTO").l()) {
    // A run handed over by name posts under the right of the option that
    // handed it, which is then among the running routines; a script that
    // only sets the flag needs the posting right itself.
    if (!ui::option_among_callers("ZQCON43") && !ui::may_run("ZQCON43")) {
      W().close_all();
      return;
    }
    // The caller chose: every voucher (MODO 1), the N_OBJ keys of LA_LISTA
    // (MODO 2), or none.
    const int modo = number_var("MODO");
    request.take = modo == 1 ? PostingTake::Every : PostingTake::Listed;
    if (modo == 2) {
      const std::string list = xb::var_text("LA_LISTA");
      const int n = number_var("N_OBJ");
      for (int i = 0; i < n && static_cast<size_t>(i + 1) * kVoucherKeyLength <= list.size(); ++i)
        request.keys.push_back(list.substr(static_cast<size_t>(i) * kVoucherKeyLength, kVoucherKeyLength));
    }
  }
  const PostingResult result = post_pending(request);
  // The picker's answer, where a script reads it after the run.
  if (result.picker) tell_scripts(*result.picker);
}

}  // namespace accounting
