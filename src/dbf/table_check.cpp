#include "dbf/table_check.h"

#include <algorithm>
#include <cstdio>

#include "dbf/cdx_check.h"
#include "dbf/key_text.h"
#include "dbf/workareas.h"
#include "xbase/codepage.h"
#include "xbase/number_format.h"
#include "xbase/settings.h"

namespace dbf {

namespace {

// Opens the table (and bags) in a fresh area, shows deleted records, and
// restores both on exit.
class Inspect {
 public:
  Inspect(const std::string& table, const std::vector<std::string>& bags) : keep_deleted_(xb::settings().deleted) {
    xb::settings().deleted = false;
    OpenOptions opt;
    opt.new_area = true;
    opt.read_only = true;
    WorkAreas& w = workareas();
    int n = w.lowest_free();
    area_ = &w.open(table, "__INSPECT" + std::to_string(n), opt);
    for (auto& b : bags) area_->order_list_add(resolve_file(b, ".cdx"));
  }
  ~Inspect() {
    workareas().close(area_->number());
    xb::settings().deleted = keep_deleted_;
  }
  Inspect(const Inspect&) = delete;
  Inspect& operator=(const Inspect&) = delete;
  WorkArea& area() { return *area_; }

 private:
  bool keep_deleted_;
  WorkArea* area_ = nullptr;
};

bool entry_less(const Entry& a, const Entry& b) {
  int c = a.key.compare(b.key);
  return c != 0 ? c < 0 : a.recno < b.recno;
}

std::string value_text(const xb::Value& v) {
  switch (v.type()) {
    case xb::Type::Num:
      return xb::format_number_plain(v.n(), v.dec());
    case xb::Type::Date: {
      TagInfo ti;
      ti.key_type = 'D';
      return key_text(encode_key(v, 'D', 8), ti);
    }
    case xb::Type::Logical:
      return v.l() ? ".T." : ".F.";
    default:
      return xb::cp1252_to_utf8(v.s());
  }
}

}  // namespace

void dump_order(const std::string& table, const std::string& bag, const std::string& tag, std::ostream& out) {
  Inspect in(table, {bag});
  WorkArea& a = in.area();
  int n = a.order_number(tag);
  if (n == 0) throw DbfError("El índice " + bag + " no tiene la etiqueta " + tag);
  Tag* t = a.order_tag(n);
  const TagInfo& ti = t->info();
  out << "# tag " << ti.name << " key " << ti.key_expr << " for " << ti.for_expr << "\n";
  uint32_t count = 0;
  for (auto e = t->first(); e; e = t->after(*e)) {
    out << e->recno << ' ' << key_text(e->key, ti) << '\n';
    ++count;
  }
  out << "# count " << count << "\n";
}

void dump_records(const std::string& table, std::ostream& out) {
  Inspect in(table, {});
  WorkArea& a = in.area();
  for (a.go_top(); !a.eof(); a.skip(1)) {
    out << a.recno() << (a.deleted() ? " *" : "  ");
    for (size_t f = 0; f < a.fields().size(); ++f) out << (f ? "|" : "") << value_text(a.get(static_cast<int>(f)));
    out << '\n';
  }
}

std::vector<std::string> check_table(const std::string& table, const std::vector<std::string>& bags) {
  std::vector<std::string> problems;
  // Each bag's own structure first, as the index checker sees it; a bag
  // that is not well formed is not walked for its contents.
  for (auto& b : bags) {
    IndexCheck c = check_index_file(resolve_file(b, ".cdx"));
    for (auto& p : c.problems) problems.push_back("índice " + b + ": " + p);
  }
  if (!problems.empty()) return problems;
  try {
    Inspect in(table, bags);
    WorkArea& a = in.area();
    // Every field of every record decodes (a date that is no date, say).
    {
      std::string rec;
      uint32_t n = a.table().refresh_count();
      for (uint32_t r = 1; r <= n && problems.size() < 50; ++r) {
        if (!a.table().read_record(r, rec)) break;
        for (auto& f : a.fields()) {
          if (f.type == 'M' || f.type == 'G' || f.type == 'P') continue;
          try {
            decode_field(f, rec.data(), nullptr);
          } catch (const DbfError& e) {
            problems.push_back("registro " + std::to_string(r) + ": " + e.what());
          }
        }
      }
    }
    // Memo references.
    if (MemoFile* m = a.table().memo()) {
      if (std::string why = m->check_header(); !why.empty()) problems.push_back("archivo de memos: " + why);
      std::string rec;
      uint32_t n = a.table().refresh_count();
      for (uint32_t r = 1; r <= n; ++r) {
        if (!a.table().read_record(r, rec)) {
          problems.push_back("registro " + std::to_string(r) + " incompleto");
          break;
        }
        for (auto& f : a.fields()) {
          if (f.type != 'M' && f.type != 'G' && f.type != 'P') continue;
          uint32_t b = 0;
          std::string why;
          try {
            b = memo_block_of(f, rec.data());
            if (b == 0) continue;
            why = m->check(b);
          } catch (const DbfError& e) {
            why = e.what();
          }
          if (!why.empty()) problems.push_back("registro " + std::to_string(r) + " campo " + f.name + ": " + why);
        }
      }
    }
    // Each tag: in order, and exactly the expected entries.
    for (int o = 1; o <= a.order_count(); ++o) {
      Tag* t = a.order_tag(o);
      const TagInfo& ti = t->info();
      std::vector<Entry> walked;
      for (auto e = t->first(); e; e = t->after(*e)) {
        walked.push_back(*e);
        if (walked.size() > 100000000) break;
      }
      std::vector<Entry> asc = walked;
      if (ti.descending) std::reverse(asc.begin(), asc.end());
      for (size_t i = 1; i < asc.size(); ++i)
        if (!entry_less(asc[i - 1], asc[i])) {
          problems.push_back("etiqueta " + ti.name + ": fuera de orden en el registro " + std::to_string(asc[i].recno));
          break;
        }
      std::vector<Entry> want = a.compute_entries(o);
      std::sort(asc.begin(), asc.end(), entry_less);
      if (asc.size() != want.size())
        problems.push_back("etiqueta " + ti.name + ": " + std::to_string(asc.size()) + " claves, se esperaban " +
                           std::to_string(want.size()));
      for (size_t i = 0; i < std::min(asc.size(), want.size()); ++i)
        if (asc[i].key != want[i].key || asc[i].recno != want[i].recno) {
          problems.push_back("etiqueta " + ti.name + ": clave distinta para el registro " + std::to_string(want[i].recno));
          break;
        }
    }
  } catch (const DbfError& e) {
    problems.push_back(e.what());
  } catch (const std::exception& e) {
    problems.push_back(e.what());
  }
  return problems;
}

void describe_table(const std::string& table, const std::vector<std::string>& bags, std::ostream& out) {
  Inspect in(table, bags);
  WorkArea& a = in.area();
  const Header& h = a.table().header();
  char buf[128];
  std::snprintf(buf, sizeof buf, "versión 0x%02X  registros %u  cabecera %u  registro %u  actualizado %04d-%02d-%02d",
                h.version, a.table().refresh_count(), h.header_length, h.record_length, h.year, h.month, h.day);
  out << xb::cp1252_to_utf8(buf) << '\n';
  for (auto& f : a.fields()) {
    std::snprintf(buf, sizeof buf, "  %-10s %c %5d %2d", f.name.c_str(), f.type, f.width, f.dec);
    out << buf << '\n';
  }
  if (MemoFile* m = a.table().memo())
    out << xb::cp1252_to_utf8("memos: " + m->file().path() + " bloque " + std::to_string(m->block_size())) << '\n';
  else
    out << "memos: ninguno\n";
  for (int o = 1; o <= a.order_count(); ++o) {
    const TagInfo& ti = a.order_tag(o)->info();
    out << xb::cp1252_to_utf8("etiqueta " + ti.name + " clave " + ti.key_expr + (ti.for_expr.empty() ? "" : " for " + ti.for_expr) +
                              " tipo " + std::string(1, ti.key_type) + " largo " + std::to_string(ti.key_length) +
                              (ti.unique ? " UNIQUE" : "") + (ti.descending ? " DESCENDING" : "") + " en " + a.order_bag(o))
        << '\n';
  }
}

}  // namespace dbf
