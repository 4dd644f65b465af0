// COPY TO and APPEND FROM: records travel between a work area and another
// table file, field by field of the same name (memo text included), over a
// Scope of the source. Deleted records stay behind while SET DELETED is on;
// with it off they travel with their deletion mark.
#pragma once

#include <string>
#include <vector>

#include "dbf/work_area.h"

namespace dbf {

// Creates `path` with the source's structure (only `fields` when given) and
// copies the records of `scope`. Returns how many were copied.
long copy_to(WorkArea& src, const std::string& path, const std::vector<std::string>& fields, const Scope& scope);
// Appends the records of `path` (FOR/WHILE evaluated in the source) to
// `dst`. Returns how many were appended.
long append_from(WorkArea& dst, const std::string& path, const std::vector<std::string>& fields, const Scope& scope);

}  // namespace dbf
