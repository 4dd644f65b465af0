#include "xbase/compiler/compile.h"

#include <string>
#include <unordered_map>

#include "xbase/compiler/lexer.h"
#include "xbase/memvars.h"

namespace xb::compiler {

namespace {

struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Keys are views of the text each program keeps (Program::text), so an entry
// costs no second copy of the text; the program outlives its entry.
using Map = std::unordered_map<std::string_view, ProgramPtr, TextHash>;

struct Cache {
  Map young;
  Map old;
  // Both generations keep their buckets from the start: a generation that
  // fills up is swapped and emptied, never reallocated.
  Cache() {
    young.reserve(kCacheGeneration);
    old.reserve(kCacheGeneration);
  }
};

Cache& cache() {
  static Cache c;
  return c;
}

void insert(ProgramPtr p) {
  Cache& c = cache();
  if (c.young.size() >= kCacheGeneration) {
    c.old.swap(c.young);
    c.young.clear();
  }
  std::string_view key = p->text;
  c.young.emplace(key, std::move(p));
}

ProgramPtr lookup(std::string_view text) {
  Cache& c = cache();
  if (auto it = c.young.find(text); it != c.young.end()) return it->second;
  if (auto it = c.old.find(text); it != c.old.end()) {
    ProgramPtr p = std::move(it->second);  // still in use: promote it
    c.old.erase(it);
    insert(p);
    return p;
  }
  return nullptr;
}

ProgramPtr compile_exact(std::string_view text) {
  if (ProgramPtr p = lookup(text)) return p;
  ProgramPtr p = parse_program(text);
  insert(p);
  return p;
}

// Whether a "[" at this point opens a string: the same rule as the lexer,
// judged from the previous non-blank character.
bool bracket_opens_string(char prev) {
  return !(is_name_char(prev) || prev == ')' || prev == ']' || prev == '}' || prev == '"' || prev == '\'');
}

}  // namespace

std::string substitute_macros(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const size_t n = text.size();
  char quote = 0;  // closing delimiter of the literal we are in, or 0
  char prev = 0;   // previous non-blank character outside literals
  size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (!quote) {
      if (c == '&' && i + 1 < n && text[i + 1] == '&') {  // comment: keep as is
        out.append(text.substr(i));
        break;
      }
      if (c == '"' || c == '\'' || (c == '[' && bracket_opens_string(prev))) {
        quote = c == '[' ? ']' : c;
        out += c;
        ++i;
        continue;
      }
    } else if (c == quote) {
      quote = 0;
      prev = c;
      out += c;
      ++i;
      continue;
    }
    if (c == '&' && i + 1 < n && is_name_start(text[i + 1])) {
      size_t e = i + 2;
      while (e < n && is_name_char(text[e])) ++e;
      const Value* v = find_var(text.substr(i + 1, e - i - 1));
      if (v && v->is_str()) {
        out += v->s();
        if (e < n && text[e] == '.') ++e;
        if (!quote && !v->s().empty()) prev = v->s().back();
        i = e;
        continue;
      }
      out.append(text.substr(i, e - i));
      if (!quote) prev = text[e - 1];
      i = e;
      continue;
    }
    out += c;
    if (!quote && c != ' ' && c != '\t') prev = c;
    ++i;
  }
  return out;
}

ProgramPtr compile(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return compile_exact(text);
  std::string expanded = substitute_macros(text);
  return compile_exact(expanded);
}

void clear_compile_cache() {
  cache().young.clear();
  cache().old.clear();
}

size_t compile_cache_size() { return cache().young.size() + cache().old.size(); }

}  // namespace xb::compiler
