/*
 * Builds and toggles the guide pop-up of the normalisation screen. A Guide holds the pop-up dialog
 * while it is open, plus the button whose arrow bitmap follows its state. open lays out the blocks
 * from guide_blocks below the button; close ends the pop-up and points the arrow down. The by-name
 * routines reach the Guide through one global pointer, set with set_open_screen_guide, and do
 * nothing while it is null.
 */
#include "cards/guide_popup.h"

#include <string>
#include <vector>

#include "cards/tax_identity.h"
#include "cards/window_effects.h"
#include "xbase/functions.h"

namespace cards {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 380;
// Where the guide opens, from the button's top-left corner.
constexpr int kBelowButton = 27;
constexpr int kLeftOfButton = 266;
// Height of every heading and line; blocks are separated by 8 more pixels.
constexpr int kLine = 16;
constexpr int kMargin = 8;
constexpr int kIndent = 6;

// Cleared by the destructor of the guide it points at, so it does not keep pointing at a destroyed
// guide.
Guide* g_screen_guide = nullptr;

struct Block {
  const char* heading;
  std::vector<std::string> lines;
};

// Document-type lines come from document_types() as "code - text", while person type and name
// structure are fixed lists. The blocks appear in this order: person type, name structure,
// document type.
std::vector<Block> guide_blocks() {
  Block document{"Tipo Documento:", {}};
  for (const IdentityCode& c : document_types()) {
    const std::string code = c.code;
    // The last type's text is the authority's own, too long for one line.
    if (code == "43") {
      document.lines.push_back("43 - Sin identificación de exterior o para uso");
      document.lines.push_back("        definido por la DIAN");
    } else {
      document.lines.push_back(code + " - " + c.text);
    }
  }
  return {{"Tipo Persona:", {"J - Persona Jurídica", "N - Persona Natural"}},
          {"Estructura Nombre:",
           {"0000 - Persona Jurídica", "1111 - Persona Natural: dos apellidos y 2 nombres",
            "1110 - Persona Natural: dos apellidos y un nombre", "1011 - Persona Natural: un apellido y dos nombres",
            "1010 - Persona Natural: un apellido y un nombre"}},
          document};
}

}  // namespace

void UP_FLECHA(kit::Button& button) { button.set_bitmap("Arrow3"); }
void DOWN_FLECHA(kit::Button& button) { button.set_bitmap("Arrow2"); }

// The arrow starts pointing down, since the guide starts closed.
Guide::Guide(kit::Dialog& owner, kit::Button button) : owner_(owner), button_(button) { DOWN_FLECHA(button_); }

Guide::~Guide() {
  if (g_screen_guide == this) g_screen_guide = nullptr;
  close();
}

bool Guide::is_open() const { return popup_ && popup_->is_open(); }

void Guide::toggle() {
  if (is_open()) close();
  else open();
}

// Each open builds a new dialog into popup_, replacing the one held before.
void Guide::open() {
  popup_ = std::make_unique<kit::Dialog>("Guia", "Guia");
  kit::Dialog& g = *popup_;
  g.set_frameless();
  g.default_size(kWidth, kHeight);
  g.set_colors(kit::rgb(0, 0, 0), kit::rgb(255, 255, 225));
  const kit::Rect at = owner_.geometry();
  const kit::Rect b = button_.geometry();
  // Screen position is the owner's origin plus the button's offset, then 27 pixels down and 266
  // pixels left.
  g.set_position(at.x + b.x - kLeftOfButton, at.y + b.y + kBelowButton);
  // Item ids start at 10 and rise by one per heading and line. y grows by 17 after a heading, 16
  // per line and 8 after each block.
  int id = 10, y = kMargin;
  for (const Block& block : guide_blocks()) {
    kit::Say heading = g.say(id++, block.heading);
    heading.set_font("Arial", 13, true);
    heading.place(kMargin, y, kWidth - 2 * kMargin, kLine);
    y += kLine + 1;
    for (const std::string& line : block.lines) {
      kit::Say say = g.say(id++, line);
      say.set_font("Arial", 11);
      say.place(kMargin + kIndent, y, kWidth - 2 * kMargin - kIndent, kLine);
      y += kLine;
    }
    y += 8;
  }
  // A click anywhere on the guide puts it away.
  g.on_click([this] { close(); });
  // The pop-up's valid points the arrow down and lets the pop-up close.
  g.valid([this] {
    DOWN_FLECHA(button_);
    return true;
  });
  UP_FLECHA(button_);
  g.show();
  EXPLODEELDLG1(g);
}

void Guide::close() {
  // When the guide is already closed, only the arrow is reset.
  if (is_open()) popup_->end(0);
  DOWN_FLECHA(button_);
}

Guide* open_screen_guide() { return g_screen_guide; }
void set_open_screen_guide(Guide* guide) { g_screen_guide = guide; }

void register_guide_routines() {
  // on_guide returns an empty value whether or not a guide is open.
  auto on_guide = [](void (*act)(Guide&)) {
    if (Guide* g = open_screen_guide()) act(*g);
    return xb::Value();
  };
  xb::register_functions({
      {"GUIA01", [on_guide](xb::Args&) { return on_guide([](Guide& g) { g.toggle(); }); }},
      {"UP_FLECHA", [on_guide](xb::Args&) { return on_guide([](Guide& g) { UP_FLECHA(g.button()); }); }},
      {"DOWN_FLECHA", [on_guide](xb::Args&) { return on_guide([](Guide& g) { DOWN_FLECHA(g.button()); }); }},
  });
}

}  // namespace cards
