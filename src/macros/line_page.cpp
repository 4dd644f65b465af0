#include "macros/line_page.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "kit/text_screen.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/std_strings.h"

namespace common {

namespace {

constexpr int kTop = 5, kLeft = 1, kRight = 78;

// One line as the page shows it: number, item, quantity, unit cost.
std::string line_text(dbf::WorkArea& w, long number) {
  auto text = [&](const char* f, size_t width) {
    const int i = w.field_index(f);
    std::string s = i >= 0 ? w.get(i).s() : std::string();
    s.resize(width, ' ');
    return s;
  };
  auto num = [&](const char* f, int width, int dec) {
    const int i = w.field_index(f);
    return i >= 0 ? xb::format_number_plain(w.get(i).n(), dec, width) : std::string(static_cast<size_t>(width), ' ');
  };
  std::string n = std::to_string(number);
  if (n.size() < 4) n.insert(0, 4 - n.size(), ' ');
  return n + "  " + text("NO_PARTE", 15) + "  " + num("CANTIDAD", 12, 2) + "  " + num("COSTO_TOT", 16, 2);
}

}  // namespace

int lines_per_page() {
  const xb::Value v = xb::get_var("NUME_LINEA");
  const int n = v.is_num() ? static_cast<int>(v.n()) : 0;
  return n >= 1 && n <= 15 ? n : 10;
}

long show_last_line_page(dbf::WorkArea& buffer, int per_page) {
  per_page = std::clamp(per_page, 1, 15);
  const uint32_t keep = buffer.recno();
  std::vector<uint32_t> lines;  // records of the lines, deleted ones left out
  const uint32_t count = buffer.record_count();
  for (uint32_t r = 1; r <= count; ++r) {
    buffer.go_to(r);
    if (!buffer.deleted()) lines.push_back(r);
  }
  const long pages = lines.empty() ? 1 : (static_cast<long>(lines.size()) + per_page - 1) / per_page;
  const long first = lines.empty() ? 0 : (pages - 1) * per_page + 1;

  kit::TextScreen& s = kit::text_screen();
  const kit::TextColor c = kit::parse_text_color("W+/B");
  const int bottom = kTop + per_page + 3;
  s.fill(kTop, kLeft, bottom, kRight, U' ', c);
  s.frame(kTop, kLeft, bottom, kRight, false, c);
  // The heading over the columns of line_text.
  s.write_text(kTop + 1, kLeft + 2, "Lín.  Artículo" + std::string(13, ' ') + "Cantidad" +
                                        std::string(7, ' ') + "Costo unit.", c);
  const std::string page = " Página " + std::to_string(pages) + " de " + std::to_string(pages) + " ";
  s.write_text(kTop, kRight - static_cast<int>(page.size()) - 1, page, c);
  for (long i = first; i >= 1 && i <= static_cast<long>(lines.size()); ++i) {
    buffer.go_to(lines[static_cast<size_t>(i - 1)]);
    s.write_text(kTop + 2 + static_cast<int>(i - first), kLeft + 2, line_text(buffer, i), c);
  }
  s.show();
  buffer.go_to(keep);
  return first;
}

}  // namespace common
