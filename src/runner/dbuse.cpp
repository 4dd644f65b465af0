#include "runner/dbuse.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "dbf/engine_error.h"
#include "dbf/os_reason.h"
#include "dbf/work_files.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "runner/net.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace runner {

namespace {

using xb::Args;
using xb::Value;
using xb::arg;

constexpr const char* kNotDeleted = "!Deleted()";

dbf::WorkAreas& W() { return dbf::workareas(); }

std::string text_of(const Value& v) { return v.is_str() ? xb::alltrim_text(v.s()) : std::string(); }

std::vector<std::string> texts_of(const Value& v) {
  std::vector<std::string> out;
  if (v.is_array())
    for (const Value& e : v.a()->items) out.push_back(text_of(e));
  else if (v.is_str() && !text_of(v).empty())
    out.push_back(text_of(v));
  return out;
}

bool exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// Builds the missing bag `path` of area `w`, one order on `key`: under a
// work name beside it, then linked into place whole, so that a process
// killed, or a disk that fills, while it is built leaves no bag without
// tags under its name (the next open builds it again). When another
// terminal placed the bag meanwhile, its bag is the one used. The area's
// order list is as it was.
void build_missing_bag(dbf::WorkArea& w, const std::string& path, const std::string& key, bool unique = false) {
  const std::filesystem::path final_path(path);
  const std::string work = dbf::work_file_name(path);
  std::vector<std::string> open_bags;
  for (int n = 1; n <= w.order_count(); ++n) {
    const std::string bag = w.order_bag(n);
    if (std::find(open_bags.begin(), open_bags.end(), bag) == open_bags.end()) open_bags.push_back(bag);
  }
  try {
    w.order_create(work, final_path.stem().string(), key, kNotDeleted, unique);
    w.order_list_clear();
  } catch (...) {
    w.order_list_clear();
    ::unlink(work.c_str());
    for (const auto& b : open_bags) w.order_list_add(b);
    throw;
  }
  const bool placed = ::link(work.c_str(), path.c_str()) == 0;
  const int e = errno;
  ::unlink(work.c_str());
  for (const auto& b : open_bags) w.order_list_add(b);
  if (!placed && e != EEXIST)
    throw dbf::DbfError("No se puede crear el índice " + path + ": " + dbf::os_reason(e), e);
}

// Opens each bag that exists and builds each missing one on its key.
void open_bags(const DbUseArgs& a) {
  dbf::WorkArea* w = W().current();
  if (!w) return;
  std::vector<std::string> bags = texts_of(a.bags), keys = texts_of(a.keys);
  dbf::engine_call("DBUSE", [&] {
    for (size_t i = 0; i < bags.size(); ++i) {
      if (bags[i].empty()) continue;
      std::string path = dbf::resolve_file(bags[i], ".cdx");
      if (!exists(path)) {
        if (i >= keys.size() || keys[i].empty())
          xb::throw_error(xb::EG_ARG, "No hay llave para crear el índice " + bags[i], "DBUSE", {}, "DBFCDX");
        build_missing_bag(*w, path, keys[i]);
      }
      w->order_list_add(path);
    }
    if (w->order_count() > 0) w->set_order(1);
  });
}

void declare_args(const Args& a) {
  static const char* const names[] = {"CFILE", "CALIAS", "ABAGS", "LQUICK", "AKEYS",
                                      "ASTRUCT", "NMODE", "NCLOSE", "LSHARED", "LNOCANCEL"};
  for (size_t i = 0; i < std::size(names); ++i) xb::declare_private(names[i], arg(a, i));
}

Args args_of(const DbUseArgs& a) {
  return {Value::str(a.file),
          Value::str(a.alias),
          a.bags,
          a.quick ? Value::logical(true) : Value(),
          a.keys,
          a.structure,
          a.mode ? Value::integer(*a.mode) : Value(),
          a.close ? Value::integer(1) : Value(),
          a.shared ? Value::logical(*a.shared) : Value(),
          Value::logical(a.no_cancel)};
}

bool dbuse_body(const DbUseArgs& in) {
  DbUseArgs a = in;
  size_t name_start = a.file.find_last_of("/\\");
  name_start = name_start == std::string::npos ? 0 : name_start + 1;
  if (a.file.find('.', name_start) == std::string::npos) a.file += ".dbf";
  if (!exists(dbf::resolve_file(a.file, ".dbf")) && a.structure.is_array())
    xb::call_function("DBCREATE", {Value::str(a.file), a.structure});

  NetUseOptions o;
  o.no_cancel = a.no_cancel;
  if (a.quick) {
    o.shared = a.shared.value_or(true);
    if (!NETUSE(a.file, a.alias, o)) return false;
    dbf::engine_call("DBUSE", [] { W().current()->order_list_clear(); });
    open_bags(a);
    return true;
  }

  if (!NETUSE(a.file, a.alias, o)) return false;
  int passes = a.mode ? 2 : 1;
  for (int pass = passes; pass >= 1; --pass) {
    const bool exclusive_pass = pass == 2;
    o.new_area = false;
    o.shared = a.shared.value_or(!exclusive_pass);
    bool open = NETUSE(a.file, a.alias, o);
    bool exclusive_work = exclusive_pass && open;
    if (!open && !o.shared) {
      // The exclusive reopen failed: go on shared, skipping the pack or zap.
      o.shared = true;
      open = NETUSE(a.file, a.alias, o);
      pass = 1;
    }
    if (!open) return false;
    open_bags(a);
    dbf::WorkArea* w = W().current();
    if (exclusive_work && !w->table().shared()) {
      dbf::engine_call("DBUSE", [&] {
        if (*a.mode != 0) w->zap();
        else if (pack_allowed(*w)) w->pack();
      });
    }
  }
  if (a.close) W().close(W().selected());
  return true;
}

// What is wrong with the bag at `path` (empty when area `w` can read it).
std::string bag_damage(dbf::WorkArea& w, const std::string& path) {
  std::string why;
  try {
    w.order_list_add(path);
  } catch (const std::exception& e) {
    why = e.what();
  }
  w.order_list_clear();
  return why;
}

int build_index(const std::string& file, const std::string& bag, const std::string& key, const std::string& tag,
                bool unique) {
  int previous = W().selected();
  NetUseOptions o;
  o.shared = false;
  o.new_area = false;
  if (NETUSE(file, "EL_FILE", o)) {
    dbf::WorkArea* w = W().current();
    const std::string bag_path = dbf::resolve_file(bag, ".cdx");
    // A bag that cannot be read (cut short, without tags) is made anew from
    // the table, and the user is told.
    const std::string damage = exists(bag_path) ? bag_damage(*w, bag_path) : std::string();
    // A bag of one unnamed order (as the standard open builds them) is
    // written anew too: tags of an earlier build under other names would
    // otherwise stay in it, stale, and the first of them would lead. The
    // table is ours alone now, and so are its bags.
    if (tag.empty() || !damage.empty()) {
      std::error_code ec;
      std::filesystem::remove(bag_path, ec);
    }
    dbf::engine_call("INDEXAU", [&] {
      if (tag.empty())
        build_missing_bag(*w, bag_path, key, unique);
      else
        w->order_create(bag_path, tag, key, kNotDeleted, unique);
    });
    W().close(w->number());
    if (!damage.empty())
      kit::msg_alert("El índice " + bag_path + " estaba dañado (" + damage + ").\nSe reconstruyó a partir de " +
                         file + ".",
                     "Atención.....");
  }
  W().select(previous);
  return 0;
}

bool log_arg(const Args& a, size_t i, bool dflt) { return arg(a, i).is_logical() ? arg(a, i).l() : dflt; }

}  // namespace

std::vector<PackGuard>& pack_guards() {
  static std::vector<PackGuard> guards;
  return guards;
}

void add_pack_guard(PackGuard guard) { pack_guards().push_back(std::move(guard)); }

bool pack_allowed(dbf::WorkArea& table) {
  for (const auto& g : pack_guards())
    if (!g(table)) return false;
  return true;
}

bool DBUSE(const DbUseArgs& a) {
  xb::PrivateFrame frame("DBUSE");
  declare_args(args_of(a));
  return dbuse_body(a);
}

int INDEXAU(const std::string& file, const std::string& bag, const std::string& key, bool unique) {
  return build_index(file, bag, key, "", unique);
}

int INDEXAT(const std::string& file, const std::string& bag, const std::string& key, const std::string& tag,
            bool unique) {
  return build_index(file, bag, key, tag, unique);
}

void register_dbuse_functions() {
  xb::register_functions({
      {"DBUSE",
       [](Args& a) {
         declare_args(a);
         DbUseArgs d;
         d.file = text_of(arg(a, 0));
         d.alias = text_of(arg(a, 1));
         d.bags = arg(a, 2);
         d.quick = !arg(a, 3).is_nil();
         d.keys = arg(a, 4);
         d.structure = arg(a, 5);
         if (arg(a, 6).is_num()) d.mode = static_cast<int>(arg(a, 6).n());
         d.close = arg(a, 7).is_num();
         if (arg(a, 8).is_logical()) d.shared = arg(a, 8).l();
         d.no_cancel = log_arg(a, 9, false);
         return Value::logical(dbuse_body(d));
       }},
      {"INDEXAU",
       [](Args& a) {
         return Value::integer(
             INDEXAU(text_of(arg(a, 0)), text_of(arg(a, 1)), text_of(arg(a, 2)), log_arg(a, 3, false)));
       }},
      {"INDEXAT",
       [](Args& a) {
         return Value::integer(INDEXAT(text_of(arg(a, 0)), text_of(arg(a, 1)), text_of(arg(a, 2)),
                                       text_of(arg(a, 3)), log_arg(a, 4, false)));
       }},
  });
}

}  // namespace runner
