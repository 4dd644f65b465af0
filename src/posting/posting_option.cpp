/*
 * Runs the commercial posting option. run opens the pending lines and takes the terminal-wide
 * PostingLock, finishes a killed run and settles a cut-short document save. It then lets the user
 * pick documents, filters them by month, kind and open period, confirms the complementary accounts
 * and hands the keys to post_documents. Once the lock is held, every early exit returns through
 * stop, which closes the tables before the lock is released. finish_dead_run_for_documents uses
 * the same lock and settling for the sales options that list pending documents.
 */
#include "posting/posting_option.h"

#include <algorithm>
#include <set>

#include "accounting/pending_run_guard.h"
#include "accounting/posting_picker.h"
#include "common/core_tables.h"
#include "common/failure_report.h"
#include "common/field_reads.h"
#include "common/messages.h"
#include "common/variables.h"
#include "data/companies.h"
#include "dbf/engine_error.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "posting/commercial_run.h"
#include "posting/complementary_accounts.h"
#include "posting/posting_lock.h"
#include "runner/dbuse.h"
#include "sales/document_save_record.h"
#include "shell/main_window.h"
#include "terminal/terminal_params.h"
#include "ui/option_rights.h"
#include "xbase/dates.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/std_strings.h"

namespace posting {

namespace {

using xb::Value;

constexpr const char* kTitle = "Atención.....";
constexpr const char* kLines = "PENDIENTE";
// A key is the two-character kind followed by the number, ten characters in all; line_dates
// matches lines on the same concatenation of TIPO and NUMERO.
constexpr size_t kKeyLength = 10;
constexpr const char* kAnotherPosting =
    "En este momento otra terminal está contabilizando.\r\nPor favor intente luego de unos segundos";

dbf::WorkAreas& W() { return dbf::workareas(); }
// Precondition: the PENDIENTE alias is open, which open_pending_tables provides in run.
dbf::WorkArea& lines() { return *W().area(W().find_alias(kLines)); }

// The main menu and tool bar stay disabled while the run works.
class MenuLocked {
 public:
  // As an RAII pair, the menu is re-enabled on every return from run after it was locked,
  // including a failed save of the accounts.
  MenuLocked() { shell::BLOQUEAMENU(true); }
  ~MenuLocked() { shell::BLOQUEAMENU(false); }
  MenuLocked(const MenuLocked&) = delete;
  MenuLocked& operator=(const MenuLocked&) = delete;
};

// Sets G_TIPINV from the catalogue row whose record number equals G_NUMEMP; nothing changes when
// G_NUMEMP is not numeric or no row matches.
void reread_inventory_kind() {
  const Value n = xb::get_var("G_NUMEMP");
  if (!n.is_num()) return;
  for (const auto& row : data::read_catalogue())
    if (row.recno == static_cast<uint32_t>(n.n())) common::assign_or_publish("G_TIPINV", Value::str(row.tip_inv));
}

bool any_pending_line() {
  dbf::WorkArea& p = lines();
  dbf::AreaSelect here(W(), p.number());
  p.go_top();
  return !p.eof();
}

// What a killed run left is finished first, its vouchers posted.
bool finish_interrupted_run() {
  // With no record file there is no interrupted run, so run goes on at once.
  if (!accounting::record_file_exists(run_record_path())) return true;
  const RunOutcome r = settle_interrupted_run();
  if (!r.complete) return false;
  hand_to_ledger(r.vouchers);
  kit::msg_info("Una contabilización comercial había quedado interrumpida; se terminó.\nDocumentos contabilizados: " +
                    std::to_string(r.posted) + "\nDocumentos que siguen pendientes: " + std::to_string(r.refused.size()),
                kTitle);
  // The pending tables are opened again before the picker; a failure there stops run.
  return open_pending_tables();
}

// The chosen keys, as a set of 10-character keys in the picker's order.
std::vector<std::string> chosen_keys(const std::vector<std::string>& ticked) {
  // Keeps only ten-character keys and drops repeats, the first occurrence keeping its place: three
  // ticks of which two are the same key and one is shorter give one key.
  std::vector<std::string> keys;
  for (const std::string& k : ticked)
    if (k.size() == kKeyLength && std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
  return keys;
}

// The dates of a document's lines, its first line's first.
std::vector<int32_t> line_dates(const std::string& key) {
  std::vector<int32_t> dates;
  dbf::WorkArea& p = lines();
  dbf::AreaSelect here(W(), p.number());
  // Seeks the key on order 1 and walks while TIPO plus NUMERO still equals it; deleted rows are
  // skipped but do not end the walk.
  p.set_order(1);
  for (bool found = p.seek(Value::str(key), false); found && !p.eof(); p.skip(1)) {
    if (common::field_text(p, "TIPO") + common::field_text(p, "NUMERO") != key) break;
    if (p.deleted()) continue;
    const Value d = common::field_value(p, "FECHA_TRA");
    // A blank or non-date FECHA_TRA is kept as 0, which month_of maps to month 0.
    dates.push_back(d.is_date() ? d.d() : 0);
  }
  return dates;
}

int month_of(int32_t day) {
  // Day 0 stands for no date and never reaches day_to_ymd.
  if (day == 0) return 0;
  int y = 0, m = 0, d = 0;
  xb::day_to_ymd(day, y, m, d);
  return m;
}

bool in_open_period(int32_t day) {
  const Value rule = xb::get_var("_VALMES");
  // Without a _VALMES code block every date counts as open; otherwise the block's logical result
  // decides.
  if (!rule.is_block()) return true;
  xb::Args args{Value::date(day)};
  return rule.b()->call(args).l();
}

// The chosen documents the run may take: those with a line in the
// period's month (the others dropped with the alert), of a kind a group
// takes (the others named and left pending). nullopt when a document's
// first line lies outside the open month: nothing is posted then, rather
// than some documents before it.
std::optional<std::vector<std::string>> documents_to_post(const std::vector<std::string>& chosen) {
  // A period of " 3" trims to "3" and gives month 3; a non-numeric period gives 0.
  const int month = std::atoi(xb::alltrim_text(xb::var_text("G_PERIODO")).c_str());
  std::vector<std::string> keys;
  bool dropped = false;
  for (const std::string& k : chosen) {
    const std::vector<int32_t> dates = line_dates(k);
    // A document with no line in the month is dropped; with no visible lines the date list is
    // empty, none_of is true, and it is dropped too.
    if (std::none_of(dates.begin(), dates.end(), [&](int32_t d) { return month_of(d) == month; })) {
      // The bells and alert sound only for the first dropped document.
      if (!dropped) {
        common::ZQBELL();
        common::ZQBELL();
        kit::msg_alert("ATENCION !!!!\r\nEligió Transacciones que no pertenecen al\r\nPeríodo actual.", kTitle);
      }
      dropped = true;
      continue;
    }
    if (!group_of(k.substr(0, 2))) {
      kit::msg_alert("El documento " + k.substr(0, 2) + " " + xb::alltrim_text(k.substr(2)) +
                         " es de una clase que la contabilización no toma (\"" + xb::alltrim_text(k.substr(0, 2)) +
                         "\"): queda pendiente.",
                     kTitle);
      continue;
    }
    // Only the first line's date is checked; dates is not empty here because the month test
    // passed. One failure abandons the whole batch, including keys already accepted.
    if (!in_open_period(dates.front())) {
      kit::msg_stop("El documento " + k.substr(0, 2) + " " + xb::alltrim_text(k.substr(2)) + " tiene fecha " +
                        xb::day_to_text(dates.front()) +
                        ", que no corresponde al período en curso.\nNo se contabilizó ningún documento.",
                    kTitle);
      return std::nullopt;
    }
    keys.push_back(k);
  }
  return keys;
}

std::string figure(double v) { return xb::format_number_plain(v, 2); }

void tell_refused(const std::vector<Refusal>& refused) {
  // An empty reason marks a stock shortage; the general advice is shown once, before the message
  // for each document.
  if (refused.empty()) return;
  if (std::any_of(refused.begin(), refused.end(), [](const Refusal& r) { return r.reason.empty(); }))
    kit::msg_info("Existen Documentos sin contabilizar por tener inventario negativo.\r\nPor Favor Regularice Compras "
                  "y/o Entradas.\r\nSi hay cambio de Costos, Edite o Audite sus documentos.",
                  "Atención....");
  for (const Refusal& r : refused) {
    const std::string key = r.key.substr(0, 2) + r.key.substr(2);
    if (!r.reason.empty()) {
      kit::msg_info("Documento:      " + key + "\r\n" + r.reason, "Documento no contabilizado");
      continue;
    }
    kit::msg_info("Documento:      " + key + "\r\nItem:                  " + r.item + "\r\nBodega:            " +
                      r.warehouse + "\r\nCantidad Doc.:  " + figure(r.quantity) + "\r\nExistencia:         " +
                      figure(r.available),
                  "Documento no contabilizado");
  }
}

void idle() {
  // Shows MEN1 in the status area, or the default idle text when MEN1 is empty.
  const std::string idle_text = xb::var_text("MEN1");
  common::ZQMENSAJ(idle_text.empty() ? common::kIdleText : idle_text);
}

void run() {
  common::assign_or_publish("G_APL", Value::str("GES"));
  if (!W().find_alias("MAESTRO")) common::ZQABRE();
  // The pending lines first: a terminal of the same company waits here
  // while another posts (or saves).
  if (!open_pending_tables()) {
    close_pending_tables();
    return;
  }
  // Taking fails when another terminal holds the lock, and also when the lock file cannot be made,
  // which take has already reported.
  std::optional<PostingLock> lock = PostingLock::take(xb::var_text("USER"));
  if (!lock) {
    close_pending_tables();
    common::tell_in_use(kAnotherPosting);
    return;
  }
  // Closes the tables, frees the lock and restores the idle message, in that order.
  auto stop = [&] {
    close_pending_tables();
    lock->release();
    idle();
  };
  if (!finish_interrupted_run()) return stop();
  // A document save another terminal left cut short is settled before the
  // lines are read: a half-saved document is never posted.
  {
    const sales::DocumentSettleResult saved = sales::settle_document_save(lines().table().path());
    sales::tell_document_settled(saved);
    if (saved.what == sales::DocumentSettled::Failed) return stop();
  }
  {
    dbf::AreaSelect here(W(), lines().number());
    // Packs only when pack_allowed permits, after the killed run and the cut-short save were
    // settled.
    if (runner::pack_allowed(lines())) lines().pack();
  }
  if (!any_pending_line()) {
    kit::msg_alert("<<< Archivo sin registros >>>", kTitle);
    return stop();
  }
  reread_inventory_kind();

  // The picker's mode follows the running option (picker_modes.h).
  common::assign_or_publish("G_APL", Value::str("GES"));
  common::assign_or_publish("LPEND_APL", Value::str("GES"));
  W().select(lines().number());
  const accounting::PickerAnswer chosen = accounting::pick_pending(accounting::picker_mode());
  if (!chosen.confirmed) return stop();
  // An empty result, for example when every chosen document was dropped, ends the option without
  // posting.
  const auto keys = documents_to_post(chosen_keys(chosen.keys));
  if (!keys || keys->empty()) return stop();

  const auto accounts = ask_complementary_accounts(read_complementary_accounts());
  if (!accounts) return stop();
  const common::StatusText status("Contabilizando movimientos");
  MenuLocked menu;
  // The accounts must be saved before posting; a failure is reported under the option's name and
  // nothing is posted.
  if (const common::Done saved = save_complementary_accounts(*accounts); !saved) {
    common::report_failure("ZQGES47", saved.why);
    return stop();
  }
  common::CREA_IVA();
  const RunOutcome r = post_documents(*keys, *accounts);
  // Only a complete run hands its vouchers to the ledger; an incomplete one still closes the areas
  // and frees the lock.
  if (r.complete) hand_to_ledger(r.vouchers);
  W().close_all();
  lock->release();
  // Refusals are shown only after the lock is released, so their messages do not keep other
  // terminals from posting.
  tell_refused(r.refused);
  idle();
}

}  // namespace

void ZQGES47() {
  // Runs only when the user's rights allow the option, with run inside engine_call under the
  // option's name.
  if (!ui::may_run("ZQGES47")) return;
  dbf::engine_call("ZQGES47", [] { run(); });
}

bool finish_dead_run_for_documents() {
  accounting::PendingRun run;
  run.pending = pending_lines_file();
  run.record = run_record_path();
  run.running =
      "Otra terminal está contabilizando los documentos pendientes; mientras tanto no se pueden ver ni cambiar.\n"
      "Intente más tarde.";
  run.waiting =
      "Una contabilización comercial quedó interrumpida y se terminará en cuanto ninguna otra terminal tenga abiertos "
      "los documentos pendientes.\nSalga de las opciones de ventas, compras y punto de venta en las otras terminales "
      "e intente de nuevo.";
  // Takes the posting lock itself, settles only when the pending tables open, reopens the base
  // tables through ZQABRE for the calling option, and returns false whenever the run is
  // incomplete.
  run.finish = [] {
    std::optional<PostingLock> lock = PostingLock::take(xb::var_text("USER"));
    if (!lock) {
      common::tell_in_use(kAnotherPosting);
      return false;
    }
    RunOutcome r;
    if (open_pending_tables()) r = settle_interrupted_run();
    if (r.complete) hand_to_ledger(r.vouchers);
    W().close_all();
    common::ZQABRE();
    lock->release();
    if (!r.complete) return false;
    kit::msg_alert("La contabilización comercial que había quedado interrumpida se terminó: sus documentos ya no están "
                   "pendientes.",
                   kTitle);
    return true;
  };
  // may_go_on turns the result of settle_dead_run into whether the calling option continues.
  return accounting::may_go_on(accounting::settle_dead_run(run));
}

}  // namespace posting
