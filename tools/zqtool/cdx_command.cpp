// zqtool cdx: looks inside an index file (CDX or NTX) on its own, without
// its table: the tags with their expressions, one tag's entries in order,
// and the well-formedness check (which, given the table or finding one of
// the bag's name beside it, also compares each tag with the records' keys).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "command.h"
#include "dbf/cdx_check.h"
#include "dbf/engine.h"
#include "dbf/index_bag.h"
#include "dbf/table_check.h"
#include "xbase/codepage.h"
#include "xbase/dates.h"
#include "xbase/runtime.h"

namespace {

std::string out(const std::string& cp1252) { return xb::cp1252_to_utf8(cp1252); }

// The table a bag belongs to: the same name with .dbf (or .DBF) beside it.
std::string table_beside(const std::string& bag) {
  const size_t dot = bag.find_last_of('.'), slash = bag.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  for (const char* ext : {".dbf", ".DBF"}) {
    std::string t = bag.substr(0, dot) + ext;
    std::error_code ec;
    if (std::filesystem::is_regular_file(t, ec)) return t;
  }
  return {};
}

std::string key_text(const dbf::Entry& e, char type) {
  xb::Value v = dbf::decode_key(e.key, type);
  char buf[64];
  switch (type) {
    case 'N':
      std::snprintf(buf, sizeof buf, "%.15g", v.n());
      return buf;
    case 'D':
      return xb::day_to_text(v.d());
    default:
      return v.s();
  }
}

int run(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string what = argv[0];
  std::string path = xb::utf8_to_cp1252(argv[1]);
  try {
    if (what == "check") {
      dbf::IndexCheck c = dbf::check_index_file(path);
      for (auto& [tag, n] : c.tag_counts) std::printf("%s: %llu claves\n", out(tag).c_str(), static_cast<unsigned long long>(n));
      for (auto& n : c.notes) std::printf("nota: %s\n", out(n).c_str());
      for (auto& p : c.problems) std::printf("ERROR: %s\n", out(p).c_str());
      if (!c.ok()) return 1;
      const std::string table = argc >= 3 ? xb::utf8_to_cp1252(argv[2]) : table_beside(path);
      if (table.empty()) return 0;
      xb::init_runtime();
      dbf::init_engine();
      std::vector<std::string> problems = dbf::check_table(table, {path});
      for (auto& p : problems) std::printf("ERROR: %s\n", out(p).c_str());
      return problems.empty() ? 0 : 1;
    }
    auto bag = dbf::open_index_bag(path, true);
    if (what == "tags") {
      for (int i = 0; i < bag->tag_count(); ++i) {
        const dbf::TagInfo& t = bag->tag(i)->info();
        std::printf("%s %c%d%s%s key %s for %s\n", out(t.name).c_str(), t.key_type, t.key_length,
                    t.unique ? " UNIQUE" : "", t.descending ? " DESCENDING" : "", out(t.key_expr).c_str(),
                    out(t.for_expr).c_str());
      }
      return 0;
    }
    if (what == "dump" && argc >= 3) {
      dbf::Tag* t = bag->tag(xb::utf8_to_cp1252(argv[2]));
      if (!t) {
        std::fprintf(stderr, "no existe la etiqueta %s\n", argv[2]);
        return 1;
      }
      for (auto e = t->first(); e; e = t->after(*e))
        std::printf("%u %s\n", e->recno, out(key_text(*e, t->info().key_type)).c_str());
      return 0;
    }
  } catch (const dbf::DbfError& e) {
    std::fprintf(stderr, "%s\n", out(e.what()).c_str());
    return 1;
  }
  return 2;
}

zqtool::CommandRegistration reg("cdx", "cdx check ARCHIVO [TABLA] | cdx tags ARCHIVO | cdx dump ARCHIVO ETIQUETA", run);

}  // namespace
