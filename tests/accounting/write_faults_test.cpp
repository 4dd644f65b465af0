// A full disk at each write of a business operation in turn: the user is
// told (the error handler, or the operation's own message), the books stay
// sound, and with the disk back the same operation goes through once.
//
// Each row is one operation on a small company: how its books start, how it
// is run (from a script line, as a menu option runs it, so that an error
// reaches the error handler), what must hold after a failed run and what
// after the run that goes through. A new operation is one more row.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "accounting/ledger_checker.h"
#include "accounting/ledger_folder.h"
#include "dbf/os_file.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/memvars.h"

namespace {

using ledgertest::LedgerFolder;
using ledgertest::Line;
using xb::Value;

std::string joined(const std::vector<std::string>& v) {
  std::string t;
  for (const auto& s : v) t += s + "\n";
  return t;
}

std::vector<std::string> ledger_faults() { return ledgertest::check_ledger("EMP/", {}); }

// The text field `field` of record `r`, trimmed of trailing blanks.
std::string text_at(const std::string& file, uint32_t r, const char* field) {
  auto t = dbf::Table::open(file, true, true);
  std::string image;
  if (r > t->record_count() || !t->read_record(r, image)) return "<sin registro>";
  const auto& f = t->fields().at(static_cast<size_t>(t->header().field_index(field)));
  std::string v = dbf::decode_field(f, image.data(), nullptr).s();
  while (!v.empty() && v.back() == ' ') v.pop_back();
  return v;
}

struct FaultRow {
  const char* name;
  std::function<void(LedgerFolder&)> setup;
  std::function<void(LedgerFolder&)> run;
  // After a run one of whose writes failed: empty when the books are sound.
  std::function<std::string(LedgerFolder&)> after_fault;
  // After the run that went through.
  std::function<void(LedgerFolder&)> after_success;
};

// One voucher on two accounts of one level each.
void one_voucher(LedgerFolder& f) {
  f.add_account("11");
  f.add_account("41");
  Line debit, credit;
  debit.code = "11";
  debit.amount = 100;
  credit.code = "41";
  credit.amount = -100;
  f.add_voucher({debit, credit});
}

void post_by_script(LedgerFolder&) { LedgerFolder::post_here(1, {}, "CON", false, true); }

std::string posting_after_fault(LedgerFolder& f) {
  // Half done, the run's intent record is there for the next run to finish.
  if (std::filesystem::exists("EMP/ZQPDTCON.PST")) return {};
  const auto faults = ledger_faults();
  if (!faults.empty()) return joined(faults);
  const size_t pending = f.live_records("EMP/ZQPDTCON.DBF");
  const size_t posted = std::filesystem::exists("EMP/ZQTRACON.01") ? f.live_records("EMP/ZQTRACON.01") : 0;
  if (pending + posted != 2) return "líneas: " + std::to_string(pending) + " pendientes, " + std::to_string(posted) + " archivadas";
  return {};
}

void posting_after_success(LedgerFolder& f) {
  EXPECT_FALSE(std::filesystem::exists("EMP/ZQPDTCON.PST"));
  EXPECT_EQ(f.live_records("EMP/ZQPDTCON.DBF"), 0u);
  EXPECT_EQ(f.live_records("EMP/ZQTRACON.01"), 2u);
  EXPECT_EQ(f.debits("11"), 10000);
  EXPECT_EQ(f.credits("41"), 10000);
  const auto faults = ledger_faults();
  EXPECT_TRUE(faults.empty()) << joined(faults);
}

// AREG appends one pending line from a value list (by type order) to the
// table its caller opened (and closes: the close is not AREG's write).
void areg_line(LedgerFolder&) {
  dbf::workareas().close_all();
  dbf::workareas().select(0);
  dbf::workareas().open("EMP/ZQPDTCON.DBF", "PENDIENTE", {true, true, false});
  xb::eval(
      "AREG({\"11\", \"NT\", \"00000009\", STOD(\"20260115\"), \"\", \"\", \"\", \"PRUEBA\", 5.00, "
      "STOD(\"\"), \" \", \"\", \"CON\"})");
}

std::string areg_after_fault(LedgerFolder& f) {
  const auto codes = f.codes_in("EMP/ZQPDTCON.DBF", "COMPROBA");
  return codes.empty() ? std::string() : "quedó una línea viva: " + joined(codes);
}

void areg_after_success(LedgerFolder& f) {
  EXPECT_EQ(f.codes_in("EMP/ZQPDTCON.DBF", "COMPROBA"), std::vector<std::string>{"00000009"});
  EXPECT_EQ(f.codes_in("EMP/ZQPDTCON.DBF", "DETALLE"), std::vector<std::string>{"PRUEBA"});
}

// The counters table: record 20 (accounting notes) gives 00000007 next.
void counters(LedgerFolder&) {
  dbf::Table::create("EMP/ZQDOCUM.DBF", {{"TEXTO", 'C', 45, 0, 0}, {"NUM_INI", 'C', 8, 0, 0}, {"USO_POS", 'L', 1, 0, 0}});
  dbf::workareas().select(0);
  dbf::WorkArea& w = dbf::workareas().open("EMP/ZQDOCUM.DBF", "CONTADORES", {true, false, false});
  for (uint32_t r = 1; r <= 22; ++r) {
    ASSERT_TRUE(w.append_blank());
    w.put(w.field_index("NUM_INI"), Value::str(r == 20 ? "00000007" : "00000001"));
  }
  w.commit();
  dbf::workareas().close(w.number());
}

void take_number(LedgerFolder&) {
  xb::declare_public("XNUMERO", Value::str(""), true);
  xb::declare_public("XTIPO", Value::str("NT"), true);
  xb::declare_public("MODIFICA", Value::logical(false), true);
  xb::eval("ACTUALDOC(20)");
}

std::string counter_after_fault(LedgerFolder&) {
  const std::string next = text_at("EMP/ZQDOCUM.DBF", 20, "NUM_INI");
  const std::string taken = xb::get_var("XNUMERO").s();
  if (next == "00000007" && taken.empty()) return {};
  return "consecutivo " + next + ", número tomado \"" + taken + "\"";
}

void counter_after_success(LedgerFolder&) {
  EXPECT_EQ(text_at("EMP/ZQDOCUM.DBF", 20, "NUM_INI"), "00000008");
  EXPECT_EQ(xb::get_var("XNUMERO").s(), "00000007");
}

const std::vector<FaultRow>& rows() {
  static const std::vector<FaultRow> r = {
      {"contabilización", one_voucher, post_by_script, posting_after_fault, posting_after_success},
      {"AREG", [](LedgerFolder&) {}, areg_line, areg_after_fault, areg_after_success},
      {"avance del consecutivo", counters, take_number, counter_after_fault, counter_after_success},
  };
  return r;
}

TEST(WriteFaults, EachFailedWriteIsToldAndTheSameOperationThenGoesThrough) {
  for (const FaultRow& row : rows()) {
    // The n-th write of the run fails; past the run's last write, done.
    for (int n = 1; n < 400; ++n) {
      SCOPED_TRACE(std::string(row.name) + ", escritura " + std::to_string(n));
      LedgerFolder f;
      row.setup(f);
      std::vector<std::string> errors;
      auto previous = xb::set_error_handler([&errors](xb::Error& e) {
        errors.push_back(e.description);
        return xb::ErrorAction::Default;
      });
      int writes = 0;
      std::string failed;
      dbf::write_fault_hook = [&](const std::string& path, uint64_t offset, size_t len) {
        // The date of the last change a table's close writes in its header
        // is the close's, which cannot report; the operation's writes are
        // all the others.
        if (offset == 1 && len == 3) return 0;
        if (++writes != n) return 0;
        failed = path;
        return ENOSPC;
      };
      row.run(f);
      dbf::write_fault_hook = nullptr;
      // What the operation left open is closed by its caller, not by it.
      dbf::workareas().close_all();
      const bool reached = writes >= n;
      if (reached) {
        SCOPED_TRACE("falló " + failed);
        EXPECT_FALSE(errors.empty() && f.messages().empty()) << "nothing was said";
        EXPECT_EQ(row.after_fault(f), "") << joined(errors) << joined(f.messages());
        errors.clear();
        row.run(f);
        dbf::workareas().close_all();
      }
      xb::set_error_handler(previous);
      EXPECT_TRUE(errors.empty()) << joined(errors);
      row.after_success(f);
      if (!reached || ::testing::Test::HasFailure()) break;
    }
  }
}

}  // namespace
