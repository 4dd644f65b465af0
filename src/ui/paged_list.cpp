/*
 * Shows `lines` in successive ALERTCOURR alerts, `per_page` at a time after the heading, joined
 * with ';'; an empty list gets one alert reading "(sin registros)".
 */
#include "ui/paged_list.h"

#include "ui/alert.h"

namespace ui {

void show_pages(const std::string& title, const std::string& heading, const std::vector<std::string>& lines,
                size_t per_page) {
  if (lines.empty()) {
    AlertOptions o;
    o.message = heading + ";;(sin registros)";
    o.title = title;
    ALERTCOURR(o);
    return;
  }
  for (size_t first = 0; first < lines.size(); first += per_page) {
    AlertOptions o;
    o.message = heading;
    for (size_t i = first; i < lines.size() && i < first + per_page; ++i) o.message += ";" + lines[i];
    const bool last = first + per_page >= lines.size();
    o.buttons = last ? std::vector<std::string>{"&Aceptar"} : std::vector<std::string>{"&Continuar", "&Salir"};
    o.title = title;
    // A middle page goes on only on button 1 (Continuar); any other answer, or the last page, ends
    // the paging.
    if (ALERTCOURR(o) != 1 || last) return;
  }
}

}  // namespace ui
