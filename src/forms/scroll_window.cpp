#include "forms/scroll_window.h"

#include <algorithm>

#include "common/routine_args.h"
#include "kit/dialog_object.h"
#include "xbase/error.h"
#include "xbase/functions.h"

namespace common {

using xb::Value;

TSCRWND::TSCRWND(kit::Dialog& window, int v_min, int v_max, int h_min, int h_max)
    : window_(window), v_min_(v_min), v_max_(std::max(v_min, v_max)), h_min_(h_min), h_max_(std::max(h_min, h_max)),
      v_pos_(v_min), h_pos_(h_min) {
  using Act = kit::Dialog::ScrollAct;
  window_.scroll_bars([this](bool vertical, Act act, int track) {
    const int step = act == Act::LineDown ? 1 : act == Act::LineUp ? -1 : act == Act::PageDown ? kPage
                     : act == Act::PageUp ? -kPage : 0;
    if (act == Act::Thumb || act == Act::Track)
      vertical ? VScrollThumb(track) : HScrollThumb(track);
    else
      vertical ? VScroll(step) : HScroll(step);
  });
  SetScroll();
}

TSCRWND::~TSCRWND() {
  if (attached_) window_.scroll_bars({});
}

void TSCRWND::SetScroll() {
  window_.set_scroll_range(true, v_min_, v_max_);
  window_.set_scroll_range(false, h_min_, h_max_);
  window_.set_scroll_pos(true, v_pos_);
  window_.set_scroll_pos(false, h_pos_);
}

void TSCRWND::VScroll(int lines) { move_to(true, v_pos_ + lines); }
void TSCRWND::HScroll(int columns) { move_to(false, h_pos_ + columns); }

void TSCRWND::move_to(bool vertical, int pos) {
  int& at = vertical ? v_pos_ : h_pos_;
  const int to = std::clamp(pos, vertical ? v_min_ : h_min_, vertical ? v_max_ : h_max_);
  if (to == at) return;
  const int delta = at - to;
  at = to;
  window_.set_scroll_pos(vertical, to);
  window_.scroll_client(vertical ? 0 : delta * kHStep, vertical ? delta * kVStep : 0);
}

int reach_vertical(int v_min, int v_max, int overflow) {
  const int steps = (std::max(0, overflow) + TSCRWND::kVStep - 1) / TSCRWND::kVStep;
  return std::max(v_max, v_min + steps);
}

namespace {

// The xBase face of the class: made empty by TSCRWND(), bound by New.
class ScrollWindowObject : public xb::Object {
 public:
  ~ScrollWindowObject() override {
    if (s_ && !kit::dialog_of(wnd_)) s_->detach();
  }
  std::string class_name() const override { return "TSCRWND"; }

  bool send(const std::string& message, xb::Args& a, Value& result) override {
    if (s_ && !kit::dialog_of(wnd_)) {  // its dialog is gone
      s_->detach();
      s_.reset();
    }
    result = Value();
    if (message == "NEW") {
      std::shared_ptr<kit::Dialog> d = kit::dialog_of(xb::arg(a, 0));
      if (!d) xb::throw_error(xb::EG_ARG, "TSCRWND:New necesita una ventana de diálogo", "TSCRWND");
      s_.reset();
      wnd_ = xb::arg(a, 0);
      s_ = std::make_unique<TSCRWND>(*d, int_arg(a, 1, 1), int_arg(a, 2, 40), int_arg(a, 3, 1), int_arg(a, 4, 70));
      result = Value::object(self_.lock());
    } else if (message == "OWND") {
      result = wnd_;
    } else if (message == "NVPOS") {
      result = Value::integer(s_ ? s_->v_pos() : 0);
    } else if (message == "NHPOS") {
      result = Value::integer(s_ ? s_->h_pos() : 0);
    } else if (!s_) {
      return known(message);
    } else if (message == "SETSCROLL") {
      s_->SetScroll();
    } else if (message == "VSCROLL") {
      s_->VScroll(int_arg(a, 0, 1));
    } else if (message == "VSCROLLTHUMB") {
      s_->VScrollThumb(int_arg(a, 0, s_->v_pos()));
    } else if (message == "VSCROLLTRACK") {
      s_->VScrollTrack(int_arg(a, 0, s_->v_pos()));
    } else if (message == "VSCROLLPGDOWN") {
      s_->VScrollPgDown();
    } else if (message == "VSCROLLPGUP") {
      s_->VScrollPgUp();
    } else if (message == "HSCROLL") {
      s_->HScroll(int_arg(a, 0, 1));
    } else if (message == "HSCROLLTHUMB") {
      s_->HScrollThumb(int_arg(a, 0, s_->h_pos()));
    } else if (message == "HSCROLLTRACK") {
      s_->HScrollTrack(int_arg(a, 0, s_->h_pos()));
    } else if (message == "HSCROLLPGDOWN") {
      s_->HScrollPgDown();
    } else if (message == "HSCROLLPGUP") {
      s_->HScrollPgUp();
    } else {
      return false;
    }
    return true;
  }

  std::weak_ptr<ScrollWindowObject> self_;

 private:
  // Before New, the methods do nothing.
  static bool known(const std::string& m) {
    static const char* const names[] = {"SETSCROLL", "VSCROLL", "VSCROLLTHUMB", "VSCROLLTRACK", "VSCROLLPGDOWN",
                                        "VSCROLLPGUP", "HSCROLL", "HSCROLLTHUMB", "HSCROLLTRACK", "HSCROLLPGDOWN",
                                        "HSCROLLPGUP"};
    return std::find(std::begin(names), std::end(names), m) != std::end(names);
  }
  Value wnd_;
  std::unique_ptr<TSCRWND> s_;
};

Value new_scroll_window() {
  auto o = std::make_shared<ScrollWindowObject>();
  o->self_ = o;
  return Value::object(o);
}

}  // namespace

void register_scroll_window() {
  xb::register_functions({
      {"TSCRWND", [](xb::Args&) { return new_scroll_window(); }},
  });
}

}  // namespace common
