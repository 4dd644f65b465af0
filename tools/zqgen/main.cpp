// zqgen: writes the program folder from the readable sources in install/.
//
//   zqgen SOURCE_DIR OUTPUT_DIR
//
// Every "<name>.tbl" file becomes the table <name> (see table_source.h);
// every "<name>.vars" file becomes the memory-variable file <name> (see
// mem_source.h); every "<template>.schema" file describes a table template (see
// schema_source.h: templates, the dictionary ZQorg.ini, the sample
// company's tables); every other file is copied unchanged; folders are
// kept. The output folder is made anew each time, so it never holds a file
// its sources lost. The folder "scripts-library" is not copied: its scripts
// are packed into the script library (see script_library.h).
#include <cctype>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dbf/engine.h"
#include "mem_source.h"
#include "schema_source.h"
#include "script_library.h"
#include "table_source.h"
#include "xbase/runtime.h"

namespace fs = std::filesystem;

const char* const kLibrarySources = "scripts-library";

// Scripts of the program folder: "<name>.ZQ", whatever the case.
bool is_script_file(const fs::path& p) {
  std::string ext = p.extension().string();
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext == ".ZQ";
}

// The program finds its files without regard to case, so two sources whose
// names differ only in case would be one file to it: refused, naming both.
void refuse_case_twins(const fs::path& src) {
  std::map<std::string, fs::path> seen;
  for (auto it = fs::recursive_directory_iterator(src); it != fs::recursive_directory_iterator(); ++it) {
    std::string key = fs::relative(it->path(), src).string();
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto [at, fresh] = seen.emplace(key, it->path());
    if (!fresh)
      throw std::runtime_error(at->second.string() + " y " + it->path().string() +
                               " tienen el mismo nombre para el programa, que no distingue entre letras en caja alta y baja");
  }
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "uso: zqgen CARPETA_FUENTES CARPETA_PROGRAMA\n");
    return 2;
  }
  xb::init_runtime();
  dbf::init_engine();
  fs::path src = argv[1], out = argv[2];
  try {
    refuse_case_twins(src);
    fs::remove_all(out);
    fs::create_directories(out);
    std::vector<zqgen::SchemaSource> schemas;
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
      if (it->path().extension() == ".schema") {
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        schemas.push_back(zqgen::parse_schema_source(text.str(), it->path().string()));
      } else if (it->path().extension() == ".tbl") {
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        zqgen::TableSource table = zqgen::parse_table_source(text.str(), it->path().string());
        fs::path target = out / rel;
        target.replace_extension();  // drop ".tbl"
        zqgen::write_table(table, target.string());
      } else if (it->path().extension() == ".vars") {
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        fs::path target = out / rel;
        target.replace_extension();  // drop ".vars"
        xb::write_mem_file(target.string(), zqgen::parse_mem_source(text.str(), it->path().string()));
      } else if (is_script_file(it->path())) {
        // The program splits its scripts on CR LF: whatever the checkout did
        // to their line ends, they leave here with CR LF.
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::ofstream(out / rel, std::ios::binary) << zqgen::crlf_lines(text.str());
      } else {
        fs::copy_file(it->path(), out / rel, fs::copy_options::overwrite_existing);
      }
    }
    zqgen::write_schemas(schemas, out.string());
    std::error_code ec;
    fs::remove(out / "schema", ec);  // only when the schemas were all it held
    if (fs::is_directory(src / kLibrarySources))
      zqgen::pack_script_library((src / kLibrarySources).string(), out.string());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zqgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
