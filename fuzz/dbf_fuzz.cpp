// Fuzz target for the DBF and memo readers: the first byte chooses what the
// rest is (a DBF file, an FPT memo file or a DBT memo file); the file is
// opened and read whole. Any DbfError is a correct answer; a crash, a hang
// or a sanitizer report is a bug.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "dbf/memo_file.h"
#include "dbf/table.h"
#include "xbase/error.h"

namespace {

std::string scratch(const char* ext) {
  static std::string base = "/tmp/zq-fuzz-" + std::to_string(::getpid());
  return base + ext;
}

void write_file(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

void read_table(const uint8_t* data, size_t size) {
  std::string p = scratch(".dbf");
  write_file(p, data, size);
  // A memo file beside it, so headers that ask for one get one.
  write_file(scratch(".fpt"), data, size);
  auto t = dbf::Table::open(p, true, true);
  std::string rec;
  uint32_t n = std::min<uint32_t>(t->record_count(), 1000);
  for (uint32_t r = 1; r <= n; ++r) {
    if (!t->read_record(r, rec)) break;
    for (auto& f : t->fields()) {
      try {
        dbf::decode_field(f, rec.data(), t->memo());
      } catch (const dbf::DbfError&) {
      }
    }
  }
}

void read_memo(bool fpt, const uint8_t* data, size_t size) {
  std::string p = scratch(fpt ? ".fpt" : ".dbt");
  write_file(p, data, size);
  dbf::OsFile f;
  if (!f.open(p, true)) return;
  auto m = fpt ? dbf::open_fpt(std::move(f)) : dbf::open_dbt(std::move(f));
  for (uint32_t b = 0; b < 64; ++b) {
    try {
      m->read(b);
      m->check(b);
    } catch (const dbf::DbfError&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  try {
    switch (data[0] % 3) {
      case 0: read_table(data + 1, size - 1); break;
      case 1: read_memo(true, data + 1, size - 1); break;
      default: read_memo(false, data + 1, size - 1); break;
    }
  } catch (const dbf::DbfError&) {
  } catch (const xb::XbError&) {
  }
  return 0;
}
