// zqgen: writes the program folder from the readable sources in install/.
//
//   zqgen SOURCE_DIR OUTPUT_DIR
//
// Every "<name>.tbl" file becomes the table <name> (see table_source.h);
// every other file is copied unchanged; folders are kept. The output folder
// is made anew each time, so it never holds a file its sources lost. The
// folder "scripts-library" is not copied: its scripts are packed into the
// script library (see script_library.h).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dbf/engine.h"
#include "script_library.h"
#include "table_source.h"
#include "xbase/runtime.h"

namespace fs = std::filesystem;

const char* const kLibrarySources = "scripts-library";

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "uso: zqgen CARPETA_FUENTES CARPETA_PROGRAMA\n");
    return 2;
  }
  xb::init_runtime();
  dbf::init_engine();
  fs::path src = argv[1], out = argv[2];
  try {
    fs::remove_all(out);
    fs::create_directories(out);
    for (auto it = fs::recursive_directory_iterator(src); it != fs::recursive_directory_iterator(); ++it) {
      fs::path rel = fs::relative(it->path(), src);
      if (*rel.begin() == kLibrarySources) {
        if (it->is_directory()) it.disable_recursion_pending();
        continue;
      }
      if (it->is_directory()) {
        fs::create_directories(out / rel);
        continue;
      }
      if (it->path().extension() == ".tbl") {
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        zqgen::TableSource table = zqgen::parse_table_source(text.str(), it->path().string());
        fs::path target = out / rel;
        target.replace_extension();  // drop ".tbl"
        zqgen::write_table(table, target.string());
      } else {
        fs::copy_file(it->path(), out / rel, fs::copy_options::overwrite_existing);
      }
    }
    if (fs::is_directory(src / kLibrarySources))
      zqgen::pack_script_library((src / kLibrarySources).string(), out.string());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zqgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
