// The sales document loop on the sample company: the unposted-work guards by
// company kind, a stale CONFORME, the question after a save, and the printed
// mark that follows what the print script says. The dialog is stood in for
// by a function that does what a user's pass would leave behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/company_folder.h"
#include "common/container_members.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "engine_faults.h"
#include "kit/scripted_user.h"
#include "runner/tpublic.h"
#include "common/company_table.h"
#include "counters/doc_counters.h"
#include "sales/document_save_record.h"
#include "runner/keyed_store.h"
#include "sales/option_loop.h"
#include "sales/sales_loop.h"
#include "sales/sales_options.h"
#include "sales/work_files.h"
#include "told_failures.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

using Row = salestest::PendingRow;

// Fixture that runs the sales document loop on the sample company's folder; the messages it checks
// are the ones collected by its base during the run.
class DocumentLoop : public salestest::OptionLoopTest {
 protected:
  // The filter given here is what FILTRO holds while the option runs: the invoice-option test
  // expects "GES" followed by exactly this text.
  DocumentLoop() : OptionLoopTest("TIPO=UPPER(TIPO)", {"ZQPDINX1.CDX", "ZQPDGIX1.CDX", "ZQPDFAX1.CDX"}) {}

  // A company script of the sample folder, which wins over the library's.
  void company_script(const std::string& name, const std::string& text) {
    // Binary mode keeps the script's "\r\n" line ends as written, and the temporary stream is
    // closed, and so flushed, before the loop reads the file.
    std::ofstream(folder.file("PRUEBA/" + name), std::ios::binary) << text;
  }

  // Scans the pending headers table record by record and returns LIMPRE of the first live header
  // with this TIPO and NUMERO; if there is none, the test fails and false is returned.
  bool printed_mark(const std::string& kind, const std::string& number) {
    auto t = dbf::Table::open(folder.file("PRUEBA/ZQPDTFAC.DBF"), true, true);
    std::string image;
    for (uint32_t r = 1; r <= t->refresh_count(); ++r) {
      // Records that cannot be read, or whose first byte is '*' (the dBASE deleted flag), are
      // skipped.
      if (!t->read_record(r, image) || image[0] == '*') continue;
      auto f = [&](const char* name) {
        return dbf::decode_field(t->fields()[static_cast<size_t>(t->header().field_index(name))], image.data(),
                                 nullptr);
      };
      // NUMERO is right-trimmed before comparing because the stored field is padded; TIPO is
      // compared as stored.
      if (f("TIPO").s() == kind && xb::rtrim_text(f("NUMERO").s()) == number) return f("LIMPRE").l();
    }
    ADD_FAILURE() << "no header " << kind << " " << number;
    return false;
  }

  // Runs the loop; `pass` stands in for the dialog and gets the pass
  // number (from 1). Returns how many passes ran.
  int run_loop(const std::function<bool(int)>& pass) {
    int passes = 0;
    // The counter is raised before each call, so `pass` sees 1, 2, 3… and `passes` ends as the
    // number of dialog passes. "GES42" is the option name the print script reads as OAP99:cModulo.
    sales::run_document_loop({"GES42", [&] { return pass(++passes); }});
    return passes;
  }

  bool told(const std::string& text) const {
    for (const std::string& m : messages)
      if (m.find(text) != std::string::npos) return true;
    return false;
  }
};

struct GuardCase {
  const char* company_kind;
  const char* inventory_kind;  // a pending inventory movement, or ""
  const char* line_kind;       // a pending commercial line, or ""
  const char* message;         // expected, or nullptr for none
  bool opens;
};

class UnpostedWork : public DocumentLoop, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(UnpostedWork, WarnsAndStopsOnlyAPerpetualCompany) {
  const GuardCase& c = GetParam();
  xb::set_var("G_TIPINV", Value::str(c.company_kind));
  if (*c.inventory_kind) add_rows("ZQPDTINV.DBF", {{c.inventory_kind, "00000007"}});
  if (*c.line_kind) add_rows("ZQPDTGIN.DBF", {{c.line_kind, "00000009"}});
  const int passes = run_loop([](int) { return true; });
  EXPECT_EQ(passes, c.opens ? 1 : 0);
  if (c.message) {
    EXPECT_TRUE(told(c.message)) << ::testing::PrintToString(messages);
    EXPECT_EQ(messages.size(), 1u) << ::testing::PrintToString(messages);
  } else {
    EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
  }
}

// Lowercase "p" stops the option on a pending entry or purchase line, uppercase "P" only warns and
// opens. For example, {"P", "EN"} tells kEntriesPending and still runs one pass.
INSTANTIATE_TEST_SUITE_P(
    ByCompanyKind, UnpostedWork,
    ::testing::Values(GuardCase{"p", "EN", "", sales::kEntriesPending, false},
                      GuardCase{"P", "EN", "", sales::kEntriesPending, true},
                      GuardCase{"p", "", "CC", sales::kPurchasesPending, false},
                      GuardCase{"P", "", "CC", sales::kPurchasesPending, true},
                      // Exits and sales wait too, but block nothing.
                      GuardCase{"p", "SA", "FC", nullptr, true}));

// Blanking NUM_INI in the first counters record leaves the counters not set. The area is closed
// afterwards so that the loop opens the table itself and sees the committed change.
TEST_F(DocumentLoop, CountersNotSetStopTheOptionBeforeAnyDocument) {
  dbf::WorkAreas& w = dbf::workareas();
  w.select(0);
  dbf::WorkArea& d = w.open(folder.file("PRUEBA/ZQDOCUM.DBF"), "DOCS", {true, false, false});
  d.go_to(1);
  d.put(d.field_index("NUM_INI"), Value::str(""));
  d.commit();
  w.close(d.number());
  EXPECT_EQ(run_loop([](int) { return true; }), 0);
  EXPECT_TRUE(told(common::kInitCounters)) << ::testing::PrintToString(messages);
}

// CONFORME is set to "N" as an earlier dialog would leave it. With no pending work, the loop must
// still run its pass and tell nothing.
TEST_F(DocumentLoop, AStaleRefusalLeftInConformeDoesNotStopTheOption) {
  xb::set_var("G_TIPINV", Value::str("p"));
  xb::set_var("CONFORME", Value::str("N"));
  EXPECT_EQ(run_loop([](int) { return true; }), 1);
  EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
}

// When a pass saves with LPREGUNTA set, the loop asks kAnotherDocument: "Si" gives a second pass
// and "No" ends after the first.
TEST_F(DocumentLoop, AfterASaveTheUserChoosesWhetherToWorkOnAnotherDocument) {
  const struct {
    const char* answer;
    int passes;
  } cases[] = {{"Si", 2}, {"No", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    kit::ScriptedUser user;
    user.on_title("Atención......").see(sales::kAnotherDocument).press(c.answer);
    // The first pass saves; a second one leaves.
    const int passes = run_loop([](int pass) {
      // Pass 1 sets LPREGUNTA and returns false, which the loop takes as a save; any later pass
      // returns true, which leaves the loop.
      if (pass > 1) return true;
      xb::set_var("LPREGUNTA", Value::logical(true));
      return false;
    });
    EXPECT_EQ(passes, c.passes);
    EXPECT_TRUE(user.done()) << user.report();
  }
}

// Without LPREGUNTA every save goes straight on: passes 1 and 2 return false and pass 3 leaves, so
// three passes run and nothing is told.
TEST_F(DocumentLoop, APassThatSavesWithoutAskingStartsTheNextAtOnce) {
  const int passes = run_loop([](int pass) { return pass == 3; });
  EXPECT_EQ(passes, 3);
  EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
}

// The company script writes the option name, XTIPO, XNUMERO and an "N" when LESFACNOR is set, then
// sets LIMPRIMIO. Only when that is .T. must the header's LIMPRE become true.
TEST_F(DocumentLoop, TheHeaderIsMarkedPrintedOnlyWhenThePrintScriptPrinted) {
  add_rows("ZQPDTFAC.DBF", {{"FC", "00000123"}, {"FC", "00000124"}});
  for (const bool prints : {true, false}) {
    SCOPED_TRACE(prints);
    const std::string number = prints ? "00000123" : "00000124";
    // The script sees the option and the document it is to print.
    company_script("zqLlamag", "MEMOWRIT(\"seen.txt\", OAP99:cModulo + XTIPO + XNUMERO + IIF(LESFACNOR, \"N\", \"\"))\r\n"
                               "LIMPRIMIO := " + std::string(prints ? ".T." : ".F.") + "\r\n");
    run_loop([&](int pass) {
      if (pass > 1) return true;
      xb::set_var("XTIPO", Value::str("FC"));
      xb::set_var("XNUMERO", Value::str(number));
      // lPrint on OAP99 is what makes the loop run the print script after the pass's save.
      common::set_container_member("OAP99", "lPrint", Value::logical(true));
      return false;
    });
    std::ifstream seen(folder.file("seen.txt"));
    std::string what;
    std::getline(seen, what);
    // Only the text before any \x1A byte that MEMOWRIT may leave is compared, for example
    // "GES42FC00000123N".
    EXPECT_EQ(what.substr(0, what.find('\x1A')), "GES42FC" + number + "N");
    EXPECT_EQ(printed_mark("FC", number), prints);
    EXPECT_FALSE(xb::var_flag("LIMPRIMIO"));
    EXPECT_FALSE(xb::var_flag("LESFACNOR"));
  }
}

// Every write to the pending headers fails with ENOSPC, so the printed mark cannot be stored; the
// failure must be told under the document's name, and the header must stay unmarked.
TEST_F(DocumentLoop, AMarkThatCannotBeWrittenIsToldAndNotTakenAsDone) {
  add_rows("ZQPDTFAC.DBF", {{"FC", "00000123"}});
  company_script("zqLlamag", "LIMPRIMIO := .T.\r\n");
  engine_faults().write_fault = [](const std::string& path, uint64_t, size_t) {
    return xb::upper_text(path).find("ZQPDTFAC.DBF") != std::string::npos ? ENOSPC : 0;
  };
  ToldFailures failures;
  run_loop([](int pass) {
    if (pass > 1) return true;
    xb::set_var("XTIPO", Value::str("FC"));
    xb::set_var("XNUMERO", Value::str("00000123"));
    common::set_container_member("OAP99", "lPrint", Value::logical(true));
    return false;
  });
  // The fault is cleared right after the loop so it cannot reach anything that runs later.
  engine_faults().write_fault = nullptr;
  EXPECT_NE(failures.all().find("FC 00000123"), std::string::npos) << failures.all();
  EXPECT_FALSE(printed_mark("FC", "00000123"));
}

// A forked process holds the pending lines open. The option's opening pack is skipped after the
// first alert, and cancelling the second alert ends the option before any pass.
TEST_F(DocumentLoop, GivingUpOnPendingLinesAnotherTerminalHoldsEndsTheOption) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t other = ::fork();
  if (other == 0) {
    // Another terminal with the pending lines open (a point of sale).
    dbf::workareas().open(folder.file("PRUEBA/ZQPDTGIN.DBF"), "HOLD", {true, true, false});
    (void)!::write(ready[1], "x", 1);
    ::pause();
    ::_exit(0);
  }
  char sign = 0;
  // Blocks until the child has written its byte, so the loop starts only once the table is already
  // held.
  ASSERT_EQ(::read(ready[0], &sign, 1), 1);
  kit::ScriptedUser user;
  // The pack at the option's start is skipped; the pass cannot go on.
  user.on("ALERT").see("ZQPDTGIN").press("Cancelar");
  user.on("ALERT").see("ZQPDTGIN").press("Cancelar");
  const int passes = run_loop([](int) { return true; });
  ::kill(other, SIGKILL);
  ::waitpid(other, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(passes, 0);
  EXPECT_TRUE(user.done()) << user.report();
}

// A child starts writing FC 00000031 and kills itself at its first write into the lines, which
// leaves the save record behind. Opening the option must settle it: the record is removed and no
// live line of the cut save remains.
TEST_F(DocumentLoop, ASaveCutShortElsewhereIsSettledBeforeTheDialogOpens) {
  const std::string lines = common::company_table("ZQPDTGIN", "ZQPDTGIN.DBF");
  const std::string record = dbf::resolve_file(sales::document_record_path(lines), "");
  const pid_t other = ::fork();
  if (other == 0) {
    // Another terminal's save, killed at its first write into the lines.
    sales::HeldTable held(lines, common::company_table("ZQPDGIX1", "ZQPDGIX1.CDX"));
    sales::TableWrite t;
    t.area = &held.area();
    t.key_field = "NUMERO";
    t.key = "00000031";
    t.rows.push_back({{"TIPO", Value::str("FC")}, {"NUMERO", Value::str("00000031")}, {"NO_PARTE", Value::str("A001")}});
    sales::DocumentWrite doc;
    doc.name = "FC 00000031";
    doc.tables.push_back(t);
    engine_faults().write_fault = [](const std::string& path, uint64_t, size_t) {
      if (xb::upper_text(path).find("ZQPDTGIN.DBF") != std::string::npos) ::kill(::getpid(), SIGKILL);
      return 0;
    };
    sales::write_document(lines, doc, [] {});
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(other, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_TRUE(std::filesystem::exists(record));
  EXPECT_EQ(run_loop([](int) { return true; }), 1);
  EXPECT_FALSE(std::filesystem::exists(record));
  auto t = dbf::Table::open(folder.file("PRUEBA/ZQPDTGIN.DBF"), true, true);
  std::string image;
  for (uint32_t r = 1; r <= t->refresh_count(); ++r)
    if (t->read_record(r, image) && image[0] != '*') ADD_FAILURE() << "a line of the cut save is left: " << image;
}

// With "p" and a pending entry, ZQGES42 stops at the warning. The flags are read while the alert
// is up and must be restored once the option has ended.
TEST_F(DocumentLoop, TheInvoiceOptionSetsItsFlagsForTheLoopAndClearsThemAfter) {
  // The option stops at the first warning: what the loop and the dialog
  // would read is seen while the warning is up.
  xb::set_var("G_TIPINV", Value::str("p"));
  xb::declare_public("FACTURA", Value::logical(false), true);
  xb::declare_public("G_APL", Value::str("CON"), true);
  add_rows("ZQPDTINV.DBF", {{"EN", "00000007"}});
  std::string during;
  kit::ScriptedUser user;
  user.on("ALERT")
      .see(sales::kEntriesPending)
      .call([&](kit::WindowView&) {
        during = xb::var_text("G_APL") + xb::var_text("FILTRO") + "|" + xb::var_text("WFORMA") + "|" +
                 (xb::var_flag("FACTURA") ? "F" : "-") + (xb::var_flag("PEDIDO") ? "P" : "-") +
                 (runner::ESTATICA("_nTot_fac").l() ? "T" : "-") + "|" + xb::var_text("XFNUMFAC");
      })
      .press("Aceptar");
  sales::ZQGES42();
  EXPECT_TRUE(user.done()) << user.report();
  // Read as G_APL "GES" plus the filter, WFORMA "FAC", FACTURA set, PEDIDO clear, _nTot_fac set,
  // and the number memory file in the company folder.
  EXPECT_EQ(during, "GESTIPO=UPPER(TIPO)|FAC|F-T|PRUEBA\\NUMFAC.MEM");
  EXPECT_FALSE(xb::var_flag("FACTURA"));
  EXPECT_FALSE(runner::ESTATICA("_nTot_fac").l());
  EXPECT_EQ(xb::var_text("G_APL"), "CON");
}

// A number that is not among the pending headers gives a false Done whose `why` says so.
TEST_F(DocumentLoop, MarkingADocumentMissingFromThePendingHeadersSaysSo) {
  const common::Done marked = sales::mark_printed("FC", "00000999");
  EXPECT_FALSE(marked);
  EXPECT_NE(marked.why.find("no está en el pendiente"), std::string::npos) << marked.why;
}

}  // namespace
