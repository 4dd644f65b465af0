/*
 * Adds an item to the master, a row to the stock table and a record to every balance file as one
 * unit that can be undone after a crash. Before anything is appended, add_item writes a record
 * file of the counts before the add, and it removes that file once all is written or all taken
 * back. settle_item_add reads that file back: if the master holds the item at the balances' record
 * number, the add was whole; otherwise whatever was appended past the saved counts is taken back.
 * Every add settles first, so a half-made add blocks new ones until it is resolved.
 */
#include "inventory/item_add.h"

#include <filesystem>
#include <optional>
#include <sstream>

#include "accounting/added_records.h"
#include "accounting/record_file.h"
#include "common/company_table.h"
#include "common/container_members.h"
#include "common/failure_report.h"
#include "dbf/workareas.h"
#include "inventory/item_tables.h"
#include "kit/msgbox.h"
#include "runner/net.h"
#include "runner/script_runner.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace inventory {

namespace {

using accounting::BalanceAppender;
using accounting::BalanceFileName;
using accounting::take_back_added;
using xb::Value;

constexpr const char* kErrorTitle = "Error.....";
constexpr const char* kTitle = "Atención.....";
// This is appended when a failed add could not be fully taken back; the record file is then kept.
constexpr const char* kLater = "Lo que no se pudo retirar se retirará al volver a incluir un artículo.";

dbf::WorkAreas& W() { return dbf::workareas(); }

// The fields are written in the order parse reads them, and a change to one side must match the
// other.
std::string record_text(const ItemAdd& a) {
  using accounting::put_hex;
  using accounting::put_number;
  std::string t = "ZQINCINV1 ";
  put_hex(t, a.code);
  t += ' ';
  put_number(t, a.master_before, ' ');
  put_number(t, a.stock_before, ' ');
  put_number(t, a.balances_before, ' ');
  put_hex(t, a.stock);
  t += ' ';
  accounting::put_balance_files(t, a.balances);
  return t + "END\n";
}

// Any mismatch, including a bad balance file list or a reader error, gives nullopt.
std::optional<ItemAdd> parse(const std::string& text) {
  std::istringstream in(text);
  accounting::RecordReader r(in);
  ItemAdd a;
  r.expect("ZQINCINV1");
  a.code = r.text();
  a.master_before = static_cast<uint32_t>(r.number());
  a.stock_before = static_cast<uint32_t>(r.number());
  a.balances_before = static_cast<uint32_t>(r.number());
  a.stock = r.text();
  if (!accounting::read_balance_files(r, a.balances)) return std::nullopt;
  r.expect("END");
  if (!r.ok()) return std::nullopt;
  return a;
}

// NO_PARTE is right-trimmed before comparing.
std::string code_of(dbf::WorkArea& w) { return xb::rtrim_text(common::field_value(w, "NO_PARTE").s()); }

// Whether the master holds the add's item: a live record of the code at the
// balance records' number.
bool item_in(dbf::WorkArea& master, const ItemAdd& a) {
  // Balance record n belongs to master record n, so the item must sit right after the old balance
  // count: with balances_before 40, record 41 must be live and hold the code.
  dbf::AreaSelect here(W(), master.number());
  const uint32_t at = a.balances_before + 1;
  if (master.record_count() < at) return false;
  master.go_to(at);
  return !master.deleted() && code_of(master) == a.code;
}

constexpr const char* kAddStock = "ADDBOD";

// The stock table as an add opened it, closed when the add ends.
struct OpenedStock {
  // The alias is closed only if this add opened it.
  bool open = false;
  ~OpenedStock() {
    if (open) close_alias(kAddStock);
  }
};

// A table opened and file-locked while an add runs: the lock is given back
// before the table closes.
struct LockedTable {
  // Members are destroyed in reverse order, so the lock is released before the table closes.
  OpenedStock table;
  accounting::FileLockHold hold;
};

// The stock table of `period` with its bag on NO_PARTE (built when
// missing): the row an add writes or takes back is keyed, so the archive's
// stock script finds it by its item and never adds a second one.
bool open_stock_locked(const std::string& path, const std::string& period, LockedTable& t) {
  // The stock table is opened under ADDBOD with its NO_PARTE bag, and its area is recorded for the
  // lock. The result is whether the lock was taken.
  if (!open_table(path, kAddStock, {stock_bag_path(period)}, {"NO_PARTE"})) return false;
  t.table.open = true;
  t.hold.w = W().area(W().find_alias(kAddStock));
  return t.hold.lock();
}

// The period a stock table belongs to: its extension ("ZQDAABOD.03").
std::string period_of(const std::string& stock_file) {
  // "ZQDAABOD.03" gives "03"; a name without an extension gives "".
  const std::string ext = std::filesystem::path(stock_file).extension().string();
  return ext.size() > 1 ? ext.substr(1) : ext;
}

// The stock row of `code` past `before`, or any, found by reading.
bool has_stock_row(dbf::WorkArea& w, const std::string& code) {
  // Every record is read in turn, and deleted rows are skipped.
  dbf::AreaSelect here(W(), w.number());
  for (uint32_t r = 1; r <= w.record_count(); ++r) {
    w.go_to(r);
    if (!w.deleted() && code_of(w) == code) return true;
  }
  return false;
}

}  // namespace

std::string item_add_path(const std::string& master_table) {
  std::filesystem::path p(xb::resolve_path(master_table));
  p.replace_extension(".INC");
  return p.string();
}

// Nothing to settle when the master is not open or no record exists. An unreadable record is
// removed and counted as settled.
bool settle_item_add() {
  dbf::WorkArea* master = dbf::workareas().area_with_alias("DFAINV");
  if (!master) return true;
  const std::string path = item_add_path(master->table().path());
  if (!accounting::record_file_exists(path)) return true;
  const std::string text = accounting::read_record_file(path);
  const auto add = parse(text);
  if (!add) {
    accounting::remove_record_file(path);
    return true;
  }
  BalanceAppender balances("DAAINV", item_balances());
  std::string error;
  accounting::FileLockHold master_lock(master);
  LockedTable stock;
  // The balance files are reopened and locked, then the master, then the stock table if the record
  // names one that still exists. The first failure is kept as the error.
  if (!balances.reopen(add->balances)) error = balances.error();
  else if (!master_lock.lock()) error = "No se pudo bloquear " + master->table().path() + ".";
  else if (!add->stock.empty() && std::filesystem::exists(dbf::resolve_file(add->stock, ".dbf")) &&
           !open_stock_locked(add->stock, period_of(add->stock), stock))
    error = "No se pudo abrir ni bloquear " + add->stock + ".";
  // Under the locks an add holds to its end: a record still here is a dead
  // add's.
  if (error.empty() && accounting::read_record_file(path) != text) return true;
  const std::string code = add->code;
  if (error.empty()) {
    // The master holds the item at its place, so the add had finished and only its record was
    // left.
    if (item_in(*master, *add)) {
      accounting::remove_record_file(path);
      kit::msg_alert("El artículo " + code + " había quedado a medio incluir; se terminó de incluir.", kTitle);
      return true;
    }
    std::string kept;
    // Each table's additions past its saved count are taken back, and every file that could not be
    // cleaned is collected.
    if (!take_back_added(*master, add->master_before, "NO_PARTE", code)) kept += "\n" + master->table().path();
    if (stock.hold.w && !take_back_added(*stock.hold.w, add->stock_before, "NO_PARTE", code))
      kept += "\n" + add->stock;
    kept += balances.take_back_past(add->balances_before, code);
    if (kept.empty()) {
      accounting::remove_record_file(path);
      kit::msg_alert("El artículo " + code +
                         " había quedado a medio incluir; se retiró lo grabado y los saldos quedaron como estaban.\n"
                         "Inclúyalo de nuevo.",
                     kTitle);
      return true;
    }
    error = "No se pudo retirar lo grabado en:" + kept;
  }
  // The record file is kept, so the next add retries the settle.
  common::report_failure("ZQINCINV", "El artículo " + code + " quedó a medio incluir y no se pudo deshacer:\n" +
                                         error + "\nSe intentará de nuevo al incluir un artículo.");
  return false;
}

bool add_item(const std::string& code) {
  dbf::WorkArea* master = dbf::workareas().area_with_alias("DFAINV");
  if (!master) {
    common::report_failure("ZQINCINV", "El archivo de artículos no está abierto.", xb::EG_NOTABLE);
    return false;
  }
  // An add still unsettled blocks this one.
  if (!settle_item_add()) return false;
  BalanceAppender balances("DAAINV", item_balances());
  if (!balances.prepare()) {
    common::report_failure("ZQINCINV", balances.error());
    return false;
  }
  accounting::FileLockHold master_lock(master);
  if (!master_lock.lock()) {
    common::tell_in_use("El archivo de artículos está en uso en otra terminal: no se incluyó el artículo.\n"
                        "Intente de nuevo.");
    return false;
  }
  // With 120 master records and 118 balance records, for example, the add is refused.
  if (master->record_count() != balances.count()) {
    common::report_failure("ZQINCINV", "El archivo de artículos (" + std::to_string(master->record_count()) +
                                           " registros) no está paralelo a los saldos (" +
                                           std::to_string(balances.count()) +
                                           " registros).\nNo se incluyó el artículo; los saldos deben "
                                           "reconstruirse.");
    return false;
  }
  // Checked again under the locks: another terminal may have added it.
  {
    dbf::AreaSelect here(W(), master->number());
    // The code is padded to 15 spaces for the seek on order 1, and the caller's order is restored
    // afterwards.
    std::string key = code;
    key.resize(15, ' ');
    const int order = master->order();
    master->set_order(1);
    const bool taken = master->seek(Value::str(key), false);
    master->set_order(order);
    if (taken) {
      kit::msg_stop(var_text("MEN13").empty() ? "Registro ya existe." : var_text("MEN13"), kErrorTitle);
      return false;
    }
  }
  LockedTable stock;
  const std::string stock_file = stock_path();
  const bool has_stock = std::filesystem::exists(dbf::resolve_file(stock_file, ".dbf"));
  if (has_stock && !open_stock_locked(stock_file, period_of(dbf::resolve_file(stock_file, ".dbf")), stock)) {
    // An open that failed for another reason was told by the table layer.
    if (stock.table.open || runner::last_open_held())
      common::tell_in_use("La existencia por bodegas está en uso en otra terminal: no se incluyó el artículo.\n"
                          "Intente de nuevo.");
    return false;
  }
  ItemAdd add;
  add.code = code;
  // The counts before the add are what settle_item_add and the take-backs below trim back to.
  add.master_before = master->record_count();
  add.stock_before = stock.hold.w ? stock.hold.w->record_count() : 0;
  add.balances_before = balances.count();
  add.stock = has_stock ? dbf::resolve_file(stock_file, ".dbf") : "";
  add.balances = balances.files();
  const std::string record = item_add_path(master->table().path());
  // The record file is written before anything is appended, so a crash from here on can be
  // settled.
  if (!accounting::write_record_file(record, record_text(add))) {
    common::report_failure("ZQINCINV", "No se pudo escribir el registro " + record + ". No se incluyó el artículo.");
    return false;
  }
  // The balance files are appended first. If the appender took its own records back, the record
  // file goes; otherwise it stays for a later settle.
  if (!balances.append(code)) {
    if (balances.taken_back()) accounting::remove_record_file(record);
    common::report_failure("ZQINCINV", balances.error() + (balances.taken_back() ? "" : "\n" + std::string(kLater)));
    return false;
  }
  std::string failure;
  try {
    // A stock row is added only when no live row holds the code.
    if (stock.hold.w && !has_stock_row(*stock.hold.w, code)) {
      dbf::AreaSelect here(W(), stock.hold.w->number());
      if (!stock.hold.w->append_blank(false)) {
        failure = "No se agregó la fila del artículo en " + stock_file + ".";
      } else {
        common::put_field(*stock.hold.w, "NO_PARTE", Value::str(code));
        stock.hold.w->commit();
      }
    }
    if (failure.empty()) {
      dbf::AreaSelect here(W(), master->number());
      if (!master->append_blank(false)) {
        failure = "No se agregó la ficha del artículo.";
      } else {
        write_item_image(*master);
        common::put_field(*master, "NO_PARTE", Value::str(code));
        master->commit();
        // The master record must land at the balances' next record to keep the files parallel.
        if (master->recno() != balances.next_record())
          failure = "La ficha del artículo no quedó en el registro de sus saldos.";
      }
    }
  } catch (const std::exception& e) {
    // Any exception while writing is handled like a failed append: what was added is taken back.
    failure = std::string("No se pudo grabar el artículo:\n") + e.what();
  }
  if (failure.empty()) {
    // The record file is removed first, since the add is whole; the special customer's script then
    // runs with the master selected.
    accounting::remove_record_file(record);
    // The customer's own script sees the new item's record, the master
    // selected; it runs once the add is whole, so what it does cannot leave
    // the item half made.
    if (common::special_customer_is("VERONDAL.DLL")) {
      dbf::AreaSelect here(W(), master->number());
      runner::EJECUTAR("zqVerond4");
    }
    return true;
  }
  std::string kept;
  // Each table is trimmed back to its count before the add. The record file is removed only when
  // all three were cleaned, so otherwise the next add settles what is left.
  if (!take_back_added(*master, add.master_before, "NO_PARTE", code)) kept += "\n" + master->table().path();
  if (stock.hold.w && !take_back_added(*stock.hold.w, add.stock_before, "NO_PARTE", code))
    kept += "\n" + stock_file;
  kept += balances.take_back();
  if (kept.empty()) accounting::remove_record_file(record);
  const std::string outcome = kept.empty() ? "\nSe retiró lo ya grabado; no se incluyó el artículo."
                                           : "\nNo se pudo retirar lo grabado en:" + kept +
                                                 "\nNo se incluyó el artículo. " + kLater;
  common::report_failure("ZQINCINV", failure + outcome);
  return false;
}

}  // namespace inventory
