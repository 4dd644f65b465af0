#include "data/table_tools.h"

#include <fstream>

#include "dbf/engine_error.h"
#include "dbf/workareas.h"
#include "kit/msgbox.h"
#include "runner/net.h"
#include "xbase/compare.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace data {

namespace {

using xb::Args;
using xb::Value;
using xb::arg;

constexpr size_t kBlockSize = 63000;
constexpr int kDiagnosticAreas = 20;

dbf::WorkAreas& W() { return dbf::workareas(); }

std::string text_arg(const Args& a, size_t i) { return arg(a, i).is_str() ? arg(a, i).s() : std::string(); }

// One element as CHECKARRAY lists it.
std::string shown(const Value& v) {
  switch (v.type()) {
    case xb::Type::Char:
    case xb::Type::Memo: return v.s();
    case xb::Type::Num: return xb::call_function("STR", {v}).s();
    case xb::Type::Date: return xb::call_function("DTOC", {v}).s();
    case xb::Type::Logical: return v.l() ? ".T." : ".F.";
    case xb::Type::Nil: return "NIL";
    case xb::Type::Array: return "{...}";
    default: return std::string(1, v.type_letter());
  }
}

// Cuts one line into the fields and appends it; false when the append was
// cancelled.
bool append_line(dbf::WorkArea& w, const std::string& line) {
  if (!runner::APPENDLOCK()) return false;
  dbf::engine_call("DBAPPSDF", [&] {
    size_t pos = 0;
    for (size_t i = 0; i < w.fields().size(); ++i) {
      const auto& f = w.fields()[i];
      std::string piece = pos < line.size() ? line.substr(pos, static_cast<size_t>(f.width)) : std::string();
      pos += static_cast<size_t>(f.width);
      if (f.type == 'C' || f.type == 'M') w.put(static_cast<int>(i), Value::str(piece));
    }
    w.unlock_all();
  });
  return true;
}

}  // namespace

bool DUPLICA2(const Value& key) {
  dbf::WorkArea* w = W().current();
  if (!w) return false;
  bool found = dbf::engine_call("DUPLICA2", [&] { return w->seek(key, false); });
  if (!found) return false;
  Value lreg = xb::get_var("LREG");
  double editing = lreg.is_num() ? lreg.n() : -1;
  return editing == -1 || editing != static_cast<double>(w->recno());
}

bool CHKDUP(const Value& key, const std::string& label) {
  dbf::WorkArea* w = W().current();
  if (!w) return true;
  const uint32_t saved = w->recno();
  bool duplicate = DUPLICA2(key);
  dbf::engine_call("CHKDUP", [&] { w->go_to(saved); });
  if (duplicate) kit::msg_stop(label + " ya existe", "Atenci½n.....!!!");
  return !duplicate;
}

bool IGUALEST(const Value& a, const Value& b) {
  if (!a.is_array() || !b.is_array()) return false;
  const auto& x = a.a()->items;
  const auto& y = b.a()->items;
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i) {
    if (!x[i].is_array() || !y[i].is_array()) return false;
    const auto& r = x[i].a()->items;
    const auto& s = y[i].a()->items;
    if (r.size() < 4 || s.size() < 4) return false;
    for (size_t j = 0; j < 4; ++j) {
      if (r[j].type() != s[j].type() || !xb::values_equal(r[j], s[j])) return false;
    }
  }
  return true;
}

bool VACIO() {
  dbf::WorkArea* w = W().current();
  if (w && !w->eof()) return false;
  kit::msg_alert("<<< Archivo sin registros >>>", "Atención......");
  return true;
}

long DBAPPSDF(const std::string& file) {
  dbf::WorkArea* w = W().current();
  if (!w) xb::throw_error(xb::EG_NOTABLE, "Área de trabajo no está en uso", "DBAPPSDF", {}, "DBFCDX");
  std::ifstream in(xb::resolve_path(file), std::ios::binary);
  if (!in) xb::throw_error(xb::EG_OPEN, "No se puede abrir el archivo " + file, "DBAPPSDF", {Value::str(file)});
  long appended = 0;
  std::string pending;  // the part of the last block after its last line end
  std::string block(kBlockSize, '\0');
  bool at_end = false;
  while (!at_end) {
    in.read(block.data(), static_cast<std::streamsize>(kBlockSize));
    size_t got = static_cast<size_t>(in.gcount());
    at_end = got < kBlockSize;
    pending.append(block.data(), got);
    // Whole lines only; a line cut by the block's end waits for the next.
    size_t start = 0;
    for (;;) {
      size_t nl = pending.find('\n', start);
      bool last_piece = nl == std::string::npos;
      if (last_piece && !at_end) break;
      std::string line = pending.substr(start, last_piece ? std::string::npos : nl - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line == "\x1A") return appended;
      if (!append_line(*w, line)) return appended;
      ++appended;
      if (last_piece) return appended;
      start = nl + 1;
    }
    pending.erase(0, start);
  }
  return appended;
}

std::string GETNEWALIAS(const std::string& prefix) {
  static long counter = 0;
  std::string digits = std::to_string(++counter);
  // Four digits at least; past 9999 the number grows and never repeats.
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return prefix + digits;
}

void CHECKUSEAREA(const std::string& prefix) {
  const std::string p = xb::upper_text(prefix);
  for (int n = 1; n <= kDiagnosticAreas; ++n) {
    dbf::WorkArea* a = W().area(n);
    if (a && xb::upper_text(a->alias()).compare(0, p.size(), p) == 0) W().close(n);
  }
}

void CHECKALIAS(const std::string& heading) {
  std::string text;
  for (int n = 1; n <= kDiagnosticAreas; ++n) {
    dbf::WorkArea* a = W().area(n);
    text += "Area #: " + std::to_string(n) + " - " + (a ? a->alias() : std::string()) + "\n";
  }
  kit::msg_info(text, heading.empty() ? std::string("Información") : heading);
}

void CHECKARRAY(const Value& array, int column, const std::string& heading) {
  std::string text;
  if (array.is_array())
    for (const Value& e : array.a()->items) {
      const Value* v = &e;
      if (column > 0 && e.is_array() && static_cast<size_t>(column) <= e.a()->items.size())
        v = &e.a()->items[static_cast<size_t>(column - 1)];
      text += shown(*v) + "\n";
    }
  kit::msg_info(text, heading.empty() ? std::string("Información") : heading);
}

void register_table_tool_functions() {
  xb::register_functions({
      {"DUPLICA2", [](Args& a) { return Value::logical(DUPLICA2(arg(a, 0))); }},
      {"CHKDUP", [](Args& a) { return Value::logical(CHKDUP(arg(a, 0), text_arg(a, 1))); }},
      {"IGUALEST", [](Args& a) { return Value::logical(IGUALEST(arg(a, 0), arg(a, 1))); }},
      {"VACIO", [](Args&) { return Value::logical(VACIO()); }},
      {"DBAPPSDF", [](Args& a) { return Value::integer(DBAPPSDF(text_arg(a, 0))); }},
      {"GETNEWALIAS", [](Args& a) { return Value::str(GETNEWALIAS(text_arg(a, 0))); }},
      {"CHECKUSEAREA",
       [](Args& a) {
         CHECKUSEAREA(text_arg(a, 0));
         return Value::nil();
       }},
      {"CHECKALIAS",
       [](Args& a) {
         CHECKALIAS(text_arg(a, 0));
         return Value::nil();
       }},
      {"CHECKARRAY",
       [](Args& a) {
         CHECKARRAY(arg(a, 0), arg(a, 1).is_num() ? static_cast<int>(arg(a, 1).n()) : 0, text_arg(a, 2));
         return Value::nil();
       }},
  });
}

}  // namespace data
