/*
 * Wraps kit labels, dialogs, fonts and grids as xBase objects that answer upper-case message
 * names, and keeps each box from make_box alive in a registry until its close removes it. Box
 * objects hold only a weak reference, or a raw pointer for dialogs living elsewhere, so scripts
 * never extend a box's life. The unwrapping functions find the handle by checking the object's
 * concrete type and give an empty handle or null for anything else.
 */
#include "ui/objects.h"

#include "kit/color.h"
#include "kit/dialog_object.h"
#include "xbase/functions.h"

namespace ui {

namespace {
// Never destroyed: see Box.
std::vector<std::shared_ptr<Box>>& open_boxes() {
  // Allocated with new and never deleted, so static destruction at exit never releases the boxes
  // still registered.
  static auto* boxes = new std::vector<std::shared_ptr<Box>>();
  return *boxes;
}
}  // namespace

std::shared_ptr<Box> make_box() {
  auto box = std::make_shared<Box>();
  // The registry's reference is what keeps the box alive while everything else holds weak
  // references.
  open_boxes().push_back(box);
  return box;
}

void Box::close() {
  for (auto& t : timers) t->stop();
  // Only an open dialog is ended, and a second search finds nothing, so a repeat call does no
  // more.
  if (dialog && dialog->is_open()) {
    dialog->set_closable(true);
    dialog->end(0);
  }
  // The registry's reference goes last, when this call has finished with
  // the box.
  std::shared_ptr<Box> self;
  auto& boxes = open_boxes();
  for (auto it = boxes.begin(); it != boxes.end(); ++it)
    if (it->get() == this) {
      // Moving the reference into self keeps the box, and this, alive until the function returns,
      // even when the registry held the last reference; the loop breaks at once because erase
      // invalidates the iterator.
      self = std::move(*it);
      boxes.erase(it);
      break;
    }
}

namespace {

class SayObject : public xb::Object {
 public:
  explicit SayObject(kit::Say s) : say(s) {}
  std::string class_name() const override { return "TSAY"; }
  bool send(const std::string& msg, xb::Args& a, xb::Value& r) override {
    const xb::Value& v = xb::arg(a, 0);
    if (msg == "SETTEXT" || msg == "VARPUT" || msg == "_CCAPTION") {
      // A non-text argument clears the label.
      say.set_text(v.is_str() ? v.s() : std::string());
    } else if (msg == "CCAPTION" || msg == "VARGET") {
      r = xb::Value::str(say.text());
    } else if (msg == "REFRESH") {
      say.refresh();
    } else if (msg == "HIDE") {
      say.hide();
    } else if (msg == "SHOW") {
      say.show();
    } else if (msg == "SETCOLOR") {
      say.set_colors(kit::from_number(static_cast<long>(v.n())),
                     kit::from_number(static_cast<long>(xb::arg(a, 1).n())));
    } else if (msg == "CARGO") {
      r = cargo;
    } else if (msg == "_CARGO") {
      cargo = v;
    } else if (msg == "END") {
    } else {
      // Unknown messages report false; END is accepted and does nothing.
      return false;
    }
    return true;
  }
  kit::Say say;
  xb::Value cargo;
};

class BoxObject : public xb::Object {
 public:
  BoxObject(std::weak_ptr<Box> b, kit::Dialog* d) : weak(std::move(b)), dlg(d) {}
  std::string class_name() const override { return "TDIALOG"; }
  bool send(const std::string& msg, xb::Args& a, xb::Value& r) override {
    // Locked once per message, so the box outlives an END that closes it during this call.
    std::shared_ptr<Box> box = weak.lock();
    // A box_object whose box has closed has neither; it answers LEND with true and silently
    // accepts everything else.
    if (!dlg && !box) {  // the box has gone: nothing to do
      if (msg == "LEND") r = xb::Value::logical(true);
      return true;
    }
    // A live box's dialog wins; dialog_object objects have no box and use dlg.
    kit::Dialog* d = box ? box->dialog.get() : dlg;
    if (msg == "END" || msg == "CLOSE") {
      if (box) box->close();
      else if (d && d->is_open()) {
        d->set_closable(true);
        // Only a dialog living elsewhere ends with a code, the first argument's number or 0; a box
        // always ends with 0 through close.
        d->end(a.empty() ? 0 : static_cast<int>(xb::arg(a, 0).n()));
      }
    } else if (msg == "REFRESH") {
      if (d && d->is_open()) d->refresh();
    } else if (msg == "LEND") {
      r = xb::Value::logical(!d || !d->is_open());
    } else if (msg == "CTITLE") {
      r = xb::Value::str(d ? d->title() : std::string());
    } else {
      return false;
    }
    return true;
  }
  std::weak_ptr<Box> weak;
  kit::Dialog* dlg;
};

}  // namespace

namespace {
// Lets a C++ function stand where scripts expect a code block; call passes the arguments straight
// through.
class NativeBlock : public xb::Block {
 public:
  explicit NativeBlock(std::function<xb::Value(xb::Args&)> fn) : fn_(std::move(fn)) {}
  xb::Value call(xb::Args& args) override { return fn_(args); }

 private:
  std::function<xb::Value(xb::Args&)> fn_;
};

class FontObject : public xb::Object {
 public:
  FontObject(std::string f, int h, bool b) : face(std::move(f)), height(h), bold(b) {}
  std::string class_name() const override { return "TFONT"; }
  bool send(const std::string& msg, xb::Args&, xb::Value& r) override {
    if (msg == "CFACENAME") r = xb::Value::str(face);
    else if (msg == "NHEIGHT") r = xb::Value::integer(height);
    else if (msg == "LBOLD") r = xb::Value::logical(bold);
    else if (msg == "END" || msg == "RELEASE") r = xb::Value();
    else return false;
    return true;
  }
  std::string face;
  int height;
  bool bold;
};

class GridObject : public xb::Object {
 public:
  explicit GridObject(kit::Grid g) : grid(g) {}
  std::string class_name() const override { return "TSBROWSE"; }
  bool send(const std::string& msg, xb::Args&, xb::Value& r) override {
    // Once the grid is gone, only END is accepted.
    if (!grid.exists()) return msg == "END";
    if (msg == "REFRESH") grid.refresh();
    else if (msg == "NAT") r = xb::Value::integer(grid.current());
    else if (msg == "GOTOP") grid.set_current(1);
    else if (msg == "GOBOTTOM") grid.set_current(1 << 30);
    else if (msg == "END") r = xb::Value();
    else return false;
    return true;
  }
  kit::Grid grid;
};
}  // namespace

xb::Value font_object(const std::string& face, int height, bool bold) {
  return xb::Value::object(std::make_shared<FontObject>(face, height, bold));
}

xb::Value grid_object(kit::Grid grid) { return xb::Value::object(std::make_shared<GridObject>(grid)); }

kit::Grid grid_of(const xb::Value& v) {
  if (!v.is_object()) return {};
  // Any other object class fails the cast and gives an empty grid.
  auto* g = dynamic_cast<GridObject*>(v.o().get());
  return g ? g->grid : kit::Grid();
}

int next_control_id() {
  // The first call returns 30001; each call adds one and nothing resets it.
  static int id = 30000;
  return ++id;
}

xb::Value native_block(std::function<xb::Value(xb::Args&)> fn) {
  return xb::Value::block(std::make_shared<NativeBlock>(std::move(fn)));
}

xb::Value say_object(kit::Say say) { return xb::Value::object(std::make_shared<SayObject>(say)); }

kit::Say say_of(const xb::Value& v) {
  if (!v.is_object()) return {};
  auto* s = dynamic_cast<SayObject*>(v.o().get());
  return s ? s->say : kit::Say();
}

xb::Value box_object(const std::shared_ptr<Box>& box) {
  return xb::Value::object(std::make_shared<BoxObject>(box, nullptr));
}

xb::Value dialog_object(kit::Dialog& dialog) {
  return xb::Value::object(std::make_shared<BoxObject>(std::weak_ptr<Box>(), &dialog));
}

kit::Dialog* dialog_in(const xb::Value& v) {
  if (!v.is_object()) return nullptr;
  // A kit dialog object is tried first, then a box object: its live box's dialog, else its raw
  // pointer, which is null for a box_object whose box has gone.
  if (auto d = kit::dialog_of(v)) return d.get();
  auto* b = dynamic_cast<BoxObject*>(v.o().get());
  if (!b) return nullptr;
  if (auto box = b->weak.lock()) return box->dialog.get();
  return b->dlg;
}

std::shared_ptr<Box> box_of(const xb::Value& v) {
  if (!v.is_object()) return nullptr;
  auto* b = dynamic_cast<BoxObject*>(v.o().get());
  // Only a box still alive is returned; dialog_object objects have an empty weak pointer and
  // always give null.
  return b ? b->weak.lock() : nullptr;
}

}  // namespace ui
