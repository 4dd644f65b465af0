/*
 * Text-screen helpers that older options call, centred on a key-driven browse loop. MIBROWSE
 * declares the key names as privates, then loops over keys. Each pass it keeps the column off the
 * frozen area, stabilises the browse, shows the record counter and reads a key. A key is handed to
 * its SET KEY block when it has one, else to TECLASBR. TECLASBR turns navigation keys into browse
 * messages and sends edit keys to EDITA1, which writes one field of the current record under its
 * lock. The other functions register the text-menu shims as doing nothing or passing their
 * argument back.
 */
#include "ui/text_browse.h"

#include <string_view>

#include "dbf/workareas.h"
#include "kit/dialog.h"
#include "kit/grid_rows.h"
#include "kit/keyboard.h"
#include "kit/msgbox.h"
#include "kit/text_screen.h"
#include "ui/alert.h"
#include "ui/objects.h"
#include "ui/record_lock.h"
#include "ui/registration.h"
#include "ui/security_tables.h"
#include "ui/small_editor_actions.h"
#include "ui/text_browse_object.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace ui {

namespace {

using xb::Value;

// Answers nil when the value is not an object or the object does not set the reply.
Value send(const Value& obj, const std::string& msg, xb::Args args = {}) {
  Value r;
  if (obj.is_object()) obj.o()->send(msg, args, r);
  return r;
}

}  // namespace

// The colour pair before the first comma of the private C, or all of C when it has no comma; empty
// when C is not a string.
std::string GETCOLOR() {
  const Value c = xb::get_var("C");
  if (!c.is_str()) return {};
  const std::string& s = c.s();
  return s.substr(0, s.find(','));
}

void MENSAJE(const std::string& text) {
  // The leading space plus the text is padded or cut to 80 columns, so each message fully
  // overwrites the previous one on the line second from the bottom.
  std::string line = " " + text;
  line.resize(80, ' ');
  kit::TextScreen& screen = kit::text_screen();
  screen.write_text(kit::TextScreen::kRows - 2, 0, line, kit::parse_text_color(GETCOLOR()));
}

// Drains every pending key, keeping only codes 1 to 255 as characters; extended keys are dropped.
// The text is shown in an information box and returned.
std::string BUFFERKEY() {
  std::string text;
  int key = 0;
  while (xb::take_key(key))
    if (key > 0 && key < 256) text += static_cast<char>(key);
  kit::msg_info("En BufferKey(): " + text);
  return text;
}

std::string browse_message_for_key(int key) {
  switch (key) {
    case xb::K_UP: return "UP";
    case xb::K_DOWN: return "DOWN";
    case xb::K_LEFT: return "LEFT";
    case xb::K_RIGHT: return "RIGHT";
    case xb::K_CTRL_LEFT: return "PANLEFT";
    case xb::K_CTRL_RIGHT: return "PANRIGHT";
    case xb::K_PGUP: return "PAGEUP";
    case xb::K_PGDN: return "PAGEDOWN";
    case xb::K_CTRL_PGUP: return "GOTOP";
    case xb::K_CTRL_PGDN: return "GOBOTTOM";
    case xb::K_HOME: return "HOME";
    case xb::K_END: return "END";
    case xb::K_CTRL_HOME: return "PANHOME";
    case xb::K_CTRL_END: return "PANEND";
    default: return {};
  }
}

bool TECLASBR(const Value& browse, int key) {
  // Navigation keys are always handled, even when the browse object does not answer the message.
  if (const std::string msg = browse_message_for_key(key); !msg.empty()) {
    send(browse, msg);
    return true;
  }
  if (key == 'e' || key == 'E' || key == xb::K_ENTER) {
    // The frozen columns hold the document numbers: with Freeze 1, a cursor on column 1 is refused
    // and only column 2 onward is edited.
    if (send(browse, "COLPOS").n() <= send(browse, "FREEZE").n()) {
      AlertOptions o;
      o.message = "Area no editable.;Sólo puede editar los números de los documentos.";
      ALERT(o);
    } else {
      EDITA1(browse);
    }
    return true;
  }
  if (key == 't' || key == 'T') {
    // Queuing Esc ends MIBROWSE on its next key read.
    xb::stuff_key_codes({xb::K_ESC});
    return true;
  }
  return false;
}

namespace {

constexpr const char* kNotAvailable = "Fichero no disponible";

// The field a column edits: its cargo when that names a field, else its
// heading.
int column_field(dbf::WorkArea& area, const Value& column) {
  // CARGO is tried before HEADING; each text is trimmed and upper-cased before the field lookup,
  // so a heading " Nombre " finds field NOMBRE.
  for (const char* msg : {"CARGO", "HEADING"}) {
    const Value v = send(column, msg);
    if (!v.is_str()) continue;
    const int f = area.field_index(xb::upper_text(xb::alltrim_text(v.s())));
    if (f >= 0) return f;
  }
  return -1;
}

// The value of the controlling order's key on the current record (empty
// without an order).
std::string current_key() {
  const Value key = xb::call_function("ORDKEY");
  // An empty or blank key expression means no controlling order.
  if (!key.is_str() || xb::alltrim_text(key.s()).empty()) return {};
  const Value v = xb::eval(key.s());
  // Non-text keys such as dates or numbers are turned into text with no picture, so the keys
  // before and after an edit can be compared as strings.
  return v.is_str() ? v.s() : kit::cell_text(v, {});
}

// The memo box: the field's text under the title, the Ctrl+W line below;
// true with the text to write.
bool edit_memo_text(const std::string& title, Value& text) {
  kit::Dialog dlg("EDITA1MEMO", "[ " + title + " ]");
  dlg.default_size(560, 340);
  kit::Get memo = dlg.memo(101, kit::bind_value(text));
  memo.place(8, 8, 544, 250);
  // Ctrl+W inside the memo ends the dialog as Grabar does.
  memo.on_save_key([&] { dlg.end(1); });
  dlg.say(102, "* Digite <CONTROL+W> para grabar *").center().place(8, 264, 544, 22);
  dlg.button(1, "&Grabar", [&] { dlg.end(1); }).place(346, 298, 100, 30);
  dlg.button(2, "&Cancelar", [&] { dlg.end(0); }).cancel().place(452, 298, 100, 30);
  return dlg.activate() == 1;
}

// The field editor: the column's heading and the value with its picture.
bool edit_field_value(const std::string& heading, const std::string& picture, Value& value) {
  kit::Dialog dlg("EDITA1", heading);
  dlg.default_size(420, 110);
  dlg.say(101, heading + ":").place(10, 16, 130, 22);
  kit::Get get = dlg.get(102, kit::bind_value(value));
  if (!picture.empty()) get.picture(picture);
  get.place(144, 14, 266, 24);
  dlg.button(1, "&Aceptar", [&] { dlg.end(1); }).default_button().place(210, 66, 95, 28);
  dlg.button(2, "&Cancelar", [&] { dlg.end(0); }).cancel().place(315, 66, 95, 28);
  return dlg.activate() == 1;
}

}  // namespace

bool EDITA1(const Value& browse) {
  const int area_no = text_browse_area(browse);
  // A browse not made by TBROWSEDB has area number 0, so the current area is used.
  dbf::WorkArea* area = area_no ? dbf::workareas().area(area_no) : dbf::workareas().current();
  if (!area || area->eof() || editor_refuses(area)) return false;
  // The guard selects the browse's area so that ORDKEY and the key evaluation in current_key act
  // on this table.
  dbf::AreaSelect here(dbf::workareas(), area->number());
  const Value column = send(browse, "GETCOLUMN", {send(browse, "COLPOS")});
  const int field = column_field(*area, column);
  const Value block = send(column, "BLOCK");
  xb::Args none;
  const Value shown = block.is_block() ? block.b()->call(none) : Value();
  // The column's block is called once only to detect the memo marker returned by MEMOBLOCK.
  const bool memo = shown.is_str() && shown.s() == "MemoTexto";
  if (field < 0) return false;
  // The record and its key are taken before the dialog, so the write goes back to the same record
  // and a change of key can be detected afterwards.
  const uint32_t rec = area->recno();
  const std::string key_before = current_key();
  const std::string name = area->fields()[static_cast<size_t>(field)].name;
  Value value = area->get(field);
  bool accepted = false;
  if (memo) {
    // A memo field that yields no text is edited as an empty string.
    if (!value.is_str()) value = Value::str("");
    const std::string before = value.s();
    std::string title = name;
    if (name == "DETALLE") title = "Detalle de la novedad";
    else if (name == "EXPLICAC" && xb::get_var("CTITEXPLICAC").is_str()) title = xb::get_var("CTITEXPLICAC").s();
    // The memo counts as accepted when saved, or when the bound text differs from what it held
    // before.
    accepted = edit_memo_text(title, value) || value.s() != before;
  } else {
    const Value heading = send(column, "HEADING");
    const Value picture = send(column, "PICTURE");
    accepted = edit_field_value(heading.is_str() ? xb::alltrim_text(heading.s()) : name,
                                picture.is_str() ? picture.s() : std::string(), value);
  }
  if (!accepted) return false;
  // Written under the record's lock, taken with the table layer's waiting
  // lock: another terminal's change is never overwritten unseen.
  area->go_to(rec);
  // The pointer must still be on the saved record after locking; otherwise nothing is written and
  // the user is told.
  if (!lock_current(*area) || area->recno() != rec) {
    kit::msg_alert(kNotAvailable);
    return false;
  }
  area->put(field, value);
  area->commit();
  area->unlock_record(rec);
  // Comparing keys tells whether the edited field is part of the order key.
  if (current_key() != key_before) {
    // The row moved in the order: rebuild the view and stand on it again.
    send(browse, "REFRESHALL");
    area->go_to(rec);
  } else {
    send(browse, "REFRESHCURRENT");
  }
  const int last = xb::last_key();
  // When the edit was closed with Up, Down, PgUp or PgDn, that key is queued again, so the browse
  // loop then makes the move.
  if (last == xb::K_UP || last == xb::K_DOWN || last == xb::K_PGUP || last == xb::K_PGDN) xb::stuff_key_codes({last});
  return true;
}

void ESTABILIZE(const Value& browse) {
  // A reply that is not logical also ends the loop, so an object that does not answer Stabilize is
  // sent it only once.
  for (int i = 0; i < 1000; ++i) {
    const Value stable = send(browse, "STABILIZE");
    if (!stable.is_logical() || stable.l()) return;
  }
}

namespace {

// The loop of MIBROWSE: the key names as privates, then keys until Esc.
void MIBROWSE(const Value& browse, int row, int column) {
  static const std::pair<const char*, int> keys[] = {
      {"K_ESC", 27},        {"K_UP", 5},       {"K_DOWN", 24},      {"K_LEFT", 19},     {"K_CTRL_LEFT", 26},
      {"K_RIGHT", 4},       {"K_CTRL_RIGHT", 2}, {"K_PGUP", 18},    {"K_CTRL_PGUP", 31}, {"K_PGDN", 3},
      {"K_CTRL_PGDN", 30},  {"K_HOME", 1},     {"K_CTRL_HOME", 29}, {"K_END", 6},       {"K_CTRL_END", 23},
      {"K_ENTER", 13},      {"K_CTRL_RET", 10}, {"K_INS", 22},      {"K_DEL", 7}};
  // Each key name becomes a private holding its code, for SET KEY blocks and code called from the
  // loop.
  for (const auto& [name, code] : keys) xb::declare_private(name, Value::integer(code));
  kit::TextScreen& screen = kit::text_screen();
  screen.write_text(row, column, "Editar", kit::TextColor{15, 1});
  screen.write_text(row, column + 10, "Terminar", kit::TextColor{15, 1});
  screen.show();
  for (;;) {
    // The cursor never rests on a frozen column.
    const double frozen = send(browse, "FREEZE").n();
    // With Freeze 2 and the cursor on column 1 or 2, the cursor is moved to column 3.
    if (send(browse, "COLPOS").n() <= frozen) send(browse, "_COLPOS", {Value::num(frozen + 1)});
    ESTABILIZE(browse);
    const Value recno = xb::call_function("RECNO");
    const Value last = xb::call_function("LASTREC");
    std::string where = std::to_string(static_cast<long>(recno.n()));
    // A one-digit record number gets a leading space, so record 7 of 120 shows as " 7/120   ". The
    // trailing spaces clear the digits of a longer previous counter.
    if (where.size() < 2) where = " " + where;
    screen.write_text(row, column + 22, where + "/" + std::to_string(static_cast<long>(last.n())) + "   ",
                      kit::TextColor{15, 1});
    const int key = xb::inkey(true);
    // A zero key or Esc ends the loop.
    if (key == 0 || key == xb::K_ESC) return;
    // A key with a SET KEY block goes only to that block, never to TECLASBR.
    if (const Value handler = xb::get_set_key(key); handler.is_block()) {
      xb::Args none;
      handler.b()->call(none);
      continue;
    }
    TECLASBR(browse, key);
  }
}

}  // namespace

void register_text_browse_functions() {
  register_text_browse_object_functions();
  auto nothing = [](xb::Args&) { return Value(); };
  xb::register_functions({
      {"POPUP", nothing},
      {"HIGHLIGHT", nothing},
      {"DEHIGHLIGHT", nothing},
      {"MENU", [](xb::Args& a) { return xb::arg(a, 0); }},
      {"GETCOLOR", [](xb::Args&) { return Value::str(GETCOLOR()); }},
      {"MENSAJE", [](xb::Args& a) { MENSAJE(xb::arg(a, 0).is_str() ? xb::arg(a, 0).s() : std::string()); return Value(); }},
      {"BUFFERKEY", [](xb::Args&) { return Value::str(BUFFERKEY()); }},
      {"TECLASBR", [](xb::Args& a) { return Value::logical(TECLASBR(xb::arg(a, 0), static_cast<int>(xb::arg(a, 1).n()))); }},
      {"ESTABILIZE", [](xb::Args& a) { ESTABILIZE(xb::arg(a, 0)); return Value(); }},
      {"EDITA1", [](xb::Args& a) { return Value::logical(EDITA1(xb::arg(a, 0))); }},
      {"MIBROWSE",
       [](xb::Args& a) {
         MIBROWSE(xb::arg(a, 0), static_cast<int>(xb::arg(a, 1).n()), static_cast<int>(xb::arg(a, 2).n()));
         return Value();
       }},
      // A column whose block yields "MemoTexto" is a memo column to the loop.
      {"MEMOBLOCK", [](xb::Args&) { return native_block([](xb::Args&) { return Value::str("MemoTexto"); }); }},
  });
}

}  // namespace ui
