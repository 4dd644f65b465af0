#include "dbf/transfer.h"

#include "dbf/workareas.h"
#include "xbase/error.h"
#include "xbase/memvars.h"

namespace dbf {

namespace {

bool wanted(const std::vector<std::string>& fields, const std::string& name) {
  if (fields.empty()) return true;
  for (auto& f : fields)
    if (xb::upper_name(f) == name) return true;
  return false;
}

bool compatible(char a, char b) {
  auto norm = [](char t) { return t == 'M' ? 'C' : (t == 'F' ? 'N' : t); };
  return norm(a) == norm(b);
}

// Pairs of (source field, target field) with the same name and type.
std::vector<std::pair<int, int>> field_map(WorkArea& src, WorkArea& dst, const std::vector<std::string>& fields) {
  std::vector<std::pair<int, int>> m;
  for (size_t i = 0; i < src.fields().size(); ++i) {
    const FieldDesc& f = src.fields()[i];
    if (!wanted(fields, f.name)) continue;
    int j = dst.field_index(f.name);
    if (j >= 0 && compatible(f.type, dst.fields()[static_cast<size_t>(j)].type))
      m.emplace_back(static_cast<int>(i), j);
  }
  return m;
}

void copy_record(WorkArea& src, WorkArea& dst, const std::vector<std::pair<int, int>>& m) {
  for (auto [i, j] : m) {
    xb::Value v = src.get(i);
    const FieldDesc& t = dst.fields()[static_cast<size_t>(j)];
    if (t.type == 'C' && v.type() == xb::Type::Memo) v = xb::Value::str(v.s());
    if (t.type == 'M' && v.type() == xb::Type::Char) v = xb::Value::memo(v.s());
    dst.put(j, v);
  }
  // A deleted record stays deleted in the copy: only SET DELETED ON keeps it
  // out, by hiding it from the source's walk.
  if (src.deleted()) dst.delete_record();
}

// Closes a temporary area on every way out.
struct TempArea {
  WorkAreas& w;
  int n;
  ~TempArea() { w.close(n); }
};

}  // namespace

// Appends to `dst` every record of `src` in the scope, fields matched by
// name; returns how many. A refused append raises `refusal`.
static long append_records(WorkArea& src, WorkArea& dst, const std::vector<std::string>& fields, const Scope& scope,
                           const std::string& refusal, const char* operation) {
  auto m = field_map(src, dst, fields);
  long n = 0;
  src.for_each(scope, [&] {
    if (!dst.append_blank()) xb::throw_error(xb::EG_APPENDLOCK, refusal, operation);
    copy_record(src, dst, m);
    ++n;
    return true;
  });
  return n;
}

long copy_to(WorkArea& src, const std::string& path, const std::vector<std::string>& fields, const Scope& scope) {
  WorkAreas& w = workareas();
  std::vector<FieldDesc> rows;
  for (auto& f : src.fields())
    if (wanted(fields, f.name)) rows.push_back(f);
  std::string file = resolve_file(path, ".dbf");
  Table::create(file, rows);
  int keep = w.selected();
  OpenOptions opt;
  opt.new_area = true;
  opt.shared = false;
  std::string alias = "__COPY" + std::to_string(w.lowest_free());
  WorkArea& dst = w.open(file, alias, opt);
  TempArea guard{w, dst.number()};
  w.select(keep);
  long n = append_records(src, dst, fields, scope, "No se puede agregar a " + file, "__DBCOPY");
  dst.commit();
  return n;
}

long append_from(WorkArea& dst, const std::string& path, const std::vector<std::string>& fields, const Scope& scope) {
  WorkAreas& w = workareas();
  int keep = w.selected();
  OpenOptions opt;
  opt.new_area = true;
  opt.shared = true;
  opt.read_only = true;
  std::string alias = "__APP" + std::to_string(w.lowest_free());
  WorkArea& src = w.open(path, alias, opt);
  TempArea guard{w, src.number()};
  w.select(keep);
  long n = append_records(src, dst, fields, scope, "No se puede agregar registros a " + dst.alias(), "__DBAPP");
  dst.commit();
  dst.unlock_all();
  return n;
}

}  // namespace dbf
