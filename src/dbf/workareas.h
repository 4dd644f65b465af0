// WorkAreas: the numbered work areas of the process (1 .. kMaxAreas), their
// aliases, the selected area and the network-error flag.
//
// One instance serves the whole program (workareas()); tests may make their
// own. Area numbers are stable while an area is open; an alias names at
// most one open area (case-insensitive). Not thread safe: everything runs on
// the GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/work_area.h"

namespace dbf {

constexpr int kMaxAreas = 1024;

struct OpenOptions {
  bool new_area = false;  // open in the lowest free area instead of the current one
  bool shared = true;
  bool read_only = false;
};

class WorkAreas {
 public:
  WorkAreas() = default;
  ~WorkAreas();

  // Opens a table (".dbf" is added to a name without extension, and a name
  // that does not exist is looked up regardless of case). Returns the area.
  // Throws DbfError (os_code kSharingViolation when the file is held in a
  // conflicting mode) or xb::XbError for a duplicate alias.
  WorkArea& open(const std::string& path, std::string alias, const OpenOptions& opt);
  // Write the area's buffered change (record and index keys) and close it.
  // A write that fails does not raise: a caller that must hear of it calls
  // WorkArea::flush_record() first. Closing a held area (AreaHold) raises
  // instead, before anything is written or closed; while an exception
  // unwinds, a held area is left open without a word.
  void close(int area);
  void close_all();

  // The routine holding `area` (the latest hold), or nullptr when none does.
  const std::string* holder(int area) const;
  // Raises the runtime error EG_CLOSE for `operation` when `area` (0: any
  // area) is held, naming the table and its holder.
  void refuse_if_held(int area, std::string_view operation) const;

  int selected() const { return current_; }
  // Selects an area by number (0: the lowest free one).
  void select(int area);
  // The area with this alias (or number as text); 0 when none.
  int find_alias(std::string_view alias) const;
  int lowest_free() const;

  WorkArea* area(int n) const;  // nullptr when unused or out of range
  // The area open under `alias`; nullptr when none.
  WorkArea* area_with_alias(std::string_view alias) const { return area(find_alias(alias)); }
  WorkArea* current() const { return area(current_); }
  std::vector<int> used_areas() const;

  bool neterr = false;

 private:
  friend class AreaHold;
  struct Hold {
    uint64_t id;
    int area;
    std::string routine;
  };

  std::vector<std::unique_ptr<WorkArea>> areas_ = std::vector<std::unique_ptr<WorkArea>>(kMaxAreas + 1);
  int current_ = 1;
  std::vector<Hold> holds_;
  uint64_t next_hold_ = 1;
};

// A routine that keeps using an open area across a script or a hook holds
// it for that time: whatever the script does, the area stays open under the
// routine (a close is refused with a runtime error naming the table and the
// routine, and the script's line fails as any other faulty line does), so
// the routine never works on a freed area. Holds nest and may overlap; once
// the last goes the area closes as any other.
class AreaHold {
 public:
  AreaHold(WorkArea& area, std::string routine);
  ~AreaHold();
  AreaHold(const AreaHold&) = delete;
  AreaHold& operator=(const AreaHold&) = delete;

 private:
  WorkAreas& w_;
  uint64_t id_;
};

// The process's work areas.
WorkAreas& workareas();

// Selects an area for a scope and selects back on exit.
class AreaSelect {
 public:
  AreaSelect(WorkAreas& w, int area) : w_(w), prev_(w.selected()) { w_.select(area); }
  ~AreaSelect() { w_.select(prev_); }
  AreaSelect(const AreaSelect&) = delete;
  AreaSelect& operator=(const AreaSelect&) = delete;
 private:
  WorkAreas& w_;
  int prev_;
};

// Resolves a table or index file name: adds `default_ext` when the name has
// no extension, prefixes SET DEFAULT for a relative name, and goes through
// the runtime's path layer (DOS separators, names matched regardless of case).
std::string resolve_file(const std::string& name, const std::string& default_ext);

}  // namespace dbf
