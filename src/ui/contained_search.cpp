/*
 * Implements the header's two pick-list searches, a contained-text scan over a compiled field
 * expression and a key-prefix seek, each selecting the area through an AreaSelect guard for its
 * duration.
 */
#include "ui/contained_search.h"

#include "dbf/workareas.h"
#include "xbase/eval.h"
#include "xbase/std_strings.h"

namespace ui {

namespace {

// Only the field's value is upper-cased here, so the caller must pass upper_text already
// upper-cased; a non-character value never matches.
bool holds(const xb::BlockPtr& field, const std::string& upper_text) {
  xb::Args none;
  const xb::Value v = field->call(none);
  return v.is_str() && xb::upper_text(v.s()).find(upper_text) != std::string::npos;
}

}  // namespace

bool find_containing(dbf::WorkArea& area, const std::string& expression, const std::string& upper_text,
                     long limit) {
  if (upper_text.empty() || area.eof()) return false;
  dbf::AreaSelect here(dbf::workareas(), area.number());
  const xb::BlockPtr field = xb::compile_block(expression);
  xb::Args none;
  if (!field->call(none).is_str()) return false;
  const uint32_t start = area.recno();
  for (long n = 0; n < limit && !area.eof(); ++n, area.skip(1))
    if (holds(field, upper_text)) return true;
  // The second pass has no limit and rescans rows the first pass already saw; only when both fail
  // does the pointer return to start.
  for (area.go_top(); !area.eof(); area.skip(1))
    if (holds(field, upper_text)) return true;
  area.go_to(start);
  return false;
}

bool seek_prefix(dbf::WorkArea& area, const std::string& text) {
  if (text.empty()) return false;
  dbf::AreaSelect here(dbf::workareas(), area.number());
  const uint32_t start = area.recno();
  const bool was_eof = area.eof();
  if (area.seek(xb::Value::str(text), false)) return true;
  if (was_eof) area.go_bottom(), area.skip(1);
  else area.go_to(start);
  return false;
}

}  // namespace ui
