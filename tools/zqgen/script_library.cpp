/*
 * Packs a folder of .zqs scripts into the script library. In sorted path order, each script
 * becomes one ZQFuente.dbf record holding its name, its byte offset and its length, and all texts
 * are concatenated into ZQFuente.dbt. The table must already exist, the bag is rebuilt after the
 * records, and the area is closed on success or failure before the text file is written.
 */
#include "script_library.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "dbf/workareas.h"
#include "table_source.h"
#include "xbase/codepage.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"
#include "xbase/value.h"

namespace zqgen {

namespace fs = std::filesystem;

namespace {

constexpr size_t kNameWidth = 12;


}  // namespace

std::string crlf_lines(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    // Every CR is dropped and every LF becomes CR LF, so "a\r\nb\rc" gives "a\r\nbc". A text with
    // no final LF keeps its last line unterminated.
    if (text[i] == '\r') continue;
    if (text[i] == '\n') {
      out += "\r\n";
      continue;
    }
    out += text[i];
  }
  return out;
}

void pack_script_library(const std::string& scripts_dir, const std::string& out_dir) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(scripts_dir))
    if (e.is_regular_file() && e.path().extension() == ".zqs") files.push_back(e.path());
  std::sort(files.begin(), files.end());

  const fs::path table = fs::path(out_dir) / "ZQFuente.dbf";
  if (!fs::exists(table)) throw SourceError(table.string() + ": falta la tabla (ZQFuente.dbf.tbl)");
  std::error_code ec;
  // The old bag is deleted so order_create builds it fresh; the error_code overload makes a
  // missing file no error.
  fs::remove(fs::path(out_dir) / "ZQFUENTE.CDX", ec);
  dbf::OpenOptions opt;
  opt.new_area = true;
  opt.shared = false;
  dbf::WorkAreas& was = dbf::workareas();
  dbf::WorkArea& wa = was.open(table.string(), "ZQGEN_LIBRARY", opt);
  const int area = wa.number();
  std::string texts;
  try {
    for (const fs::path& f : files) {
      const std::string name = xb::upper_text(f.stem().string());
      if (name.empty() || name.size() > kNameWidth || !xb::is_plain_file_name(name))
        throw SourceError(f.string() + ": nombre de script no permitido (máximo 12 caracteres)");
      std::ifstream in(f, std::ios::binary);
      std::stringstream body;
      body << in.rdbuf();
      const std::string text = xb::utf8_to_cp1252(crlf_lines(body.str()));
      if (!wa.append_blank()) throw SourceError(table.string() + ": no se pudo agregar un registro");
      wa.put(0, xb::Value::str(name));
      // BEGIN is the number of text bytes packed so far, so scripts of 100 and 40 bytes get
      // offsets 0 and 100.
      wa.put(1, xb::Value::num(static_cast<double>(texts.size())));
      wa.put(2, xb::Value::num(static_cast<double>(text.size())));
      wa.commit();
      texts += text;
    }
    wa.order_create((fs::path(out_dir) / "ZQFUENTE.CDX").string(), "NOMBRE", "NOMBRE", "", false);
  } catch (...) {
    was.close(area);
    throw;
  }
  was.close(area);
  std::ofstream(fs::path(out_dir) / "ZQFuente.dbt", std::ios::binary | std::ios::trunc) << texts;
}

}  // namespace zqgen
