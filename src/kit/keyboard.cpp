#include "kit/keyboard.h"

#include <cctype>
#include <map>

#include "xbase/keyboard.h"

namespace kit {

void stuff_key(int key) { xb::push_key(key); }

void stuff_text(const std::string& text) {
  for (unsigned char c : text)
    if (c != 0) xb::push_key(c);
}

void clear_keys() { xb::clear_typeahead(); }

std::optional<int> take_key() {
  int key = 0;
  if (!xb::take_key(key)) return std::nullopt;
  return key;
}

std::optional<std::vector<int>> parse_keys(const std::string& script) {
  static const std::map<std::string, int> names = {
      {"ENTER", K_ENTER}, {"ESC", K_ESC}, {"TAB", K_TAB}, {"SHTAB", K_SH_TAB},
      {"UP", K_UP}, {"DOWN", K_DOWN}, {"LEFT", K_LEFT}, {"RIGHT", K_RIGHT},
      {"HOME", K_HOME}, {"END", K_END}, {"PGUP", K_PGUP}, {"PGDN", K_PGDN},
      {"DEL", K_DEL}, {"BS", K_BS}, {"INS", K_INS}, {"F1", K_F1},
      {"F2", K_F2}, {"F3", K_F3}, {"F4", K_F4}, {"F5", K_F5}, {"F6", K_F6},
      {"F7", K_F7}, {"F8", K_F8}, {"F9", K_F9}, {"F10", K_F10}, {"F11", K_F11},
      {"F12", K_F12}, {"CTRLW", K_CTRL_W}, {"ALTF1", xb::K_ALT_F1},
      {"LBRACE", '{'}};
  std::vector<int> keys;
  for (size_t i = 0; i < script.size(); ++i) {
    if (script[i] != '{') {
      keys.push_back(static_cast<unsigned char>(script[i]));
      continue;
    }
    size_t close = script.find('}', i);
    if (close == std::string::npos) return std::nullopt;
    std::string name = script.substr(i + 1, close - i - 1);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto it = names.find(name);
    if (it == names.end()) return std::nullopt;
    keys.push_back(it->second);
    i = close;
  }
  return keys;
}

}  // namespace kit
