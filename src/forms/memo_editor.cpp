#include "forms/memo_editor.h"

#include <algorithm>

#include "common/messages.h"
#include "common/record_image.h"
#include "dbf/workareas.h"
#include "kit/app.h"
#include "kit/dialog.h"
#include "ui/record_lock.h"
#include "xbase/keys.h"

namespace common {

using xb::Value;

MemoKeyAction VALMEMO(int key) {
  if (key == xb::K_ESC) return MemoKeyAction::Abandon;
  if (key == xb::K_CTRL_W) return MemoKeyAction::Save;
  return MemoKeyAction::Edit;
}

bool GETMEMO(const std::string& text, const MemoWindow& win) {
  const double cw = kit::text_width("0000000000") / 10.0;
  const int line = kit::text_height() + 4;
  const int w = std::max({static_cast<int>((win.right - win.left + 1) * cw), 320, kit::text_width(kMemoKeysHint) + 8});
  const int h = std::max((win.bottom - win.top + 1) * line, 120);
  const StatusText hint(win.editable ? kMemoKeysHint : "<Esc> Abortar");
  Value edited = Value::memo(text);
  kit::Dialog dlg("GETMEMO", "Texto");
  // The layout is designed for the smallest window; it grows to the
  // window the caller asks for.
  dlg.default_size(344, 206);
  kit::Get memo = dlg.memo(101, kit::bind_value(edited));
  memo.place(12, 12, 320, 120);
  memo.follow_resize(true, true);
  kit::Say keys = dlg.say(102, win.editable ? kMemoKeysHint : "<Esc> Abortar");
  keys.place(12, 138, 320, 20);
  keys.follow_resize(true, false, false, true);
  if (!win.editable) memo.read_only();
  else memo.on_save_key([&] { dlg.end(1); });
  kit::Button save = dlg.button(1, "&Grabar", [&] { dlg.end(1); });
  save.place(132, 164, 96, 30);
  save.show(win.editable);
  kit::Button quit = dlg.button(2, "&Abortar", [&] { dlg.end(0); });
  quit.cancel().place(236, 164, 96, 30);
  for (kit::Button b : {save, quit}) b.follow_resize(false, false, true, true);
  const kit::Rect designed = memo.geometry();
  dlg.grow(std::max(w - designed.w, 0), std::max(h - designed.h, 0));
  if (dlg.activate() != 1 || !win.editable) return false;

  dbf::WorkArea* area = dbf::workareas().current();
  if (!area || area->eof()) return false;
  const int field = area->field_index("TEXTO");
  if (field < 0 || area->get(field).s() == edited.s()) return false;
  if (!ui::lock_current(*area)) return false;
  area->put(field, Value::memo(edited.s()));
  area->commit();
  area->unlock_record(area->recno());
  return true;
}

}  // namespace common
