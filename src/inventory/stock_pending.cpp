/*
 * Counts what pending document lines will add to or take from stock, so a stock display can show
 * what other terminals have already promised. scan_lines reads raw record images from the file in
 * chunks, and LineReader turns each image into a PendingLine. pending_by_item and
 * pending_by_warehouse skip the document being edited and add up the signed quantities in whole
 * thousandths. with_pending_tables collects PENDIENTE, when it is open, and the other area's
 * pending table; the other table is opened only for the length of its callback. EXISTEN publishes
 * SUMA and AUXI, and EXISTENCIAS reads SUMA, so EXISTENCIAS gives a result only after EXISTEN has
 * run.
 */
#include "inventory/stock_pending.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "common/variables.h"
#include "dbf/dbf_header.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "runner/open_table.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/settings.h"
#include "xbase/std_strings.h"

namespace inventory {

using xb::Value;

namespace {

// Records read from the file at a time.
constexpr uint32_t kChunk = 512;

// A pending line as the counts read it, straight from the record image.
struct PendingLine {
  // These views point into the chunk buffer that scan_lines fills, so a PendingLine is valid only
  // inside the callback it is passed to. The item is cut to kItemCodeWidth, so longer codes are
  // compared on their first 15 characters.
  std::string_view item;       // first 15 characters of NO_PARTE
  std::string_view kind;       // TIPO
  std::string_view number;     // NUMERO
  std::string_view warehouse;  // BODEGA
  double quantity = 0;         // CANTIDAD
  double bultos = 0;           // BULTOS
};

// Only trailing spaces are removed; leading spaces stay significant in every comparison built on
// this.
std::string_view rtrim(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Only ASCII letters are folded, so accented letters must match exactly.
char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Trailing spaces and ASCII case are ignored, so "en " matches "EN" but " EN" does not.
bool same_kind(std::string_view a, std::string_view b) {
  a = rtrim(a);
  b = rtrim(b);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upper_ascii(a[i]) != upper_ascii(b[i])) return false;
  return true;
}

// The number is compared exactly after a right trim, so "00012 " matches "00012" while "12" does
// not; the kind goes through same_kind.
bool is_own(const PendingLine& l, const OwnDocument& own) {
  return rtrim(l.number) == rtrim(own.number) && same_kind(l.kind, own.kind);
}

// Each line is rounded to the nearest thousandth before it is summed, so 0.1 and 0.2 become 100
// and 200 and sum to exactly 300, which is 0.3 after dividing by 1000, with no binary drift over
// long lists.
int64_t thousandths(double v) { return std::llround(v * 1000); }

// The fields a count reads, located once per table.
class LineReader {
 public:
  // Each field is looked up once per table. A field the table lacks is stored as nullptr and reads
  // as empty text or 0, so a table without BULTOS still scans.
  explicit LineReader(const dbf::Table& t)
      : item_(find(t, "NO_PARTE")), kind_(find(t, "TIPO")), number_(find(t, "NUMERO")),
        warehouse_(find(t, "BODEGA")), quantity_(find(t, "CANTIDAD")), bultos_(find(t, "BULTOS")) {}

  PendingLine read(const char* record) const {
    PendingLine l;
    l.item = text(item_, record, kItemCodeWidth);
    l.kind = text(kind_, record);
    l.number = text(number_, record);
    l.warehouse = text(warehouse_, record);
    l.quantity = number(quantity_, record);
    l.bultos = number(bultos_, record);
    return l;
  }

 private:
  static const dbf::FieldDesc* find(const dbf::Table& t, std::string_view name) {
    const int i = t.header().field_index(name);
    return i < 0 ? nullptr : &t.fields()[static_cast<size_t>(i)];
  }
  // at_most caps the view's length; the default SIZE_MAX keeps the field's full width.
  static std::string_view text(const dbf::FieldDesc* f, const char* record, size_t at_most = SIZE_MAX) {
    if (!f) return {};
    return {record + f->offset, std::min(static_cast<size_t>(f->width), at_most)};
  }
  static double number(const dbf::FieldDesc* f, const char* record) {
    if (!f) return 0;
    const Value v = dbf::decode_field(*f, record, nullptr);
    // A decoded value that is not numeric counts as 0.
    return v.is_num() ? v.n() : 0;
  }
  const dbf::FieldDesc *item_, *kind_, *number_, *warehouse_, *quantity_, *bultos_;
};

// Calls `fn` with every line of `area` not deleted (when SET DELETED hides
// them). The area's own unwritten change is written first so the file
// holds what the area shows; its position is left as it was.
template <class Fn>
void scan_lines(dbf::WorkArea& area, Fn&& fn) {
  // The area's unsaved change is flushed first because the scan reads the file directly rather
  // than through the area.
  area.flush_record();
  dbf::Table& t = area.table();
  const LineReader reader(t);
  const bool hide_deleted = xb::settings().deleted;
  const size_t width = t.header().record_length;
  // The record count is taken once, so records appended during the scan are not read.
  const uint32_t count = t.refresh_count();
  std::string images;
  // Chunks of kChunk records are read; with 1100 records the requests are 1..512, 513..1024 and
  // 1025..1100 (76 records). The min keeps the last request inside the count.
  for (uint32_t first = 1; first <= count; first += kChunk) {
    const uint32_t got = t.read_records(first, std::min(kChunk, count - first + 1), images);
    for (uint32_t i = 0; i < got; ++i) {
      const char* record = images.data() + i * width;
      // The first byte of a record is its deletion flag; deleted records are counted when SET
      // DELETED is off.
      if (hide_deleted && record[0] == '*') continue;
      fn(reader.read(record));
    }
    // A short read ends the scan even if the count promised more records.
    if (got < kChunk) break;
  }
}

// The table in `variable`'s path, opened for a count and closed after it;
// nothing when the company has no such table.
class OtherPending {
 public:
  // keep_ is built from the area selected on entry before open_shared can change the selection. A
  // variable that is not text or is blank, or a file that does not exist, leaves area_ null, and
  // the count goes on without this table.
  explicit OtherPending(const std::string& variable) : keep_(dbf::workareas(), dbf::workareas().selected()) {
    const Value path = xb::get_var(variable);
    if (!path.is_str() || xb::alltrim_text(path.s()).empty()) return;
    const std::string file = dbf::resolve_file(xb::alltrim_text(path.s()), ".dbf");
    if (!xb::is_file(file)) return;
    area_ = runner::open_shared(file, "PENDOTRO", "EXISTEN");
  }
  // The area opened for the count is closed here by its number.
  ~OtherPending() {
    if (area_) dbf::workareas().close(area_->number());
  }
  // Copying is disabled so the opened area is closed only once.
  OtherPending(const OtherPending&) = delete;
  OtherPending& operator=(const OtherPending&) = delete;
  dbf::WorkArea* area() const { return area_; }

 private:
  dbf::AreaSelect keep_;
  dbf::WorkArea* area_ = nullptr;
};

std::string text_var(const char* name) {
  const Value v = xb::get_var(name);
  return v.is_str() ? v.s() : std::string();
}

// PENDIENTE (when open and wanted) and the other area's pending table.
template <class Fn>
void with_pending_tables(bool with_open_pending, Fn&& fn) {
  std::vector<dbf::WorkArea*> tables;
  // find_alias gives 0 when no area has the alias, and 0 is treated as not open.
  const int pending = dbf::workareas().find_alias("PENDIENTE");
  if (with_open_pending && pending != 0) tables.push_back(dbf::workareas().area(pending));
  // other closes its table when this function returns, so the area pointers in tables are valid
  // only inside fn.
  OtherPending other(other_pending_variable());
  if (other.area()) tables.push_back(other.area());
  fn(tables);
}

}  // namespace

// Kinds are matched by same_kind: ("ce ", 5) gives 5 and ("SA", 5) gives -5.
double pending_effect(std::string_view kind, double quantity) {
  for (const char* entry : {"CE", "CC", "EN", "CD"})
    if (same_kind(kind, entry)) return quantity;
  return -quantity;
}

// row_of maps each padded code to its index in the parallel codes and sums vectors, which keeps
// the first-appearance order. Padding to 15 makes "A1" and "A1 " one key.
std::vector<PendingNet> pending_by_item(const std::vector<dbf::WorkArea*>& tables, const OwnDocument& own) {
  std::vector<std::string> codes;
  std::vector<int64_t> sums;
  std::unordered_map<std::string, size_t> row_of;
  for (dbf::WorkArea* area : tables) {
    scan_lines(*area, [&](const PendingLine& l) {
      if (is_own(l, own)) return;
      std::string code(l.item);
      code.resize(kItemCodeWidth, ' ');
      auto [it, added] = row_of.try_emplace(code, codes.size());
      if (added) {
        codes.push_back(code);
        sums.push_back(0);
      }
      // For example, an EN line of 10.5 and an FE line of 3.25 add 10500 and -3250, so the item
      // ends at 7250, which is 7.25.
      sums[it->second] += thousandths(pending_effect(l.kind, l.quantity));
    });
  }
  std::vector<PendingNet> net;
  net.reserve(codes.size());
  for (size_t i = 0; i < codes.size(); ++i) net.push_back({codes[i], static_cast<double>(sums[i]) / 1000});
  return net;
}

std::vector<PendingInWarehouse> pending_by_warehouse(const std::vector<dbf::WorkArea*>& tables,
                                                     std::string_view item, const OwnDocument& own,
                                                     bool inventory_area) {
  // The requested item is cut and padded to 15 characters in the same way as each line's code, so
  // the two compare equal.
  std::string code(item.substr(0, std::min(item.size(), kItemCodeWidth)));
  code.resize(kItemCodeWidth, ' ');
  std::vector<std::string> warehouses;
  std::vector<int64_t> sums;
  for (dbf::WorkArea* area : tables) {
    scan_lines(*area, [&](const PendingLine& l) {
      std::string line_code(l.item);
      line_code.resize(kItemCodeWidth, ' ');
      if (line_code != code || is_own(l, own)) return;
      // A line is skipped only when BULTOS is nonzero and the right-trimmed kind matches one of
      // these sales kinds exactly; unlike same_kind, this match is case-sensitive.
      if (inventory_area && l.bultos != 0) {
        for (const char* sale : {"FE", "FC", "FH", "FT", "FL", "FD"})
          if (rtrim(l.kind) == sale) return;
      }
      size_t row = 0;
      while (row < warehouses.size() && warehouses[row] != l.warehouse) ++row;
      if (row == warehouses.size()) {
        warehouses.emplace_back(l.warehouse);
        sums.push_back(0);
      }
      sums[row] += thousandths(pending_effect(l.kind, l.quantity));
    });
  }
  std::vector<PendingInWarehouse> rows;
  for (size_t i = 0; i < warehouses.size(); ++i) rows.push_back({warehouses[i], static_cast<double>(sums[i]) / 1000});
  return rows;
}

std::vector<PendingInWarehouse> pending_stock_of_item(std::string_view item) {
  const Value card = xb::get_var("CLAVPASS");
  const bool from_card = card.is_num() && card.n() == 48;
  const OwnDocument own{text_var("XTIPO"), text_var("XNUMERO")};
  const bool inventory_area = xb::alltrim_text(text_var("G_APL")) == "INV";
  std::vector<PendingInWarehouse> rows;
  // rows is filled inside the callback, while the other pending table is still open.
  with_pending_tables(!from_card, [&](const std::vector<dbf::WorkArea*>& tables) {
    rows = pending_by_warehouse(tables, item, own, inventory_area);
  });
  return rows;
}

std::string other_pending_variable() {
  // Any G_APL other than "GES", blank included, gives ZQPDTGIN.
  return xb::alltrim_text(text_var("G_APL")) == "GES" ? "ZQPDTINV" : "ZQPDTGIN";
}

void EXISTEN() {
  const OwnDocument own{text_var("XTIPO"), text_var("XNUMERO")};
  std::vector<PendingNet> net;
  // PENDIENTE is always included here when it is open.
  with_pending_tables(true, [&](const std::vector<dbf::WorkArea*>& tables) { net = pending_by_item(tables, own); });
  std::vector<Value> suma, auxi;
  suma.reserve(net.size());
  auxi.reserve(net.size());
  for (const PendingNet& n : net) {
    suma.push_back(Value::array({Value::str(n.code), Value::num(n.quantity, -1, 3)}));
    auxi.push_back(Value::str(n.code));
  }
  // SUMA and AUXI are rebuilt completely on each call, with their entries in the same order.
  xb::declare_public("SUMA", Value::array(std::move(suma)), true);
  xb::declare_public("AUXI", Value::array(std::move(auxi)), true);
}

void EXISTENCIAS() {
  // XNO_PARTE is cut and padded to 15 characters to match the codes EXISTEN stored.
  std::string code = text_var("XNO_PARTE").substr(0, kItemCodeWidth);
  code.resize(kItemCodeWidth, ' ');
  const Value suma = xb::get_var("SUMA");
  // If EXISTEN has not run and SUMA is not an array, XEXACT is left untouched.
  if (!suma.is_array()) return;
  // Malformed rows are skipped and the first match wins; EXISTEN stores each code only once.
  for (const Value& row : suma.a()->items) {
    if (!row.is_array() || row.a()->items.size() < 2) continue;
    const Value& c = row.a()->items[0];
    if (c.is_str() && c.s() == code) {
      common::assign_or_publish("XEXACT", row.a()->items[1]);
      return;
    }
  }
}

// Registers both routines by name so that xbase code can call them.
void register_stock_routines() {
  xb::register_functions({
      {"EXISTEN", [](xb::Args&) { EXISTEN(); return Value(); }},
      {"EXISTENCIAS", [](xb::Args&) { EXISTENCIAS(); return Value(); }},
  });
}

}  // namespace inventory
