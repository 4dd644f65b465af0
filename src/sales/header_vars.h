// Small readers and writers of a document header's variables, shared by
// the sales and the purchase headers' checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/variables.h"
#include "dbf/workareas.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"
#include "xbase/value.h"

namespace sales {

// A text variable set to `text` at the width it already has (a GET keeps
// its width), or at `width` when it has none yet.
inline void set_text_keeping_width(const char* name, const std::string& text, size_t width) {
  const xb::Value now = xb::get_var(name);
  const size_t w = now.is_str() && !now.s().empty() ? now.s().size() : width;
  common::assign_or_publish(name, xb::Value::str(xb::padr_text(text, static_cast<long long>(w))));
}

// A date variable, or the empty date when it holds no date.
inline xb::Value date_var(const char* name) {
  const xb::Value v = xb::get_var(name);
  return v.is_date() ? v : xb::Value::date(0);
}

// The directory record of `key`, its fields read by `read` while the
// directory stands on it; the directory's order and record are kept.
// False when there is no directory open, no key or no such record.
template <class Read>
bool on_party(const std::string& key, Read read) {
  dbf::WorkAreas& w = dbf::workareas();
  dbf::WorkArea* d = w.area_with_alias("DIREC");
  if (!d || xb::alltrim_text(key).empty()) return false;
  dbf::AreaSelect here(w, d->number());
  const uint32_t was = d->recno();
  const int order = d->order();
  d->set_order(1);
  const bool found = d->seek(xb::Value::str(key), false);
  if (found) read(*d);
  d->set_order(order);
  d->go_to(was);
  return found;
}

}  // namespace sales
