#include "kit/work_area_source.h"

#include "dbf/workareas.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/settings.h"

namespace kit {

WorkAreaSource::WorkAreaSource(int area, bool by_record_number)
    : area_(area), by_record_number_(by_record_number) {}

dbf::WorkArea& WorkAreaSource::area() {
  dbf::WorkArea* a = dbf::workareas().area(area_);
  if (!a) xb::throw_error(xb::EG_NOTABLE, "El área de trabajo " + std::to_string(area_) + " no está en uso");
  return *a;
}

namespace {
// The area's filter asked of the record it stands on (the area is
// selected): its block when it has one (a filter set only as a block has
// no text), else its text.
bool passes_filter(dbf::WorkArea& a) {
  xb::Value v;
  if (a.filter_block()) v = a.eval_here(a.filter_block());
  else if (!a.filter_text().empty()) v = xb::eval(a.filter_text());
  else return true;
  return v.type() != xb::Type::Logical || v.l();
}
}  // namespace

void WorkAreaSource::here(const std::function<void()>& fn) {
  dbf::AreaSelect sel(dbf::workareas(), area_);
  fn();
}

void WorkAreaSource::go_top() {
  here([&] { area().go_top(); });
  count_read();
}

void WorkAreaSource::go_bottom() {
  here([&] { area().go_bottom(); });
  count_read();
}

long WorkAreaSource::skip(long n) {
  long moved = 0;
  here([&] {
    dbf::WorkArea& a = area();
    if (a.eof() && n > 0) return;
    // One row at a time: the count of rows moved is exact and the move
    // stops on the edge row instead of on the phantom record.
    const long step = n > 0 ? 1 : -1;
    while (moved != n) {
      const uint32_t before = a.recno();
      a.skip(step);
      count_read();
      if (step > 0 && a.eof()) {
        a.go_to(before);
        count_read();
        break;
      }
      if (step < 0 && a.bof()) break;  // the area stays on the first row
      moved += step;
    }
  });
  return moved;
}

bool WorkAreaSource::at_end() {
  bool end = true;
  here([&] { end = area().eof(); });
  return end;
}

uint64_t WorkAreaSource::bookmark() {
  uint64_t mark = 0;
  here([&] { mark = area().eof() ? 0 : area().recno(); });
  return mark;
}

bool WorkAreaSource::go_bookmark(uint64_t mark) {
  bool ok = false;
  here([&] {
    dbf::WorkArea& a = area();
    if (mark > 0 && mark <= a.record_count()) {
      a.go_to(static_cast<uint32_t>(mark));
      count_read();
      // A row that left the view (deleted, out of scope) is not a place to
      // stand on.
      ok = !a.eof() && (a.order() == 0 || a.key_no() != 0) &&
           !(a.deleted() && xb::settings().deleted) && passes_filter(a);
    }
    if (!ok) {
      a.go_top();
      count_read();
    }
  });
  return ok;
}

int WorkAreaSource::order() {
  int n = 0;
  here([&] { n = area().order(); });
  return n;
}

uint32_t WorkAreaSource::length() {
  uint32_t n = 0;
  here([&] { n = area().key_count(); });
  return n;
}

uint32_t WorkAreaSource::position() {
  uint32_t n = 0;
  here([&] {
    dbf::WorkArea& a = area();
    n = by_record_number_ ? (a.eof() ? 0 : a.recno()) : a.key_no();
  });
  return n;
}

void WorkAreaSource::go_position(uint32_t position) {
  here([&] {
    dbf::WorkArea& a = area();
    if (by_record_number_ && a.order() != 0) {
      go_bookmark(position);
      return;
    }
    a.go_key_position(position);
    count_read();
  });
}

}  // namespace kit
