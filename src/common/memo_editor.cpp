#include "common/memo_editor.h"

#include <algorithm>

#include "common/record_image.h"
#include "dbf/workareas.h"
#include "kit/app.h"
#include "kit/dialog.h"
#include "ui/record_lock.h"

namespace common {

using xb::Value;

bool GETMEMO(const std::string& text, const MemoWindow& win) {
  const double cw = kit::text_width("0000000000") / 10.0;
  const int line = kit::text_height() + 4;
  const int w = std::max(static_cast<int>((win.right - win.left + 1) * cw), 320);
  const int h = std::max((win.bottom - win.top + 1) * line, 120);
  Value edited = Value::memo(text);
  kit::Dialog dlg("GETMEMO", "Texto");
  kit::Get memo = dlg.memo(101, kit::bind_value(edited));
  memo.move(12, 12, w, h);
  if (!win.editable) memo.read_only();
  else memo.on_save_key([&] { dlg.end(1); });
  if (win.editable) dlg.button(1, "&Grabar", [&] { dlg.end(1); }).move(12 + w - 200, h + 22, 96, 30);
  dlg.button(2, "&Abortar", [&] { dlg.end(0); }).cancel().move(12 + w - 96, h + 22, 96, 30);
  dlg.set_size(w + 24, h + 64);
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
