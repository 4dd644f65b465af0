/*
 * Keeps purchase serial numbers in two tables. A per-terminal work table holds rows tied by
 * RENGLON to BUFFER record numbers while the purchase is typed. The company table holds the saved
 * purchases' rows, tied to each line's position (1, 2, ...) in the stored document.
 * open_serial_work creates and empties the work table and the dialog writes to it.
 * load_purchase_serials maps stored positions to BUFFER records, and serial_table_write maps
 * records back to positions for the save. serials_problem and missing_serials_message check
 * counts, repeats and whether a unit is still in stock.
 */
#include "purchases/serial_numbers.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

#include "accounting/work_files.h"
#include "common/company_table.h"
#include "common/failure_report.h"
#include "common/field_reads.h"
#include "common/variables.h"
#include "dbf/engine_error.h"
#include "dbf/workareas.h"
#include "inventory/borrowed_area.h"
#include "inventory/item_tables.h"
#include "inventory/stock_pending.h"
#include "migration/migration.h"
#include "purchases/purchase_header.h"
#include "sales/document_rows.h"
#include "sales/work_files.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace purchases {

namespace {

using xb::Value;

dbf::WorkAreas& W() { return dbf::workareas(); }

std::string text(dbf::WorkArea& a, const char* field) { return xb::alltrim_text(common::field_text(a, field)); }
double number(dbf::WorkArea& a, const char* field) {
  const Value v = common::field_value(a, field);
  return v.is_num() ? v.n() : 0;
}
// The form every serial is stored and compared in, trimmed and upper case, so " abc1" and "ABC1"
// are the same unit.
std::string serial_key(const std::string& s) { return xb::upper_text(xb::alltrim_text(s)); }

dbf::WorkArea* work() { return W().area_with_alias(kSerialWorkAlias); }

// The work table, opened again when the dialog's area was closed (a
// script may have filled it in between).
dbf::WorkArea* work_open() {
  // Reuses an open area. Otherwise it opens the file only when it already exists and never creates
  // it, so callers get null until open_serial_work has made it. The open is exclusive in a new
  // area, and the selected area is put back either way.
  if (dbf::WorkArea* a = work()) return a;
  std::error_code ec;
  if (!std::filesystem::exists(serial_work_path(), ec)) return nullptr;
  dbf::OpenOptions o;
  o.new_area = true;
  o.shared = false;
  const int previous = W().selected();
  try {
    dbf::WorkArea& a = W().open(serial_work_path(), kSerialWorkAlias, o);
    if (W().area(previous)) W().select(previous);
    return &a;
  } catch (const dbf::DbfError&) {
    if (W().area(previous)) W().select(previous);
    return nullptr;
  }
}

// The company's serial table for reading: the area holding it, else opened
// for the caller's use. Empty when the company has none yet.
struct SerialTable {
  // Set only when this object opened the table itself; when an area already holds the alias, that
  // area is read instead.
  std::unique_ptr<common::OpenedTable> opened;
  dbf::WorkArea* area = nullptr;
  SerialTable() {
    if ((area = W().area_with_alias(kSerialAlias))) return;
    std::error_code ec;
    if (!std::filesystem::exists(xb::resolve_path(serial_table_path()), ec)) return;
    opened = std::make_unique<common::OpenedTable>(xb::resolve_path(serial_table_path()), kSerialAlias);
    if (opened->ok()) area = &opened->area();
  }
};

// The live lines of BUFFER: record number -> {item, quantity}.
struct WorkLine {
  std::string item;
  double quantity = 0;
};
// Keyed by record number in a std::map, so iterating gives BUFFER's live lines in record order;
// load_purchase_serials relies on that to number them. The record pointer is put back.
std::map<uint32_t, WorkLine> live_lines() {
  std::map<uint32_t, WorkLine> out;
  dbf::WorkArea* b = W().area_with_alias(sales::kBufferAlias);
  if (!b) return out;
  const uint32_t was = b->recno();
  for (b->go_top(); !b->eof(); b->skip(1))
    if (!b->deleted()) out[b->recno()] = {text(*b, "NO_PARTE"), number(*b, "CANTIDAD")};
  b->go_to(was);
  return out;
}

// The tolerance for quantities read from numeric fields: 3.004 counts as 3 units, 3.01 does not.
bool whole(double q) { return std::fabs(q - std::round(q)) < 0.005; }

// Only marks the line's rows deleted and leaves other lines' rows alone; the callers commit
// afterwards.
void remove_rows_of_line(dbf::WorkArea& a, uint32_t line) {
  for (a.go_top(); !a.eof(); a.skip(1))
    if (!a.deleted() && static_cast<uint32_t>(number(a, "RENGLON")) == line) a.delete_record();
}

}  // namespace

std::string serial_work_path() { return accounting::terminal_file("TempSer3.dbf"); }
std::string serial_table_path() { return common::company_table("ZQDFASER", "ZQDFASER.DBF"); }

// Creates the company table from its template only when the file is missing, so an existing table
// is left as it is. Any exception becomes a failed Done carrying the path and the reason.
common::Done prepare_serial_table() {
  try {
    std::error_code ec;
    if (!std::filesystem::exists(xb::resolve_path(serial_table_path()), ec))
      common::CREA_FIC(Value::str("ZQdfaser.org"), serial_table_path());
  } catch (const std::exception& e) {
    return common::Done::failed("No se pudo preparar la tabla " + serial_table_path() + ".\n" + e.what());
  }
  return {};
}

bool item_needs_serials(const std::string& code) {
  const std::string item = xb::alltrim_text(code);
  if (item.empty()) return false;
  inventory::BorrowedArea master("DFAINV", inventory::item_master_path(), inventory::open_item_master);
  // When the item master can't be had, or the code is not found, the item counts as not
  // serial-numbered.
  if (!master) return false;
  dbf::WorkArea& m = master.area();
  // A code longer than the master's key width is cut to it before the seek.
  const uint32_t record = inventory::find_item(item.substr(0, inventory::kItemCodeWidth));
  if (!record) return false;
  const uint32_t was = m.recno();
  m.go_to(record);
  const Value v = common::field_value(m, "SERIADO");
  m.go_to(was);
  // Only a logical SERIADO that is true asks for serials.
  return v.is_logical() && v.l();
}

bool open_serial_work() {
  // Any area already holding the work table is closed first. The file is then made from its
  // template and zapped, so each purchase starts with no serials.
  if (const int n = W().find_alias(kSerialWorkAlias)) W().close(n);
  const int previous = W().selected();
  try {
    common::CREA_FIC(Value::str("TempSer3.org"), serial_work_path());
    dbf::OpenOptions o;
    o.new_area = true;
    o.shared = false;
    W().open(serial_work_path(), kSerialWorkAlias, o).zap();
  } catch (const std::exception& e) {
    // On failure the area, if it opened, is closed, the selected area put back, and the error
    // reported as an open error.
    if (const int n = W().find_alias(kSerialWorkAlias)) W().close(n);
    if (W().area(previous)) W().select(previous);
    common::report_failure("DLGASTCMP",
                           "No se pudo abrir el archivo de seriales " + serial_work_path() + ".\n" + e.what(),
                           xb::EG_OPEN);
    return false;
  }
  if (W().area(previous)) W().select(previous);
  return true;
}

void close_serial_work() {
  if (const int n = W().find_alias(kSerialWorkAlias)) W().close(n);
  std::error_code ec;
  // Removes the current and the older work-table names; the index files are removed with errors
  // ignored through ec.
  for (const char* f : {"TempSer3.dbf", "TempSer.dbf"}) accounting::remove_work_table(accounting::terminal_file(f));
  for (const char* f : {"TempSex1.cdx", "TempSex2.cdx", "TempSer3.cdx", "TempSer.cdx"})
    std::filesystem::remove(accounting::terminal_file(f), ec);
}

std::vector<std::string> line_serials(uint32_t line) {
  std::vector<std::string> out;
  dbf::WorkArea* a = work_open();
  // Empty when the work table does not exist yet. Otherwise the rows come in table order, which is
  // the order they were appended.
  if (!a) return out;
  for (a->go_top(); !a->eof(); a->skip(1))
    if (!a->deleted() && static_cast<uint32_t>(number(*a, "RENGLON")) == line) out.push_back(text(*a, "SERIE"));
  return out;
}

common::Done put_line_serials(uint32_t line, const std::string& item, const std::string& warehouse,
                              const std::vector<std::string>& serials) {
  dbf::WorkArea* a = work_open();
  if (!a) return common::Done::failed("No está abierto el archivo de seriales " + serial_work_path() + ".");
  try {
    // The line's earlier rows are deleted before the new ones are appended, so a second Accept
    // replaces rather than adds. RENGLON holds the BUFFER record number, not the line's position.
    remove_rows_of_line(*a, line);
    for (const std::string& s : serials) {
      common::append_record(*a);
      common::put_field(*a, "NO_PARTE", Value::str(xb::alltrim_text(item)));
      common::put_field(*a, "SERIE", Value::str(serial_key(s)));
      common::put_field(*a, "BODEGA", Value::str(warehouse));
      common::put_field(*a, "RENGLON", Value::num(line, 7, 0));
    }
    a->commit();
  } catch (const std::exception& e) {
    return common::Done::failed("No se pudieron guardar los números de serie: " + std::string(e.what()));
  }
  // Raised only after a successful commit, and never cleared here.
  common::assign_or_publish("SI_ES_SERI", Value::logical(true));
  return {};
}

common::Done drop_line_serials(uint32_t line) {
  dbf::WorkArea* a = work_open();
  // No work table means the line has no rows, which counts as done.
  if (!a) return {};
  try {
    remove_rows_of_line(*a, line);
    a->commit();
  } catch (const std::exception& e) {
    return common::Done::failed("No se pudieron quitar los números de serie: " + std::string(e.what()));
  }
  return {};
}

std::string serials_problem(const std::vector<std::string>& serials, double quantity, uint32_t line,
                            const std::string& item, const std::string& kind, const std::string& number_) {
  const double units = std::fabs(quantity);
  // The checks run in a fixed order and the first problem found is returned: whole units, count,
  // empty, width, repeats, other lines of this purchase, then stock. A return of -2 asks for 2
  // serials because the sign is dropped.
  if (!whole(units)) return "Un artículo con números de serie se registra en unidades enteras.";
  const auto wanted = static_cast<size_t>(std::llround(units));
  if (serials.size() != wanted)
    return "Debe registrar " + std::to_string(wanted) + " números de serie; hay " + std::to_string(serials.size()) + ".";
  std::set<std::string> seen;
  for (const std::string& s : serials) {
    const std::string k = serial_key(s);
    if (k.empty()) return "Hay un número de serie vacío.";
    if (static_cast<int>(k.size()) > kSerialWidth)
      return "El número de serie " + k + " pasa de " + std::to_string(kSerialWidth) + " caracteres.";
    if (!seen.insert(k).second) return "El número de serie " + k + " está repetido.";
  }
  const std::string code = xb::upper_text(xb::alltrim_text(item));
  // Rows of the same item on another live BUFFER line clash; the line's own rows and rows left by
  // deleted lines are ignored.
  if (dbf::WorkArea* a = work_open()) {
    const std::map<uint32_t, WorkLine> lines = live_lines();
    for (a->go_top(); !a->eof(); a->skip(1)) {
      if (a->deleted()) continue;
      const auto other = static_cast<uint32_t>(number(*a, "RENGLON"));
      if (other == line || !lines.count(other)) continue;
      if (xb::upper_text(text(*a, "NO_PARTE")) == code && seen.count(serial_key(text(*a, "SERIE"))))
        return "El número de serie " + serial_key(text(*a, "SERIE")) + " ya está en otra línea de la compra.";
    }
  }
  // For a return the stock test is skipped.
  if (is_purchase_return(kind)) return {};
  // A unit bought counts once for each purchase and leaves with each
  // return: a serial number still in the company cannot be bought again.
  SerialTable t;
  if (!t.area) return {};
  dbf::WorkArea& s = *t.area;
  std::map<std::string, int> in_stock;
  std::map<std::string, std::string> bought_in;
  const uint32_t was = s.recno();
  const int order = s.order();
  // The scan runs in natural order over the whole table, and the caller's order and record are put
  // back below.
  s.set_order(0);
  for (s.go_top(); !s.eof(); s.skip(1)) {
    if (s.deleted() || xb::upper_text(text(s, "NO_PARTE")) != code) continue;
    const std::string k = serial_key(text(s, "SERIE"));
    if (!seen.count(k)) continue;
    const std::string their_kind = text(s, "TIPO");
    // Rows of the document being changed are left out, so saving it again does not find its own
    // units.
    if (xb::upper_text(their_kind) == xb::upper_text(xb::alltrim_text(kind)) &&
        text(s, "NUMERO") == xb::alltrim_text(number_))
      continue;
    // Net count per serial: each purchase row adds 1 and each return row takes 1. Bought once and
    // returned nets 0 and is allowed; bought twice and returned once nets 1 and is refused.
    if (is_purchase_return(their_kind)) {
      --in_stock[k];
    } else {
      ++in_stock[k];
      // The last purchase row seen names the document in the message.
      bought_in[k] = their_kind + " " + text(s, "NUMERO");
    }
  }
  s.set_order(order);
  s.go_to(was);
  for (const auto& [k, n] : in_stock)
    if (n > 0) return "El número de serie " + k + " de este artículo ya se registró en la compra " + bought_in[k] + ".";
  return {};
}

std::string missing_serials_message() {
  // Orders carry no serials.
  if (xb::var_flag("PEDIDO")) return {};
  std::map<uint32_t, size_t> counted;
  if (dbf::WorkArea* a = work_open())
    for (a->go_top(); !a->eof(); a->skip(1))
      if (!a->deleted()) ++counted[static_cast<uint32_t>(number(*a, "RENGLON"))];
  for (const auto& [line, l] : live_lines()) {
    if (!item_needs_serials(l.item)) continue;
    const double units = std::fabs(l.quantity);
    // A line passes only with whole units and exactly that many rows; the first failing live line
    // in record order is named.
    if (whole(units) && counted[line] == static_cast<size_t>(std::llround(units))) continue;
    return "Faltan los números de serie del artículo " + l.item + " (" + std::to_string(counted[line]) + " de " +
           (whole(units) ? std::to_string(std::llround(units)) : xb::alltrim_text(xb::format_number(units, 12, 2))) +
           ").\nModifique la línea para registrarlos.";
  }
  return {};
}

common::Done load_purchase_serials(const std::string& kind, const std::string& number_) {
  dbf::WorkArea* w = work_open();
  // The work table must be open. A company with no serial table yet has nothing to load, and that
  // counts as success.
  if (!w) return common::Done::failed("No está abierto el archivo de seriales " + serial_work_path() + ".");
  SerialTable t;
  if (!t.area) return {};
  // The n-th stored line is the n-th line copied back into BUFFER.
  std::vector<uint32_t> order_of_lines;
  for (const auto& [recno, l] : live_lines()) order_of_lines.push_back(recno);
  dbf::WorkArea& s = *t.area;
  const uint32_t was = s.recno();
  const int order = s.order();
  s.set_order(0);
  bool any = false;
  try {
    for (s.go_top(); !s.eof(); s.skip(1)) {
      if (s.deleted() || xb::upper_text(text(s, "TIPO")) != xb::upper_text(xb::alltrim_text(kind)) ||
          text(s, "NUMERO") != xb::alltrim_text(number_))
        continue;
      const auto n = static_cast<size_t>(number(s, "RENGLON"));
      const uint32_t line = n >= 1 && n <= order_of_lines.size() ? order_of_lines[n - 1] : 0;
      common::append_record(*w);
      // Every field but RENGLON is copied as stored; RENGLON turns from the stored position into
      // the BUFFER record number.
      for (const char* f : {"NO_PARTE", "SERIE", "BODEGA", "PROV_CLI", "TIPO", "NUMERO", "EMISION"})
        common::put_field(*w, f, common::field_value(s, f));
      common::put_field(*w, "RENGLON", Value::num(line, 7, 0));
      any = true;
    }
    w->commit();
  } catch (const std::exception& e) {
    // The company table's order and record are put back on failure as well as on success.
    s.set_order(order);
    s.go_to(was);
    return common::Done::failed("No se pudieron leer los números de serie de la compra: " + std::string(e.what()));
  }
  s.set_order(order);
  s.go_to(was);
  // SI_ES_SERI is raised only when at least one row was copied.
  if (any) common::assign_or_publish("SI_ES_SERI", Value::logical(true));
  return {};
}

sales::TableWrite serial_table_write(dbf::WorkArea& table, const std::vector<uint32_t>& recnos, const std::string& kind,
                                     const std::string& number_, const xb::Value& date, const std::string& supplier,
                                     bool changing, const std::string& old_kind, const std::string& old_number) {
  sales::TableWrite t{&table, "NUMERO", number_, {}, {}, {}, {}};
  // When changing, the rows stored under the old kind and number are gathered into old, beside the
  // new rows keyed on NUMERO.
  if (changing) t.old = stored_serial_rows(table, old_kind, old_number);
  dbf::WorkArea* w = work_open();
  // Without a work table the write carries no new rows.
  if (!w) return t;
  std::map<uint32_t, int> place;
  // recnos lists the BUFFER records in stored order, so record recnos[i] becomes line i+1.
  for (size_t i = 0; i < recnos.size(); ++i) place.emplace(recnos[i], static_cast<int>(i + 1));
  // Stored line by line, each line's units in the order captured.
  std::map<int, std::vector<sales::Row>> by_line;
  for (w->go_top(); !w->eof(); w->skip(1)) {
    if (w->deleted()) continue;
    const auto it = place.find(static_cast<uint32_t>(number(*w, "RENGLON")));
    if (it == place.end()) continue;  // its line was not stored
    // Supplier, kind, number and date come from the arguments, not from the work rows, so rows
    // loaded under an old number take the new one.
    by_line[it->second].push_back({{"NO_PARTE", Value::str(text(*w, "NO_PARTE"))},
                                   {"SERIE", Value::str(text(*w, "SERIE"))},
                                   {"BODEGA", Value::str(text(*w, "BODEGA"))},
                                   {"PROV_CLI", Value::str(supplier)},
                                   {"TIPO", Value::str(kind)},
                                   {"NUMERO", Value::str(number_)},
                                   {"EMISION", date},
                                   {"RENGLON", Value::num(it->second, 7, 0)}});
  }
  for (auto& [line, rows] : by_line)
    for (sales::Row& r : rows) t.rows.push_back(std::move(r));
  return t;
}

std::vector<sales::OldRow> stored_serial_rows(dbf::WorkArea& table, const std::string& kind,
                                              const std::string& number_) {
  // Every stored row with this TIPO and NUMERO.
  return sales::rows_of(table, "TIPO", kind, "NUMERO", number_);
}

}  // namespace purchases
