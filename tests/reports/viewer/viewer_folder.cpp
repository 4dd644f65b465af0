#include "viewer_folder.h"

#include "xbase/std_strings.h"

namespace viewertest {

void ViewerTest::load_codes() {
  dbf::OpenOptions o;
  o.new_area = true;
  o.read_only = true;
  dbf::WorkArea& a = dbf::workareas().open(path_ + "/CODCHAR.DBF", "CODCHAR", o);
  std::vector<xb::Value> rows;
  for (a.go_top(); !a.eof(); a.skip(1))
    rows.push_back(xb::Value::array({a.get(a.field_index("CODCHAR")), a.get(a.field_index("TYPE"))}));
  dbf::workareas().close(a.number());
  xb::declare_public("ACODIGOS", xb::Value::array(std::move(rows)), true);
}

}  // namespace viewertest
