#include "common/record_sets.h"

#include <unistd.h>

#include <filesystem>
#include <map>

#include "common/company_table.h"
#include "common/variables.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "runner/net.h"
#include "templates/templates.h"
#include "xbase/compare.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace common {

namespace {

using xb::Value;

bool truthy(const Value& cond) {
  if (cond.is_block()) {
    xb::Args none;
    return cond.b()->call(none).l();
  }
  if (cond.is_str()) return xb::eval(cond.s()).l();
  return cond.is_nil();
}

bool file_exists(const std::string& name) {
  std::error_code ec;
  return std::filesystem::exists(xb::resolve_path(name), ec);
}

const std::vector<Value>& items(const Value& v) {
  static const std::vector<Value> none;
  return v.is_array() ? v.a()->items : none;
}

bool generate(const GenrecArgs& a) {
  if (!a.fields.is_array()) return false;
  std::vector<Value> asked;
  for (const Value& p : items(a.params)) {
    const auto& row = items(p);
    if (row.empty() || !row[0].is_str()) continue;
    const std::string name = xb::alltrim_text(row[0].s());
    if (row.size() == 2) {
      xb::declare_public(name, row[1], true);
      const char t = row[1].type_letter();
      // Asked in the prompt dialog as a row {label, variable}.
      if (t != 'B' && t != 'M' && t != 'O' && t != 'A' && t != 'U')
        asked.push_back(Value::array({Value::str(name + ":"), Value::str(name)}));
    } else {
      xb::declare_public(name, row.size() > 1 && row[1].is_str() ? xb::eval(row[1].s()) : Value(), true);
    }
  }
  if (!asked.empty() && xb::function_exists("LEER_DATOS")) xb::call_function("LEER_DATOS", {Value::array(asked)});
  dbf::Table::create(dbf::resolve_file(a.target, ".dbf"), structure_from_value(a.fields));
  OpenedTable t(a.target, "GENREC");
  if (!t.ok()) return false;
  dbf::WorkArea& w = t.area();
  const auto& exprs = items(a.values);
  assign_or_publish("CONT", a.start.is_num() ? a.start : Value::integer(1));
  while (truthy(a.condition)) {
    if (!w.append_blank()) break;
    for (size_t i = 0; i < exprs.size() && i < w.fields().size(); ++i)
      if (exprs[i].is_str()) w.put(static_cast<int>(i), xb::eval(exprs[i].s()));
    w.unlock_all();
    assign_or_publish("CONT", Value::integer(static_cast<long long>(xb::get_var("CONT").n()) + 1));
  }
  // The browse edits in place: only with the table locked (the wait lets
  // the user cancel, and then nothing is shown).
  if (xb::function_exists("BROWSE") && runner::LOCKF()) {
    xb::call_function("BROWSE");
    w.unlock_all();
  }
  return true;
}

bool summarise(const GenrecArgs& a) {
  if (!file_exists(dbf::resolve_file(a.source, ".dbf"))) return false;
  const std::string temp = temp_index_name();
  std::error_code ec;
  std::filesystem::remove(xb::resolve_path(temp), ec);
  OpenedTable src(a.source, "GENSRC");
  if (!src.ok()) return false;
  dbf::WorkArea& w = src.area();
  std::string index = a.params.is_str() ? xb::alltrim_text(a.params.s()) : std::string();
  if (!index.empty() && std::filesystem::path(index).extension().empty() && file_exists(index + ".cdx")) index += ".cdx";
  if (!index.empty() && file_exists(index)) {
    w.order_list_add(dbf::resolve_file(index, ".cdx"));
  } else {
    w.order_create(xb::resolve_path(temp), "TEMP", index.empty() ? "1" : index, "", false);
  }
  w.set_order(1);
  dbf::Tag* tag = w.order_tag(1);
  const xb::BlockPtr key = xb::compile_block(tag ? tag->info().key_expr : "1");

  if (a.start.is_str()) {
    w.seek(a.start, true);
  } else {
    w.go_top();
  }
  const xb::BlockPtr filter = a.start.is_block() ? a.start.b() : nullptr;

  // The totalled fields of the target, by position in the source.
  std::vector<dbf::FieldDesc> structure;
  for (const auto& f : w.fields())
    if (f.type != 'M') structure.push_back(f);
  std::vector<int> summed;
  for (const Value& name : items(a.fields))
    if (name.is_str()) summed.push_back(w.field_index(xb::alltrim_text(name.s())));
  dbf::Table::create(dbf::resolve_file(a.target, ".dbf"), structure);
  OpenedTable dst(a.target, "GENDST");
  if (!dst.ok()) return false;
  dbf::WorkArea& out = dst.area();

  bool open_group = false;
  Value group;
  dbf::workareas().select(w.number());
  while (!w.eof() && truthy(a.condition)) {
    if (filter && !w.eval_here(filter).l()) {
      w.skip(1);
      continue;
    }
    const Value k = w.eval_here(key);
    const bool same = open_group && xb::compare_values(k, group, true) == 0;
    if (!same) {
      append_record(out);
      for (size_t i = 0, j = 0; i < w.fields().size(); ++i) {
        if (w.fields()[i].type == 'M') continue;
        out.put(static_cast<int>(j++), w.get(static_cast<int>(i)));
      }
      group = k;
      open_group = true;
    } else {
      for (int f : summed) {
        if (f < 0 || w.fields()[static_cast<size_t>(f)].type != 'N') continue;
        const int o = out.field_index(w.fields()[static_cast<size_t>(f)].name);
        out.put(o, Value::num(out.get(o).n() + w.get(f).n()));
      }
    }
    w.skip(1);
  }
  out.unlock_all();
  out.go_top();
  const auto& names = items(a.values);
  for (size_t i = 0; i < names.size() && i < summed.size(); ++i) {
    if (!names[i].is_str() || summed[i] < 0) continue;
    const int o = out.field_index(w.fields()[static_cast<size_t>(summed[i])].name);
    xb::declare_public(xb::alltrim_text(names[i].s()), out.eof() ? Value::integer(0) : out.get(o), true);
  }
  return true;
}

}  // namespace

std::string temp_index_name() { return "temp" + std::to_string(::getpid()) + ".cdx"; }

bool GENREC(const GenrecArgs& a) {
  const std::string mode = xb::upper_text(xb::alltrim_text(a.mode));
  if (mode == "G") return generate(a);
  if (mode == "S") {
    const bool done = summarise(a);
    std::error_code ec;
    std::filesystem::remove(xb::resolve_path(temp_index_name()), ec);  // closed with the source
    return done;
  }
  return false;
}

}  // namespace common
