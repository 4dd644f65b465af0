/*
 * Shows a list of text lines in alert boxes, per_page lines under the heading on each box, or a
 * single "(sin registros)" box when the list is empty.
 */
#include "inventory/text_pages.h"

#include "ui/alert.h"

namespace inventory {

void show_pages(const std::string& title, const std::string& heading, const std::vector<std::string>& lines,
                size_t per_page) {
  if (lines.empty()) {
    ui::AlertOptions o;
    o.message = heading + ";;(sin registros)";
    o.title = title;
    ui::ALERTCOURR(o);
    return;
  }
  for (size_t first = 0; first < lines.size(); first += per_page) {
    ui::AlertOptions o;
    o.message = heading;
    // Each line is joined to the message with ";", the same separator used in the empty case.
    for (size_t i = first; i < lines.size() && i < first + per_page; ++i) o.message += ";" + lines[i];
    const bool last = first + per_page >= lines.size();
    o.buttons = last ? std::vector<std::string>{"&Aceptar"} : std::vector<std::string>{"&Continuar", "&Salir"};
    o.title = title;
    // On a middle page, any answer other than the first button (Continuar) stops; the last page
    // ends after its single Aceptar button.
    if (ui::ALERTCOURR(o) != 1 || last) return;
  }
}

}  // namespace inventory
