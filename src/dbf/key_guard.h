// The guard between an index bag's texts and the runtime.
//
// A tag's key and FOR texts are stored in the bag, and whoever wrote the
// file chose them: a bag from a restored backup or another installation is
// no more trusted than any other file. The work area evaluates those texts
// for every keyed read and write, so a tag whose texts could do anything
// but compute a value (call FERASE, assign a variable, run a macro) is
// refused before the first evaluation (xbase/restricted_eval.h). Reindexing
// from the table's own definition (the key its opener gives) makes the bag
// anew.
#pragma once

#include <string>

#include "dbf/index_bag.h"

namespace dbf {

// Throws DbfError when the key or FOR text of `tag` is not restricted,
// naming the tag and what it uses: "La etiqueta CODIGO usa FERASE, que no
// se permite en un índice: " and the bag's path.
void refuse_unrestricted_tag(const TagInfo& tag, const std::string& bag_path);

// The same for every tag of `bag`.
void refuse_unrestricted_tags(IndexBag& bag);

}  // namespace dbf
