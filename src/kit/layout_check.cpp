#include "kit/layout_check.h"

#include <map>
#include <tuple>

#include "kit/internal/dialog_impl.h"
#include "xbase/std_strings.h"

namespace kit {

namespace {

std::string name(const ControlLayout& c) {
  std::string out = std::to_string(c.id) + " (" + c.kind;
  if (!c.text.empty()) out += " \"" + c.text + "\"";
  return out + ")";
}

std::string size_text(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

bool overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool contains(const Rect& outer, const Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

bool is_frame(const ControlLayout& c) { return c.kind == "group" || c.kind == "folder"; }

bool same_place(const ControlLayout& a, const ControlLayout& b) {
  return a.folder == b.folder && a.page == b.page;
}

bool has_area(const ControlLayout& c) { return c.rect.w > 0 && c.rect.h > 0; }

void check_outside(const ControlLayout& c, std::vector<std::string>& out) {
  const Rect& r = c.rect;
  if (r.x >= 0 && r.y >= 0 && r.x + r.w <= c.container.w && r.y + r.h <= c.container.h) return;
  out.push_back("el control " + name(c) + " queda fuera de " +
                (c.folder ? "su página" : std::string("la ventana")) + ": ocupa " +
                std::to_string(r.x) + "," + std::to_string(r.y) + " " + size_text(r.w, r.h) +
                " en un área de " + size_text(c.container.w, c.container.h));
}

void check_text(const ControlLayout& c, std::vector<std::string>& out) {
  if ((c.need_w > 0 || c.need_h > 0) && (c.need_w > c.rect.w || c.need_h > c.rect.h))
    out.push_back("el texto del control " + name(c) + " no cabe: necesita " +
                  size_text(c.need_w, c.need_h) + " y el control mide " +
                  size_text(c.rect.w, c.rect.h));
  for (size_t i = 0; i < c.columns.size(); ++i) {
    const auto& col = c.columns[i];
    if (col.need > col.width)
      out.push_back("el título \"" + col.heading + "\" de la columna " + std::to_string(i + 1) +
                    " del control " + name(c) + " no cabe: necesita " + std::to_string(col.need) +
                    " y la columna mide " + std::to_string(col.width));
    if (col.cell_need > col.width)
      out.push_back("el texto \"" + xb::rtrim_text(col.widest_cell) + "\" de la columna " + std::to_string(i + 1) +
                    " del control " + name(c) + " no cabe: necesita " + std::to_string(col.cell_need) +
                    " y la columna mide " + std::to_string(col.width));
  }
}

void check_accelerators(const std::vector<const ControlLayout*>& shown,
                        std::vector<std::string>& out) {
  struct Owner {
    const ControlLayout* control;
    std::string text;
  };
  // Key: (folder, page, letter). The window's own controls (page 0) answer
  // on every page, so they meet each page's controls too.
  std::map<std::tuple<int, int, char>, std::vector<Owner>> by_key;
  for (const auto* c : shown)
    for (const auto& t : c->accelerated)
      if (char k = accelerator(t)) by_key[{c->folder, c->page, k}].push_back({c, t});
  for (const auto& [key, owners] : by_key) {
    const auto [folder, page, letter] = key;
    std::vector<Owner> all;
    if (folder != 0) {
      auto common = by_key.find({0, 0, letter});
      if (common != by_key.end()) all = common->second;
    }
    all.insert(all.end(), owners.begin(), owners.end());
    if (all.size() < 2) continue;
    std::string list;
    for (const auto& o : all)
      list += (list.empty() ? "" : ", ") + std::to_string(o.control->id) + " (" +
              o.control->kind + " \"" + o.text + "\")";
    out.push_back(std::string("la tecla Alt+") + letter + " está en varios controles: " + list);
  }
}

}  // namespace

// The letter after a single "&" ("&&" is a literal ampersand), upper case
// (Alt+ñ and Alt+Ñ are one key).
char accelerator(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return xb::cp1252_upper(text[i + 1]);
  }
  return 0;
}

std::vector<std::string> layout_faults(const std::vector<ControlLayout>& controls) {
  std::vector<std::string> out;
  std::vector<const ControlLayout*> shown;
  for (const auto& c : controls)
    if (c.visible) shown.push_back(&c);
  for (const auto* c : shown)
    if (has_area(*c)) check_outside(*c, out);
  for (size_t i = 0; i < shown.size(); ++i)
    for (size_t j = i + 1; j < shown.size(); ++j) {
      const auto& a = *shown[i];
      const auto& b = *shown[j];
      if (!same_place(a, b) || !has_area(a) || !has_area(b) || !overlap(a.rect, b.rect)) continue;
      if ((is_frame(a) && contains(a.rect, b.rect)) || (is_frame(b) && contains(b.rect, a.rect)))
        continue;
      out.push_back("los controles " + name(a) + " y " + name(b) + " se superponen");
    }
  for (const auto* c : shown) check_text(*c, out);
  check_accelerators(shown, out);
  return out;
}

std::vector<std::string> layout_faults(const std::vector<ControlLayout>& controls, const WindowLayout& window) {
  std::vector<std::string> out;
  if (window.title_need > 0 && window.width < window.title_need)
    out.push_back("el título \"" + window.title + "\" de la ventana no cabe: necesita " +
                  std::to_string(window.title_need) + " y la ventana mide " + std::to_string(window.width));
  if (window.message_box)
    for (const auto& c : controls)
      if (c.visible && c.scrolls)
        out.push_back("el mensaje del control " + name(c) +
                      " no se ve entero: hay que desplazarlo para leerlo");
  for (auto& f : layout_faults(controls)) out.push_back(std::move(f));
  return out;
}

std::vector<std::string> layout_faults(const WindowView& window) {
  return layout_faults(window.layout(), window.window_layout());
}

std::vector<std::string> layout_faults(Dialog& dialog) {
  detail::DialogImpl* d = detail::Access::dialog(dialog);
  d->prepare();
  return layout_faults(*static_cast<const WindowView*>(d));
}

}  // namespace kit
