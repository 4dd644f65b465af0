#include "dbf/key_guard.h"

#include "xbase/restricted_eval.h"

namespace dbf {

void refuse_unrestricted_tag(const TagInfo& tag, const std::string& bag_path) {
  for (const std::string* text : {&tag.key_expr, &tag.for_expr}) {
    const std::string what = xb::restricted_violation(*text);
    if (what.empty()) continue;
    throw DbfError("La etiqueta " + tag.name + " usa " + what + ", que no se permite en un índice: " + bag_path);
  }
}

void refuse_unrestricted_tags(IndexBag& bag) {
  for (int i = 0; i < bag.tag_count(); ++i) refuse_unrestricted_tag(bag.tag(i)->info(), bag.path());
}

}  // namespace dbf
