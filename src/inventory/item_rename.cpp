/*
 * Changes an item's code everywhere it is stored. rename_item first writes a record beside the
 * master with the record number and both codes, then replaces the code in each period's movements
 * and stock tables, then in the components table, and in the master record last; the record is
 * removed only when every write succeeded. settle_item_rename, run as the grid opens, applies a
 * leftover record again; this works because each step only replaces fields still holding the old
 * code. pending_lines_of tells whether pending tables still hold lines of a code.
 */
#include "inventory/item_rename.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include "accounting/record_file.h"
#include "common/company_table.h"
#include "common/failure_report.h"
#include "common/messages.h"
#include "dbf/workareas.h"
#include "inventory/item_tables.h"
#include "kit/msgbox.h"
#include "runner/net.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace inventory {

namespace {

using xb::Value;

constexpr const char* kTitle = "Atención.....";

dbf::WorkAreas& W() { return dbf::workareas(); }

bool exists(const std::string& path) { return std::filesystem::exists(dbf::resolve_file(path, ".dbf")); }

// E.g. 7 gives "07" and 13 gives "13"; meant for 0 to 99.
std::string two_digits(int n) { return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10); }

std::string trimmed_field(dbf::WorkArea& w, const char* field, size_t width = 15) {
  const Value v = common::field_value(w, field);
  // Only the first `width` characters count; a non-text field gives "".
  return v.is_str() ? xb::alltrim_text(v.s().substr(0, width)) : std::string();
}

std::string padded(std::string s) {
  s.resize(15, ' ');
  return s;
}

std::string rename_path() {
  // The master's path with its extension replaced by ".REN".
  std::filesystem::path p(xb::resolve_path(item_master_path()));
  p.replace_extension(".REN");
  return p.string();
}

struct Rename {
  uint32_t record = 0;
  std::string old_code, new_code;
};

std::string record_text(const Rename& r) {
  std::string t = "ZQRENINV1 ";
  // Codes are written in hex, so spaces in them survive the space-separated record.
  accounting::put_number(t, r.record, ' ');
  accounting::put_hex(t, r.old_code);
  t += ' ';
  accounting::put_hex(t, r.new_code);
  return t + " END\n";
}

std::optional<Rename> parse(const std::string& text) {
  std::istringstream in(text);
  accounting::RecordReader r(in);
  Rename x;
  r.expect("ZQRENINV1");
  x.record = static_cast<uint32_t>(r.number());
  x.old_code = r.text();
  x.new_code = r.text();
  r.expect("END");
  // Any missing piece or empty code makes the record unreadable; settle_item_rename then discards
  // it.
  if (!r.ok() || x.old_code.empty() || x.new_code.empty()) return std::nullopt;
  return x;
}

// Replaces the code in `fields` of every line of the table at `path`
// (opened with its bags, so they follow), under the file lock; the failure
// ("" when none).
std::string replace_in(const std::string& path, const char* alias, const std::vector<std::string>& bags,
                       const std::vector<std::string>& keys, const std::vector<const char*>& fields,
                       const Rename& r) {
  // A table that does not exist is no failure.
  if (!exists(path)) return "";
  if (!open_table(path, alias, bags, keys)) return "\n" + path + ": no se pudo abrir.";
  dbf::WorkArea* w = W().area(W().find_alias(alias));
  std::string failure;
  {
    dbf::AreaSelect here(W(), w->number());
    // The whole file is locked; a refusal is reported, not retried.
    if (!runner::LOCKF()) {
      failure = "\n" + path + ": no se pudo bloquear.";
    } else {
      try {
        // Every record by number, deleted ones included.
        for (uint32_t n = 1; n <= w->record_count(); ++n) {
          w->go_to(n);
          for (const char* f : fields) {
            // Only fields still holding the old code change, so running the same change again does
            // no harm.
            if (trimmed_field(*w, f) != r.old_code) continue;
            common::put_field(*w, f, Value::str(padded(r.new_code)));
          }
        }
        w->commit();
      } catch (const std::exception& e) {
        failure = "\n" + path + ": " + e.what();
      }
      // Unlocked even after a write failed.
      w->unlock_all();
    }
  }
  close_alias(alias);
  return failure;
}

// Every write of a change; what failed, one file a line.
std::string apply(const Rename& r) {
  std::string failed;
  // Up to the last inventory period, or the current one when none is set.
  const std::string last = var_text("G_ULTINV").empty() ? var_text("G_PERIODO") : var_text("G_ULTINV");
  const int last_period = std::atoi(last.c_str());
  // E.g. last "05" visits 00 to 05; never beyond 13, and a non-number gives 0, only period 00.
  for (int p = 0; p <= last_period && p <= 13; ++p) {
    const std::string nn = two_digits(p);
    auto bag = [&](const char* var, const char* file) {
      return accounting::period_file_of(common::company_table(var, file), nn);
    };
    common::StatusText status("Inventario período " + nn);
    failed += replace_in(movements_path(nn), "RENTRA",
                         {bag("ZQTRINX1", "ZQTRINX1.01"), bag("ZQTRINX2", "ZQTRINX2.01"),
                          bag("ZQTRINX3", "ZQTRINX3.01"), bag("ZQTRINX4", "ZQTRINX4.01"),
                          bag("ZQTRINX7", "ZQTRINX7.01")},
                         {"TIPO+NUMERO", "NO_PARTE+SUBSTR(DTOS(FECHA_TRA),3,6)+FECHA+HORA",
                          "SUBSTR(DTOS(FECHA_TRA),3,6)+TIPO", "PROV_CLI", "TIPO+NUMERO+NO_PARTE"},
                         {"NO_PARTE"}, r);
    failed += replace_in(stock_path(nn), "RENBOD", {bag("ZQDABOX1", "ZQDABOX1.01")}, {"NO_PARTE"}, {"NO_PARTE"}, r);
  }
  failed += replace_in(components_path(), "RENCOM",
                       {common::company_table("ZQCOINX1", "ZQCOINX1.CDX"), common::company_table("ZQCOINX2", "ZQCOINX2.CDX")},
                       {"NO_PARTE", "CODART"}, {"NO_PARTE", "CODART"}, r);
  // The master last: until it carries the new code, the change is not done.
  const int n = W().find_alias("DFAINV");
  if (!n) return failed + "\n" + item_master_path() + ": no está abierto.";
  dbf::WorkArea* m = W().area(n);
  dbf::AreaSelect here(W(), m->number());
  // A record number outside the master is reported, not guessed.
  if (r.record == 0 || r.record > m->record_count()) return failed + "\n" + item_master_path() + ": sin la ficha.";
  m->go_to(r.record);
  // A master already holding the new code is left alone, so a change finished earlier still counts
  // as done.
  if (trimmed_field(*m, "NO_PARTE") == r.old_code) {
    if (!runner::LOCKR()) return failed + "\n" + item_master_path() + ": no se pudo bloquear la ficha.";
    try {
      common::put_field(*m, "NO_PARTE", Value::str(padded(r.new_code)));
      m->commit();
    } catch (const std::exception& e) {
      failed += "\n" + item_master_path() + ": " + e.what();
    }
    m->unlock_all();
  }
  return failed;
}

}  // namespace

std::string pending_lines_of(const std::string& code) {
  struct Pending {
    const char* var;
    const char* file;
    const char* what;
  };
  const Pending files[] = {{"ZQPDTINV", "ZQPDTINV.DBF", "movimientos de inventario"},
                           {"ZQPDTGIN", "ZQPDTGIN.DBF", "documentos comerciales"}};
  for (const auto& f : files) {
    const std::string path = common::company_table(f.var, f.file);
    if (!exists(path)) continue;
    common::OpenedTable t(path, "PENDART");
    // A table that cannot be read blocks the change too.
    if (!t.ok()) return "No se pudo leer " + path + " para ver si tiene líneas del artículo " + code + ".";
    dbf::WorkArea& w = t.area();
    dbf::AreaSelect here(W(), w.number());
    for (w.go_top(); !w.eof(); w.skip(1)) {
      // The first matching line is named, with its type and number.
      if (trimmed_field(w, "NO_PARTE") != code) continue;
      return "Hay " + std::string(f.what) + " pendientes con el artículo " + code + " (" +
             xb::alltrim_text(common::field_value(w, "TIPO").s()) + " " +
             xb::alltrim_text(common::field_value(w, "NUMERO").s()) +
             "): archívelos antes de cambiar su código.";
    }
  }
  return "";
}

bool rename_item(uint32_t record, const std::string& old_code, const std::string& new_code) {
  const Rename r{record, old_code, new_code};
  const std::string path = rename_path();
  // Written before any change, so a failure here changes nothing.
  if (!accounting::write_record_file(path, record_text(r))) {
    common::report_failure("ZQMODINV",
                           "No se pudo escribir el registro " + path + ". No se cambió el código del artículo.");
    return false;
  }
  const std::string failed = apply(r);
  if (failed.empty()) {
    // Kept on any failure so settle_item_rename can finish the change later.
    accounting::remove_record_file(path);
    return true;
  }
  common::report_failure("ZQMODINV", "El código del artículo " + old_code + " no se pudo cambiar a " + new_code +
                                         " en:" + failed +
                                         "\nSe terminará de cambiar al volver a abrir las fichas de inventario.");
  return false;
}

bool settle_item_rename() {
  const std::string path = rename_path();
  // No record: nothing was left half done.
  if (!accounting::record_file_exists(path)) return true;
  const auto r = parse(accounting::read_record_file(path));
  // An unreadable record is discarded and the grid opens.
  if (!r) {
    accounting::remove_record_file(path);
    return true;
  }
  const std::string failed = apply(*r);
  // On failure the record stays and false keeps the grid shut until the change can be finished.
  if (!failed.empty()) {
    common::report_failure("ZQMODINV", "El cambio de código del artículo " + r->old_code + " a " + r->new_code +
                                           " quedó a medias y no se pudo terminar en:" + failed);
    return false;
  }
  accounting::remove_record_file(path);
  kit::msg_alert("El cambio de código del artículo " + r->old_code + " a " + r->new_code +
                     " había quedado a medias; se terminó.",
                 kTitle);
  return true;
}

}  // namespace inventory
