#include "runner/areg.h"

#include "dbf/engine_error.h"
#include "dbf/workareas.h"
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

// The type letter a field's values carry.
char value_type_of_field(char field_type) {
  switch (field_type) {
    case 'F': case 'I': case 'Y': case 'B': return 'N';
    default: return field_type;
  }
}

bool fits(const Value& v, char field_type) {
  switch (value_type_of_field(field_type)) {
    case 'C': case 'M': return v.is_str();
    case 'N': return v.is_num();
    case 'D': return v.is_date();
    case 'L': return v.is_logical();
    default: return false;
  }
}

struct Entry {
  std::string name;
  char type;
  bool used = false;
};

std::vector<Entry> entries_of(dbf::WorkArea& w) {
  std::vector<Entry> out;
  for (const auto& f : w.fields()) out.push_back({f.name, value_type_of_field(f.type)});
  return out;
}

// Fills the current record of `t` from a prefix's memory variables or from
// values by type order, and writes it, its locks given back: a write that
// fails throws, to the caller and the error handler.
void fill(dbf::WorkArea& t, const std::string& prefix, const std::vector<Value>& values, std::vector<Entry>& entries) {
  dbf::engine_call("AREG", [&] {
    if (!prefix.empty()) {
      for (size_t i = 0; i < t.fields().size(); ++i) {
        const auto& f = t.fields()[i];
        Value* v = xb::find_var(prefix + f.name);
        if (v && fits(*v, f.type)) t.put(static_cast<int>(i), *v);
      }
    } else {
      for (const Value& v : values) {
        const char type = v.type_letter();
        for (Entry& e : entries) {
          if (e.used || e.type != type) continue;
          e.used = true;
          int field = t.field_index(e.name);
          if (field >= 0) t.put(field, v);
          break;
        }
      }
    }
    t.unlock_all();
  });
}

}  // namespace

bool AREG(const Value& source, bool no_append) {
  dbf::WorkArea* target = dbf::workareas().current();
  if (!target) return false;
  std::vector<Entry> entries;
  std::vector<Value> values;
  std::string prefix;
  if (source.is_array()) {
    entries = entries_of(*target);
    values = source.a()->items;
  } else if (source.is_str() && source.s().size() > 1) {
    std::string alias = xb::alltrim_text(source.s());
    int n = dbf::workareas().find_alias(alias);
    dbf::WorkArea* from = dbf::workareas().area(n);
    if (!from) xb::throw_error(xb::EG_NOALIAS, "Alias no existe: " + alias, "AREG", {source}, "DBFCDX");
    entries = entries_of(*from);
    dbf::engine_call("AREG", [&] {
      for (size_t i = 0; i < from->fields().size(); ++i) values.push_back(from->get(static_cast<int>(i)));
    });
  } else if (source.is_str() && source.s().size() == 1) {
    prefix = source.s();
  } else {
    return false;
  }

  if (!no_append && !APPENDLOCK()) return false;
  if (!PROTEGER(0)) return false;
  const int number = target->number();
  const uint32_t recno = target->recno();
  try {
    fill(*target, prefix, values, entries);
  } catch (...) {
    // The record stays as the table holds it: a new one, blank, is marked
    // deleted (when the disk still takes that) so that no empty line is
    // left for its readers. The error that stopped the write is reported.
    if (dbf::workareas().area(number) == target) {
      try {
        if (!no_append && target->recno() == recno && target->lock_record(recno)) target->delete_record();
        target->unlock_all();
      } catch (...) {
      }
    }
    throw;
  }
  return true;
}

void register_areg_functions() {
  xb::register_functions({
      {"AREG", [](Args& a) { return Value::logical(AREG(arg(a, 0), !arg(a, 1).is_nil())); }},
  });
}

}  // namespace runner
