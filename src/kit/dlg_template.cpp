#include "kit/dlg_template.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kit/app.h"
#include "kit/internal/fields.h"
#include "xbase/codepage.h"
#include "xbase/error.h"

namespace kit {

using detail::split_fields;

namespace {
bool to_int(const std::string& s, int& v) {
  if (s.empty()) return false;
  size_t pos = 0;
  try {
    v = std::stoi(s, &pos);
  } catch (...) {
    return false;
  }
  return pos == s.size();
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool known_kind(const std::string& k) {
  static const char* kinds[] = {"say", "get", "memo", "button", "bmpbutton", "check", "radio",
                                "combo", "list", "folder", "bitmap", "group", "line", "meter",
                                "canvas", "grid", "calendar", "browse", "tree", "splitter"};
  for (const char* x : kinds)
    if (k == x) return true;
  return false;
}
}  // namespace

const TemplateControl* DialogTemplate::find(int id) const {
  for (const auto& c : controls)
    if (c.id == id) return &c;
  return nullptr;
}

std::optional<DialogTemplate> parse_template(const std::string& utf8_text, std::string& error) {
  DialogTemplate t;
  std::istringstream in(utf8_text);
  std::string line;
  int line_no = 0, folder = 0, page = 0;
  std::vector<std::string> f;
  auto fail = [&](const char* what) {
    error = "Plantilla de diálogo, línea " + std::to_string(line_no) + ": " + what;
    return std::nullopt;
  };
  while (std::getline(in, line)) {
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!split_fields(xb::utf8_to_cp1252(line), f)) return fail("comillas sin cerrar");
    if (f.empty()) continue;
    const std::string head = lower(f[0]);
    if (head == "dialog") {
      if (f.size() != 4 || !to_int(f[2], t.width) || !to_int(f[3], t.height))
        return fail("se esperaba dialog \"título\" ancho alto");
      t.title = f[1];
    } else if (head == "font") {
      if (f.size() != 3 || !to_int(f[2], t.font_height)) return fail("se esperaba font \"nombre\" alto");
      t.font_face = f[1];
    } else if (head == "page") {
      if (f.size() != 3 || !to_int(f[1], folder) || !to_int(f[2], page) || page < 1)
        return fail("se esperaba page carpeta número");
    } else if (head == "end") {
      folder = page = 0;
    } else {
      TemplateControl c;
      if (f.size() < 6 || f.size() > 7 || !to_int(f[0], c.id) || !to_int(f[2], c.x) ||
          !to_int(f[3], c.y) || !to_int(f[4], c.w) || !to_int(f[5], c.h))
        return fail("se esperaba id clase x y ancho alto [\"texto\"]");
      c.kind = lower(f[1]);
      if (!known_kind(c.kind)) return fail("clase de control desconocida");
      if (f.size() == 7) c.text = f[6];
      c.folder = folder;
      c.page = page;
      t.controls.push_back(std::move(c));
    }
  }
  return t;
}

std::optional<DialogTemplate> load_template(const std::string& name) {
  namespace fs = std::filesystem;
  if (name.empty()) return std::nullopt;
  fs::path folder = program_folder().empty() ? fs::path(".") : fs::path(program_folder());
  const std::string wanted = lower(name) + ".dlg";
  std::error_code ec;
  fs::path found;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (lower(entry.path().filename().string()) == wanted) {
      found = entry.path();
      break;
    }
  }
  if (found.empty()) return std::nullopt;
  std::ifstream file(found, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  std::string error;
  auto t = parse_template(text.str(), error);
  if (!t) xb::throw_error(xb::EG_CORRUPTION, error + " (" + name + ")", "DIALOG");
  t->name = name;
  return t;
}

}  // namespace kit
