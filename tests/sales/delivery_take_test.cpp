// F8 of the sales invoice on a small fixture of posted delivery notes
// (history headers, lines in ZQTRAINV.02 and .03): the customer's free
// notes are found by a seek, taken under their record locks, and their
// lines copied period 02 first with the origin "REMISION"; the invoice's
// number reaches the notes only with the invoice's save; deleting the
// invoice frees them, and giving the dialog up leaves them free; of two
// terminals pressing F8 on one note only one takes it, and a note invoiced
// elsewhere after this terminal lost its lock stops the save.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/company_table.h"
#include "counters/doc_counters.h"
#include "dbf/workareas.h"
#include "engine_faults.h"
#include "inventory/item_tables.h"
#include "migration/migration.h"
#include "sales/delivery_release.h"
#include "sales/delivery_tables.h"
#include "sales/delivery_take.h"
#include "sales/document_save.h"
#include "sales/line_entry.h"
#include "sales/pending_reload.h"
#include "sales/sale_document.h"
#include "told_failures.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

class DeliveryTake : public salestest::SaleDocumentTest {
 protected:
  void SetUp() override {
    SaleDocumentTest::SetUp();
    for (const char* period : {"02", "03"}) common::CREA_FIC(Value::str("ZQtrainv.org"), inventory::movements_path(period));
    note("00012", "00000011", "03");
    note("00077", "00000012", "02");  // another customer's
    note("00012", "00000013", "02");
    note("00012", "00000014", "02", "00000090");  // invoiced
    note("00012", "00000015", "03", "", true);    // annulled
    movement("03", "FA", "00000011", "A001", 12, 120, 1);
    movement("03", "FA", "00000011", "A002", 5, 50, -1);
    movement("03", "FC", "00000011", "Z999", 1, 1);  // an invoice of the same number
    movement("03", "FA", "00000015", "X001", 1, 1);
    movement("02", "FA", "00000012", "C001", 1, 1);
    movement("02", "FA", "00000013", "B001", 3, 30, 3);
    buffer({});
  }
  void TearDown() override {
    sales::release_delivery_takes();
    SaleDocumentTest::TearDown();
  }

  void note(const char* customer, const char* number, const char* period, const char* invoice = "",
            bool annulled = false) {
    // Through the opener, which made the table from its template and keeps
    // its bags.
    ASSERT_TRUE(sales::open_delivery_history("FILL", "ZQTRALX2"));
    append(sales::delivery_history_path(), {{"CLIENTE", Value::str(customer)},
                                            {"TIPO", Value::str("FA")},
                                            {"NUMERO", Value::str(number)},
                                            {"EMISION", Value::date(xb::text_to_day("10-01-2026"))},
                                            {"ALBPER", Value::str(period)},
                                            {"FACTURA", Value::str(invoice)},
                                            {"ANUL", Value::logical(annulled)}});
  }
  void movement(const char* period, const char* kind, const char* number, const char* item, double quantity,
                double amount, double boxes = 0) {
    append(inventory::movements_path(period), {{"PROV_CLI", Value::str("00012")},
                                               {"NO_PARTE", Value::str(item)},
                                               {"TIPO", Value::str(kind)},
                                               {"NUMERO", Value::str(number)},
                                               {"CANTIDAD", Value::num(quantity, 14, 2)},
                                               {"COSTO_TOT", Value::num(quantity * 6, 16, 2)},
                                               {"PRECI_TOT", Value::num(amount, 16, 2)},
                                               {"BULTOS", Value::num(boxes, 10, 2)},
                                               {"IVA", Value::str("A")},
                                               {"FECHA", Value::str("20260110")},
                                               {"HORA", Value::str("08:15:00")},
                                               {"BODEGA", Value::str("01")}});
  }
  static void append(const std::string& path, const sales::Row& row) {
    dbf::WorkAreas& w = dbf::workareas();
    const int previous = w.selected();
    w.select(0);
    dbf::WorkArea& a = w.area_with_alias("FILL") ? *w.area_with_alias("FILL")
                                                  : w.open(dbf::resolve_file(path, ".dbf"), "FILL", {true, false, false});
    ASSERT_TRUE(a.append_blank(false));
    for (const sales::FieldValue& f : row) a.put(a.field_index(f.name), f.value);
    a.commit();
    w.close(a.number());
    w.select(previous);
  }

  // ALBA, as F8 opens it.
  static dbf::WorkArea& history() {
    if (!dbf::workareas().area_with_alias(sales::kTakenNotesAlias)) {
      EXPECT_TRUE(sales::open_delivery_history(sales::kTakenNotesAlias, "ZQTRALX2"));
    }
    return *dbf::workareas().area_with_alias(sales::kTakenNotesAlias);
  }

  // Takes the customer's free notes of these numbers.
  void take(const std::vector<std::string>& numbers) {
    for (const sales::FreeNote& n : sales::free_delivery_notes(history(), "00012"))
      if (std::find(numbers.begin(), numbers.end(), n.number) != numbers.end()) {
        EXPECT_EQ(sales::take_delivery_note(history(), n.recno, n.number), sales::TakeResult::Taken) << n.number;
      }
  }

  // The invoice that took notes 11 and 13, saved; its number.
  std::string saved_with_two_notes() {
    take({"00000011", "00000013"});
    EXPECT_TRUE(sales::copy_delivery_lines(sales::taken_delivery_notes()).empty());
    EXPECT_TRUE(save()) << ::testing::PrintToString(failures);
    sales::release_delivery_takes();
    dbf::workareas().close_all();
    return xb::rtrim_text(xb::var_text("XNUMERO"));
  }
  // The saved invoice opened again for change, its lines in the work table.
  void reopen(const std::string& number) {
    buffer({});
    document("FC", number.c_str());
    xb::declare_public("MODIFICA", Value::logical(true), true);
    xb::declare_public("VTIPO", Value::str("FC"), true);
    xb::declare_public("VNUMERO", Value::str(number), true);
    dbf::WorkAreas& w = dbf::workareas();
    w.select(0);
    dbf::WorkArea& p = w.open(folder.file("PRUEBA/ZQPDTGIN.DBF"), "PENDIENTE", {true, true, false});
    EXPECT_EQ(sales::copy_pending_lines(), 3);
    w.close(p.number());
  }
  // Annulled as the dialog does: the lines give way to the one "ANULADA".
  void annul() {
    runner::ESTATICA("Anulada", Value::logical(true));
    buffer({{"ANULADA", " ", 1, 0}});
  }

  // "NUMBER INVOICE" of each posted note.
  std::vector<std::string> invoices() {
    std::vector<std::string> out;
    for (auto& r : rows_of("ZQTRAALB.DBF")) out.push_back(r["NUMERO"] + " " + r["FACTURA"]);
    return out;
  }
  static std::vector<std::string> work_lines() {
    std::vector<std::string> out;
    dbf::WorkArea& b = *sales::work_lines();
    for (b.go_top(); !b.eof(); b.skip(1)) {
      auto t = [&](const char* f) { return xb::rtrim_text(common::field_value(b, f).s()); };
      auto n = [&](const char* f) {
        char s[32];
        std::snprintf(s, sizeof s, "%.2f", common::field_value(b, f).n());
        return std::string(s);
      };
      out.push_back(t("TIPO") + " " + t("NUMERO") + " " + t("NO_PARTE") + " " + t("NPEDIDO") + " " + t("ORDEN_PROD") +
                    " " + n("CANTIDAD") + " " + n("PRECI_TOT") + " " + n("BULTOS") + " " + n("CANT_PEDID") + " " +
                    t("FECHA") + " " + t("HORA"));
    }
    return out;
  }
};

TEST_F(DeliveryTake, TheCustomersFreeNotesComeInWithPeriodTwoLinesFirst) {
  std::vector<std::string> free;
  for (const sales::FreeNote& n : sales::free_delivery_notes(history(), "00012"))
    free.push_back(n.number + " " + n.period);
  EXPECT_EQ(free, (std::vector<std::string>{"00000011 03", "00000013 02"}));
  take({"00000011", "00000013"});
  EXPECT_TRUE(sales::copy_delivery_lines(sales::taken_delivery_notes()).empty());
  EXPECT_EQ(work_lines(), (std::vector<std::string>{
                              "FC 00000000 B001 REMISION 00000013 3.00 30.00 3.00 99999.99 20260110 08:15:00",
                              "FC 00000000 A001 REMISION 00000011 12.00 120.00 1.00 99999.99 20260110 08:15:00",
                              "FC 00000000 A002 REMISION 00000011 5.00 50.00 -1.00 99999.99 20260110 08:15:00"}));
  // Taken notes are not offered again to this terminal (a second F8 finds
  // the area holding them on another order); nothing is marked yet.
  history().set_order(1);
  ASSERT_TRUE(sales::set_customer_order(history()));
  EXPECT_TRUE(sales::free_delivery_notes(history(), "00012").empty());
  EXPECT_EQ(invoices(), (std::vector<std::string>{"00000011 ", "00000012 ", "00000013 ", "00000014 00000090",
                                                  "00000015 "}));
}

TEST_F(DeliveryTake, TheSavedInvoicesNumberIsOnItsNotesAndDeletingItFreesThem) {
  take({"00000011", "00000013"});
  ASSERT_TRUE(sales::copy_delivery_lines(sales::taken_delivery_notes()).empty());
  xb::declare_public("HUBO_ALB", Value::logical(true), true);
  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
  const std::string number = xb::rtrim_text(xb::var_text("XNUMERO"));
  ASSERT_NE(number, "00000000");
  sales::release_delivery_takes();
  EXPECT_EQ(invoices(), (std::vector<std::string>{"00000011 " + number, "00000012 ", "00000013 " + number,
                                                  "00000014 00000090", "00000015 "}));
  EXPECT_EQ(rows_of("ZQPDTFAC.DBF").at(0)["ALBARAN"], "T");
  // The invoice deleted from the pending picker: its notes, and only its.
  xb::declare_public("XPROV_CLI", Value::str("00012"), true);
  EXPECT_TRUE(sales::DESMARCA_ALB());
  EXPECT_EQ(invoices(), (std::vector<std::string>{"00000011 ", "00000012 ", "00000013 ", "00000014 00000090",
                                                  "00000015 "}));
  // Again: nothing left to free.
  EXPECT_TRUE(sales::DESMARCA_ALB());
}

// An annulment empties the work table: a taken note whose lines are gone
// is not the saved invoice's.
TEST_F(DeliveryTake, OnlyNotesWhoseLinesAreStillInTheInvoiceAreMarked) {
  take({"00000011", "00000013"});
  ASSERT_TRUE(sales::copy_delivery_lines(sales::taken_delivery_notes()).empty());
  dbf::WorkArea& b = *sales::work_lines();
  for (b.go_top(); !b.eof(); b.skip(1))
    if (xb::alltrim_text(common::field_value(b, "ORDEN_PROD").s()) == "00000013") b.delete_record();
  b.commit();
  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
  const std::string number = xb::rtrim_text(xb::var_text("XNUMERO"));
  sales::release_delivery_takes();
  EXPECT_EQ(invoices(), (std::vector<std::string>{"00000011 " + number, "00000012 ", "00000013 ",
                                                  "00000014 00000090", "00000015 "}));
}

TEST_F(DeliveryTake, GivingTheInvoiceUpLeavesItsNotesFreeForAnotherTerminal) {
  take({"00000011"});
  sales::release_delivery_takes();
  EXPECT_EQ(invoices().at(0), "00000011 ");
  const pid_t pid = ::fork();
  if (pid == 0) {
    sales::release_delivery_takes();
    dbf::workareas().close_all();
    xb::call_function("WAITRED", {Value::integer(30)});
    dbf::WorkArea& h = history();
    for (const sales::FreeNote& n : sales::free_delivery_notes(h, "00012"))
      if (n.number == "00000011") ::_exit(sales::take_delivery_note(h, n.recno, n.number) == sales::TakeResult::Taken ? 0 : 1);
    ::_exit(2);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Two terminals press F8 on the same note at once: one takes it, the other
// is told it is held; once the first is gone the note is free again.
TEST_F(DeliveryTake, OfTwoTerminalsPressingF8OnOneNoteOnlyOneTakesIt) {
  dbf::workareas().close_all();
  const std::string go = folder.file("go"), end = folder.file("end");
  std::vector<pid_t> children;
  for (int i = 0; i < 2; ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      xb::call_function("WAITRED", {Value::integer(30)});  // the other one's open is waited for
      const std::string out = folder.file("result" + std::to_string(i));
      if (!sales::open_delivery_history(sales::kTakenNotesAlias, "ZQTRALX2")) {
        std::ofstream(out) << -1;
        ::_exit(1);
      }
      dbf::WorkArea& h = history();
      const std::vector<sales::FreeNote> notes = sales::free_delivery_notes(h, "00012");
      while (!std::filesystem::exists(go)) ::usleep(1000);
      const sales::TakeResult r = sales::take_delivery_note(h, notes.at(0).recno, notes.at(0).number);
      std::ofstream(out) << static_cast<int>(r);
      while (!std::filesystem::exists(end)) ::usleep(1000);
      ::_exit(0);
    }
    children.push_back(pid);
  }
  std::ofstream(go) << "";
  // A child's answer; one that ended without answering answers -2.
  auto result = [&](int i) {
    const std::string f = folder.file("result" + std::to_string(i));
    while (!std::filesystem::exists(f) || std::filesystem::file_size(f) == 0) {
      int status = 0;
      if (::waitpid(children[static_cast<size_t>(i)], &status, WNOHANG) != 0) {
        children[static_cast<size_t>(i)] = 0;
        return -2;
      }
      ::usleep(1000);
    }
    int r = -1;
    std::ifstream(f) >> r;
    return r;
  };
  std::vector<int> results{result(0), result(1)};
  std::sort(results.begin(), results.end());
  EXPECT_EQ(results, (std::vector<int>{static_cast<int>(sales::TakeResult::Taken),
                                       static_cast<int>(sales::TakeResult::HeldElsewhere)}));
  std::ofstream(end) << "";
  for (pid_t pid : children) {
    int status = 0;
    if (pid) ::waitpid(pid, &status, 0);
  }
  take({"00000011"});
  EXPECT_EQ(sales::taken_delivery_notes().size(), 1u);
}

// A changed invoice's notes follow it: freed when it is annulled or their
// lines went, moved when it is saved under another number.
struct ChangeCase {
  const char* name;
  bool annulled;
  const char* removed;  // the note whose lines are taken out
  const char* renumber;
  std::vector<std::string> expected;  // notes 11 and 13; "@" stands for the saved number
};
void PrintTo(const ChangeCase& c, std::ostream* o) { *o << c.name; }

class DeliveryTakeChange : public DeliveryTake, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(DeliveryTakeChange, AChangedInvoiceFreesOrMovesTheNotesItHadMarked) {
  const ChangeCase& c = GetParam();
  const std::string number = saved_with_two_notes();
  ASSERT_NE(number, "00000000");
  reopen(number);
  if (c.annulled) annul();
  if (*c.removed) {
    dbf::WorkArea& b = *sales::work_lines();
    for (b.go_top(); !b.eof(); b.skip(1))
      if (xb::alltrim_text(common::field_value(b, "ORDEN_PROD").s()) == c.removed) b.delete_record();
    b.commit();
  }
  if (*c.renumber) xb::declare_public("XNUMERO", Value::str(c.renumber), true);
  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
  sales::release_delivery_takes();
  std::vector<std::string> expected;
  for (std::string e : c.expected) {
    if (e.back() == '@') e = e.substr(0, e.size() - 1) + number;
    expected.push_back(e);
  }
  const std::vector<std::string> all = invoices();
  EXPECT_EQ((std::vector<std::string>{all.at(0), all.at(2)}), expected);
  EXPECT_EQ(all.at(3), "00000014 00000090");  // another invoice's note untouched
  // What is free is offered to F8 again.
  std::vector<std::string> free, want;
  for (const sales::FreeNote& n : sales::free_delivery_notes(history(), "00012")) free.push_back(n.number);
  for (const std::string& e : expected)
    if (e.size() == 9) want.push_back(e.substr(0, 8));
  EXPECT_EQ(free, want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeliveryTakeChange,
    ::testing::Values(ChangeCase{"annulled", true, "", "", {"00000011 ", "00000013 "}},
                      ChangeCase{"note13LinesRemoved", false, "00000013", "", {"00000011 @", "00000013 "}},
                      ChangeCase{"keptAsItWas", false, "", "", {"00000011 @", "00000013 @"}},
                      ChangeCase{"anotherNumber", false, "", "00000777", {"00000011 00000777", "00000013 00000777"}},
                      ChangeCase{"anotherNumberWithoutNote11", false, "00000011", "00000777",
                                 {"00000011 ", "00000013 00000777"}}),
    [](const ::testing::TestParamInfo<ChangeCase>& i) { return std::string(i.param.name); });

// A changed invoice annulled under another customer still frees the notes
// of the customer it was stored for.
TEST_F(DeliveryTake, AnInvoiceAnnulledUnderAnotherCustomerFreesItsFirstCustomersNotes) {
  const std::string number = saved_with_two_notes();
  ASSERT_NE(number, "00000000");
  reopen(number);
  annul();
  xb::declare_public("XPROV_CLI", Value::str("00099"), true);
  ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
  sales::release_delivery_takes();
  const std::vector<std::string> all = invoices();
  EXPECT_EQ((std::vector<std::string>{all.at(0), all.at(2)}), (std::vector<std::string>{"00000011 ", "00000013 "}));
  EXPECT_EQ(all.at(3), "00000014 00000090");
}

// The lock a take holds went with a table closed under the dialog, and
// another terminal invoiced the note meanwhile: the save refuses, writing
// nothing and taking no number.
TEST_F(DeliveryTake, ANoteInvoicedElsewhereAfterTheLockWentStopsTheSave) {
  take({"00000011"});
  ASSERT_TRUE(sales::copy_delivery_lines(sales::taken_delivery_notes()).empty());
  dbf::workareas().close(dbf::workareas().find_alias(sales::kTakenNotesAlias));
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Another terminal: none of this one's takes.
    sales::release_delivery_takes();
    dbf::workareas().close_all();
    xb::call_function("WAITRED", {Value::integer(30)});
    dbf::WorkArea& h = history();
    for (const sales::FreeNote& n : sales::free_delivery_notes(h, "00012"))
      if (n.number == "00000011" && sales::take_delivery_note(h, n.recno, n.number) == sales::TakeResult::Taken) {
        h.go_to(n.recno);
        (void)common::put_field(h, "FACTURA", Value::str("00000077"));
        h.commit();
        ::_exit(0);
      }
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string counter = common::INICIDOC(1);
  EXPECT_FALSE(save());
  ASSERT_FALSE(failures.empty());
  EXPECT_NE(failures[0].find("La Remisión 00000011 fue tomada en otra terminal"), std::string::npos) << failures[0];
  EXPECT_TRUE(lines().empty());
  EXPECT_TRUE(headers().empty());
  EXPECT_EQ(common::INICIDOC(1), counter);
  EXPECT_EQ(invoices().at(0), "00000011 00000077");
}

}  // namespace

namespace {

// The invoice that took two notes (or, stored, annulled), saved while a
// full disk or a kill cuts it at each write in turn: once the next opener of the pending lines
// settled the save, the notes are marked exactly when the invoice is
// stored, and its counter moved with it.
class DeliveryTakeCut : public DeliveryTake {
 protected:
  struct State {
    size_t headers = 0, lines = 0;
    std::vector<std::string> invoices;
    std::string counter;
    bool operator==(const State&) const = default;
  };
  friend std::ostream& operator<<(std::ostream& o, const State& s) {
    return o << s.headers << "/" << s.lines << " " << ::testing::PrintToString(s.invoices) << " " << s.counter;
  }

  static constexpr const char* kFiles[] = {"ZQPDTGIN.DBF", "ZQPDTFAC.DBF", "ZQDOCUM.DBF", "ZQTRAALB.DBF",
                                           "ZQTRALX1.CDX", "ZQTRALX2.CDX", "ZQTRALX3.CDX"};

  static constexpr const char* kBags[] = {"ZQPDGIX1.CDX", "ZQPDFAX1.CDX"};

  void keep() {
    dbf::workareas().close_all();
    std::filesystem::create_directories(folder.file("kept"));
    for (const char* f : kFiles)
      std::filesystem::copy_file(folder.file(std::string("PRUEBA/") + f), folder.file(std::string("kept/") + f),
                                 std::filesystem::copy_options::overwrite_existing);
    // The pending tables' bags, when a stored invoice made them.
    for (const char* f : kBags)
      if (std::filesystem::exists(folder.file(std::string("PRUEBA/") + f)))
        std::filesystem::copy_file(folder.file(std::string("PRUEBA/") + f), folder.file(std::string("kept/") + f),
                                   std::filesystem::copy_options::overwrite_existing);
  }
  void restore() {
    sales::release_delivery_takes();
    dbf::workareas().close_all();
    for (const char* f : kFiles)
      std::filesystem::copy_file(folder.file(std::string("kept/") + f), folder.file(std::string("PRUEBA/") + f),
                                 std::filesystem::copy_options::overwrite_existing);
    for (const char* f : {"ZQPDTGIN.VTA", "NUMFAC.MEM", "ZQPDGIX1.CDX", "ZQPDFAX1.CDX"})
      std::filesystem::remove(folder.file(std::string("PRUEBA/") + f));
    for (const char* f : kBags)
      if (std::filesystem::exists(folder.file(std::string("kept/") + f)))
        std::filesystem::copy_file(folder.file(std::string("kept/") + f), folder.file(std::string("PRUEBA/") + f),
                                   std::filesystem::copy_options::overwrite_existing);
    document("FC", "00000000");
    buffer({});
  }
  // The invoice being saved: a new one taking notes 11 and 13, or (with
  // `stored_` set) the stored one that had marked them, opened and annulled.
  void taken() {
    if (!stored_.empty()) {
      reopen(stored_);
      annul();
      return;
    }
    take({"00000011", "00000013"});
    ASSERT_TRUE(sales::copy_delivery_lines(sales::taken_delivery_notes()).empty());
  }
  std::string stored_;
  State state() {
    return {headers().size(), lines().size(), invoices(), common::INICIDOC(1)};
  }
  State settled() {
    dbf::WorkAreas& w = dbf::workareas();
    w.select(0);
    dbf::WorkArea& p = w.open(folder.file("PRUEBA/ZQPDTGIN.DBF"), "PENDIENTE", {true, true, false});
    EXPECT_TRUE(sales::settle_document_save_on_open(p));
    sales::release_delivery_takes();
    dbf::workareas().close_all();
    EXPECT_FALSE(std::filesystem::exists(folder.file("PRUEBA/ZQPDTGIN.VTA")));
    return state();
  }
  static bool counted(const std::string& path) {
    return path.find("PRUEBA") != std::string::npos && path.find(".001") == std::string::npos;
  }

  void run(bool kill, bool annulling = false) {
    if (annulling) stored_ = saved_with_two_notes();
    keep();
    restore();
    const State old_state = state();
    ASSERT_NO_FATAL_FAILURE(taken());
    ASSERT_TRUE(save()) << ::testing::PrintToString(failures);
    const State new_state = settled();
    if (annulling) {
      ASSERT_EQ(old_state.invoices.at(0), "00000011 " + stored_);
      ASSERT_EQ(new_state.invoices, (std::vector<std::string>{"00000011 ", "00000012 ", "00000013 ",
                                                              "00000014 00000090", "00000015 "}));
    } else {
      const std::string number = new_state.invoices.at(0).substr(9);
      ASSERT_EQ(new_state.invoices, (std::vector<std::string>{"00000011 " + number, "00000012 ",
                                                              "00000013 " + number, "00000014 00000090",
                                                              "00000015 "}));
    }
    for (int at = 1; at <= 600; ++at) {
      SCOPED_TRACE(std::string(kill ? "killed at " : "disk full at ") + std::to_string(at));
      restore();
      bool hit = false, saved = false;
      if (kill) {
        const pid_t pid = ::fork();
        if (pid == 0) {
          taken();
          int writes = 0;
          engine_faults().write_fault = [&writes, at](const std::string& path, uint64_t, size_t) {
            if (counted(path) && ++writes == at) ::kill(::getpid(), SIGKILL);
            return 0;
          };
          ::_exit(sales::save_sales_document() ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        hit = WIFSIGNALED(status);
        saved = !hit && WEXITSTATUS(status) == 0;
      } else {
        ASSERT_NO_FATAL_FAILURE(taken());
        int writes = 0;
        engine_faults().write_fault = [&](const std::string& path, uint64_t, size_t) {
          if (!counted(path) || ++writes != at) return 0;
          hit = true;
          return ENOSPC;
        };
        ToldFailures told;
        saved = sales::save_sales_document();
        engine_faults().write_fault = nullptr;
      }
      const State s = settled();
      EXPECT_TRUE(s == old_state || s == new_state) << s;
      if (saved) {
        EXPECT_EQ(s, new_state);
      }
      if (!hit) {
        EXPECT_TRUE(saved);
        break;
      }
    }
  }
};

TEST_F(DeliveryTakeCut, TheInvoiceCutByAFullDiskMarksItsNotesOnlyWhenStored) { run(false); }
TEST_F(DeliveryTakeCut, TheInvoiceKilledMarksItsNotesOnlyWhenStored) { run(true); }
// The stored invoice annulled: its notes are freed exactly when the
// annulment is stored.
TEST_F(DeliveryTakeCut, TheAnnulmentCutByAFullDiskFreesItsNotesOnlyWhenStored) { run(false, true); }
TEST_F(DeliveryTakeCut, TheAnnulmentKilledFreesItsNotesOnlyWhenStored) { run(true, true); }

}  // namespace
