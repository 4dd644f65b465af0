#include "common/area_snapshot.h"

#include <exception>

#include "dbf/workareas.h"
#include "xbase/eval.h"

namespace common {

AreaSnapshot::AreaSnapshot() {
  dbf::WorkAreas& all = dbf::workareas();
  selected_ = all.selected();
  for (int n : all.used_areas()) {
    dbf::WorkArea& w = *all.area(n);
    Area a{n, w.alias(), w.eof() ? w.record_count() + 1 : w.recno(), w.order(), {}, w.filter_text(), w.relations()};
    for (int o = 1; o <= w.order_count(); ++o) {
      w.set_order(o);
      a.scopes.push_back({w.scope(0), w.scope(1)});
    }
    w.set_order(a.order);
    areas_.push_back(std::move(a));
  }
}

AreaSnapshot::~AreaSnapshot() {
  try {
    restore();
  } catch (...) {
  }
}

void AreaSnapshot::restore() {
  if (restored_) return;
  restored_ = true;
  dbf::WorkAreas& all = dbf::workareas();
  std::exception_ptr first;
  for (const Area& a : areas_) {
    dbf::WorkArea* w = all.area(a.number);
    if (!w || w->alias() != a.alias) continue;
    try {
      for (int o = 1; o <= w->order_count() && o <= static_cast<int>(a.scopes.size()); ++o) {
        w->set_order(o);
        w->set_scope(0, a.scopes[static_cast<size_t>(o) - 1].top);
        w->set_scope(1, a.scopes[static_cast<size_t>(o) - 1].bottom);
      }
      w->set_order(a.order);
      if (w->filter_text() != a.filter_text) {
        if (a.filter_text.empty()) {
          w->clear_filter();
        } else {
          w->set_filter(xb::compile_block(a.filter_text), a.filter_text);
        }
      }
      w->clear_relations();
      for (const dbf::Relation& r : a.relations) w->add_relation(r.child, r.key, r.text);
      w->go_to(a.recno);
    } catch (...) {
      // A table that cannot be put back must not stop the others.
      if (!first) first = std::current_exception();
    }
  }
  if (selected_ > 0) all.select(selected_);
  if (first) std::rethrow_exception(first);
}

}  // namespace common
