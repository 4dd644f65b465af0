// What a save left on disk, as text a test compares: a table's live rows
// field by field, and the number a memory file remembers. Read straight
// from the files, past the work areas, so that nothing the program still
// holds open hides what the disk has.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dbf/dbf_header.h"
#include "dbf/table.h"
#include "xbase/dates.h"
#include "xbase/mem_file.h"
#include "xbase/std_strings.h"

namespace tablerows {

// A table's live rows, each as field name -> value text.
using Rows = std::vector<std::map<std::string, std::string>>;

// The live rows of the table at `path`: numbers with two decimals,
// logicals as T or F, dates as YYYYMMDD, texts without trailing blanks.
inline Rows live_rows(const std::string& path) {
  Rows out;
  auto t = dbf::Table::open(path, true, true);
  std::string image;
  for (uint32_t r = 1; r <= t->refresh_count(); ++r) {
    if (!t->read_record(r, image) || image[0] == '*') continue;
    std::map<std::string, std::string> row;
    for (const auto& f : t->fields()) {
      const xb::Value v = dbf::decode_field(f, image.data(), nullptr);
      char n[40];
      if (v.is_num()) std::snprintf(n, sizeof n, "%.2f", v.n());
      row[f.name] = v.is_num()       ? n
                    : v.is_logical() ? (v.l() ? "T" : "F")
                    : v.is_date()    ? xb::day_to_dtos(v.d())
                                     : xb::rtrim_text(v.s());
    }
    out.push_back(row);
  }
  return out;
}

// The XNUMERO a memory file remembers: "" when there is no file yet, "?"
// when the file holds no such variable.
inline std::string remembered_number(const std::string& mem_file) {
  if (!std::filesystem::exists(mem_file)) return "";
  for (const auto& v : xb::read_mem_file(mem_file))
    if (v.name == "XNUMERO") return v.value.s();
  return "?";
}

}  // namespace tablerows
