// The standard open of the business areas and the index builders.
//
// DBUSE opens a table shared in a new area through the retry layer
// (net.h), creating the table from a structure when it is missing and each
// missing index bag from its key; with a mode it first reopens the table
// exclusively to pack it (mode 0) or empty it (any other mode), and always
// ends with the table open shared (unless told otherwise) with its bags.
// Every index this layer builds covers only records not marked deleted.
//
// DBUSE takes its arguments as privates (CFILE, CALIAS, ABAGS, LQUICK,
// AKEYS, ASTRUCT, NMODE, NCLOSE, LSHARED, LNOCANCEL), so everything it calls
// (index keys, scripts run by the error handler) sees them.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "xbase/value.h"

namespace dbf {
class WorkArea;
}

namespace runner {

struct DbUseArgs {
  std::string file;
  std::string alias;
  xb::Value bags;       // an array of bag names, or one name (text)
  bool quick = false;   // open and add the bags, nothing more
  xb::Value keys;       // key texts in the bags' order, or one key text
  xb::Value structure;  // rows {name, type, width, decimals} for a missing table
  std::optional<int> mode;  // 0 pack, other: zap, on an exclusive pass
  bool close = false;       // close the table at the end
  std::optional<bool> shared;
  bool no_cancel = false;
};

// True when the table is open (or was processed and closed as asked);
// false after a cancel (NETER is then true) or a failed open.
[[nodiscard]] bool DBUSE(const DbUseArgs& a);

// Open `file` exclusively in the current area as EL_FILE, build the order
// for non-deleted records, close it, reselect the previous area. Nothing is
// built when the open fails. Return 0.
int INDEXAU(const std::string& file, const std::string& bag, const std::string& key, bool unique = false);
int INDEXAT(const std::string& file, const std::string& bag, const std::string& key, const std::string& tag,
            bool unique = false);

// Asked before DBUSE packs a table it holds exclusively (mode 0), with the
// table's area selected: false leaves the table as it is (the open goes on).
// A business layer whose records name a table's lines by record number
// registers one, so that no pack renumbers them while they are needed.
using PackGuard = std::function<bool(dbf::WorkArea& table)>;
void add_pack_guard(PackGuard guard);
// Whether every guard lets `table` be packed.
bool pack_allowed(dbf::WorkArea& table);

void register_dbuse_functions();

}  // namespace runner
