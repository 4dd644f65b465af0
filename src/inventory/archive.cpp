#include "inventory/archive.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "accounting/posting.h"
#include "accounting/pending_run_guard.h"
#include "accounting/posting_picker.h"
#include "common/company_table.h"
#include "common/field_reads.h"
#include "common/core_tables.h"
#include "common/messages.h"
#include "common/variables.h"
#include "data/companies.h"
#include "dbf/engine_error.h"
#include "dbf/workareas.h"
#include "inventory/archive_accounts.h"
#include "inventory/archive_document.h"
#include "inventory/archive_voucher.h"
#include "inventory/item_tables.h"
#include "inventory/recosting.h"
#include "inventory/reversal.h"
#include "inventory/transfer_entry_side.h"
#include "inventory/warehouse_columns.h"
#include "kit/msgbox.h"
#include "runner/dbuse.h"
#include "ui/option_rights.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace inventory {

namespace {

using xb::Value;

constexpr const char* kPending = "PENDIENTE";
constexpr const char* kTitle = "Atención.....";
constexpr size_t kKeyLength = 10;
// Lines archived under one intent record: the disk is synced a few times
// a batch, and a kill repeats none of it.
constexpr size_t kBatchLines = 2000;

dbf::WorkAreas& W() { return dbf::workareas(); }
dbf::WorkArea& area(const char* alias) { return *W().area(W().find_alias(alias)); }

// The company's inventory kind as its catalogue row holds it now.
void reread_inventory_kind() {
  const Value n = xb::get_var("G_NUMEMP");
  if (!n.is_num()) return;
  for (const auto& row : data::read_catalogue())
    if (row.recno == static_cast<uint32_t>(n.n())) common::assign_or_publish("G_TIPINV", Value::str(row.tip_inv));
}

// The pending file under PENDIENTE in TIPO+NUMERO order: shared while the
// user chooses, exclusively while archiving, so that no terminal saves a
// document meanwhile.
bool open_pending(bool shared) {
  close_alias(kPending);
  // A transfer's entry side left half made is finished first: archived
  // alone, its exit side would leave the source without the destination.
  if (!shared && !settle_transfer_entry_side()) return false;
  const int previous = W().selected();
  W().select(0);
  runner::DbUseArgs a;
  a.file = pending_path();
  a.alias = kPending;
  a.bags = Value::array({Value::str(common::company_table("ZQPDINX1", "ZQPDINX1.CDX"))});
  a.keys = Value::array({Value::str("TIPO+NUMERO")});
  a.shared = shared;
  const bool ok = runner::DBUSE(a);
  if (ok) {
    W().current()->set_order(1);
    W().current()->go_top();
  }
  W().select(previous);
  return ok;
}

// The documents (kind + number) of the pending file in file order.
std::vector<std::string> pending_documents() {
  dbf::WorkArea& p = area(kPending);
  dbf::AreaSelect here(W(), p.number());
  const int order = p.order();
  p.set_order(0);
  std::vector<std::string> keys;
  std::vector<std::string> sorted;
  for (p.go_top(); !p.eof(); p.skip(1)) {
    if (p.deleted()) continue;
    const std::string key = common::field_text(p, "TIPO") + common::field_text(p, "NUMERO");
    const auto at = std::lower_bound(sorted.begin(), sorted.end(), key);
    if (at != sorted.end() && *at == key) continue;
    sorted.insert(at, key);
    keys.push_back(key);
  }
  p.set_order(order);
  return keys;
}

// Whether a line of the document is dated in the month of `period`.
bool dated_in_period(const std::string& key, int month) {
  dbf::WorkArea& p = area(kPending);
  dbf::AreaSelect here(W(), p.number());
  if (!p.seek(Value::str(key), false)) return false;
  for (; !p.eof() && common::field_text(p, "TIPO") + common::field_text(p, "NUMERO") == key; p.skip(1)) {
    if (p.deleted()) continue;
    const Value d = common::field_value(p, "FECHA_TRA");
    int y = 0, m = 0, day = 0;
    if (d.is_date() && d.d() != 0) xb::day_to_ymd(d.d(), y, m, day);
    if (m == month) return true;
  }
  return false;
}

// Whether the pending exit document `key` ("SA" + number) is a transfer's.
bool transfer_exit(const std::string& key) {
  dbf::WorkArea& p = area(kPending);
  dbf::AreaSelect here(W(), p.number());
  for (bool found = p.seek(Value::str(key), false); found && !p.eof(); p.skip(1)) {
    if (common::field_text(p, "TIPO") + common::field_text(p, "NUMERO") != key) break;
    if (!p.deleted() && common::field_value(p, "TRNSF").is_logical() && common::field_value(p, "TRNSF").l())
      return true;
  }
  return false;
}

// `keys` with the exit side of every transfer whose entry side was chosen:
// the entry side archives only with it.
std::vector<std::string> with_transfer_exits(std::vector<std::string> keys) {
  const size_t chosen = keys.size();
  for (size_t i = 0; i < chosen; ++i) {
    if (keys[i].rfind("EN", 0) != 0) continue;
    const std::string exit = "SA" + keys[i].substr(2);
    if (std::find(keys.begin(), keys.end(), exit) == keys.end() && transfer_exit(exit)) keys.push_back(exit);
  }
  return keys;
}

// `keys` once each, in the pending file's kind and number order (ZQPDINX1,
// TIPO+NUMERO, compared byte by byte as its keys are): the order the
// balances meet the documents in, whatever order they were chosen in. A
// transfer's entry side is archived with its exit, at the exit's place.
std::vector<std::string> in_kind_and_number_order(std::vector<std::string> keys) {
  for (std::string& k : keys) k = xb::padr_text(k, kKeyLength);
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

// The working variables an archive sets as it goes (the line's kind,
// number, voucher and account, archive_document.cpp; its counter-accounts
// and voucher date), private to the run: an option that archives in the
// middle of its own work (a voucher option posting at once, or finishing a
// dead archive before it lists its documents) keeps its own XTIPO and
// XNUMERO for the documents it still stores.
void declare_archive_variables(xb::PrivateFrame& frame) {
  for (const char* name : {"XTIPO", "XNUMERO", "XCOMPROBA", "XPROV_CLI", "XCODIGO", "XCOSTO_TOT", "XORDEN_PROD",
                           "XFECHA_COM", "XCTA_EN", "XCTA_SA", "XCTA_AJ", "ESTA_TODO", "INCLUIR_REG", "XAPL"})
    frame.declare(name);
}

bool open_archive_tables() {
  const std::string period = xb::var_text("G_PERIODO").empty() ? "01" : xb::var_text("G_PERIODO");
  std::vector<std::string> bags, keys;
  for (const BagKey& b : kMovementBags) {
    bags.push_back(movements_bag_path(b.bag, period));
    keys.push_back(b.key);
  }
  const bool ok = open_item_balances() && open_stock() && open_table(movements_path(period), "TRAINV", bags, keys) &&
                  open_item_master();
  return ok;
}

void close_archive_tables() {
  for (const char* alias : {kPending, "DAAINV", "DAABOD", "TRAINV", "DFAINV"}) close_alias(alias);
}

ArchiveRun archive_documents(const std::vector<std::string>& keys, const CounterAccounts& accounts) {
  xb::PrivateFrame frame("ZQINV45");
  declare_archive_variables(frame);
  ArchiveRun run;
  common::assign_or_publish("XCTA_EN", Value::str(accounts.entries));
  common::assign_or_publish("XCTA_SA", Value::str(accounts.exits));
  common::assign_or_publish("XCTA_AJ", Value::str(accounts.adjustments));
  common::StatusText status("Archivando movimientos ...");
  if (!open_archive_tables()) {
    run.left = true;
    return run;
  }
  common::assign_or_publish("XAPL", Value::str("INV"));
  W().select(W().find_alias(kPending));
  if (!settle_interrupted_archive()) {
    run.left = true;
    return run;
  }
  dbf::WorkArea& p = area(kPending);
  auto progress = [&status](const std::string& number) { status.set("Archivando Asiento No. : " + number); };
  std::optional<ArchiveBatch> batch;
  for (const std::string& key : in_kind_and_number_order(with_transfer_exits(keys))) {
    W().select(p.number());
    p.set_order(1);
    if (!p.seek(Value::str(key), false)) continue;  // finished by the settling above
    if (!batch) batch.emplace();
    status.set("Archivando Asiento No. : " + common::field_text(p, "NUMERO"));
    common::assign_or_publish("ESTA_TODO", Value::logical(true));
    common::assign_or_publish("INCLUIR_REG", Value::logical(true));
    document_sums().clear();
    common::assign_or_publish("XFECHA_COM", common::field_value(p, "FECHA_TRA"));
    DocumentArchive d;
    const bool taken = batch->add_document(d);
    if (d.left) run.left = true;
    for (const auto& v : d.vouchers) run.vouchers.push_back(v);
    if (!taken || (batch->lines() >= kBatchLines && !batch->archive(progress))) {
      run.left = true;
      batch.reset();
      break;
    }
    if (batch->lines() >= kBatchLines) batch.reset();
  }
  if (batch && !batch->archive(progress)) run.left = true;
  W().select(p.number());
  // Packing renumbers the lines an interrupted batch names (the guards say
  // when one does).
  if (runner::pack_allowed(p)) p.pack();
  p.commit();
  return run;
}

// Posts the vouchers the run wrote, unattended; the posting tells what it
// left pending.
void post_vouchers(const std::vector<std::string>& vouchers) {
  common::ZQABRE();
  (void)accounting::post_pending({"INV", accounting::PostingTake::Listed, vouchers});
}

void run() {
  common::assign_or_publish("LCONTABINV", Value::logical(true));
  common::assign_or_publish("LYAMANAUTO", Value::logical(false));
  reread_inventory_kind();
  if (!W().find_alias("MAESTRO")) common::ZQABRE();
  // The picker lists what is pending: nothing a dead archive already took.
  if (!W().find_alias(kPending) && !settle_dead_archive()) return;
  if (!W().find_alias(kPending) && !open_pending(true)) return;
  const std::vector<std::string> documents = pending_documents();
  if (documents.empty()) {
    close_alias(kPending);
    kit::msg_alert("No hay movimientos pendientes por archivar.", kTitle);
    return;
  }
  std::vector<std::string> keys = documents;
  if (!xb::var_flag("LESPRODFIN")) {
    common::assign_or_publish("G_APL", Value::str("INV"));
    W().select(W().find_alias(kPending));
    const accounting::PickerAnswer chosen = accounting::pick_pending(accounting::inventory_picker_mode());
    if (!chosen.confirmed || chosen.keys.empty()) {
      close_alias(kPending);
      return;
    }
    keys = chosen.keys;
  }
  const auto accounts = ask_counter_accounts(saved_counter_accounts());
  if (!accounts) {
    close_alias(kPending);
    return;
  }
  if (!save_counter_accounts(*accounts)) {
    close_alias(kPending);
    return;
  }
  if (!open_pending(false)) return;
  const std::string period = xb::var_text("G_PERIODO");
  if (!period.empty() && period != "00") {
    const int month = std::atoi(period.c_str());
    std::vector<std::string> kept;
    for (const auto& k : keys)
      if (dated_in_period(k, month)) kept.push_back(k);
    if (kept.size() != keys.size())
      kit::msg_alert("ATENCION !!!!\r\nEligió Transacciones que no pertenecen al\r\nPeríodo actual.", kTitle);
    keys.swap(kept);
  }
  const ArchiveRun result = archive_documents(keys, *accounts);
  close_archive_tables();
  common::ZQABRE();
  if (result.left) kit::msg_alert("Existen movimientos sin archivar", kTitle);
  if (!perpetual_company() && xb::function_exists("ZQINV62")) xb::call_function("ZQINV62");
  if (!result.vouchers.empty()) post_vouchers(result.vouchers);
  common::assign_or_publish("G_APL", Value::str("INV"));
  common::assign_or_publish("LCONTABINV", Value::logical(false));
  const std::string idle = xb::var_text("MEN1");
  common::ZQMENSAJ(idle.empty() ? common::kIdleText : idle);
}

}  // namespace

bool settle_dead_archive() {
  // A reversal or a recosting that died are finished first: their lines
  // and figures are what the archive builds on.
  if (!settle_dead_reversal() || !settle_dead_recost()) return false;
  accounting::PendingRun run;
  run.pending = pending_path();
  run.record = archive_intent_path();
  run.running =
      "Otra terminal está archivando los movimientos de inventario; mientras tanto no se pueden ver ni cambiar "
      "los documentos pendientes.\nIntente más tarde.";
  run.waiting =
      "Un archivo de movimientos de inventario quedó interrumpido y se terminará en cuanto ninguna otra terminal "
      "tenga abierto el pendiente de inventarios.\nSalga de las opciones de inventario en las otras terminales e "
      "intente de nuevo.";
  run.finish = [] {
    xb::PrivateFrame frame("ZQINV45");
    declare_archive_variables(frame);
    const int previous = W().selected();
    std::vector<const char*> opened;
    for (const char* alias : {kPending, "DAAINV", "DAABOD", "TRAINV", "DFAINV"})
      if (!W().find_alias(alias)) opened.push_back(alias);
    common::assign_or_publish("XAPL", Value::str("INV"));
    bool done = open_pending(false) && open_archive_tables();
    if (done) {
      W().select(W().find_alias(kPending));
      done = settle_interrupted_archive();
    }
    for (const char* alias : opened) close_alias(alias);
    if (W().area(previous)) W().select(previous);
    if (done)
      kit::msg_alert(std::string("El archivo de movimientos de inventario que había quedado interrumpido se terminó: "
                                 "sus documentos ya no están pendientes.") +
                         (perpetual_company()
                              ? "\nSus asientos quedaron en el pendiente de contabilidad, para contabilizarlos."
                              : ""),
                     kTitle);
    return done;
  };
  return accounting::may_go_on(accounting::settle_dead_run(run));
}

ArchiveRun archive_pending(std::vector<std::string> keys, const CounterAccounts& accounts) {
  ArchiveRun run;
  if (!open_pending(false)) {
    run.left = true;
    return run;
  }
  if (keys.empty()) keys = pending_documents();
  run = archive_documents(keys, accounts);
  close_archive_tables();
  return run;
}

void ZQINV45() {
  if (!ui::may_run("ZQINV45")) return;
  dbf::engine_call("ZQINV45", [] { run(); });
}

void register_archive_functions() {
  xb::register_functions({
      {"ZQINV45", [](xb::Args&) { ZQINV45(); return Value(); }},
  });
  register_archive_document();
  register_warehouse_columns();
}

}  // namespace inventory
