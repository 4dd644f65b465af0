/*
 * Reads a movement table's records into Movement values and writes a run's changes back. Layout
 * looks each field up by name in the table's header and reads or writes it inside a raw record
 * image. A field the table lacks reads as empty, zero or false, and writing to it is skipped.
 * load_held reads the records in batches, keeps the live ones with their marks cleared, and
 * stable-sorts an index list by each line's walk key. clear_marks_on_disk and write_changes reread
 * and rewrite only the flagged records, then sync once.
 */
#include "inventory/movement_file.h"

#include <algorithm>

#include "dbf/dbf_header.h"
#include "dbf/index_bag.h"
#include "inventory/cost_engine.h"
#include "xbase/number_format.h"
#include "xbase/std_strings.h"

namespace inventory {

namespace {

// The fields of a table's layout the walk reads, found once.
class Layout {
 public:
  explicit Layout(const dbf::Table& t) : t_(t) {}
  const dbf::FieldDesc* field(const char* name) const {
    // The field is looked up in the header on every call. A missing name gives null, which each
    // reader below turns into its empty value.
    const int i = t_.header().field_index(name);
    return i < 0 ? nullptr : &t_.fields()[static_cast<size_t>(i)];
  }
  // The field's bytes untouched, at its offset and width in the image.
  std::string raw(const std::string& image, const char* name) const {
    const dbf::FieldDesc* f = field(name);
    return f ? image.substr(static_cast<size_t>(f->offset), static_cast<size_t>(f->width)) : std::string();
  }
  std::string text(const std::string& image, const char* name) const { return xb::rtrim_text(raw(image, name)); }
  double number(const std::string& image, const char* name) const {
    const dbf::FieldDesc* f = field(name);
    if (!f) return 0;
    // A decode that is not numeric counts as 0.
    const xb::Value v = dbf::decode_field(*f, image.data(), nullptr);
    return v.is_num() ? v.n() : 0;
  }
  bool logical(const std::string& image, const char* name) const {
    const dbf::FieldDesc* f = field(name);
    if (!f) return false;
    const xb::Value v = dbf::decode_field(*f, image.data(), nullptr);
    return v.is_logical() && v.l();
  }
  int32_t date(const std::string& image, const char* name) const {
    const dbf::FieldDesc* f = field(name);
    if (!f) return 0;
    const xb::Value v = dbf::decode_field(*f, image.data(), nullptr);
    return v.is_date() ? v.d() : 0;
  }
  void put(std::string& image, const char* name, const xb::Value& v) const {
    // A field the table lacks is silently not written.
    if (const dbf::FieldDesc* f = field(name)) dbf::encode_field(*f, image.data(), v);
  }

 private:
  const dbf::Table& t_;
};

// ZQTRINX2's key: NO_PARTE + SUBSTR(DTOS(FECHA_TRA),3,6) + FECHA + HORA, as
// the record holds them (a date field holds DTOS's text, blanks when empty).
std::string walk_key(const Layout& l, const std::string& image) {
  // A date field holds YYYYMMDD text. substr(2, 6) drops the century and leaves YYMMDD, and a
  // shorter field gives six blanks instead.
  const std::string d = l.raw(image, "FECHA_TRA");
  // The item is cut to 15 characters, so the order history's longer codes sort like the index's
  // key.
  return l.raw(image, "NO_PARTE").substr(0, 15) + (d.size() >= 8 ? d.substr(2, 6) : std::string(6, ' ')) +
         l.raw(image, "FECHA") + l.raw(image, "HORA");
}

}  // namespace

std::string item_key(const std::string& code) {
  // Trimmed, upper-cased, then padded or cut to 15. For example, " ab12 " becomes "AB12" followed
  // by 11 blanks.
  std::string k = xb::upper_text(xb::alltrim_text(code));
  k.resize(15, ' ');
  return k;
}

void MovementFile::load(const std::string& path, bool read_only) {
  table = dbf::Table::open(path, true, read_only);
  load_held();
}

Movement movement_of(const dbf::Table& t, const std::string& image, uint32_t recno) {
  const Layout l(t);
  Movement m;
  m.recno = recno;
  m.kind = l.text(image, "TIPO");
  m.number = l.text(image, "NUMERO");
  const std::string item = l.raw(image, "NO_PARTE");
  // A longer code field (the order history's) keys on its first 15
  // characters only when the rest is blank.
  m.item = item.size() > 15 && !xb::alltrim_text(item.substr(15)).empty() ? item : item_key(item);
  m.npedido = l.text(image, "NPEDIDO");
  m.orden_prod = l.text(image, "ORDEN_PROD");
  m.warehouse = l.text(image, "BODEGA");
  m.prod_fin = l.text(image, "PROD_FIN");
  m.no_itm_prd = l.text(image, "NO_ITM_PRD");
  m.iva = l.text(image, "IVA");
  m.date = l.date(image, "FECHA_TRA");
  m.quantity = l.number(image, "CANTIDAD");
  m.cost = l.number(image, "COSTO_TOT");
  m.price = l.number(image, "PRECI_TOT");
  m.bultos = l.number(image, "BULTOS");
  m.csti_prd = l.number(image, "CSTI_PRD");
  m.supplied = l.number(image, "SUPLIDO");
  m.transfer = l.logical(image, "TRNSF");
  m.used = l.number(image, "CANT_PROC");
  // spent only when PROCESADO, trimmed, is exactly "*".
  m.spent = xb::alltrim_text(l.raw(image, "PROCESADO")) == "*";
  // Any nonzero CANT_PROC or non-blank PROCESADO flags the record for clear_marks_on_disk.
  m.marked_on_disk = m.used != 0 || !xb::alltrim_text(l.raw(image, "PROCESADO")).empty();
  return m;
}

void put_movement(const dbf::Table& t, std::string& image, const Movement& m) {
  const Layout l(t);
  // The cost is rounded to kValueDecimals before it is encoded.
  l.put(image, "COSTO_TOT", xb::Value::num(xb::round_decimal(m.cost, kValueDecimals), -1, kValueDecimals));
  l.put(image, "IVA", xb::Value::str(m.iva));
  l.put(image, "CANT_PROC", xb::Value::num(m.used, -1, 2));
  l.put(image, "PROCESADO", xb::Value::str(m.spent ? "*" : ""));
}

void MovementFile::load_held() {
  lines.clear();
  walk.clear();
  const Layout l(*table);
  std::vector<std::string> keys;
  const uint32_t count = table->refresh_count();
  std::string images;
  constexpr uint32_t kBatch = 4096;
  const size_t length = table->header().record_length;
  // The count is read once at the start. For example, with 5000 records the first batch reads 1 to
  // 4096 and the second reads 904 from 4097.
  for (uint32_t first = 1; first <= count; first += kBatch) {
    const uint32_t got = table->read_records(first, std::min(kBatch, count - first + 1), images);
    for (uint32_t k = 0; k < got; ++k) {
      // The batch's images are concatenated, so image k starts at k times the record length.
      const std::string image = images.substr(k * length, length);
      // A '*' in the first byte marks a deleted record, which gets no line. Line indexes therefore
      // differ from record numbers, and recno keeps the link.
      if (image[0] == '*') continue;
      Movement m = movement_of(*table, image, first + k);
      // The run's marks start clear.
      m.used = 0;
      m.spent = false;
      lines.push_back(std::move(m));
      // keys stays parallel to lines, so walk indexes serve for both.
      keys.push_back(walk_key(l, image));
    }
  }
  walk.resize(lines.size());
  // walk starts as 0..n-1 in record order before sorting.
  for (size_t i = 0; i < walk.size(); ++i) walk[i] = i;
  // Ties keep record order, as an index's entries do.
  std::stable_sort(walk.begin(), walk.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
}

void MovementFile::clear_marks_on_disk() {
  const Layout l(*table);
  std::string image;
  bool wrote = false;
  for (Movement& m : lines) {
    if (!m.marked_on_disk) continue;
    if (!table->read_record(m.recno, image)) throw dbf::DbfError("Registro ilegible en " + table->path());
    l.put(image, "CANT_PROC", xb::Value::num(0, -1, 2));
    l.put(image, "PROCESADO", xb::Value::str(""));
    table->write_record(m.recno, image);
    m.marked_on_disk = false;
    wrote = true;
  }
  // One sync covers every record rewritten in the loop.
  if (wrote) table->sync();
}

void MovementFile::write_changes() {
  const Layout l(*table);
  std::string image;
  bool wrote = false;
  for (Movement& m : lines) {
    // Only flagged lines are written. The flags are cleared after each write, so a second call
    // writes nothing.
    if (!m.cost_changed && !m.iva_changed) continue;
    if (!table->read_record(m.recno, image)) throw dbf::DbfError("Registro ilegible en " + table->path());
    if (m.cost_changed) l.put(image, "COSTO_TOT", xb::Value::num(m.cost, -1, kValueDecimals));
    if (m.iva_changed) l.put(image, "IVA", xb::Value::str(m.iva));
    table->write_record(m.recno, image);
    m.cost_changed = m.iva_changed = false;
    wrote = true;
  }
  if (wrote) table->sync();
}

}  // namespace inventory
