/*
 * Closes the current inventory period by opening the next one. close_inventory_period reads
 * G_PERIODO and works out the two-digit next period, then settles any unfinished archive. Under
 * PeriodPublics, which points G_PERIODO at the next period and restores it on exit, it builds the
 * next period's balances and stock with open_next_files, or leaves them alone when that period's
 * movement file already has live lines. make_movement_file then brings the movement file to its
 * template, runs its script and rebuilds its bags. New files are written under work names and
 * renamed into place together; errors become a failed Done, and a file in use at another terminal
 * gets a plain message.
 */
#include "inventory/inventory_close.h"

#include <cstdio>
#include <filesystem>

#include "carry_forward/carry_forward.h"
#include "common/failure_report.h"
#include "common/messages.h"
#include "common/variables.h"
#include "data/new_tables.h"
#include "data/periods.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "inventory/archive.h"
#include "inventory/item_tables.h"
#include "inventory/movement_file.h"
#include "kit/msgbox.h"
#include "migration/migration.h"
#include "runner/dbuse.h"
#include "runner/script_runner.h"
#include "ui/option_rights.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace inventory {

namespace {

using xb::Value;

// Pads the period to two digits: 3 gives "03" and 12 gives "12"; the 16-byte buffer fits any int.
std::string two(int p) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", p);
  return b;
}

std::string file_of(const std::string& path, const char* ext) { return dbf::resolve_file(path, ext); }
bool exists(const std::string& path) { return std::filesystem::exists(path); }

// Whether the period's movement file holds a live line.
bool has_lines(const std::string& path) {
  // A missing file counts as no lines. A record whose first byte is '*' is deleted, and one live
  // record is enough to return true.
  if (!exists(path)) return false;
  auto t = dbf::Table::open(path, true, true);
  std::string image;
  for (uint32_t r = 1, n = t->refresh_count(); r <= n; ++r)
    if (t->read_record(r, image) && image[0] != '*') return true;
  return false;
}

// The next period's balances and stock per warehouse from the closed
// period's, each written whole beside its target and renamed into place.
void open_next_files(const std::string& from, const std::string& to) {
  // The closed period's files are the sources and the next period's are the targets, resolved to
  // their .dbf names.
  const std::string old_balances = file_of(balances_path(from), ".dbf");
  const std::string new_balances = file_of(balances_path(to), ".dbf");
  const std::string old_stock = file_of(stock_path(from), ".dbf");
  const std::string new_stock = file_of(stock_path(to), ".dbf");
  data::NewTables tables;
  // Work files left by a killed run are removed first, so the work table is written from nothing.
  data::remove_leftover_work_files(new_balances);
  const std::string balances_work = data::work_name(new_balances);
  // Pairs the work file with its target; nothing replaces the next period's real files until
  // put_in_place, so a failure before then leaves them as they were.
  tables.add(balances_work, new_balances);
  common::write_next_period_balances("INV", old_balances, balances_work);
  {
    // The quantities on order open the period too.
    auto t = dbf::Table::open(balances_work, false, false);
    // field_index is negative for an absent field; a pair with either side absent is skipped
    // below.
    const int cmp = t->header().field_index("PEDANT_CMP"), vta = t->header().field_index("PEDANT_VTA");
    const int cmp_now = t->header().field_index("PEDACT_CMP"), vta_now = t->header().field_index("PEDACT_VTA");
    std::string image;
    // The loop stops at the first unreadable record. In each record image the current order figure
    // is decoded and encoded into its opening twin: PEDANT_CMP takes PEDACT_CMP's value and
    // PEDANT_VTA takes PEDACT_VTA's.
    for (uint32_t r = 1, n = t->refresh_count(); r <= n && t->read_record(r, image); ++r) {
      for (auto [open, now] : {std::pair{cmp, cmp_now}, std::pair{vta, vta_now}}) {
        if (open < 0 || now < 0) continue;
        const auto& f = t->fields();
        dbf::encode_field(f[static_cast<size_t>(open)], image.data(),
                          dbf::decode_field(f[static_cast<size_t>(now)], image.data(), nullptr));
      }
      t->write_record(r, image);
    }
    // Flushes the rewritten work table before it is renamed.
    t->sync();
  }
  // The stock table is optional: when the closed period has none, the next period gets none and
  // its bag is not built.
  if (exists(old_stock)) {
    data::remove_leftover_work_files(new_stock);
    const std::string stock_work = data::work_name(new_stock);
    tables.add(stock_work, new_stock);
    std::error_code ec;
    std::filesystem::copy_file(old_stock, stock_work, std::filesystem::copy_options::overwrite_existing, ec);
    // A failed copy surfaces as filesystem_error, which close_inventory_period reports as a failed
    // close.
    if (ec) throw std::filesystem::filesystem_error("copy_file", old_stock, stock_work, ec);
    dbf::Table::open(stock_work, false, false)->sync();
  }
  // Their old bags key other files.
  for (const std::string& bag : {file_of(balances_bag_path(to), ".cdx"), file_of(stock_bag_path(to), ".cdx")})
    std::filesystem::remove(bag);
  // Renames every registered work file onto its target, and only after both tables are complete.
  tables.put_in_place();
  // Balances are keyed on record number padded to five digits, because balance record n belongs to
  // master record n.
  runner::INDEXAU(new_balances, balances_bag_path(to), "STR(RECNO(),5,0)");
  if (exists(new_stock)) runner::INDEXAU(new_stock, stock_bag_path(to), "NO_PARTE");
}

}  // namespace

// Saves the current G_PERIODO, sets the new period and reruns ZQINPER so the path publics follow
// it. The class cannot be copied, so the restore happens exactly once.
PeriodPublics::PeriodPublics(const std::string& period) : was_(xb::get_var("G_PERIODO")) {
  common::assign_or_publish("G_PERIODO", Value::str(period));
  data::ZQINPER();
}

// Also runs while an exception unwinds, so a failed close still leaves G_PERIODO and the path
// publics as they were.
PeriodPublics::~PeriodPublics() {
  common::assign_or_publish("G_PERIODO", was_);
  data::ZQINPER();
}

void make_movement_file(const std::string& to, bool pack) {
  const std::string path = movements_path(to);
  common::CREA_FIC(Value::str("ZQtrainv.org"), path);
  {
    runner::DbUseArgs a;
    a.file = path;
    a.alias = "TRAINV";
    a.shared = false;
    // The caller's selected area is remembered and area 0 is selected so DBUSE takes a free area.
    // The previous area is selected again before any throw.
    const int previous = dbf::workareas().selected();
    dbf::workareas().select(0);
    // shared = false asks for the file alone; when another terminal holds it, DBUSE fails and the
    // throw below carries kSharingViolation.
    const bool opened = runner::DBUSE(a);
    if (opened) {
      dbf::WorkArea& t = *dbf::workareas().current();
      // Packing removes the deleted lines. Only the repair asks for it.
      if (pack) t.pack();
      runner::EJECUTAR("ZQtask3.1");
      // find_alias gives 0 when the alias is gone, so the area is closed only if the script left
      // it open.
      if (const int n = dbf::workareas().find_alias("TRAINV")) dbf::workareas().close(n);
    }
    dbf::workareas().select(previous);
    if (!opened) throw dbf::DbfError("No se pudo abrir " + path + " en forma exclusiva", dbf::kSharingViolation);
  }
  // The bags are rebuilt after the file is closed, one per entry of kMovementBags with its own
  // key.
  for (const BagKey& b : kMovementBags) runner::INDEXAU(path, movements_bag_path(b.bag, to), b.key);
}

common::Done close_inventory_period() {
  const std::string from = xb::var_text("G_PERIODO");
  // atoi turns "05" into 5, which gives to = "06". An empty period, or 13 and above, is refused
  // below.
  const int p = std::atoi(from.c_str());
  const auto failed = [&](const std::string& why) {
    common::report_failure("CIEREINV", why);
    return common::Done::failed(why);
  };
  if (from.empty() || p >= 13) return failed("No hay un período de inventario después del " + from + ".");
  const std::string to = two(p + 1);
  // A false return fails the close without going through the error handler.
  if (!settle_dead_archive())
    return common::Done::failed("No se cerró el inventario: hay un archivo de movimientos sin terminar.");
  const std::string idle = xb::var_text("MEN7");
  common::StatusText status(idle.empty() ? "Cierre de período en proceso. Por favor espere ..." : idle);
  // Every area is closed so the next period's files can be replaced and opened alone.
  dbf::workareas().close_all();
  bool worked = false;
  // A runtime error on the way (a full disk under a bag) still leaves no
  // file of the new period open to keep the run made again out.
  struct Closing {
    ~Closing() { dbf::workareas().close_all(); }
  };
  try {
    // Declared before next, so it is destroyed after it: G_PERIODO is restored first, then every
    // area is closed.
    Closing closing;
    PeriodPublics next(to);
    // A next period with live movement lines is being worked, so its balances and stock are kept.
    // Its movement file is still brought up to date.
    worked = has_lines(file_of(movements_path(to), ".dbf"));
    if (!worked) open_next_files(from, to);
    make_movement_file(to);
  } catch (const std::filesystem::filesystem_error& e) {
    return failed("No se cerró el inventario del período " + from + ": " + e.what());
  } catch (const dbf::DbfError& e) {
    // Only a sharing violation skips the error handler; it is told as an in-use message instead.
    if (e.os_code() != dbf::kSharingViolation)
      return failed("No se cerró el inventario del período " + from + ": " + e.what());
    const std::string why = "No se cerró el inventario del período " + from + ": un archivo del período " + to +
                            " está en uso en otra terminal.\nIntente de nuevo cuando nadie trabaje en el inventario.";
    common::tell_in_use(why);
    return common::Done::failed(why);
  }
  // G_ULTINV only moves forward: when closing 05 it is raised from "04" to "06", and "09" is left
  // as it is.
  if (std::atoi(xb::var_text("G_ULTINV").c_str()) < p + 1) common::assign_or_publish("G_ULTINV", Value::str(to));
  // ZQBOX is called only when a function of that name is registered.
  if (xb::function_exists("ZQBOX")) xb::call_function("ZQBOX");
  if (worked)
    kit::msg_alert("El período " + to + " ya tiene movimientos de inventario archivados: sus saldos y existencias " +
                       "no se reemplazaron por los del período " + from + ".\nEjecute el recálculo de costos.",
                   "Atención.....");
  // An empty Done means success.
  return {};
}

// Checks the user's right to the option, makes "INV" the current area in G_APL, then runs the
// balance transfer.
void ZQINV63() {
  if (!ui::may_run("ZQINV63")) return;
  common::assign_or_publish("G_APL", Value::str("INV"));
  common::ZQCON64();
}

// Exposes the routines to scripts by name. CIEREINV returns whether the close succeeded as a
// logical, and ZQINV63 returns an empty Value.
void register_inventory_close_functions() {
  xb::register_functions({
      {"CIEREINV",
       [](xb::Args&) { return Value::logical(close_inventory_period().ok); }},
      {"ZQINV63", [](xb::Args&) { return ZQINV63(), Value(); }},
  });
}

}  // namespace inventory
