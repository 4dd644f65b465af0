/*
 * Repairs a company's inventory files. repair_inventory runs repair under a guard that restores
 * G_APL, closes every area and calls ZQABRE however it ends, and it turns Stopped, DbfError and
 * filesystem_error into a failed Done. repair works in a fixed order: it copies an older layout's
 * master aside, migrates the tables, takes the old prices, keeps period 00's openings, and
 * realigns every balance file to the master's record count. It then rebuilds the movement files,
 * carries balances forward from 00, rewrites memos and reindexes. TEMPINV.DBF and XDFAINV.DBF
 * carry state between steps and between runs, and each is removed only after its last use.
 */
#include "inventory/inventory_repair.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <map>

#include "carry_forward/carry_forward.h"
#include "common/company_table.h"
#include "common/core_tables.h"
#include "common/failure_report.h"
#include "common/messages.h"
#include "common/variables.h"
#include "data/new_tables.h"
#include "dbf/little_endian.h"
#include "dbf/os_file.h"
#include "dbf/os_reason.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "inventory/inventory_close.h"
#include "inventory/item_tables.h"
#include "inventory/movement_file.h"
#include "inventory/memo_rewrite.h"
#include "inventory/whole_files.h"
#include "kit/msgbox.h"
#include "migration/migration.h"
#include "runner/dbuse.h"
#include "runner/script_runner.h"
#include "ui/option_rights.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace inventory {

namespace {

using xb::Value;
namespace fs = std::filesystem;

// The openings of a balance record, as period 00 keeps them.
constexpr const char* kOpenings[] = {"ENTRA_ANT", "SALID_ANT", "COSTO_ANT", "VENTA_ANT",
                                     "ULT_COPAN", "ALBA_ANT",  "PEDANT_CMP", "PEDANT_VTA"};
// Openings holds one figure per name, in kOpenings order: index 1 is SALID_ANT and index 2 is
// COSTO_ANT.
constexpr size_t kOpeningCount = sizeof kOpenings / sizeof kOpenings[0];
using Openings = std::array<double, kOpeningCount>;

// What stops the repair; the user was told.
struct Stopped {};

// The name is appended to G_PERIODO's company path, G_CAMINO, with its spaces trimmed, then
// resolved.
std::string company_file(const char* name) {
  return xb::resolve_path(xb::alltrim_text(xb::get_var("G_CAMINO").s()) + name);
}
std::string dbf_of(const std::string& path) { return dbf::resolve_file(path, ".dbf"); }

std::string two(int p) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", p);
  return b;
}

// When LOCK holds a code block, the block is called with no arguments before the user is told. The
// function always throws Stopped, which repair_inventory turns into a failure without a second
// report.
[[noreturn]] void in_use(const std::string& path) {
  const Value lock = xb::get_var("LOCK");
  if (lock.is_block()) {
    xb::Args none;
    lock.b()->call(none);
  }
  common::tell_in_use("El archivo " + path +
                      " está en uso en otra terminal: no se reparó el inventario.\nSalga de las opciones de "
                      "inventario en las otras terminales e intente de nuevo.");
  throw Stopped();
}

// The master's item codes by record number, deleted records included:
// record n of every balance file belongs to record n of the master.
std::vector<std::string> master_codes() {
  // There is one entry per master record, deleted ones included. Entry r-1 is record r's key, and
  // an unreadable record gives "", so no openings are kept for it.
  std::vector<std::string> out;
  auto t = dbf::Table::open(dbf_of(item_master_path()), true, true);
  std::string image;
  for (uint32_t r = 1, n = t->refresh_count(); r <= n; ++r)
    out.push_back(t->read_record(r, image) ? item_key(dbf::field_text(t->header(), image.data(), "NO_PARTE")) : "");
  return out;
}

// An absent field or a non-numeric value reads as 0.
double number_of(const dbf::Table& t, const std::string& image, const char* field) {
  const int i = t.header().field_index(field);
  if (i < 0) return 0;
  const Value v = dbf::decode_field(t.fields()[static_cast<size_t>(i)], image.data(), nullptr);
  return v.is_num() ? v.n() : 0;
}

// An absent field is skipped. The value is encoded with the field's own decimals.
void put_number(const dbf::Table& t, std::string& image, const char* field, double value) {
  const int i = t.header().field_index(field);
  if (i < 0) return;
  const dbf::FieldDesc& f = t.fields()[static_cast<size_t>(i)];
  dbf::encode_field(f, image.data(), Value::num(value, -1, f.dec));
}

// Period 00's openings by item code, from TEMPINV.DBF when a run left it
// (a run killed after period 00 lost them must never save over it); else
// saved there now, when any record opens with exits or a value. Empty
// when there is nothing to keep.
std::map<std::string, Openings> keep_openings(const std::vector<std::string>& codes) {
  std::map<std::string, Openings> out;
  const std::string keeper = company_file("TEMPINV.DBF");
  auto read_keeper = [&] {
    auto t = dbf::Table::open(keeper, true, true);
    std::string image;
    for (uint32_t r = 1, n = t->refresh_count(); r <= n; ++r) {
      if (!t->read_record(r, image) || image[0] == '*') continue;
      Openings o{};
      for (size_t k = 0; k < kOpeningCount; ++k) o[k] = number_of(*t, image, kOpenings[k]);
      out[item_key(dbf::field_text(t->header(), image.data(), "NO_PARTE"))] = o;
    }
  };
  // A keeper left by an earlier run wins over period 00 as it is now, and it is never saved again.
  if (fs::exists(keeper)) {
    read_keeper();
    return out;
  }
  const std::string opening = dbf_of(balances_path("00"));
  if (!fs::exists(opening)) return out;
  std::vector<std::pair<std::string, Openings>> kept;
  bool any = false;
  {
    auto t = dbf::Table::open(opening, true, true);
    std::string image;
    // Only records present in both period 00 and the master are read. Records whose master code is
    // empty are skipped, while deleted records of 00 are kept.
    const uint32_t n = std::min<uint32_t>(t->refresh_count(), static_cast<uint32_t>(codes.size()));
    for (uint32_t r = 1; r <= n; ++r) {
      if (!t->read_record(r, image) || codes[r - 1].empty()) continue;
      Openings o{};
      for (size_t k = 0; k < kOpeningCount; ++k) o[k] = number_of(*t, image, kOpenings[k]);
      // Only a non-zero SALID_ANT or COSTO_ANT makes the openings worth keeping. If every record
      // has, say, only ENTRA_ANT = 5, nothing is saved, the map stays empty, and period 00 is then
      // realigned without its openings being overwritten.
      any = any || o[1] != 0 || o[2] != 0;
      kept.emplace_back(codes[r - 1], o);
    }
  }
  if (!any) return out;
  data::remove_leftover_work_files(keeper);
  const std::string work = data::work_name(keeper);
  // Removes the work file on every exit. After the rename the work name no longer exists, so the
  // unlink finds nothing.
  struct Gone {
    std::string path;
    ~Gone() { ::unlink(path.c_str()); }
  } gone{work};
  common::CREA_FIC(Value::str("ZQaux.org"), work);
  {
    dbf::WorkAreas& W = dbf::workareas();
    const int previous = W.selected();
    // The keeper is built in a new area opened alone under alias TEMPO. The caller's selected area
    // is restored only if it still exists.
    W.select(0);
    dbf::OpenOptions o;
    o.new_area = true;
    o.shared = false;
    dbf::WorkArea& w = W.open(work, "TEMPO", o);
    for (const auto& [code, figures] : kept) {
      if (!w.append_blank()) throw dbf::DbfError("No se pudo agregar un registro a " + work);
      w.put(w.field_index("NO_PARTE"), Value::str(code));
      // Every opening is stored with three decimals.
      for (size_t k = 0; k < kOpeningCount; ++k) w.put(w.field_index(kOpenings[k]), Value::num(figures[k], -1, 3));
      w.flush_record();
    }
    w.commit();
    W.close(w.number());
    if (W.area(previous)) W.select(previous);
  }
  // The keeper is flushed and renamed, then read back, so the map returned is what the disk holds.
  // With duplicate codes, the last record read wins.
  dbf::Table::open(work, false, false)->sync();
  data::rename_into_place(work, keeper);
  read_keeper();
  return out;
}

// The balance file of `period` with exactly `count` records: its own up
// to the count (deletion marks kept), blank ones after; for period 00 with
// `openings`, each record's openings those kept under its item's code
// (none kept: zero). Written whole beside it and renamed into place, its
// bag built again.
void realign_balances(const std::string& period, const std::vector<std::string>& codes,
                      const std::map<std::string, Openings>* openings) {
  const std::string path = dbf_of(balances_path(period));
  // A period without a balance file is skipped.
  if (!fs::exists(path)) return;
  // The file is brought to its template before its records are counted or copied.
  common::CREA_FIC(Value::str("ZQdaainv.org"), balances_path(period));
  const std::string bag = dbf::resolve_file(balances_bag_path(period), ".cdx");
  HeldFile held = hold_alone(path);
  if (held.in_use) in_use(path);
  dbf::Table& t = *held.table;
  const dbf::Header& h = t.header();
  // count is the master's record count and had is this file's count.
  const uint32_t count = static_cast<uint32_t>(codes.size()), had = t.refresh_count();
  // The file is rewritten only when the counts differ or openings are given; otherwise only its
  // bag is rebuilt.
  if (count != had || openings) {
    data::remove_leftover_work_files(path);
    const std::string work = data::work_name(path);
    struct Gone {
      std::string path;
      bool keep = false;
      ~Gone() {
        if (!keep) ::unlink(path.c_str());
      }
    } gone{work};
    dbf::OsFile source, out;
    if (!source.open(path, true)) throw dbf::DbfError("No se puede leer " + path + ": " + dbf::os_reason(errno), errno);
    if (!out.create(work)) throw dbf::DbfError("No se puede crear " + work + ": " + dbf::os_reason(errno), errno);
    // The header is copied as it is, and the record count is patched in as a little-endian 32-bit
    // value at its offset.
    std::string bytes = source.read_at(0, h.header_length);
    char n[4];
    dbf::put_le32(n, count);
    bytes.replace(dbf::kRecordCountOffset, 4, n, 4);
    std::string image;
    for (uint32_t r = 1; r <= count; ++r) {
      // Missing or unreadable records become all spaces, which reads as live and empty. With had
      // 98 and count 100, records 99 and 100 are blank; with had 102 and count 100, the last two
      // are dropped.
      if (r > had || !t.read_record(r, image)) image.assign(h.record_length, ' ');
      if (openings) {
        // The openings are looked up by the master's code at the same record number, and a code
        // not kept gets zero in every opening.
        const auto it = openings->find(codes[r - 1]);
        for (size_t k = 0; k < kOpeningCount; ++k)
          put_number(t, image, kOpenings[k], it == openings->end() ? 0 : it->second[k]);
      }
      bytes += image;
    }
    // The end-of-file byte 0x1A follows the last record.
    bytes += '\x1A';
    out.write_at(0, bytes);
    out.sync();
    out.close();
    source.close();
    // The held table is released before the old bag is removed and the file renamed; that bag
    // indexed the old records.
    held.table.reset();
    ::unlink(bag.c_str());
    data::rename_into_place(work, path);
    // Once renamed, the work name is no longer removed.
    gone.keep = true;
  }
  held.table.reset();
  // The bag is rebuilt on every call, keyed on record number like the one open_next_files builds.
  runner::INDEXAU(balances_path(period), balances_bag_path(period), "STR(RECNO(),5,0)");
}

// An older company's single price PRECIO, kept in XDFAINV.DBF beside its
// tables, becomes every item's PRECIO_A (record for record: the migration
// keeps records in place). The master is written whole.
void take_old_prices(const std::string& old_master) {
  auto old = dbf::Table::open(old_master, true, true);
  // A copy without PRECIO, or a master without PRECIO_A, leaves the prices alone.
  if (old->header().field_index("PRECIO") < 0) return;
  const std::string path = dbf_of(item_master_path());
  HeldFile held = hold_alone(path);
  if (held.in_use) in_use(path);
  dbf::Table& m = *held.table;
  if (m.header().field_index("PRECIO_A") < 0) return;
  WholeFileCopy copy(m);
  std::string image, was;
  // Records are matched by number up to the smaller count. A record unreadable on either side is
  // not written through the copy.
  for (uint32_t r = 1, n = std::min(m.refresh_count(), old->refresh_count()); r <= n; ++r) {
    if (!m.read_record(r, image) || !old->read_record(r, was)) continue;
    put_number(m, image, "PRECIO_A", number_of(*old, was, "PRECIO"));
    copy.write_record(r, image);
  }
  copy.put_in_place();
}

// The company's tables other than the periods' brought to their templates.
void migrate_tables() {
  // Each table is created from its template or brought to its structure.
  auto migrate = [](const char* templ, const std::string& target) { common::CREA_FIC(Value::str(templ), target); };
  migrate("ZQwor10.org", common::company_table("ZQWOR10", "ZQWOR10.DBF"));
  migrate("ZQtrainv.org", pending_path());
  migrate("ZQtrafac.org", common::company_table("ZQPDTFAC", "ZQPDTFAC.DBF"));
  migrate("ZQtraped.org", order_history_path());
  migrate("ZQpedcp.org", common::company_table("ZQPEDCP", "ZQPEDCP.DBF"));
  migrate("ZQpedvta.org", common::company_table("ZQPEDVTA", "ZQPEDVTA.DBF"));
  migrate("ZQGRUPRD.org", product_lines_path());
  migrate("ZQbod.org", warehouses_path());
  const std::string warehouses = dbf_of(warehouses_path());
  // The warehouse table must be held alone to be packed; otherwise the repair stops after a
  // general in-use message.
  HeldFile held = hold_alone(warehouses);
  if (held.in_use) {
    common::tell_in_use(
        "En este momento hay archivos relacionados con el Departamento en uso.\r\nPor favor reintente más tarde.");
    throw Stopped();
  }
  held.table->pack();
}

// G_ULTINV is clamped to 1..13: "05" gives 5, "20" gives 13, and "" or "0" gives 1.
int last_period() {
  const int last = std::atoi(xb::var_text("G_ULTINV").c_str());
  return last > 0 ? std::min(last, 13) : 1;
}

void repair() {
  dbf::workareas().close_all();
  // An older company has no order history: its single prices are kept
  // before the migrations drop the field, and the file that keeps them says
  // so to a run made again after the order history was made.
  const std::string old_master = company_file("XDFAINV.DBF");
  // A copy left by an earlier run marks an older company even after that run made the order
  // history; otherwise a missing order history does.
  const bool old_layout = fs::exists(old_master) || !fs::exists(dbf_of(order_history_path()));
  if (old_layout && !fs::exists(old_master)) {
    // The memo file first: the table's presence says the copy is whole.
    const std::string master = dbf_of(item_master_path());
    std::vector<std::pair<std::string, std::string>> files;
    // Each memo file found in any of the four cases is copied under the copy's name with an
    // upper-case extension.
    for (const char* ext : {".FPT", ".fpt", ".DBT", ".dbt"}) {
      const std::string memo = fs::path(master).replace_extension(ext).string();
      if (fs::exists(memo)) files.emplace_back(memo, fs::path(old_master).replace_extension(xb::upper_text(ext)).string());
    }
    // The master goes last, after its memo file.
    files.emplace_back(master, old_master);
    for (const auto& [from, to] : files) {
      data::remove_leftover_work_files(to);
      const std::string work = data::work_name(to);
      std::error_code ec;
      // Each file is copied to a work name, flushed and renamed. A failed copy removes the work
      // file and throws with the OS error code.
      fs::copy_file(from, work, fs::copy_options::overwrite_existing, ec);
      if (ec) {
        fs::remove(work, ec);
        throw dbf::DbfError("No se puede copiar " + from + " a " + to + ": " + dbf::os_reason(ec.value()), ec.value());
      }
      dbf::OsFile f;
      if (f.open(work, false)) f.sync();
      data::rename_into_place(work, to);
    }
  }
  migrate_tables();
  // The master (a "CADUCA" kept as text becomes a date, value by value),
  // the components, every period's balances and movements.
  bring_item_tables_up_to_date();
  if (old_layout) take_old_prices(old_master);
  {
    // This only checks that the master can be held alone; the hold ends at the brace, before the
    // codes are read.
    HeldFile master = hold_alone(dbf_of(item_master_path()));
    if (master.in_use) in_use(dbf_of(item_master_path()));
  }
  const std::vector<std::string> codes = master_codes();
  // The openings are kept before any balance file is rewritten.
  const std::map<std::string, Openings> openings = keep_openings(codes);
  const int last = last_period();
  for (int p = 0; p <= last; ++p)
    realign_balances(two(p), codes, p == 0 && !openings.empty() ? &openings : nullptr);
  // The keeper is removed only once every balance file has been realigned.
  fs::remove(company_file("TEMPINV.DBF"));
  // LINVVIEJO is published as the layout flag while the movement files are rebuilt, then reset to
  // false.
  common::assign_or_publish("LINVVIEJO", Value::logical(old_layout));
  for (int p = 0; p <= last; ++p) {
    const std::string nn = two(p);
    // A period lacking either its balances or its movements is skipped.
    if (!fs::exists(dbf_of(balances_path(nn))) || !fs::exists(dbf_of(movements_path(nn)))) continue;
    common::StatusText status("Verificando inventario ... período " + nn);
    make_movement_file(nn, true);
  }
  common::assign_or_publish("LINVVIEJO", Value::logical(false));
  {
    // The carry forward runs with period 00 current. G_PERIODO is restored when first goes out of
    // scope.
    PeriodPublics first("00");
    common::assign_or_publish("G_APL", Value::str("INV"));
    if (!common::TRANSALDO()) throw Stopped();
  }
  if (!rewrite_memos(item_master_path(), "TEXTO", 40).ok) throw Stopped();
  common::assign_or_publish("G_APL", Value::str("INV"));
  common::ZQRENTX(true);
  runner::EJECUTAR("ZQdabod");
  // The prices are in the master and the entries converted: the old
  // master's copy has served (its memo file after it).
  fs::remove(old_master);
  // The memo copies are removed under the upper-case names they were given when copied.
  for (const char* ext : {".FPT", ".DBT"}) fs::remove(fs::path(old_master).replace_extension(ext));
}

}  // namespace

common::Done repair_inventory() {
  const common::StatusText status("Verificando inventario ...");
  const Value area = xb::get_var("G_APL");
  // Back lives across the try, so on every return G_APL is restored, all areas are closed and
  // ZQABRE runs.
  struct Back {
    Value area;
    ~Back() {
      common::assign_or_publish("G_APL", area);
      dbf::workareas().close_all();
      common::ZQABRE();
    }
  } back{area};
  // The report tells the user the repair can be run again and will resume.
  auto failed = [](const std::string& why) {
    common::report_failure("ZQINV68", "No se reparó el inventario: " + why +
                                          "\nLa reparación se puede hacer de nuevo: sigue donde quedó.");
    return common::Done::failed(why);
  };
  try {
    repair();
  } catch (const Stopped&) {
    // Stopped means the user was already told, so nothing more is reported.
    return common::Done::failed("No se reparó el inventario.");
  } catch (const dbf::DbfError& e) {
    // A sharing violation is told as a plain in-use message, not through the error handler.
    if (e.os_code() == dbf::kSharingViolation) {
      const std::string why = std::string(e.what()) + ": no se reparó el inventario.\nSalga de las opciones de "
                                                      "inventario en las otras terminales e intente de nuevo.";
      common::tell_in_use(why);
      return common::Done::failed(why);
    }
    return failed(e.what());
  } catch (const fs::filesystem_error& e) {
    return failed(e.what());
  }
  return {};
}

// Without skip, the user's right to the option is checked and the question asked. The repair runs
// only when CONFORME is "S", and success is announced only after that question.
void ZQINV68(const std::string& message, bool skip) {
  if (!skip) {
    if (!ui::may_run("ZQINV68")) return;
    common::ZQDECIS(message.empty() ? "¿ Desea reparar el inventario ?" : message, false);
    if (xb::var_text("CONFORME") != "S") return;
  }
  if (repair_inventory().ok && !skip) kit::msg_info("Se reparó el inventario.", "Atención.....");
}

void register_inventory_repair_functions() {
  xb::register_functions({
      {"ZQINV68",
       [](xb::Args& a) {
         // A non-string message becomes "", and a non-logical second argument becomes true. A call
         // with no arguments therefore repairs without asking.
         const Value m = xb::arg(a, 0), s = xb::arg(a, 1);
         ZQINV68(m.is_str() ? m.s() : "", s.is_logical() ? s.l() : true);
         return Value();
       }},
  });
}

}  // namespace inventory
