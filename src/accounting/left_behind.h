// What a posting run left pending, and why: a list the user reads in the
// text viewer (and prints from it), besides "Existen asientos sin
// archivar".
#pragma once

#include <string>
#include <vector>

namespace accounting {

struct LeftBehind {
  std::string key;     // TIPO_COMP+COMPROBA
  std::string reason;  // "la cuenta 9.9.99 no existe en el plan", ...
};

// The list as text: a heading and one line per voucher.
std::string left_behind_text(const std::vector<LeftBehind>& left);

// Writes the list to the terminal's "NOARCHIV.TXT" and opens it in the
// text viewer (LEAME, by name); nothing when the list is empty or the
// program has no viewer.
void show_left_behind(const std::vector<LeftBehind>& left);

}  // namespace accounting
