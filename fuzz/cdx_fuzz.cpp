// libFuzzer target for the index readers: the input is taken as a CDX file
// (and, when it starts like one, as an NTX file), opened, walked, sought,
// counted, checked and written to. Any DbfError is a fine answer; a crash,
// a hang or a sanitizer report is a bug.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "dbf/cdx_check.h"
#include "dbf/index_bag.h"

namespace {

std::string scratch(const char* ext) {
  static std::string dir;
  if (dir.empty()) {
    char tmpl[] = "/tmp/zqfuzz-XXXXXX";
    dir = ::mkdtemp(tmpl);
  }
  return dir + "/input" + ext;
}

void exercise(const std::string& path, bool write) {
  try {
    auto bag = dbf::open_index_bag(path, !write);
    int tags = bag->tag_count();
    for (int i = 0; i < tags && i < 16; ++i) {
      dbf::Tag* t = bag->tag(i);
      int steps = 0;
      for (auto e = t->first(); e && steps < 2000; e = t->after(*e)) ++steps;
      steps = 0;
      for (auto e = t->last(); e && steps < 200; e = t->before(*e)) ++steps;
      t->seek("A");
      t->seek_last("0");
      t->count("", "");
      if (auto e = t->first()) t->position(*e, "", "");
      if (write) {
        t->insert({std::string(static_cast<size_t>(t->info().key_length), 'M'), 77});
        if (auto e = t->first()) t->remove(*e);
      }
    }
    if (write) bag->create_tag({"FUZZ", "X", "", 'C', 4, false, false}, {{"ABCD", 1}, {"ABCE", 2}});
  } catch (const dbf::DbfError&) {
  }
  dbf::check_index_file(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const char* ext : {".cdx", ".ntx"}) {
    std::string path = scratch(ext);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    exercise(path, false);
    exercise(path, true);
  }
  return 0;
}
