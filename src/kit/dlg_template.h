// Dialog templates: the layout of a dialog as data, one UTF-8 text file per
// resource, "<NAME>.dlg" in the program folder (name matched without regard
// to case). Texts are converted to CP1252 on load. Format, one item a line,
// blanks between fields, "text" in double quotes ("" is a quote), # comments:
//
//   dialog "Título" <width> <height>
//   font "<face>" <pixel height>
//   <id> <kind> <x> <y> <w> <h> ["text"]
//   page <folder id> <page number from 1>   (following controls go on it)
//   end                                     (back to the dialog itself)
//
// Kinds: say, get, memo, button, bmpbutton, check, radio, combo, list,
// folder, bitmap, group, line, meter, canvas, grid, calendar. For a grid
// the text lists the column headings separated by "|". For radio, combo, list and
// folder the text lists the items separated by "|"; for bitmap and bmpbutton
// it names the image file (a bmpbutton may add "|caption").
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kit {

struct TemplateControl {
  int id = 0;
  std::string kind;
  int x = 0, y = 0, w = 0, h = 0;
  std::string text;     // CP1252
  int folder = 0;       // folder control id when on a page, else 0
  int page = 0;         // page number from 1
};

struct DialogTemplate {
  std::string name;
  std::string title;    // CP1252
  int width = 0, height = 0;
  std::string font_face;
  int font_height = 0;
  std::vector<TemplateControl> controls;

  const TemplateControl* find(int id) const;
};

// Parses template text; on a malformed line fills `error` (Spanish, with the
// line number) and returns nothing.
std::optional<DialogTemplate> parse_template(const std::string& utf8_text, std::string& error);

// Loads "<name>.dlg" from the program folder; nothing when there is no such
// file. A malformed file raises an xb::Error (EG_CORRUPTION).
std::optional<DialogTemplate> load_template(const std::string& name);

}  // namespace kit
