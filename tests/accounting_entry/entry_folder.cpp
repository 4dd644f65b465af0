#include "accounting_entry/entry_folder.h"
#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "accounting/journal_line.h"
#include "accounting/voucher_buffer.h"
#include "common/record_image.h"
#include "common/variables.h"
#include "dbf/os_file.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "power_cut.h"
#include "runner/dbuse.h"
#include "xbase/dates.h"
#include "xbase/error.h"
#include "xbase/memvars.h"
#include "engine_faults.h"

namespace entrytest {

using xb::Value;

void add_counters() {
  dbf::Table::create("EMP/ZQDOCUM.DBF", {{"TEXTO", 'C', 45, 0, 0}, {"NUM_INI", 'C', 8, 0, 0}, {"USO_POS", 'L', 1, 0, 0}});
  dbf::WorkAreas& w = dbf::workareas();
  w.select(0);
  dbf::WorkArea& a = w.open("EMP/ZQDOCUM.DBF", "COUNTERS", {true, false, false});
  for (int i = 1; i <= 22; ++i) {
    EXPECT_TRUE(a.append_blank());
    a.put(a.field_index("TEXTO"), Value::str("CONTADOR " + std::to_string(i)));
    a.put(a.field_index("NUM_INI"), Value::str("00000001"));
    a.commit();
  }
  a.unlock_all();
  w.close(a.number());
}

void open_entry() {
  dbf::workareas().close_all();
  runner::DbUseArgs a;
  a.file = accounting::pending_journal_path();
  a.alias = accounting::kPendingAlias;
  a.bags = Value::array({Value::str(accounting::pending_index_path())});
  a.keys = Value::array({Value::str(accounting::kPendingKey)});
  a.structure = accounting::journal_structure();
  dbf::workareas().select(0);
  EXPECT_TRUE(runner::DBUSE(a));
  common::assign_or_publish("_ME", Value());
  common::INIC_VAR();
  accounting::open_buffer();
}

void close_entry() {
  accounting::close_buffer();
  dbf::workareas().close_all();
}

void type_voucher(const std::string& type, const std::vector<TypedLine>& lines) {
  common::assign_or_publish("MTIPO_COMP", Value::str(type));
  common::assign_or_publish("MCOMPROBA", Value::str("00000000"));
  common::assign_or_publish("MFECHA_COM", Value::date(xb::ymd_to_day(2026, 1, 15)));
  for (const auto& l : lines) {
    common::assign_or_publish("MCODIGO", Value::str(l.code));
    common::assign_or_publish("MCTA_DIR", Value::str(l.party));
    common::assign_or_publish("MMONTO", Value::num(l.amount, 18, 2));
    accounting::GRABAITEMCON();
    accounting::PUTSLDCONTRP();
  }
}

int save_as_second_terminal(const std::string& folder) {
  ledgertest::LedgerFolder::enter(folder);
  open_entry();
  type_voucher("NT", {{"1.1.05.05", "00012", 50}, {"1.1.10.05", "00012", -50}});
  accounting::VoucherState st;
  const bool saved = accounting::GRABAASIENTO(st);
  close_entry();
  return saved ? 0 : 1;
}

void add_pending_voucher(ledgertest::LedgerFolder& f) {
  for (double a : {100.0, -100.0}) {
    ledgertest::Line l;
    l.code = a > 0 ? "1.1.05.05" : "4.1.35.05";
    l.comproba = "00000009";
    l.amount = a;
    f.add_line(l);
  }
}

int save_killed_at_write(const std::string& folder, int kill_at, const std::string& how) {
  ledgertest::LedgerFolder::enter(folder);
  open_entry();
  accounting::VoucherState st;
  if (how == "delete") {
    int writes = 0;
    engine_faults().write_fault = [&writes, kill_at](const std::string&, uint64_t, size_t) {
      if (++writes == kill_at) ::raise(SIGKILL);
      return 0;
    };
    const bool deleted = accounting::delete_pending_voucher("NT00000009");
    engine_faults().write_fault = nullptr;
    close_entry();
    if (kill_at == 0) std::ofstream(folder + "/writes") << writes;
    return deleted ? 0 : 1;
  }
  if (how == "change") {
    st.is_new = false;
    st.modifying = true;
    st.old_key = "NT00000009";
    accounting::load_voucher(st.old_key);
    type_voucher("NT", {{"1.1.10.05", "00012", 25}, {"4.1.35.05", "00012", -25}});
    common::assign_or_publish("MCOMPROBA", Value::str("00000009"));
  } else {
    type_voucher("NT", {{"1.1.05.05", "00012", 1000}, {"4.1.35.05", "00012", -1000}});
  }
  int writes = 0;
  engine_faults().write_fault = [&writes, kill_at](const std::string&, uint64_t, size_t) {
    if (++writes == kill_at) ::raise(SIGKILL);
    return 0;
  };
  const bool saved = accounting::GRABAASIENTO(st);
  engine_faults().write_fault = nullptr;
  close_entry();
  if (kill_at == 0) std::ofstream(folder + "/writes") << writes;
  return saved ? 0 : 1;
}

int save_then_power_cut(const std::string& folder, const std::string& how) {
  ledgertest::LedgerFolder::enter(folder);
  // What the save tells goes to the error handler or a message box; both
  // are answered here, as a user would, so the save goes on.
  xb::set_error_handler([](xb::Error&) { return xb::ErrorAction::Default; });
  kit::set_unattended_handler([](const std::string&) {});
  open_entry();
  type_voucher("NT", {{"1.1.05.05", "00012", 1000}, {"4.1.35.05", "00012", -1000}});
  auto is_table = [](const std::string& path, const char* name) {
    return std::filesystem::path(path).filename() == name;
  };
  int counter_syncs = 0;
  PowerCut power([&](const std::string& path) { return is_table(path, "ZQDOCUM.DBF") || is_table(path, "ZQPDTCON.DBF"); },
                 [&](const std::string& path) {
                   if (!is_table(path, "ZQDOCUM.DBF")) return 0;
                   return ++counter_syncs == 1 && how == "counter-sync-fails" ? EIO : 0;
                 });
  accounting::VoucherState st;
  const bool saved = accounting::GRABAASIENTO(st);
  std::ofstream(folder + "/told") << (saved ? "1" : "0") << std::flush;
  power.cut();
  ::raise(SIGKILL);
  return 1;
}

}  // namespace entrytest
