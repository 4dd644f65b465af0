/*
 * run_script normalises the name and gets the lines from the cache variable, a file confined to
 * its folder, the given text or the library table, in that order. It then runs each line under its
 * own error guard. LineNumberScope keeps OAPEJEC:nLinEjec and the current line in step and
 * restores the outer number on exit, while AreaSelect reselects the caller's area. Printed values
 * go through write_line to the output streams and the optional sink kept in sink_slot.
 * init_scripts must run before EJECUTAR can be called by name.
 */
#include "runner/script_runner.h"

#include <algorithm>
#include <filesystem>
#include <new>

#include "dbf/engine_error.h"
#include "dbf/index_bag.h"
#include "dbf/os_file.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "runner/open_table.h"
#include "runner/tpublic.h"
#include "xbase/compare.h"
#include "xbase/dates.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/output_streams.h"
#include "xbase/paths.h"
#include "xbase/sequence.h"
#include "xbase/std_files.h"
#include "xbase/std_set.h"
#include "xbase/std_strings.h"
#include "xbase/transform.h"

namespace runner {

namespace {

using xb::Value;

constexpr const char* kProgramFolder = ".";
constexpr const char* kSampleFolder = "PRUEBA";
constexpr const char* kLibraryTable = "ZQFuente.dbf";
constexpr const char* kLibraryIndex = "ZQFUENTE.CDX";
constexpr const char* kLibraryText = "ZQFuente.dbt";
// The NOMBRE seek pads the base name on the right to this width, so "ZQTASK1" is sought as
// "ZQTASK1" followed by five spaces.
constexpr size_t kKeyWidth = 12;
// A row whose LENGTH is beyond this is damaged: its text is not read.
constexpr double kMaxScriptBytes = 16.0 * 1024 * 1024;

// A function-local static, so the slot exists on first use; an empty std::function means no
// observer.
ScriptSink& sink_slot() {
  static ScriptSink s;
  return s;
}

bool output_on() {
  return xb::get_set(xb::_SET_PRINTER).l() || xb::get_set(xb::_SET_CONSOLE).l() ||
         xb::get_set(xb::_SET_ALTERNATE).l();
}

// A printed line goes to the output streams (each takes it while it is on)
// and to the observing sink while any of them is on.
void write_line(const std::string& line) {
  xb::qout(line);
  // The empty check comes first, so with no sink the SET states are not read.
  if (sink_slot() && output_on()) sink_slot()(line);
}

void write_value(const Value& v) {
  // A line whose value is NIL or a logical prints nothing.
  if (v.is_nil() || v.is_logical()) return;
  if (v.is_array()) {
    for (const Value& e : v.a()->items) write_line(xb::printed_text(e));
    return;
  }
  write_line(xb::printed_text(v));
}

// The script name as EJECUTAR uses it: trimmed, upper case, with a "." at
// the end when it has none.
std::string normalise(const std::string& name) {
  // " zqtask1 " becomes "ZQTASK1.", while "zqinici.zq" already has a dot and becomes "ZQINICI.ZQ";
  // an empty name stays empty.
  std::string n = xb::upper_text(xb::alltrim_text(name));
  if (!n.empty() && n.find('.') == std::string::npos) n += '.';
  return n;
}

std::string base_name(const std::string& norm) {
  // Only a trailing dot is dropped: "ZQTASK1." gives "ZQTASK1", and "ZQINICI.ZQ" is returned
  // unchanged.
  if (!norm.empty() && norm.back() == '.') return norm.substr(0, norm.size() - 1);
  return norm;
}

bool listed_in_form(const std::string& key) {
  const Value form = xb::get_var("_FORM");
  // Without a _FORM array no key is listed, so nothing is cached.
  if (!form.is_array()) return false;
  const Value k = Value::str(key);
  for (const Value& e : form.a()->items)
    if (e.is_str() && xb::values_equal(Value::str(xb::upper_text(e.s())), k)) return true;
  return false;
}

// OAPEJEC:nLinEjec, the line the error handler reports.
std::shared_ptr<TPublic> line_container() {
  auto c = public_container("OAPEJEC");
  // The variable may be missing or hold something else; a fresh container replaces it, and the
  // member starts at 0 when absent.
  if (!c) c = create_public_container("OAPEJEC");
  if (!c->has("NLINEJEC")) c->add("nLinEjec", Value::integer(0));
  return c;
}

// Puts the outer run's line number back when a nested run ends.
class LineNumberScope {
 public:
  // saved_ takes the outer run's number before the counter is reset to 0 for this run.
  LineNumberScope() : c_(line_container()), saved_(c_->get("NLINEJEC")) { set(0); }
  ~LineNumberScope() {
    // get and set raise for an unknown member, so the destructor restores only when the container
    // and its member still exist.
    if (auto c = public_container("OAPEJEC"); c && c->has("NLINEJEC")) c->set("NLINEJEC", saved_);
  }
  LineNumberScope(const LineNumberScope&) = delete;
  LineNumberScope& operator=(const LineNumberScope&) = delete;
  void set(int n) {
    // A script may have replaced the container; follow the variable.
    if (auto c = public_container("OAPEJEC"); c && c != c_) c_ = line_container();
    c_->set("NLINEJEC", Value::integer(n));
    xb::set_current_line(n);
  }

 private:
  std::shared_ptr<TPublic> c_;
  Value saved_;
};


std::string free_alias() {
  std::string alias = "ZQFUENTE";
  // Tries ZQFUENTE, then ZQFUENTE1, ZQFUENTE2 and so on until find_alias gives 0, so a nested run
  // opens its own copy of the library.
  for (int i = 1; dbf::workareas().find_alias(alias) != 0; ++i) alias = "ZQFUENTE" + std::to_string(i);
  return alias;
}

// Builds the missing index bag. Another terminal holding the table makes
// the exclusive open fail: the lookup then reads the table in order, and a
// later run builds the bag.
void build_library_index(const std::string& table, const std::string& bag) {
  dbf::OpenOptions opt;
  opt.new_area = true;
  opt.shared = false;
  dbf::WorkArea* wa = nullptr;
  try {
    wa = &dbf::workareas().open(table, free_alias(), opt);
  } catch (const dbf::DbfError&) {
    // Any engine fault, not only a sharing violation, leaves the bag unbuilt.
    return;
  }
  // Created only after a successful open, so the area is closed even when order_create throws.
  AreaCloser closer(wa->number());
  wa->order_create(bag, "NOMBRE", "NOMBRE", "", false);
}

dbf::WorkArea& open_library_shared(const std::string& table) {
  dbf::OpenOptions opt;
  opt.new_area = true;
  opt.shared = true;
  opt.read_only = true;
  // Only a sharing violation alerts and opens again; any other fault propagates to
  // library_text_guarded.
  for (;;) {
    try {
      return dbf::workareas().open(table, free_alias(), opt);
    } catch (const dbf::DbfError& e) {
      if (e.os_code() != dbf::kSharingViolation) throw;
      xb::call_function("ALERT",
                        {Value::str("Sistema en uso en otra terminal. Por favor espere un momento y digite <Enter>")});
    }
  }
}

// The offset and length of the script's text in the raw text file; {0, 0}
// when the library has no row for it.
std::pair<double, double> library_row(const std::string& base) {
  const std::string table = xb::confine_name(kProgramFolder, kLibraryTable);
  // With no base name or no table, the row is {0, 0} and library_text yields "".
  if (base.empty() || !std::filesystem::exists(table)) return {0, 0};
  const std::string bag = xb::confine_name(kProgramFolder, kLibraryIndex);
  // The build may fail quietly, which is why the bag's existence is checked again below.
  if (!std::filesystem::exists(bag)) build_library_index(table, bag);

  // Restores the area selected before the library opens, on every return path.
  dbf::AreaSelect keep(dbf::workareas(), dbf::workareas().selected());
  dbf::WorkArea& wa = open_library_shared(table);
  AreaCloser closer(wa.number());
  const int f_name = wa.field_index("NOMBRE"), f_begin = wa.field_index("BEGIN"),
            f_length = wa.field_index("LENGTH");
  // A table lacking NOMBRE, BEGIN or LENGTH counts as having no row.
  if (f_name < 0 || f_begin < 0 || f_length < 0) return {0, 0};

  bool found = false;
  if (std::filesystem::exists(bag)) {
    wa.order_list_add(bag);
    // The seek runs only when the NOMBRE tag exists and can be made the order.
    if (int n = wa.order_number("NOMBRE"); n > 0 && wa.set_order(n))
      found = wa.seek(Value::str(xb::padr_text(base, kKeyWidth)), false);
  }
  if (!found) {
    // The fallback walks in natural order and compares each trimmed, upper-cased name exactly to
    // the base name.
    wa.set_order(0);
    for (wa.go_top(); !wa.eof(); wa.skip(1)) {
      if (xb::upper_text(xb::alltrim_text(wa.get(f_name).s())) == base) {
        found = true;
        break;
      }
    }
  }
  if (!found) return {0, 0};
  return {wa.get(f_begin).n(), wa.get(f_length).n()};
}

std::string library_text(const std::string& base) {
  auto [begin, length] = library_row(base);
  // The negated test also rejects NaN, because every comparison with NaN is false; {0, 0} fails at
  // length > 0 and gives "".
  if (!(begin >= 0 && length > 0 && length <= kMaxScriptBytes)) return {};
  dbf::OsFile f;
  // A text file that cannot be opened yields "", and nothing runs.
  if (!f.open(xb::confine_name(kProgramFolder, kLibraryText), true)) return {};
  return f.read_at(static_cast<uint64_t>(begin), static_cast<size_t>(length));
}

// Reads the library, handing engine faults to the error handler: retry
// reads again, default runs nothing.
std::string library_text_guarded(const std::string& base) {
  for (;;) {
    xb::Error err;
    try {
      return library_text(base);
    } catch (const dbf::DbfError& e) {
      // A sharing violation becomes EG_SHARED; every other engine fault becomes EG_CORRUPTION.
      err = dbf::runtime_error(e, e.os_code() == dbf::kSharingViolation ? xb::EG_SHARED : xb::EG_CORRUPTION, "");
    } catch (const xb::XbError& x) {
      // An XbError without an error object leaves err default-built.
      if (x.error()) err = *x.error();
    }
    err.operation = "EJECUTAR";
    err.filename = kLibraryTable;
    err.can_retry = true;
    err.can_default = true;
    // Retry loops and calls library_text again, which reopens the table; any other answer returns
    // "".
    if (xb::raise(err) != xb::ErrorAction::Retry) return {};
  }
}

bool starts_with_bracket(const std::string& line) {
  // Leading spaces and tabs are skipped, so "  [text" counts; an empty or blank line does not.
  size_t p = line.find_first_not_of(" \t");
  return p != std::string::npos && line[p] == '[';
}

void run_closure_over_records(const xb::BlockPtr& block) {
  dbf::WorkArea* wa = dbf::workareas().current();
  if (!wa || !block) return;
  // Returning true from the callback keeps the walk going after each call of the block.
  wa->for_each(dbf::Scope{}, [&] {
    xb::Args none;
    block->call(none);
    return true;
  });
}

void run_line(const std::string& line) {
  // Any ":=" in the line, even inside a string, marks it as an assignment evaluated only for
  // effect: neither G_REP nor the output sees its value, and a "[" line holding ":=" is skipped
  // altogether.
  if (line.find(":=") != std::string::npos) {
    if (!starts_with_bracket(line)) xb::eval(line);
    return;
  }
  // A "[" line is text: the line itself, brackets included, is the value.
  Value v = starts_with_bracket(line) ? Value::str(line) : xb::eval(line);
  // G_REP, set to the line text before the run, now holds its value.
  xb::set_var("G_REP", v);
  if (v.is_block()) {
    run_closure_over_records(v.b());
    return;
  }
  write_value(v);
}

xb::ErrorPtr error_from(const std::exception& e, int gen_code) {
  auto err = std::make_shared<xb::Error>();
  err->gen_code = gen_code;
  err->description = e.what();
  return err;
}

// One line inside its guard. Errors raised inside the evaluator were
// already answered there; what reaches here is a fault of the runner's own
// work (a table that failed under a closure): retry runs the line again,
// default goes on with the next one.
void run_line_guarded(const std::string& line) {
  for (;;) {
    xb::ErrorPtr err;
    try {
      // begin_sequence makes a BREAK end only this line; a normal finish returns here.
      xb::begin_sequence([&] { run_line(line); });
      return;
    } catch (const xb::XbError& x) {
      // The evaluator's error object is kept when there is one, so its fields reach the handler.
      err = x.error() ? x.error() : std::make_shared<xb::Error>();
    } catch (const dbf::DbfError& e) {
      err = error_from(e, xb::EG_CORRUPTION);
      err->sub_system = "DBFCDX";
      // Engine faults are reported as corruption under DBFCDX, with the OS code kept for the
      // handler.
      err->os_code = e.os_code();
    } catch (const std::bad_alloc& e) {
      err = error_from(e, xb::EG_MEM);
      err->description = "Memoria insuficiente";
    } catch (const std::exception& e) {
      err = error_from(e, xb::EG_UNSUPPORTED);
      err->description = "Error interno: " + std::string(e.what());
    }
    // An operation named by the inner error is kept.
    if (err->operation.empty()) err->operation = "EJECUTAR";
    err->can_retry = true;
    err->can_default = true;
    // Retry runs the whole line again from its start.
    if (xb::raise(*err) != xb::ErrorAction::Retry) return;
  }
}

// Where the lines come from; false when the name was refused.
bool script_lines(const std::string& norm, const Value& text, std::vector<std::string>& lines) {
  // An empty name gives an empty key, so nothing is looked up or cached.
  const std::string key = script_cache_key(norm);
  const Value cached = key.empty() ? Value() : xb::get_var("V" + key);
  // A cached array wins over files, given text and the library alike.
  if (cached.is_array()) {
    for (const Value& e : cached.a()->items) lines.push_back(e.s());
    return true;
  }

  std::string path;
  if (!norm.empty()) {
    // ".ZQ" anywhere in the name selects the program folder: "ZQINICI.ZQ" is looked for in ".",
    // "ZQTASK1." in "PRUEBA".
    const bool program_folder = norm.find(".ZQ") != std::string::npos;
    path = xb::confine_name(program_folder ? kProgramFolder : kSampleFolder, norm);
  }
  std::string source;
  // When no regular file exists, given string text is used before the library is read; an empty
  // source runs nothing.
  if (path.empty() || !std::filesystem::is_regular_file(path)) {
    source = text.is_str() ? text.s() : library_text_guarded(base_name(norm));
    if (source.empty()) return true;
  } else if (!xb::read_whole_file(path, source)) {
    return true;
  }
  lines = split_script_lines(source);
  // Lines are cached only when the key is listed in _FORM.
  if (!key.empty() && listed_in_form(key)) {
    std::vector<Value> kept;
    kept.reserve(lines.size());
    for (const std::string& l : lines) kept.push_back(Value::str(l));
    xb::declare_public("V" + key, Value::array(std::move(kept)), true);
  }
  return true;
}

Value run_script(xb::Args& args) {
  const Value& name_arg = xb::arg(args, 0);
  const Value text = xb::arg(args, 1);
  xb::declare_private("G_REP");
  xb::declare_private("_EXIT", Value::logical(false));
  // A_P holds the number of the area selected at entry.
  xb::declare_private("A_P", Value::integer(dbf::workareas().selected()));
  LineNumberScope line_number;
  // Restores the caller's selected area on every return path.
  dbf::AreaSelect caller_area(dbf::workareas(), dbf::workareas().selected());

  // A name that is not a string becomes "", so EJECUTAR(NIL, text) runs the given text.
  const std::string norm = normalise(name_arg.is_str() ? name_arg.s() : std::string());
  std::vector<std::string> lines;
  try {
    script_lines(norm, text, lines);
  } catch (const xb::XbError& x) {
    // A name that would leave its folder: nothing runs.
    xb::Error err = x.error() ? *x.error() : xb::Error();
    err.description = "Nombre de script no permitido: " + norm;
    err.operation = "EJECUTAR";
    err.can_retry = false;
    err.can_default = true;
    // The handler's answer is not acted on: nothing runs and NIL is returned.
    xb::raise(err);
    return Value();
  }

  for (size_t i = 0; i < lines.size(); ++i) {
    // Numbers are 1-based over the kept lines, so a line that follows a dropped comment line takes
    // that comment's number.
    line_number.set(static_cast<int>(i + 1));
    xb::set_var("G_REP", Value::str(lines[i]));
    run_line_guarded(lines[i]);
    // Checked after each line; only a logical true stops the run.
    const Value end = xb::get_var("_EXIT");
    if (end.is_logical() && end.l()) break;
  }
  return Value();
}

}  // namespace

std::vector<std::string> split_script_lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    // Only CR LF splits, so a lone LF stays inside its line; text after the last CR LF is a line
    // too.
    size_t end = text.find("\r\n", start);
    std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    size_t first = piece.find_first_not_of(" \t");
    // Lines are kept untrimmed, and "//" counts only at the first non-blank character: "a\r\n\r\n
    // // x\r\nb" gives {"a", "b"}.
    if (first != std::string::npos && piece.compare(first, 2, "//") != 0) out.push_back(std::move(piece));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return out;
}

std::string script_cache_key(const std::string& name) {
  const std::string norm = normalise(name);
  // "ZQTASK1." gives "ZQT", since nothing follows its dot; "ZQINICI.ZQ" gives "ZQI" plus "Z".
  std::string key = norm.substr(0, std::min<size_t>(3, norm.size()));
  size_t dot = norm.find('.');
  if (dot != std::string::npos && dot + 1 < norm.size()) key += norm[dot + 1];
  return key;
}

bool script_cancelled() {
  const Value v = xb::get_var("LCANCSELE");
  return v.is_logical() && v.l();
}

void forget_cached_script(const std::string& name) {
  const std::string cache = "V" + script_cache_key(name);
  // NIL is no array, so the next run reads the script afresh.
  if (xb::var_exists(cache)) xb::set_var(cache, Value());
}

ScriptSink set_script_sink(ScriptSink sink) {
  // The previous sink is moved out before the new one goes in; an empty sink stops observing.
  ScriptSink old = std::move(sink_slot());
  sink_slot() = std::move(sink);
  return old;
}

// The name is normalised as a run does, so the same library row is found.
std::string library_script_text(const std::string& name) { return library_text_guarded(base_name(normalise(name))); }

Value EJECUTAR(const std::string& name, const Value& text) {
  return xb::call_function("EJECUTAR", {Value::str(name), text});
}

void init_scripts() {
  static bool done = false;
  if (done) return;
  done = true;
  // A second call returns early, so EJECUTAR is registered once.
  xb::register_functions({{"EJECUTAR", run_script}});
}

}  // namespace runner
