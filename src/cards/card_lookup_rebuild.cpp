/*
 * Rebuilds one kind's rows of F4DIREC. First rows_of_kind reads the chart, the directory and the
 * period's balances into memory. Then close_shown closes the grid's open of the table. write_rows
 * opens the table alone, deletes and packs the kind's rows and appends the new ones. Finally
 * reopen_shown restores the grid's area with its alias, filter and order. ACTUALIZBASE runs these
 * steps in that order and reopens the grid's table even when the write throws.
 */
#include "cards/card_lookup_rebuild.h"

#include <filesystem>
#include <vector>

#include "cards/card_add.h"
#include "cards/customer_cards.h"
#include "cards/lookup_rows.h"
#include "common/card_picker.h"
#include "common/company_table.h"
#include "common/messages.h"
#include "common/routine_args.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "ui/data_grid_object.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/std_strings.h"

namespace cards {

namespace {

using xb::Value;

dbf::WorkAreas& W() { return dbf::workareas(); }

// There is one row per live card of the kind. Name and tax number stay nil when the directory has
// no match; the balance starts at 0.
struct LookupRow {
  std::string account, key;
  Value name, tax_number, balance;
};

// The letter or the area code is accepted in any case and with blanks around it, so " cob " gives
// 'C'. Anything else gives 0, which ACTUALIZBASE rejects.
char kind_of(const std::string& given) {
  const std::string k = xb::upper_text(xb::alltrim_text(given));
  if (k == "C" || k == "COB") return 'C';
  if (k == "P" || k == "PAG") return 'P';
  if (k == "B" || k == "BAN") return 'B';
  return 0;
}

// The kind's rows as they should be, read before the table is touched.
std::vector<LookupRow> rows_of_kind(char kind) {
  std::vector<LookupRow> rows;
  // The chart and directory are opened under their own aliases, apart from the program's MAESTRO.
  // If either fails to open, no rows are returned.
  common::OpenedTable chart(common::company_table("ZQMAE", "ZQMAE.DBF"), "MaeF4");
  common::OpenedTable directory(common::company_table("ZQDIR", "ZQDIR.DBF"), "DirF4");
  if (!chart.ok() || !directory.ok()) return rows;
  dbf::WorkArea& m = chart.area();
  dbf::WorkArea& d = directory.area();
  const std::string bag = dbf::resolve_file(common::company_table("ZQDIRX1", "ZQDIRX1.CDX"), ".cdx");
  // Without the directory's index bag no seek is made, so every row's name and tax number stay
  // nil.
  const bool keyed = std::filesystem::exists(bag);
  if (keyed) {
    d.order_list_add(bag);
    d.set_order(1);
  }
  // A period without the kind's balance table shows the cards at 0.
  const std::string balances_file = dbf::resolve_file(card_balances_file(kind), ".dbf");
  std::unique_ptr<common::OpenedTable> balances;
  if (std::filesystem::exists(balances_file)) balances = std::make_unique<common::OpenedTable>(balances_file, "DaaF4");
  const int kind_field = m.field_index("APLICA"), party_field = m.field_index("APU_DIR"),
            record_field = m.field_index("APU_DAA");
  // Without APLICA or APU_DIR, no card can be matched and the result is empty.
  if (kind_field < 0 || party_field < 0) return rows;
  for (m.go_top(); !m.eof(); m.skip(1)) {
    if (m.deleted() || m.get(kind_field).s() != std::string(1, kind)) continue;
    LookupRow row;
    row.account = card_account(m);
    row.key = m.get(party_field).s();
    if (keyed ? d.seek(Value::str(xb::padr_text(row.key, 5)), false) : false) {
      row.name = common::field_value(d, "NOMBRE");
      row.tax_number = common::field_value(d, "DIREC4");
    }
    row.balance = Value::integer(0);
    if (balances && balances->ok() && record_field >= 0) {
      dbf::WorkArea& b = balances->area();
      // APU_DAA holds the card's record number in the balance table. Only values from 1 to the
      // record count are used; 0 or a number past the end leaves the balance at 0.
      const double at = m.get(record_field).n();
      if (at >= 1 && at <= b.record_count()) {
        b.go_to(static_cast<uint32_t>(at));
        row.balance = common::field_value(b, "SALDO");
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Deletes the kind's rows, packs and appends the new ones, with the table
// held exclusively; false when another terminal has it open.
bool write_rows(char kind, const std::vector<LookupRow>& rows) {
  int n = 0;
  try {
    // Any exception from this open is taken to mean another station has the table.
    n = common::open_card_lookup_table(false);
  } catch (const std::exception&) {
    kit::msg_stop("La tabla de consulta F4Direc está abierta en otra estación.\nActualice la base cuando la dejen libre.",
                  "Atención.....");
    return false;
  }
  const int previous = W().selected();
  // The guard closes the lookup area and restores the previous selection on every return,
  // including the early return after a failed append.
  struct Close {
    int area, previous;
    ~Close() {
      dbf::workareas().close(area);
      dbf::workareas().select(previous);
    }
  } close{n, previous};
  W().select(n);
  dbf::WorkArea& f = *W().area(n);
  const int kind_field = f.field_index("APLICA");
  const std::string k(1, kind);
  // Only the kind's undeleted rows are marked; the pack then removes them, and other kinds' rows
  // are untouched.
  for (f.go_top(); !f.eof(); f.skip(1))
    if (!f.deleted() && f.get(kind_field).s() == k) f.delete_record();
  f.pack();
  // Rows look as every writer of cards writes them; the balance is this
  // rebuild's own.
  for (const LookupRow& row : rows) {
    // A nil name or tax number is written as empty text. The first failed append shows its message
    // and ends the rebuild with false.
    const std::string failed = append_lookup_row(f, kind, row.account, row.key, row.name.is_str() ? row.name.s() : "",
                                                 row.tax_number.is_str() ? row.tax_number.s() : "");
    if (!failed.empty()) {
      kit::msg_stop(failed, "Atención.....");
      return false;
    }
    // SALDO is written only when the balance is numeric.
    if (row.balance.is_num()) common::put_field(f, "SALDO", row.balance);
  }
  f.commit();
  return true;
}

// The pick list's open of the table, to be put back after the rebuild in
// the same area, so that the grid reads it again.
struct ShownTable {
  int area = 0;
  std::string path, alias, filter;
  int order = 1;
};

ShownTable close_shown(dbf::WorkArea* shown) {
  ShownTable s;
  if (!shown) return s;
  s.area = shown->number();
  s.path = shown->table().path();
  s.alias = shown->alias();
  s.filter = shown->filter_text();
  s.order = shown->order();
  // Closing the grid's area releases its open of the table, so write_rows can take the table for
  // itself.
  W().close(s.area);
  return s;
}

void reopen_shown(const ShownTable& s) {
  if (s.area == 0) return;
  const int previous = W().selected();
  // Selecting the saved area first makes the open land in that same area number; the caller's
  // selection is restored at the end.
  W().select(s.area);
  dbf::OpenOptions o;
  dbf::WorkArea& w = W().open(s.path, s.alias, o);
  const std::string bag = dbf::resolve_file(common::company_table("F4DIRECX1", "F4DIRECX1.CDX"), ".cdx");
  if (std::filesystem::exists(bag)) w.order_list_add(bag);
  // The filter is recompiled from its saved text. The order is set after the bag is added, and
  // go_top puts the grid on its first row.
  if (!s.filter.empty()) w.set_filter(xb::compile_block(s.filter), s.filter);
  w.set_order(s.order);
  w.go_top();
  W().select(previous);
}

}  // namespace

bool ACTUALIZBASE(const std::string& kind, const Value& grid) {
  const char k = kind_of(kind);
  if (k == 0) return false;
  common::StatusText status("Actualizando la tabla de consulta de terceros...");
  // The rows are read before the grid's table is closed, so the table is out of the grid's hands
  // only while it is written.
  const std::vector<LookupRow> rows = rows_of_kind(k);
  const ShownTable shown = close_shown(grid.is_nil() ? nullptr : ui::grid_area_of(grid));
  bool done = false;
  try {
    done = write_rows(k, rows);
  } catch (...) {
    reopen_shown(shown);
    throw;
  }
  reopen_shown(shown);
  return done;
}

void register_card_lookup_rebuild() {
  xb::register_functions({
      {"ACTUALIZBASE",
       [](xb::Args& a) { return Value::logical(ACTUALIZBASE(common::text_arg(a, 0), xb::arg(a, 1))); }},
  });
}

}  // namespace cards
