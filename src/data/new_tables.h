// Files written whole under a work name beside their final name and
// renamed into place, so that a kill or a full disk leaves under the final
// name either the old file or the new one, never a part of either: a new
// period's tables, a period file an inventory run rebuilds.
//
// A work name is the final name with ".~" + the process id + "." before
// it; what a killed writer left under one is removed by the next writer of
// that file, which holds the file (or its guard) meanwhile.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace data {

// The name a new `path` is written under, beside it.
std::string work_name(const std::string& path);

// Removes the work files that writers of `path` killed before left; the
// caller holds what keeps another writer of `path` out.
void remove_leftover_work_files(const std::string& path);

// Renames `work` over `final_name` and syncs the folder; throws
// dbf::DbfError when the system refuses (the work file is then removed).
void rename_into_place(const std::string& work, const std::string& final_name);

// Tables written under work names, put in place together in the order
// added (the one whose presence says the set is there last); those not put
// in place (after a failure) are removed.
class NewTables {
 public:
  NewTables() = default;
  ~NewTables();
  NewTables(const NewTables&) = delete;
  NewTables& operator=(const NewTables&) = delete;
  void add(std::string work, std::string final_name) { tables_.emplace_back(std::move(work), std::move(final_name)); }
  void put_in_place();

 private:
  std::vector<std::pair<std::string, std::string>> tables_;
};

}  // namespace data
