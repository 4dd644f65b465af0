// Fuzz target for what a writer does with files another process left: the
// first byte (modulo 3) chooses what the rest is, beside files written by
// the engine itself:
//   0: the table (.dbf), with its count, keys mark and appended mark, read
//      with the good bag of another table of the same fields;
//   1: the rollback journal of a commit cut short (the bag's counter is
//      odd), which the next lock holder reads to put the old pages back;
//   2: the memo file (.fpt) of a table with a memo field, whose memos are
//      read, added, grown and packed.
// The table is opened shared with its bag, read in order, sought, appended
// to, changed, committed and closed, then opened exclusively and written
// again; the check at the end must not crash. Any engine or runtime error
// is a fine answer; a crash, a hang or a sanitizer report is a bug.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "dbf/cdx_journal.h"
#include "dbf/engine.h"
#include "dbf/os_file.h"
#include "dbf/table.h"
#include "dbf/table_check.h"
#include "dbf/workareas.h"
#include "xbase/error.h"
#include "xbase/runtime.h"
#include "engine_faults.h"

namespace fs = std::filesystem;

namespace {

struct Base {
  std::string dir, dbf, cdx, jnl, memo_dbf, fpt;
  // The good files, and those of a commit killed after its journal.
  std::string good_dbf, good_cdx, cut_dbf, cut_cdx, good_memo_dbf;
};

std::string slurp(const std::string& path) {
  std::string out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char b[65536];
    for (size_t n; (n = std::fread(b, 1, sizeof b, f)) > 0;) out.append(b, n);
    std::fclose(f);
  }
  return out;
}

void spill(const std::string& path, const void* data, size_t size) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

// The table opened shared or exclusively, ordered by its bag's first tag
// when it has one.
dbf::WorkArea& open_area(const std::string& table, const std::string& bag, bool shared) {
  dbf::OpenOptions opt;
  opt.new_area = true;
  opt.shared = shared;
  dbf::WorkArea& a = dbf::workareas().open(table, "", opt);
  if (!bag.empty()) {
    a.order_list_add(bag);
    a.set_order(1);
  }
  return a;
}

void append_row(dbf::WorkArea& a, int i) {
  char code[16];
  std::snprintf(code, sizeof code, "C%05d", i);
  // A damaged table may have lost or renamed the fields.
  const int codigo = a.field_index("CODIGO"), monto = a.field_index("MONTO");
  if (!a.append_blank()) return;
  if (codigo >= 0) a.put(codigo, xb::Value::str(code));
  if (monto >= 0) a.put(monto, xb::Value::num(i % 17, 10, 0));
}

const Base& base() {
  static Base b = [] {
    xb::init_runtime();
    dbf::init_engine();
    Base b;
    char tmpl[] = "/tmp/zq-area-fuzz-XXXXXX";
    b.dir = ::mkdtemp(tmpl);
    // Key texts from a damaged file are compiled and run relative to here.
    fs::current_path(b.dir);
    b.dbf = b.dir + "/mov.dbf";
    b.cdx = b.dir + "/mov.cdx";
    b.jnl = dbf::cdx::journal_path(b.cdx);
    dbf::Table::create(b.dbf, {{"CODIGO", 'C', 8, 0, 0}, {"MONTO", 'N', 10, 0, 0}});
    {
      dbf::OpenOptions opt;
      opt.shared = false;
      dbf::WorkArea& a = dbf::workareas().open(b.dbf, "", opt);
      a.order_create(b.cdx, "CODIGO", "CODIGO", "", false);
      a.order_create(b.cdx, "MONTO", "MONTO", "!DELETED()", false);
      for (int i = 1; i <= 60; ++i) append_row(a, i);
      dbf::workareas().close_all();
    }
    b.memo_dbf = b.dir + "/nota.dbf";
    b.fpt = b.dir + "/nota.fpt";
    dbf::Table::create(b.memo_dbf, {{"CODIGO", 'C', 8, 0, 0}, {"NOTA", 'M', 10, 0, 0}});
    {
      dbf::OpenOptions opt;
      opt.shared = false;
      dbf::WorkArea& a = dbf::workareas().open(b.memo_dbf, "", opt);
      for (int i = 1; i <= 12; ++i) {
        a.append_blank();
        a.put(0, xb::Value::str("N" + std::to_string(i)));
        a.put(1, xb::Value::str(std::string(static_cast<size_t>(i * 50), static_cast<char>('a' + i))));
      }
      dbf::workareas().close_all();
    }
    b.good_memo_dbf = slurp(b.memo_dbf);
    b.good_dbf = slurp(b.dbf);
    b.good_cdx = slurp(b.cdx);
    // A shared writer killed at the first write of its bag's pages after
    // the journal: the counter is left odd and the journal is whole.
    if (pid_t pid = ::fork(); pid == 0) {
      dbf::WorkArea& a = open_area(b.dbf, b.cdx, true);
      int bag_writes = 0;
      engine_faults().write_fault = [&](const std::string& path, uint64_t off, size_t) {
        if (path == b.cdx && off >= 512 && ++bag_writes == 1) ::raise(SIGKILL);
        return 0;
      };
      for (int i = 100; i < 130; ++i) append_row(a, i);
      a.commit();
      ::_exit(0);
    } else {
      int st = 0;
      ::waitpid(pid, &st, 0);
    }
    b.cut_dbf = slurp(b.dbf);
    b.cut_cdx = slurp(b.cdx);
    if (const char* seed = std::getenv("ZQ_AREA_FUZZ_SEED")) {
      // The seed inputs for the corpus: the good table, the journal and
      // the memo file.
      std::string t = std::string(1, '\0') + b.good_dbf, j = std::string(1, '\1') + slurp(b.jnl),
                  m = std::string(1, '\2') + slurp(b.fpt);
      spill(std::string(seed) + "/table", t.data(), t.size());
      spill(std::string(seed) + "/journal", j.data(), j.size());
      spill(std::string(seed) + "/memo", m.data(), m.size());
    }
    return b;
  }();
  return b;
}

// A writer's round on the table, shared and then exclusive (with a PACK),
// then the check. Errors are fine answers.
void round_trip(const std::string& table, const std::string& bag, void (*changes)(dbf::WorkArea&, bool shared)) {
  for (bool shared : {true, false}) {
    try {
      dbf::WorkArea& a = open_area(table, bag, shared);
      changes(a, shared);
      a.commit();
      if (!shared) a.pack();
    } catch (const dbf::DbfError&) {
    } catch (const xb::XbError&) {
    }
    dbf::workareas().close_all();
  }
  try {
    dbf::check_table(table, bag.empty() ? std::vector<std::string>{} : std::vector<std::string>{bag});
  } catch (const dbf::DbfError&) {
  }
}

void keyed_changes(dbf::WorkArea& a, bool shared) {
  int steps = 0;
  for (a.go_top(); !a.eof() && steps < 300; a.skip(1)) ++steps;
  a.seek(xb::Value::str("C00007"), false);
  a.set_order(2);
  a.go_bottom();
  append_row(a, shared ? 500 : 600);
  a.go_to(3);
  if (const int monto = a.field_index("MONTO"); monto >= 0 && !a.eof() && (!shared || a.lock_record(0)))
    a.put(monto, xb::Value::num(999, 10, 0));
}

void memo_changes(dbf::WorkArea& a, bool shared) {
  for (a.go_top(); !a.eof(); a.skip(1)) a.get(1);
  a.append_blank();
  a.put(1, xb::Value::str(std::string(700, 'z')));
  a.go_to(3);
  if (!a.eof() && (!shared || a.lock_record(0))) a.put(1, xb::Value::str(std::string(1500, 'y')));
  a.go_to(2);
  if (!a.eof() && (!shared || a.lock_record(0))) a.delete_record();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Base& b = base();
  if (size == 0) return 0;
  const int mode = data[0] % 3;
  if (mode == 2) {
    spill(b.memo_dbf, b.good_memo_dbf.data(), b.good_memo_dbf.size());
    spill(b.fpt, data + 1, size - 1);
    round_trip(b.memo_dbf, "", memo_changes);
    return 0;
  }
  std::error_code ec;
  fs::remove(b.jnl, ec);
  if (mode == 1) {
    spill(b.dbf, b.cut_dbf.data(), b.cut_dbf.size());
    spill(b.cdx, b.cut_cdx.data(), b.cut_cdx.size());
    spill(b.jnl, data + 1, size - 1);
  } else {
    spill(b.dbf, data + 1, size - 1);
    spill(b.cdx, b.good_cdx.data(), b.good_cdx.size());
  }
  round_trip(b.dbf, b.cdx, keyed_changes);
  return 0;
}
