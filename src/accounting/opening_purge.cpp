#include "accounting/opening_purge.h"

#include <filesystem>
#include <string>

#include "common/company_table.h"
#include "dbf/workareas.h"
#include "runner/net.h"

namespace accounting {

namespace {

struct Archive {
  const char* var;
  const char* file;
  const char* bags[3][2];  // path public, file
};

const Archive kArchives[] = {
    {"ZQTRACOB", "ZQTRACOB.DBF",
     {{"ZQTRCBX1", "ZQTRCBX1.CDX"}, {"ZQTRCBX2", "ZQTRCBX2.CDX"}, {"ZQTRCBX3", "ZQTRCBX3.CDX"}}},
    {"ZQTRAPAG", "ZQTRAPAG.DBF",
     {{"ZQTRPAX1", "ZQTRPAX1.CDX"}, {"ZQTRPAX2", "ZQTRPAX2.CDX"}, {"ZQTRPAX3", "ZQTRPAX3.CDX"}}},
};

bool begins_inicio(dbf::WorkArea& w, const char* field) {
  return common::field_value(w, field).s().rfind("INICIO", 0) == 0;
}

void purge(const Archive& a) {
  const std::string file = common::company_table(a.var, a.file);
  if (!std::filesystem::exists(dbf::resolve_file(file, ".dbf"))) return;
  dbf::WorkAreas& W = dbf::workareas();
  const int previous = W.selected();
  W.select(0);
  runner::NetUseOptions o;
  o.no_cancel = true;
  if (runner::NETUSE(file, "PURGAINI", o)) {
    dbf::WorkArea& w = *W.current();
    for (const auto& bag : a.bags) {
      const std::string path = dbf::resolve_file(common::company_table(bag[0], bag[1]), ".cdx");
      if (std::filesystem::exists(path)) w.order_list_add(path);
    }
    // The file lock waits until it is had (PROTEGER mode 1 gives up only
    // with no table selected).
    if (runner::PROTEGER(1)) {
      for (uint32_t r = 1; r <= w.record_count(); ++r) {
        w.go_to(r);
        if (!w.deleted() && common::field_value(w, "TIPO").s() == "IN" && begins_inicio(w, "NUMERO") &&
            begins_inicio(w, "REFEREN") && begins_inicio(w, "COMPROBA"))
          w.delete_record();
      }
      w.commit();
      runner::DESPROTEGER();
    }
    W.close(w.number());
  }
  W.select(previous);
}

}  // namespace

void purge_opening_documents() {
  for (const auto& a : kArchives) purge(a);
}

}  // namespace accounting
