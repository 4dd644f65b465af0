#include "kit/keyboard.h"

#include <cctype>
#include <deque>
#include <map>

namespace kit {

namespace {
struct LocalKeyboard {
  std::deque<int> buffer;
  std::map<int, std::function<void(const std::string&)>> handlers;
  int last = 0;
};
LocalKeyboard& local() {
  static LocalKeyboard k;
  return k;
}

KeyboardPort local_port() {
  KeyboardPort p;
  p.take = []() -> std::optional<int> {
    auto& b = local().buffer;
    if (b.empty()) return std::nullopt;
    int k = b.front();
    b.pop_front();
    return k;
  };
  p.push = [](int k) { local().buffer.push_back(k); };
  p.clear = [] { local().buffer.clear(); };
  p.typed = [](int k) { local().last = k; };
  p.hot_key = [](int k, const std::string& var) {
    auto it = local().handlers.find(k);
    if (it == local().handlers.end() || !it->second) return false;
    it->second(var);
    return true;
  };
  return p;
}

KeyboardPort& port() {
  static KeyboardPort p = local_port();
  return p;
}
}  // namespace

void set_keyboard_port(KeyboardPort p) {
  KeyboardPort base = local_port();
  if (p.take) base.take = std::move(p.take);
  if (p.push) base.push = std::move(p.push);
  if (p.clear) base.clear = std::move(p.clear);
  if (p.typed) base.typed = std::move(p.typed);
  if (p.hot_key) base.hot_key = std::move(p.hot_key);
  port() = std::move(base);
}

const KeyboardPort& keyboard_port() { return port(); }

void stuff_key(int key) { port().push(key); }
void stuff_text(const std::string& text) {
  for (unsigned char c : text) port().push(c);
}
void clear_keys() { port().clear(); }
std::optional<int> take_key() { return port().take(); }

void set_key_handler(int key, std::function<void(const std::string&)> handler) {
  if (handler)
    local().handlers[key] = std::move(handler);
  else
    local().handlers.erase(key);
}

std::optional<std::vector<int>> parse_keys(const std::string& script) {
  static const std::map<std::string, int> names = {
      {"ENTER", K_ENTER}, {"ESC", K_ESC}, {"TAB", K_TAB}, {"SHTAB", K_SH_TAB},
      {"UP", K_UP}, {"DOWN", K_DOWN}, {"LEFT", K_LEFT}, {"RIGHT", K_RIGHT},
      {"HOME", K_HOME}, {"END", K_END}, {"PGUP", K_PGUP}, {"PGDN", K_PGDN},
      {"DEL", K_DEL}, {"BS", K_BS}, {"INS", K_INS}, {"F1", K_F1},
      {"F2", K_F2}, {"F3", K_F3}, {"F4", K_F4}, {"F5", K_F5}, {"F6", K_F6},
      {"F7", K_F7}, {"F8", K_F8}, {"F9", K_F9}, {"F10", K_F10}, {"F11", K_F11},
      {"F12", K_F12}};
  std::vector<int> keys;
  for (size_t i = 0; i < script.size(); ++i) {
    if (script[i] == '{') {
      size_t close = script.find('}', i);
      if (close == std::string::npos) return std::nullopt;
      std::string name = script.substr(i + 1, close - i - 1);
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (name.empty()) {  // "{}" is a literal brace pair: not used; refuse
        return std::nullopt;
      }
      auto it = names.find(name);
      if (it == names.end()) {
        if (name == "LBRACE") keys.push_back('{');
        else return std::nullopt;
      } else {
        keys.push_back(it->second);
      }
      i = close;
    } else {
      keys.push_back(static_cast<unsigned char>(script[i]));
    }
  }
  return keys;
}

}  // namespace kit
