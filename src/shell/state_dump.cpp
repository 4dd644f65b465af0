/*
 * Builds the listing described in the header from the work areas, the visible variables with their
 * TPublic members, and the registered routine names. It writes the listing only when the
 * environment asks for it. value_text renders each value by its type and recurses into arrays;
 * number_text relies on the script routine STR. dump_state_if_asked converts the CP1252 text to
 * UTF-8 before saving it.
 */
#include "shell/state_dump.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "dbf/workareas.h"
#include "runner/tpublic.h"
#include "xbase/codepage.h"
#include "xbase/dates.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace shell {

namespace {

// Uses the registered STR so numbers look as scripts see them, and falls back to std::to_string if
// STR raises. Leading blanks are cut, so "   12" becomes "12".
std::string number_text(const xb::Value& v) {
  std::string s;
  try {
    s = xb::call_function("STR", xb::Args{v}).s();
  } catch (const xb::XbError&) {
    s = std::to_string(v.n());
  }
  size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

// depth counts nesting: arrays at nesting depth 5 print as {...}. This also bounds the recursion
// when an array contains itself.
std::string value_text(const xb::Value& v, int depth = 0) {
  switch (v.type()) {
    case xb::Type::Nil: return "NIL";
    case xb::Type::Char:
    case xb::Type::Memo: return "\"" + v.s() + "\"";
    case xb::Type::Num: return number_text(v);
    case xb::Type::Date: return xb::day_to_dtos(v.d());
    case xb::Type::Logical: return v.l() ? ".T." : ".F.";
    // A null block or object gives an empty text.
    case xb::Type::Block: return v.b() ? v.b()->text() : std::string();
    case xb::Type::Object: return v.o() ? v.o()->class_name() : std::string();
    case xb::Type::Array: {
      if (depth > 4) return "{...}";
      std::string out = "{";
      const auto& items = v.a()->items;
      for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += value_text(items[i], depth + 1);
      }
      return out + "}";
    }
  }
  // Reached only for a type the switch does not list.
  return {};
}

std::string line(const std::string& name, const xb::Value& v) {
  return name + " " + v.type_letter() + " " + value_text(v) + "\n";
}

}  // namespace

std::string state_listing() {
  std::string out;
  dbf::WorkAreas& w = dbf::workareas();
  // Work areas come first, one line each with the area's number and alias.
  for (int n : w.used_areas()) out += "@ " + std::to_string(n) + " " + w.area(n)->alias() + "\n";
  std::vector<std::string> names = xb::visible_var_names();
  // Sorting makes the order independent of the order visible_var_names returns.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    xb::Value v = xb::get_var(name);
    out += line(name, v);
    // Member lines follow their variable directly, in the order box->names() gives.
    if (auto box = runner::public_container(name))
      for (const std::string& member : box->names()) out += line(name + ":" + member, box->get(member));
  }
  out += kRoutinesHeading;
  out += "\n";
  for (const std::string& name : xb::function_names()) out += name + "\n";
  return out;
}

bool dump_state_if_asked(const std::string& preface) {
  const char* file = std::getenv("ZQ_STATE_DUMP");
  if (!file || !*file) return false;
  // The stream is a temporary: it opens, writes and closes within this statement, and replaces any
  // earlier content of the file.
  std::ofstream(file, std::ios::binary) << xb::cp1252_to_utf8(preface + state_listing());
  const char* stop = std::getenv("ZQ_STATE_DUMP_EXIT");
  // Only the exact value "1" ends the start; any other value, or none, lets it go on.
  return stop && std::string(stop) == "1";
}

}  // namespace shell
