/*
 * Keeps publics in one map and privates as a stack of bindings per name, each tagged with the
 * frame that declared it, beside a stack of frames holding each routine's name, line and the names
 * it declared. A lookup takes the innermost private binding, then the public of that name.
 * PrivateFrame pushes a frame on construction and, on destruction, pops it with every inner frame
 * left behind, removing the bindings those frames declared. Declaring, releasing or unwinding
 * bindings bumps a generation counter so callers can notice that the set of variables changed;
 * names are upper-cased, ASCII letters only, on the way in.
 */
#include "xbase/memvars.h"

#include "xbase/references.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace xb {

namespace {

// One binding of a private: which frame declared it and its value.
struct PrivateBinding {
  // Index into `frames`, 0 being MAIN.
  size_t frame;
  Value value;
};

struct Frame {
  CallInfo info;
  // Lets unwinding find and pop exactly the bindings this frame added.
  std::vector<std::string> privates;  // names declared in this frame
};

struct MemvarState {
  std::unordered_map<std::string, Value> publics;
  // name -> stack of bindings, innermost last
  std::unordered_map<std::string, std::vector<PrivateBinding>> privates;
  std::vector<Frame> frames;
  // Bumped when bindings are added or removed; plain assignments leave it alone.
  uint64_t generation = 1;
  // MAIN is frame 0 and is never popped by PrivateFrame, so frames.size() - 1 is always a valid
  // index.
  MemvarState() { frames.push_back(Frame{{"MAIN", 0}, {}}); }
};

MemvarState& st() {
  static MemvarState s;
  return s;
}

// Only ASCII a-z count as lower case; bytes above 127 are left as they are.
bool is_upper_name(std::string_view n) {
  for (char c : n)
    if (c >= 'a' && c <= 'z') return false;
  return true;
}

template <typename F>
auto with_upper(std::string_view name, F&& f) {
  // A name already in upper case skips the conversion pass.
  if (is_upper_name(name)) return f(std::string(name));
  return f(upper_name(name));
}

}  // namespace

std::string upper_name(std::string_view name) {
  std::string r(name);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

Value* find_var(std::string_view name) {
  auto& s = st();
  return with_upper(name, [&](const std::string& key) -> Value* {
    auto p = s.privates.find(key);
    // A private shadows a public of the same name.
    if (p != s.privates.end() && !p->second.empty()) return &p->second.back().value;
    auto g = s.publics.find(key);
    if (g != s.publics.end()) return &g->second;
    return nullptr;
  });
}

uint64_t memvar_generation() { return st().generation; }

bool locate_memvar(std::string_view name, RefTarget& out) {
  auto& s = st();
  std::string key = upper_name(name);
  auto p = s.privates.find(key);
  if (p != s.privates.end() && !p->second.empty()) {
    // Recording the frame lets memvar_of return this very binding later, even after an inner frame
    // shadows the name.
    out.frame = p->second.back().frame;
    out.is_public = false;
  } else if (s.publics.count(key)) {
    out.is_public = true;
  } else {
    return false;
  }
  out.name = std::move(key);
  return true;
}

Value* memvar_of(const RefTarget& t) {
  auto& s = st();
  if (t.is_public) {
    auto g = s.publics.find(t.name);
    return g == s.publics.end() ? nullptr : &g->second;
  }
  auto p = s.privates.find(t.name);
  if (p == s.privates.end()) return nullptr;
  // Searching from the innermost end; once that frame's binding has been popped the answer is
  // nullptr.
  for (auto b = p->second.rbegin(); b != p->second.rend(); ++b)
    if (b->frame == t.frame) return &b->value;
  return nullptr;
}

bool var_exists(std::string_view name) { return find_var(name) != nullptr; }

Value get_var(std::string_view name) {
  Value* v = find_var(name);
  return v ? *v : Value();
}

std::string var_text(std::string_view name) {
  const Value v = get_var(name);
  return v.is_str() ? v.s() : std::string();
}

void set_var(std::string_view name, Value v) {
  if (Value* cur = find_var(name)) {
    *cur = std::move(v);
    return;
  }
  // Assigning a name that is not visible creates it as a private of the running routine.
  declare_private(name, std::move(v));
}

// A new public starts as .F.; an existing one keeps its value.
void declare_public(std::string_view name) { declare_public(name, Value::logical(false)); }

void declare_public(std::string_view name, Value init, bool assign_existing) {
  auto& s = st();
  std::string key = upper_name(name);
  auto it = s.publics.find(key);
  if (it == s.publics.end()) {
    s.publics.emplace(std::move(key), std::move(init));
    // Only creation bumps the generation; assigning an existing public does not.
    ++s.generation;
  } else if (assign_existing)
    it->second = std::move(init);
}

bool public_exists(std::string_view name) { return st().publics.count(upper_name(name)) != 0; }

void declare_private(std::string_view name, Value init) {
  auto& s = st();
  std::string key = upper_name(name);
  size_t frame = s.frames.size() - 1;
  auto& stack = s.privates[key];
  // Redeclaring in the same frame just reassigns, adding neither a binding nor a second entry in
  // the frame's name list.
  if (!stack.empty() && stack.back().frame == frame) {
    stack.back().value = std::move(init);
    return;
  }
  stack.push_back(PrivateBinding{frame, std::move(init)});
  s.frames.back().privates.push_back(std::move(key));
  ++s.generation;
}

void release_var(std::string_view name) {
  auto& s = st();
  std::string key = upper_name(name);
  size_t frame = s.frames.size() - 1;
  auto p = s.privates.find(key);
  if (p != s.privates.end() && !p->second.empty()) {
    // A private of the running frame is removed, uncovering any outer binding; one from an outer
    // frame is only set to NIL.
    if (p->second.back().frame == frame) {
      ++s.generation;
      p->second.pop_back();
      auto& names = s.frames.back().privates;
      // Dropping the name keeps the destructor from popping a binding another frame owns.
      names.erase(std::remove(names.begin(), names.end(), key), names.end());
    } else {
      p->second.back().value = Value();
    }
    return;
  }
  auto g = s.publics.find(key);
  // A public is set to NIL but stays declared; an unknown name changes nothing.
  if (g != s.publics.end()) g->second = Value();
}

void release_all_publics() {
  // Privates are untouched, so a private of a public's name stays visible.
  st().publics.clear();
  ++st().generation;
}

std::vector<std::string> visible_var_names() {
  auto& s = st();
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  for (auto& [k, stack] : s.privates)
    if (!stack.empty() && seen.insert(k).second) out.push_back(k);
  for (auto& [k, v] : s.publics)
    if (seen.insert(k).second) out.push_back(k);
  std::sort(out.begin(), out.end());
  return out;
}

PrivateFrame::PrivateFrame(std::string_view routine_name) {
  auto& s = st();
  // The name is written into the new entry in place: a routine call costs
  // no string built and moved (routine names fit the string's own buffer).
  s.frames.emplace_back();
  std::string& name = s.frames.back().info.name;
  try {
    // The entry exists before the name is copied; if the copy throws, the entry is removed so the
    // stack stays balanced.
    name.assign(routine_name);
  } catch (...) {
    s.frames.pop_back();
    throw;
  }
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // The index of this frame, used by set_line, declare and the destructor.
  depth_ = s.frames.size() - 1;
}

PrivateFrame::~PrivateFrame() {
  auto& s = st();
  // Frames unwind in order; an inner frame left behind is unwound too.
  while (s.frames.size() > depth_) {
    if (!s.frames.back().privates.empty()) ++s.generation;
    for (const std::string& key : s.frames.back().privates) {
      auto p = s.privates.find(key);
      // Bindings are kept in frame order and inner frames go first, so each name's top binding
      // belongs to the frame being popped.
      if (p != s.privates.end() && !p->second.empty()) p->second.pop_back();
    }
    s.frames.pop_back();
  }
}

// Writes this object's own frame, even when inner frames sit above it.
void PrivateFrame::set_line(int line) { st().frames[depth_].info.line = line; }

namespace {
// Declares a private in the frame at `depth`, which may lie below the
// running one: its binding must sit below any inner ones, so it is inserted
// in frame order.
void declare_in_frame(size_t depth, std::string_view name, Value init) {
  auto& s = st();
  std::string key = upper_name(name);
  auto& stack = s.privates[key];
  for (auto& b : stack)
    if (b.frame == depth) {
      b.value = std::move(init);
      return;
    }
  // The new binding goes before the first one from a deeper frame: a stack of frames {0, 4} given
  // depth 2 becomes {0, 2, 4}.
  auto pos = std::find_if(stack.begin(), stack.end(), [&](const PrivateBinding& b) { return b.frame > depth; });
  stack.insert(pos, PrivateBinding{depth, std::move(init)});
  ++s.generation;
  s.frames[depth].privates.push_back(std::move(key));
}

size_t frame_at_level(int level) {
  size_t top = st().frames.size() - 1;
  if (level <= 0) return top;
  // Level 0 or less is the running frame; with five frames level 2 gives frame 2, and a level past
  // the top clamps to MAIN.
  return static_cast<size_t>(level) >= top ? 0 : top - static_cast<size_t>(level);
}
}  // namespace

void PrivateFrame::declare(std::string_view name, Value init) { declare_in_frame(depth_, name, std::move(init)); }

void declare_private_at(int level, std::string_view name, Value init) {
  declare_in_frame(frame_at_level(level), name, std::move(init));
}

void release_frame_privates(int level) {
  auto& s = st();
  size_t depth = frame_at_level(level);
  // Bumped even when the frame declared nothing.
  ++s.generation;
  for (const std::string& key : s.frames[depth].privates) {
    auto p = s.privates.find(key);
    if (p == s.privates.end()) continue;
    auto& stack = p->second;
    // Only bindings of this frame are removed, wherever they sit in each stack.
    stack.erase(std::remove_if(stack.begin(), stack.end(), [&](const PrivateBinding& b) { return b.frame == depth; }),
                stack.end());
  }
  s.frames[depth].privates.clear();
}

std::string proc_name(int level) {
  auto& s = st();
  if (level < 0 || static_cast<size_t>(level) >= s.frames.size()) return {};
  // Level 0 is the running routine and 1 its caller; out-of-range levels give an empty name, and
  // proc_line below gives 0.
  return s.frames[s.frames.size() - 1 - level].info.name;
}

int proc_line(int level) {
  auto& s = st();
  if (level < 0 || static_cast<size_t>(level) >= s.frames.size()) return 0;
  return s.frames[s.frames.size() - 1 - level].info.line;
}

// MAIN is counted, so the depth is at least 1.
int call_depth() { return static_cast<int>(st().frames.size()); }

void set_current_line(int line) { st().frames.back().info.line = line; }

}  // namespace xb
