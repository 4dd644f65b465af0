#include "xbase/compiler/compile.h"

#include <string>
#include <utility>
#include <vector>

#include "xbase/compiler/lexer.h"
#include "xbase/memvars.h"

namespace xb::compiler {

namespace {

// One generation of the cache: open addressing over a table twice the
// generation's size, so probes stay short. The key is the text each program
// keeps (Program::text); a slot remembers the text's hash to skip most
// comparisons. Only the young generation gains entries; a promoted entry
// leaves a tombstone in the old one until that generation is dropped.
class Generation {
 public:
  Generation() : slots_(kCacheGeneration * 2) {}

  size_t size() const { return live_; }

  // The slot holding `text`, or nullptr.
  ProgramPtr* find(std::string_view text, size_t hash) {
    for (size_t i = hash & mask();; i = (i + 1) & mask()) {
      Slot& s = slots_[i];
      if (!s.taken) return nullptr;
      if (s.program && s.hash == hash && s.program->text == text) return &s.program;
    }
  }

  // Adds a program whose text is not present; the generation is not full.
  void add(size_t hash, ProgramPtr p) {
    size_t i = hash & mask();
    while (slots_[i].taken) i = (i + 1) & mask();
    slots_[i] = Slot{hash, std::move(p), true};
    ++live_;
  }

  // Moves the program out, leaving a tombstone.
  ProgramPtr take(ProgramPtr* slot) {
    --live_;
    return std::move(*slot);
  }

  // Dropping a generation frees thousands of programs in memory not touched
  // since they were compiled: each program's memory is asked for a few
  // slots ahead, so its misses overlap with freeing the ones before.
  void clear() {
    constexpr size_t kAhead = 4;
    for (size_t i = 0; i < slots_.size(); ++i) {
      if (i + kAhead < slots_.size()) prefetch_home(slots_[i + kAhead].program.get());
      slots_[i] = Slot{};
    }
    live_ = 0;
  }

  void swap(Generation& other) {
    slots_.swap(other.slots_);
    std::swap(live_, other.live_);
  }

 private:
  struct Slot {
    size_t hash = 0;
    ProgramPtr program;  // null in a tombstone
    bool taken = false;
  };
  size_t mask() const { return slots_.size() - 1; }
  // The home a program lives in: the program is its last member.
  static void prefetch_home(const Program* p) {
    if (!p) return;
    const char* end = reinterpret_cast<const char*>(p + 1);
    for (const char* at = end - sizeof(ProgramHome); at < end; at += 64) __builtin_prefetch(at);
  }
  std::vector<Slot> slots_;
  size_t live_ = 0;
};

static_assert((kCacheGeneration & (kCacheGeneration - 1)) == 0, "the table size must be a power of two");

struct Cache {
  Generation young;
  Generation old;
};

Cache& cache() {
  static Cache c;
  return c;
}

size_t text_hash(std::string_view text) { return std::hash<std::string_view>{}(text); }

void insert(size_t hash, ProgramPtr p) {
  Cache& c = cache();
  if (c.young.size() >= kCacheGeneration) {
    c.old.swap(c.young);
    c.young.clear();
  }
  c.young.add(hash, std::move(p));
}

ProgramPtr lookup(std::string_view text, size_t hash) {
  Cache& c = cache();
  if (ProgramPtr* p = c.young.find(text, hash)) return *p;
  if (ProgramPtr* p = c.old.find(text, hash)) {
    ProgramPtr program = c.old.take(p);  // still in use: promote it
    insert(hash, program);
    return program;
  }
  return nullptr;
}

ProgramPtr compile_exact(std::string_view text) {
  const size_t hash = text_hash(text);
  if (ProgramPtr p = lookup(text, hash)) return p;
  ProgramPtr p = parse_program(text);
  insert(hash, p);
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
