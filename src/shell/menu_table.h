// The menu table "zqMenu.ini" (a DBF despite its name) and the main menu
// built from it.
//
// Each row is a submenu start ("0"), an item ("1"), a separator ("2") or a
// submenu end ("3"), in POSITION order. An item's ACTION is the text of
// an expression (or a "{|| ...}" block) that calls an option routine by
// name; it is compiled once when the menu is built and run when the item is
// chosen. Items are enabled by the logged user's rights (rights.h): the
// cargo of an item is its right digit, 0 meaning disabled for good.
//
// Building fills the publics OMENUWIN, OITEM (500 slots), AMENUS and
// AELMENU. The rows are sorted in memory rather than through an index file,
// so building never writes to the shared program folder.
#pragma once

#include <string>
#include <vector>

#include "kit/frame.h"
#include "xbase/value.h"

namespace shell {

constexpr const char* kMenuTable = "zqMenu.ini";
constexpr int kMaxMenuItems = 500;

struct MenuRow {
  double position = 0;
  char type = ' ';
  std::string text, msg, resource, action, mnu;
  std::string men_h, men_v, tip_men, num_men, n_vec;  // trimmed
  // MEN_H + MEN_V + TIP_MEN + NUM_MEN, 7 characters: the users dialog's code.
  std::string code() const;
};

// The rows of the table at `path`, deleted ones left out, in POSITION
// order. Throws xb::XbError (Spanish) when the table cannot be read.
std::vector<MenuRow> read_menu_rows(const std::string& path);

// One entry of AELMENU: the item's text without its first "&", its code and
// its rights field.
struct MenuEntry {
  std::string text, code, n_vec;
};
std::vector<MenuEntry> menu_entries(const std::vector<MenuRow>& rows);
// AELMENU as left by the last build, read back from the public.
std::vector<MenuEntry> published_menu_entries();

// One built item.
struct BuiltItem {
  kit::MenuItem item;
  int cargo = 1;
  std::string text, mnu;
};

// ACTIVAMENU: builds the frame's menu bar from the table in the program
// folder and publishes it; returns the items in table order. A row whose
// action does not compile goes to the error handler.
std::vector<BuiltItem>& ACTIVAMENU(kit::Frame& frame);

// The items of the last build (empty before one).
std::vector<BuiltItem>& built_items();

// Runs `fn`; an error it raises goes to the error handler, and a Retry
// answer runs it again.
void run_handled(const std::function<void()>& fn);

}  // namespace shell
