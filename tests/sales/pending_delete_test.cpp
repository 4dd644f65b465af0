// Deleting a pending sales document: its lines and header, what its lines
// had taken from order lines (SUPLIDO), its instalment rows, down payments
// and their cash receipts go, and nothing of any other document; a full
// disk at any write leaves an intent that the next picker finishes, so the
// document ends wholly deleted and no order line is lowered twice.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "accounting/record_file.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "engine_faults.h"
#include "every_right.h"
#include "sales/pending_delete.h"
#include "sales/picker_folder.h"
#include "told_failures.h"
#include "xbase/std_strings.h"

namespace {

using salestest::PickerTest;
using xb::Value;

class PendingDelete : public PickerTest {
 protected:
  void SetUp() override {
    PickerTest::SetUp();
    dbf::Table::create(folder.file("PRUEBA/ZQPDTFIN.DBF"),
                       {{"TPF", 'C', 2, 0, 0}, {"NUMFAC", 'C', 8, 0, 0}, {"MONTO", 'N', 16, 2, 0}});
    for (const char* number : {"00000009", "00000010"}) {
      add_header("FC", number, false);
      add_row("ZQPDTFIN.DBF", {{"TPF", Value::str("FC")}, {"NUMFAC", Value::str(number)}, {"MONTO", Value::num(-500)}});
      add_row("ZQPDTABF.DBF", {{"TIPO", Value::str("FC")}, {"NUMERO", Value::str(number)},
                               {"VALOR_PAGO", Value::num(300)}});
      add_row("ZQPDTCRC.DBF", {{"TF", Value::str("FC")}, {"NUMERO", Value::str(number)},
                               {"MONTO", Value::num(300)}});
    }
    // 00000009 took 3 units of order 00000003's A001 and one unit of its
    // B002; 00000010 took 1 unit of A001.
    add_line("FC", "00000009", "A001", 3, "00000003");
    add_line("FC", "00000009", "B002", 1, "00000003");
    add_line("FC", "00000009", "C003", 4);
    add_line("FC", "00000010", "A001", 1, "00000003");
    // The order lines: the customer's, and another customer's with the same
    // order number and item.
    order_line("00012", "A001", 5);
    order_line("00012", "B002", 1);
    order_line("00077", "A001", 5);
  }

  void order_line(const char* customer, const char* item, double supplied) {
    add_row("ZQTRAPED.DBF", {{"PROV_CLI", Value::str(customer)},
                             {"NO_PARTE", Value::str(item)},
                             {"TIPO", Value::str("fc")},
                             {"NUMERO", Value::str("00000003")},
                             {"CANTIDAD", Value::num(5, 14, 2)},
                             {"SUPLIDO", Value::num(supplied, 14, 2)}});
  }

  std::vector<double> supplied() {
    std::vector<double> out;
    for (const auto& row : rows_of("ZQTRAPED.DBF", {"SUPLIDO"})) out.push_back(row[0].second.n());
    return out;
  }

  // What is left: the numbers of each table's live rows.
  void expect_only_the_other_document() {
    const struct {
      const char* file;
      const char* field;
    } tables[] = {{"ZQPDTFAC.DBF", "NUMERO"}, {"ZQPDTGIN.DBF", "NUMERO"}, {"ZQPDTFIN.DBF", "NUMFAC"},
                  {"ZQPDTABF.DBF", "NUMERO"}, {"ZQPDTCRC.DBF", "NUMERO"}};
    for (const auto& t : tables) {
      const auto rows = rows_of(t.file, {t.field});
      ASSERT_EQ(rows.size(), 1u) << t.file;
      EXPECT_EQ(rows[0][0].second.s(), "00000010") << t.file;
    }
    EXPECT_EQ(supplied(), (std::vector<double>{2, 0, 5}));
    EXPECT_FALSE(accounting::record_file_exists(sales::pending_delete_record_path()));
  }
};

TEST_F(PendingDelete, TheDocumentGoesWithWhatItTookFromItsOrderLines) {
  open_pending();
  ASSERT_TRUE(sales::delete_pending_document("FC", "00000009"));
  expect_only_the_other_document();
}

// A cut delete is finished by whoever opens the picker next, even a user
// who holds only another option of the same pickers (or no right at all):
// the routines the delete calls by name, which check the invoices' right
// when a script calls them, do not stop it half way.
TEST_F(PendingDelete, ACutDeleteIsFinishedWhateverTheRightsOfWhoOpensNext) {
  sales::PendingDelete d;
  d.kind = "FC";
  d.number = "00000009";
  d.customer = "00012";
  ASSERT_TRUE(accounting::write_record_file(sales::pending_delete_record_path(), sales::pending_delete_text(d)));
  testsupport::log_in_with_rights("LIMITADO", '0');
  open_pending();
  {
    ToldFailures told;
    EXPECT_TRUE(sales::settle_pending_delete()) << told.all();
    EXPECT_TRUE(told.texts.empty()) << told.all();
  }
  testsupport::log_in_with_every_right();
  for (const char* file : {"ZQPDTFAC.DBF", "ZQPDTGIN.DBF", "ZQPDTFIN.DBF"})
    for (const auto& row : rows_of(file, {file == std::string("ZQPDTFIN.DBF") ? "NUMFAC" : "NUMERO"}))
      EXPECT_EQ(row[0].second.s(), "00000010") << file;
  EXPECT_FALSE(accounting::record_file_exists(sales::pending_delete_record_path()));
}

// A delete cut at each of its writes in turn, by a full disk or by a kill:
// either nothing changed (the intent never got written) or the next
// picker finishes it; the last round has no cut.
class PendingDeleteCut : public PendingDelete, public ::testing::WithParamInterface<bool> {};

TEST_P(PendingDeleteCut, AtAnyWriteItStaysWholeOrTheNextPickerFinishesIt) {
  const bool kill = GetParam();
  const char* const tables[] = {"ZQPDTFAC.DBF", "ZQPDTGIN.DBF", "ZQPDTFIN.DBF",
                                "ZQPDTABF.DBF", "ZQPDTCRC.DBF", "ZQTRAPED.DBF"};
  const std::string kept = folder.file("kept");
  std::filesystem::create_directory(kept);
  for (const char* t : tables) std::filesystem::copy_file(folder.file(std::string("PRUEBA/") + t), kept + "/" + t);
  EngineFaults& faults = EngineFaults::instance();
  for (int failing = 1; failing < 200; ++failing) {
    SCOPED_TRACE(failing);
    dbf::workareas().close_all();
    for (const char* t : tables)
      std::filesystem::copy_file(kept + "/" + t, folder.file(std::string("PRUEBA/") + t),
                                 std::filesystem::copy_options::overwrite_existing);
    for (const char* bag : {"PRUEBA/ZQPDGIX1.CDX", "PRUEBA/ZQPDFAX1.CDX"}) std::filesystem::remove(folder.file(bag));
    open_pending();
    int writes = 0;
    auto at_the_cut = [&writes, failing](const std::string& path) {
      return path.find("PRUEBA") != std::string::npos && ++writes == failing;
    };
    bool cut = false, deleted = false;
    if (kill) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        faults.write_fault = [&](const std::string& path, uint64_t, size_t) {
          if (at_the_cut(path)) ::kill(::getpid(), SIGKILL);
          return 0;
        };
        ::_exit(sales::delete_pending_document("FC", "00000009") ? 0 : 1);
      }
      int status = 0;
      ::waitpid(pid, &status, 0);
      cut = WIFSIGNALED(status);
      deleted = !cut && WEXITSTATUS(status) == 0;
    } else {
      faults.write_fault = [&](const std::string& path, uint64_t, size_t) { return at_the_cut(path) ? ENOSPC : 0; };
      ToldFailures told;
      deleted = sales::delete_pending_document("FC", "00000009");
      faults.write_fault = nullptr;
      cut = writes >= failing;
    }
    if (!cut) {
      EXPECT_TRUE(deleted);
      expect_only_the_other_document();
      return;
    }
    EXPECT_FALSE(deleted);
    dbf::workareas().close_all();
    if (!accounting::record_file_exists(sales::pending_delete_record_path())) {
      // Cut before anything changed.
      EXPECT_EQ(live_rows("ZQPDTGIN.DBF"), 4u);
      EXPECT_EQ(live_rows("ZQPDTFAC.DBF"), 2u);
      EXPECT_EQ(supplied(), (std::vector<double>{5, 1, 5}));
    } else {
      open_pending();
      ToldFailures told;
      EXPECT_TRUE(sales::settle_pending_delete()) << told.all();
      expect_only_the_other_document();
    }
    if (HasFailure()) return;
  }
  ADD_FAILURE() << "the delete never ran to its end";
}

INSTANTIATE_TEST_SUITE_P(FullDiskOrKill, PendingDeleteCut, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Kill" : "FullDisk"; });

// Another terminal registers a reception of the same order line while the
// delete runs: it waits for the orders' lock, so the line ends with both
// (5 less the 3 given back plus its 1), neither lost nor counted twice.
TEST_F(PendingDelete, AReceptionRegisteredElsewhereWhileTheDeleteRunsIsKept) {
  open_pending();
  EngineFaults& faults = EngineFaults::instance();
  const std::string orders = folder.file("PRUEBA/ZQTRAPED.DBF");
  pid_t other = -1;
  // Forked as the delete writes its intent record: by then it has read
  // what the order lines hold.
  faults.write_fault = [&](const std::string& path, uint64_t, size_t) {
    if (other != -1 || path.find("ZQBORFAC") == std::string::npos) return 0;
    other = ::fork();
    if (other != 0) return 0;
    faults.write_fault = nullptr;
    dbf::WorkArea& o = dbf::workareas().open(orders, "OTRA", {true});
    for (int tries = 0; !o.lock_file(); ++tries) {
      if (tries > 5000) ::_exit(2);
      ::usleep(2000);
    }
    o.go_to(1);
    (void)o.put(o.field_index("SUPLIDO"), Value::num(o.get(o.field_index("SUPLIDO")).n() + 1, 14, 2));
    o.commit();
    o.unlock_all();
    ::_exit(0);
  };
  ToldFailures told;
  const bool deleted = sales::delete_pending_document("FC", "00000009");
  faults.write_fault = nullptr;
  ASSERT_GT(other, 0);
  int status = 0;
  ::waitpid(other, &status, 0);
  ASSERT_TRUE(deleted) << told.all();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(supplied(), (std::vector<double>{3, 0, 5}));
}

TEST_F(PendingDelete, AnIntentRecordReadsBackWhole) {
  sales::PendingDelete d{"FC", "00000009", "00012", {{1, 200, 500}, {7, 0, 100}}};
  sales::PendingDelete back;
  ASSERT_TRUE(sales::parse_pending_delete(sales::pending_delete_text(d), back));
  EXPECT_EQ(back.kind + back.number + back.customer, "FC0000000900012");
  ASSERT_EQ(back.orders.size(), 2u);
  EXPECT_EQ(back.orders[0].record, 1u);
  EXPECT_EQ(back.orders[0].supplied, 200);
  EXPECT_EQ(back.orders[0].was, 500);
  EXPECT_EQ(back.orders[1].was, 100);
  EXPECT_FALSE(sales::parse_pending_delete(sales::pending_delete_text(d).substr(0, 20), back));
  // One an earlier version left names only what each line is to hold.
  ASSERT_TRUE(sales::parse_pending_delete("BORRAFAC 4643 3030303030303039 3030303132 1 1 200 FIN\n", back));
  ASSERT_EQ(back.orders.size(), 1u);
  EXPECT_EQ(back.orders[0].supplied, 200);
  EXPECT_EQ(back.orders[0].was, -1);
}

}  // namespace
