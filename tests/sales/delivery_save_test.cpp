// Registering a delivery note on the sample company: counter 5 taken and
// kept in NUMALB.MEM, the header written field by field with the open
// period, the lines under the note's number; a note of total 0 not
// registered unless annulled; a changed note replacing its header and
// lines; the order lines it supplied; a save cut by a full disk or a kill
// at any write leaving wholly the old note or wholly the new one.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "counters/doc_counters.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "runner/keyed_store.h"
#include "runner/tpublic.h"
#include "sales/delivery_folder.h"
#include "sales/delivery_save.h"
#include "sales/sale_document.h"
#include "save_cut.h"
#include "table_rows.h"
#include "told_failures.h"
#include "xbase/dates.h"
#include "xbase/functions.h"
#include "xbase/mem_file.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using salestest::Line;
using salestest::Rows;
using xb::Value;

// Runs sales::save_delivery_note on a copy of the sample company and checks what it leaves in the
// pending delivery-note headers (ZQPDTALB), the pending lines (ZQPDTGIN), counter 5 and
// NUMALB.MEM. SetUp, note() and changing() declare the public variables the save reads. pending()
// writes earlier notes straight into the tables, and buffer() from the base fixture fills the work
// lines. save_note() runs the save and keeps what it told. The readers notes(), lines(),
// remembered() and state() are called only after a save, so they see its result. DeliverySaveCut
// uses the same helpers to rebuild one starting state for every cut and to compare snapshots of
// it.
class DeliverySave : public salestest::SaleDocumentTest {
 protected:
  void SetUp() override {
    // The base setup comes first because it provides the folder that the existence check below
    // looks in.
    SaleDocumentTest::SetUp();
    if (!std::filesystem::exists(folder.file("PRUEBA/ZQPDTALB.DBF")))
      GTEST_SKIP() << "the sample company has no delivery-note headers ZQPDTALB.DBF";
    // Every test starts as a new note numbered all zeros; the first test shows that the save
    // replaces XNUMERO with counter 5's value.
    note("00000000");
    // The save remembers a new note's number in this file, and remembered() reads the same file
    // back.
    xb::declare_public("XFNUMALB", Value::str("PRUEBA\\NUMALB.MEM"), true);
    // This period is what the first test expects in the header's ALBPER field.
    xb::declare_public("G_PERIODO", Value::str("02"), true);
  }

  // The delivery-note loop's variables of a note of the sample customer.
  void note(const char* number) {
    // Besides the type and number set by document(), these values reach the header as MOD_PRECIO,
    // PAGO, ORDEN_PROD and BODEGA, as the first test checks.
    document("FA", number);
    xb::declare_public("MMOD_PRECIO", Value::str("B"), true);
    xb::declare_public("XPAGO", Value::str("R-77"), true);
    xb::declare_public("XORDEN_PROD", Value::str("OP-5"), true);
    xb::declare_public("MBODEGA", Value::str("01"), true);
    xb::declare_public("XRETEFAVOR", Value::num(0, 18, 2), true);
  }

  // MODIFICA with VTIPO/VNUMERO names the pending note to replace, so the save keeps this number
  // instead of taking one from counter 5.
  void changing(const char* number) {
    note(number);
    xb::declare_public("MODIFICA", Value::logical(true), true);
    xb::declare_public("VTIPO", Value::str("FA"), true);
    xb::declare_public("VNUMERO", Value::str(number), true);
  }

  // A note already pending: its lines and header.
  void pending(const char* number, const std::vector<Line>& ls) {
    dbf::WorkAreas& w = dbf::workareas();
    w.select(0);
    // The table is opened here and closed after the commit, so the save under test finds it
    // already written.
    dbf::WorkArea& p = w.open(folder.file("PRUEBA/ZQPDTGIN.DBF"), "FILL", {true, false, false});
    for (const Line& l : ls) {
      ASSERT_TRUE(p.append_blank(false));
      p.put(p.field_index("TIPO"), Value::str("FA"));
      p.put(p.field_index("NUMERO"), Value::str(number));
      p.put(p.field_index("NO_PARTE"), Value::str(l.item));
      // Only these four fields are set; every other field of a planted line stays blank.
      p.put(p.field_index("PRECI_TOT"), Value::num(l.amount, 16, 2));
    }
    p.commit();
    w.close(p.number());
    dbf::WorkArea& h = w.open(folder.file("PRUEBA/ZQPDTALB.DBF"), "FILL", {true, false, false});
    ASSERT_TRUE(h.append_blank(false));
    h.put(h.field_index("TIPO"), Value::str("FA"));
    h.put(h.field_index("NUMERO"), Value::str(number));
    // Customer 00099 differs from the sample customer 00012, so notes() tells a planted header
    // apart from one the save rewrote.
    h.put(h.field_index("CLIENTE"), Value::str("00099"));
    h.commit();
    w.close(h.number());
  }

  // "NUMBER CUSTOMER ANNULLED" of each pending delivery-note header, sorted.
  std::vector<std::string> notes() {
    std::vector<std::string> out;
    for (auto& r : rows_of("ZQPDTALB.DBF")) out.push_back(r["NUMERO"] + " " + r["CLIENTE"] + " " + r["ANUL"]);
    // Sorting makes the comparison independent of record order.
    std::sort(out.begin(), out.end());
    return out;
  }

  std::string remembered() { return tablerows::remembered_number(folder.file("PRUEBA/NUMALB.MEM")); }

  bool save_note() {
    ToldFailures told;
    // Failures told during the save are copied into failures so that a failed assertion can print
    // them.
    const bool ok = sales::save_delivery_note();
    failures = told.texts;
    return ok;
  }
};

TEST_F(DeliverySave, ANewNoteTakesCounterFiveWritesItsHeaderByNameAndRemembersItsNumber) {
  // Both counters are read before the save: counter 5 must advance by exactly one number and
  // counter 1 must not move.
  const std::string counter = common::INICIDOC(5);
  const std::string invoices = common::INICIDOC(1);
  buffer({{"A001", "A", 60, 600}, {"A002", "B", 4, 400.5}});
  ASSERT_TRUE(save_note()) << ::testing::PrintToString(failures);
  // The number is the counter's text padded to 8; a counter "123" would give "123" followed by
  // five spaces.
  const std::string number = xb::padr_text(counter, 8);
  EXPECT_EQ(xb::get_var("XNUMERO").s(), number);
  EXPECT_EQ(common::INICIDOC(5), *common::next_number(counter));
  EXPECT_EQ(common::INICIDOC(1), invoices);
  EXPECT_EQ(remembered(), number);

  // Header fields are compared as text: dates as YYYYMMDD, and VENCE is 30 days after EMISION (15
  // January gives 14 February).
  const Rows h = rows_of("ZQPDTALB.DBF");
  ASSERT_EQ(h.size(), 1u);
  const std::map<std::string, std::string> want = {
      {"CLIENTE", "00012"},   {"TIPO", "FA"},          {"NUMERO", xb::rtrim_text(number)},
      {"MOD_PRECIO", "B"},    {"EMISION", "20260115"}, {"ALBPER", "02"},
      {"FACTURA", ""},        {"CTA_VENTA", "4.1.35"}, {"DP_VENTA", "V01"},
      {"CTA_CXC", "1.3.05.05"}, {"PAGO", "R-77"},      {"ORDEN_PROD", "OP-5"},
      {"VENCE", "20260214"},  {"BODEGA", "01"},        {"ANUL", "F"},
      {"OBSERV1", "Entrega en bodega"}};
  for (const auto& [field, value] : want) EXPECT_EQ(h[0].at(field), value) << field;
  EXPECT_EQ(lines(), (std::vector<std::string>{"FA " + xb::rtrim_text(number) + " A001 600.00",
                                               "FA " + xb::rtrim_text(number) + " A002 400.50"}));
  // A delivery note writes no sales header.
  EXPECT_TRUE(headers().empty());  // no sales header
}

// A note of samples (worth 0) is a delivery: it is registered whole; one
// worth less than nothing only when annulled.
TEST_F(DeliverySave, ANoteOfSamplesIsRegisteredAndANegativeOneOnlyWhenAnnulled) {
  struct Case {
    const char* what;
    double amount;
    bool annulled, registered;
  };
  // Zero and one cent are registered, a negative total is not, and annulment lets a zero total
  // through.
  const Case cases[] = {
      {"total 0: samples", 0, false, true},
      {"total 0 annulled", 0, true, true},
      {"negative total", -5, false, false},
      {"one cent", 0.01, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dbf::workareas().close_all();
    // Fresh copies for each case make the counts below reflect this case's save alone.
    for (const char* f : {"ZQPDTGIN.DBF", "ZQPDTALB.DBF"})
      std::filesystem::copy_file(std::string(ZQ_BINARY_DIR) + "/program/PRUEBA/" + f, folder.file("PRUEBA/") + f,
                                 std::filesystem::copy_options::overwrite_existing);
    // Without the file, remembered() stays empty unless this case's save registers the note.
    std::filesystem::remove(folder.file("PRUEBA/NUMALB.MEM"));
    runner::ESTATICA("Anulada", Value::logical(c.annulled));
    // An annulled case uses the item ANULADA together with the Anulada flag set above.
    buffer({{c.annulled ? "ANULADA" : "A001", "A", 1, c.amount}});
    const std::string counter = common::INICIDOC(5);
    messages.clear();
    EXPECT_EQ(save_note(), c.registered) << ::testing::PrintToString(failures);
    EXPECT_EQ(notes().size(), c.registered ? 1u : 0u);
    EXPECT_EQ(lines().size(), c.registered ? 1u : 0u);
    // Counter 5 moves only when a note is registered.
    EXPECT_EQ(common::INICIDOC(5) != counter, c.registered);
    EXPECT_EQ(remembered().empty(), !c.registered);
    if (c.registered) {
      EXPECT_EQ(rows_of("ZQPDTALB.DBF")[0]["ANUL"], c.annulled ? "T" : "F");
    } else {
      // A refused note tells exactly one message, and it must contain "no se registra".
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find("no se registra"), std::string::npos) << messages[0];
    }
  }
}

TEST_F(DeliverySave, AChangedNoteReplacesItsHeaderAndLinesAndKeepsItsNumber) {
  // Note 00000040 is the one changed; note 00000041 must come through untouched.
  pending("00000040", {{"A001", "A", 1, 10}, {"A002", "A", 1, 20}});
  pending("00000041", {{"A003", "A", 1, 30}});
  const std::string counter = common::INICIDOC(5);
  changing("00000040");
  // The new lines drop A002 and add A009, so the old lines of note 00000040 must be gone, not
  // merged.
  buffer({{"A001", "A", 1, 10}, {"A009", "A", 1, 90}});
  ASSERT_TRUE(save_note()) << ::testing::PrintToString(failures);
  EXPECT_EQ(lines(), (std::vector<std::string>{"FA 00000040 A001 10.00", "FA 00000040 A009 90.00",
                                               "FA 00000041 A003 30.00"}));
  // The rewritten header of 00000040 carries the note's customer 00012 in place of the planted
  // 00099.
  EXPECT_EQ(notes(), (std::vector<std::string>{"00000040 00012 F", "00000041 00099 F"}));
  EXPECT_EQ(common::INICIDOC(5), counter);
  EXPECT_EQ(remembered(), "");  // only a new note's number is remembered
}

// A line taken from an order line: the order line's supplied quantity
// grows by the line's, and the stored line is marked.
TEST_F(DeliverySave, AnOrderLineSuppliedGrowsByTheNotesQuantity) {
  {
    // Two order lines are appended at the table's end, each with quantity 10 and 2 already
    // supplied.
    dbf::WorkAreas& w = dbf::workareas();
    w.select(0);
    dbf::WorkArea& o = w.open(folder.file("PRUEBA/ZQTRAPED.DBF"), "FILL", {true, false, false});
    for (const char* item : {"A005", "A001"}) {
      ASSERT_TRUE(o.append_blank(false));
      o.put(o.field_index("TIPO"), Value::str("fc"));
      o.put(o.field_index("NUMERO"), Value::str("00000007"));
      o.put(o.field_index("NO_PARTE"), Value::str(item));
      o.put(o.field_index("CANTIDAD"), Value::num(10, 14, 2));
      o.put(o.field_index("PRECI_TOT"), Value::num(1000, 16, 2));
      o.put(o.field_index("SUPLIDO"), Value::num(2, 14, 2));
    }
    o.commit();
    w.close(o.number());
  }
  // This count serves as the record number of the A001 order line appended last, and
  // orders[order_line - 1] reads that line back.
  const uint32_t order_line = static_cast<uint32_t>(rows_of("ZQTRAPED.DBF").size());
  buffer({{"A002", "A", 1, 50}, {"A001", "A", 3, 300}});
  char list[17];
  // The list holds one "*" and a 7-digit record number for each buffer line, in buffer order; with
  // order_line 12 it would read "*0000002*0000012". The 17 bytes cover the two entries and the
  // terminator.
  std::snprintf(list, sizeof list, "*%07u*%07u", 2u, order_line);
  xb::declare_public("LISTA_PEDIDO", Value::str(list), true);
  ASSERT_TRUE(save_note()) << ::testing::PrintToString(failures);
  const Rows orders = rows_of("ZQTRAPED.DBF");
  // The A001 order line had 2 supplied; the note's 3 units bring it to 5.
  EXPECT_EQ(orders[order_line - 1].at("SUPLIDO"), "5.00");
  // The A005 order line just before it is left at 2.
  EXPECT_EQ(orders[order_line - 2].at("SUPLIDO"), "2.00");
  std::map<std::string, std::string> marked;
  for (auto& r : rows_of("ZQPDTGIN.DBF")) marked[r["NO_PARTE"]] = r["MARCA"];
  // Only the line tied to an order line is marked T.
  EXPECT_EQ(marked["A001"], "T");
  EXPECT_EQ(marked["A002"], "F");
}

// The special customer's routine sees the work lines under the note's
// number and has the last word on them; without that customer it is not
// run.
TEST_F(DeliverySave, TheSpecialCustomersRoutineRunsOnTheNumberedLinesOnlyForItsCustomer) {
  std::vector<std::string> seen;
  // The routine is replaced by one that records each work line's NUMERO and sets GRUPFAM, so the
  // test sees both what it received and whether its changes were stored.
  salestest::StandIn routine("zqTprFIR1", [&seen](xb::Args&) {
    dbf::WorkArea& b = *dbf::workareas().area_with_alias("BUFFER");
    for (b.go_top(); !b.eof(); b.skip(1)) {
      seen.push_back(xb::rtrim_text(b.get(b.field_index("NUMERO")).s()));
      b.put(b.field_index("GRUPFAM"), Value::str("BEL"));
    }
    return Value::logical(true);
  });
  for (const bool belumar : {false, true}) {
    SCOPED_TRACE(belumar);
    seen.clear();
    // The flag lHayCliEsp in OAEXT1 decides whether the routine runs; the container is released
    // after each pass.
    auto extension = runner::create_public_container("OAEXT1");
    extension->add("lHayCliEsp", Value::logical(belumar));
    extension->add("cDllClie", Value::str("Belumar.DLL"));
    note("00000000");
    buffer({{"A001", "A", 1, 10}});
    // Read before the save, counter 5 gives the number the new note will take.
    const std::string number = xb::rtrim_text(common::INICIDOC(5));
    ASSERT_TRUE(save_note()) << ::testing::PrintToString(failures);
    xb::release_var("OAEXT1");
    EXPECT_EQ(seen, belumar ? std::vector<std::string>{number} : std::vector<std::string>{});
    std::string family = "?";
    for (auto& r : rows_of("ZQPDTGIN.DBF"))
      if (r["NUMERO"] == number) family = r["GRUPFAM"];
    // GRUPFAM "BEL" in the stored lines shows that the routine's edits to the work lines are what
    // gets saved.
    EXPECT_EQ(family, belumar ? "BEL" : "");
  }
}

// Two terminals register a note at the same moment: each takes its own
// number from counter 5 and its lines stay its own.
TEST_F(DeliverySave, TwoProcessesRegisteringAtOnceTakeDistinctNumbers) {
  // Each child waits for this file to appear, so both saves start together.
  const std::string go = folder.file("go");
  std::vector<pid_t> children;
  for (const char* item : {"P1", "P2"}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Each child gets its own USER value.
      xb::declare_public("USER", Value::str(std::string(item) + "\\"), true);
      xb::call_function("WAITRED", {Value::integer(30)});  // the other one's save is waited for
      buffer({{item, "A", 1, 10}, {item, "B", 1, 20}});
      while (!std::filesystem::exists(go)) ::usleep(1000);
      ::_exit(sales::save_delivery_note() ? 0 : 1);
    }
    children.push_back(pid);
  }
  // Creating the file releases both children.
  std::FILE* f = std::fopen(go.c_str(), "w");
  std::fclose(f);
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Both saves must finish and report success.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::map<std::string, std::vector<std::string>> items_by_number;
  for (auto& r : rows_of("ZQPDTGIN.DBF")) items_by_number[r["NUMERO"]].push_back(r["NO_PARTE"]);
  ASSERT_EQ(items_by_number.size(), 2u);
  std::vector<std::string> owners;
  for (auto& [number, items] : items_by_number) {
    ASSERT_EQ(items.size(), 2u) << number;
    // Two lines with the same item under one number show that the note's lines came from a single
    // child.
    EXPECT_EQ(items[0], items[1]) << number;
    owners.push_back(items[0]);
  }
  std::sort(owners.begin(), owners.end());
  EXPECT_EQ(owners, (std::vector<std::string>{"P1", "P2"}));
  EXPECT_EQ(notes().size(), 2u);
}

// A save cut at any write (the disk full, the process killed) leaves, once
// the next opener settled its record, wholly the old state or wholly the
// new one: lines, headers, counter 5 and NUMALB.MEM together.
class DeliverySaveCut : public DeliverySave {
 protected:
  // A snapshot of everything a cut save must leave consistent: lines, headers, counter 5 and the
  // remembered number.
  struct State {
    std::vector<std::string> lines, notes;
    std::string counter, memory;
    bool operator==(const State&) const = default;
  };
  // Printing a State lets a failed comparison show both snapshots.
  friend std::ostream& operator<<(std::ostream& o, const State& s) {
    return o << ::testing::PrintToString(s.lines) << ::testing::PrintToString(s.notes) << " " << s.counter << " "
             << s.memory;
  }

  void start(bool change) {
    dbf::workareas().close_all();
    // Each run rebuilds the same start: the tables are copied back, and the work, memory and index
    // files a cut run may leave are removed.
    for (const char* f : {"ZQPDTGIN.DBF", "ZQPDTALB.DBF", "ZQDOCUM.DBF"})
      std::filesystem::copy_file(std::string(ZQ_BINARY_DIR) + "/program/PRUEBA/" + f, folder.file("PRUEBA/") + f,
                                 std::filesystem::copy_options::overwrite_existing);
    for (const char* f : {"ZQPDTGIN.VTA", "NUMALB.MEM", "ZQPDGIX1.CDX", "ZQPDALX1.CDX"})
      std::filesystem::remove(folder.file(std::string("PRUEBA/") + f));
    pending("00000040", {{"A001", "A", 1, 10}, {"A002", "A", 1, 20}});
    pending("00000041", {{"A003", "A", 1, 30}});
    if (change) changing("00000040");
    else {
      note("00000000");
      xb::declare_public("MODIFICA", Value::logical(false), true);
    }
    buffer({{"A001", "A", 1, 10}, {"A009", "A", 1, 90}});
  }

  // The fields follow the order declared in State.
  State state() { return {lines(), notes(), common::INICIDOC(5), remembered()}; }

  void run(bool change, bool kill) {
    // The setup, the snapshot and the save are passed as callbacks, so the helper can rebuild and
    // compare the state as often as the cut positions need, up to a bound of 300.
    savecut::expect_whole_or_nothing<State>(
        kill, 300, folder.file("PRUEBA/ZQPDTGIN.DBF"), [&] { start(change); }, [&] { return state(); },
        [] { return sales::save_delivery_note(); });
  }
};

// New or changed note, each cut by a full disk or by a kill.
TEST_F(DeliverySaveCut, ANewNoteCutByAFullDisk) { run(false, false); }
TEST_F(DeliverySaveCut, ANewNoteKilled) { run(false, true); }
TEST_F(DeliverySaveCut, AChangedNoteCutByAFullDisk) { run(true, false); }
TEST_F(DeliverySaveCut, AChangedNoteKilledKeepsTheOtherNote) { run(true, true); }

}  // namespace
