// Helpers shared by the index tests: a scratch folder removed at the end,
// and the check that a tag holds what a model says.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dbf/cdx_check.h"
#include "dbf/index_bag.h"

namespace cdx_test {

class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zqcdx-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A failure for every way the tag differs from `want`, and when a walk
// from the last entry back does not meet the records of a walk from the
// first in reverse: a broken left link shows only that way.
inline void expect_tag_holds(dbf::Tag& t, const std::vector<dbf::Entry>& want, const std::string& name = "") {
  for (auto& d : dbf::compare_tag_contents(t, want)) ADD_FAILURE() << name << (name.empty() ? "" : ": ") << d;
  std::vector<uint32_t> fwd, back;
  for (auto e = t.first(); e; e = t.after(*e)) fwd.push_back(e->recno);
  for (auto e = t.last(); e; e = t.before(*e)) back.push_back(e->recno);
  std::reverse(back.begin(), back.end());
  EXPECT_EQ(back, fwd) << name;
}

}  // namespace cdx_test
