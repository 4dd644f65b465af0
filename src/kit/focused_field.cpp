#include "kit/focused_field.h"

#include "kit/internal/dialog_impl.h"
#include "kit/internal/kit_window.h"
#include "xbase/memvars.h"

namespace kit {

namespace {

detail::DialogImpl* top_dialog() { return dynamic_cast<detail::DialogImpl*>(detail::top_window()); }

FieldRef ref_of(detail::DialogImpl* d, int id) {
  detail::ControlImpl* c = d ? d->find(id) : nullptr;
  if (!c || (c->kind != detail::Kind::Get && c->kind != detail::Kind::Memo)) return {};
  return {id, xb::upper_name(c->binding.name)};
}

}  // namespace

std::vector<FieldRef> open_fields() {
  std::vector<FieldRef> out;
  detail::DialogImpl* d = top_dialog();
  if (!d) return out;
  for (const auto& v : d->controls()) {
    FieldRef r = ref_of(d, v.id);
    if (r.id) out.push_back(r);
  }
  return out;
}

int focused_control() {
  detail::KitWindow* w = detail::top_window();
  return w ? w->focused_id() : 0;
}

FieldRef focused_field() { return ref_of(top_dialog(), focused_control()); }

int focused_field_number() {
  detail::DialogImpl* d = top_dialog();
  return d ? d->field_number(d->find(focused_control())) : 0;
}

FieldRef field_before_focus() {
  detail::DialogImpl* d = top_dialog();
  if (!d) return {};
  const int focus = focused_control();
  FieldRef last;
  for (const auto& v : d->controls()) {
    if (v.id == focus) break;
    FieldRef r = ref_of(d, v.id);
    if (r.id) last = r;
  }
  return last;
}

FieldRef field_of_var(const std::string& var) {
  const std::string want = xb::upper_name(var);
  for (const auto& f : open_fields())
    if (f.var == want) return f;
  return {};
}

bool type_into(int id, int key) {
  detail::KitWindow* w = detail::top_window();
  std::string error;
  if (!w || !w->focus_control(id, error)) return false;
  w->type_key(key);
  return true;
}

int last_grid() {
  detail::DialogImpl* d = top_dialog();
  int id = 0;
  if (d)
    for (const auto& v : d->controls())
      if (v.kind == "grid") id = v.id;
  return id;
}

}  // namespace kit
