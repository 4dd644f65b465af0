// The option ZQGES47 around the run: the posting lock between terminals
// (another terminal's live run refuses this one, its dead lock is taken
// over or cleared at start-up), the wait on the pending lines another
// terminal of the company holds, the month and date rules checked before
// anything changes, the complementary accounts' set-up, and the pending
// pickers' refusal to change a document a killed run still names.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "common/core_tables.h"
#include "dbf/workareas.h"
#include "engine_faults.h"
#include "kit/scripted_user.h"
#include "posting/posting_folder.h"
#include "posting/posting_lock.h"
#include "posting/posting_option.h"
#include "posting/posting_record.h"
#include "sales/posting_settle.h"
#include "killed_at_write.h"
#include "sales/document_save_record.h"
#include "told_failures.h"
#include "xbase/std_files.h"

namespace {

namespace fs = std::filesystem;
using postingtest::Line;
using postingtest::PostingTest;
using xb::Value;

// Another terminal, a child process that does `hold` and keeps what it
// holds until the test kills it; the test goes on once it is holding.
class OtherTerminal {
 public:
  explicit OtherTerminal(const std::function<bool()>& hold) {
    const std::string ready = "other.ready";
    fs::remove(ready);
    pid_ = ::fork();
    if (pid_ == 0) {
      if (hold()) std::ofstream(ready) << "1";
      for (;;) ::pause();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(ready) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    held_ = fs::exists(ready);
  }
  ~OtherTerminal() { kill(); }
  bool held() const { return held_; }
  // Killed: whatever it held is left as a killed program leaves it.
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

using PostingLockTest = PostingTest;

// One terminal posts at a time in a program folder; a starting terminal
// erases only a lock whose holder died; a dead lock is taken over.
TEST_F(PostingLockTest, OneTerminalPostsAtATimeAndADeadLockIsCleared) {
  EXPECT_EQ(posting::lock_row("ABCDEFGH.001"), "ABCDEFGH001");
  {
    OtherTerminal other([] {
      static std::optional<posting::PostingLock> lock = posting::PostingLock::take("00000002.001");
      return lock.has_value();
    });
    ASSERT_TRUE(other.held());
    EXPECT_FALSE(posting::PostingLock::take("00000001.001").has_value());
    // What a starting terminal does leaves the live lock alone.
    EXPECT_NE(xb::ferase_file("Usuarios.dbf"), 0);
    EXPECT_TRUE(fs::exists(posting::PostingLock::path()));
    other.kill();
    // Its holder dead, a starting terminal clears it...
    EXPECT_EQ(xb::ferase_file("Usuarios.dbf"), 0);
    EXPECT_FALSE(fs::exists(posting::PostingLock::path()));
  }
  {
    OtherTerminal other([] {
      static std::optional<posting::PostingLock> lock = posting::PostingLock::take("00000002.001");
      return lock.has_value();
    });
    ASSERT_TRUE(other.held());
    other.kill();
    // ... and a terminal that posts takes it over.
    std::optional<posting::PostingLock> lock = posting::PostingLock::take("00000001.001");
    ASSERT_TRUE(lock.has_value());
    EXPECT_TRUE(fs::exists(posting::PostingLock::path()));
    lock->release();
    EXPECT_FALSE(fs::exists(posting::PostingLock::path()));
  }
}

// Another terminal posting, in any company of the folder: the run is
// refused with the Part's message and nothing is posted; another terminal
// of this company holding the pending lines: the run waits on them, and
// given up nothing is posted and no lock is left.
TEST_F(PostingLockTest, ASecondTerminalIsToldOrWaits) {
  add_documents();
  {
    OtherTerminal other([] {
      static std::optional<posting::PostingLock> lock = posting::PostingLock::take("00000002.001");
      return lock.has_value();
    });
    ASSERT_TRUE(other.held());
    kit::ScriptedUser user;
    user.on("MSGSTOP").see("En este momento otra terminal está contabilizando.").press("Aceptar");
    posting::ZQGES47();
    EXPECT_TRUE(user.done()) << user.report();
  }
  // The first terminal died holding its lock: a terminal's start clears it.
  EXPECT_EQ(xb::ferase_file("Usuarios.dbf"), 0);
  {
    OtherTerminal other([] { return posting::open_pending_tables(); });
    ASSERT_TRUE(other.held());
    kit::ScriptedUser user;
    user.on("ALERT").see("No puede Obtener un Archivo Abierto").press(" Cancelar ");
    posting::ZQGES47();
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_FALSE(fs::exists(posting::PostingLock::path()));
  }
  dbf::workareas().close_all();
  EXPECT_EQ(keys_in("ZQPDTGIN.DBF").size(), 8u) << "nothing was posted";
  EXPECT_TRUE(keys_in("ZQTRAINV.01").empty());
}

// The chosen documents must have a line in the period's month (the others
// are dropped with the alert) and a first line in the open month: one that
// has not stops the run before anything changes, rather than after the
// documents before it.
TEST_F(PostingLockTest, TheMonthAndDateRulesAreCheckedBeforeAnythingChanges) {
  const int32_t february = xb::ymd_to_day(2026, 2, 10);
  struct Case {
    const char* why;
    std::vector<Line> lines;
    bool dropped_alert, date_refused;
    std::vector<std::string> posted;
  } cases[] = {
      {"a document of another month is dropped",
       {{"CC", "00000001", "A001", "a", 10, 0, 1000}, {"CC", "00000002", "A002", "a", 1, 0, 50, february}},
       true, false, {"CC00000001"}},
      {"a kind no group takes is named and stays pending",
       {{"CC", "00000001", "A001", "a", 10, 0, 1000}, {"XX", "00000002", "A002", "a", 1, 0, 50}},
       false, false, {"CC00000001"}},
      {"a first line outside the open month stops the run whole",
       {{"CC", "00000001", "A001", "a", 10, 0, 1000},
        {"CC", "00000002", "A002", "a", 1, 0, 50, february},
        {"CC", "00000002", "A002", "a", 1, 0, 50}},
       false, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    fresh_company();
    add_lines(c.lines);
    append("ZQPDTCMP.DBF", {"ZQPDCPX1.CDX", "ZQPDCPX2.CDX"},
           {purchase("CC", "00000001", 1000), purchase("CC", "00000002", 100)});
    kit::ScriptedUser user;
    user.on("PACONTABIL").see("Documentos pendientes").press("Sel/Des todos").press("Contabilizar");
    if (c.dropped_alert) user.on("MSGALERT").see("Eligió Transacciones que no pertenecen al").press("Aceptar");
    if (c.lines[1].kind == std::string("XX"))
      user.on("MSGALERT").see("XX 00000002 es de una clase que la contabilización no toma").press("Aceptar");
    if (c.date_refused) {
      user.on("MSGSTOP").see("CC 00000002 tiene fecha 10-02-2026").see("No se contabilizó ningún documento").press(
          "Aceptar");
    } else {
      user.on("ALERT").see("Desea parametrizar").press("No");
    }
    posting::ZQGES47();
    EXPECT_TRUE(user.done()) << user.report();
    dbf::workareas().close_all();
    EXPECT_EQ(keys_in("ZQTRAINV.01"), c.posted);
    EXPECT_FALSE(fs::exists(posting::run_record_path()));
    EXPECT_FALSE(fs::exists(posting::PostingLock::path()));
  }
}

// The set-up of the complementary accounts: every entry is checked when
// the dialog is confirmed, and one that is not a detail account of the
// chart lists its row and cancels the run; set up right they are kept.
TEST_F(PostingLockTest, TheComplementaryAccountsAreCheckedAndKept) {
  posting::ComplementaryAccounts a = posting::read_complementary_accounts();
  EXPECT_EQ(a[posting::Account::Caja], "1.1.05.05");
  EXPECT_TRUE(posting::CHEZQWOR10(a));
  struct Case {
    const char* code;
    bool passes;
  } codes[] = {{"", true}, {"1.1.05.05", true}, {".1.05", false}, {"1..05", false}, {"1.1.05.", false},
               {"9.9.99.99", false}, {"1.1.05", false}};
  ASSERT_TRUE(common::ZQABRE());
  for (const Case& c : codes) EXPECT_EQ(posting::VALIDCODCNTFAC2(c.code), c.passes) << c.code;
  a[posting::Account::GastoDes] = "9.9.99.99";
  const auto failed = posting::VALIDCODCNTFAC(a);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].prompt, std::string("Gastos por Descuento"));
  EXPECT_NE(posting::failed_entries_text(failed).find("Gastos por Descuento               :   9.9.99.99"),
            std::string::npos);

  // Answered in its dialog: Si opens it, the VAT of purchases is set, and
  // the accounts come back.
  kit::ScriptedUser user;
  user.on("ALERT").see("Desea parametrizar Códigos Contables complementarios para Facturación ?").press("Si");
  user.on("LEER_DATOS")
      .see("Parametrización de Códigos Contables complementarios para Facturación")
      .see("Caja/Banco/Otros")
      .see("Cuenta de Intereses")
      .set(106, "2.4.08.05")
      .press("Continuar");
  const auto asked = posting::ask_complementary_accounts(posting::read_complementary_accounts());
  EXPECT_TRUE(user.done()) << user.report();
  ASSERT_TRUE(asked.has_value());
  EXPECT_EQ((*asked)[posting::Account::Soportado], "2.4.08.05");
  ASSERT_TRUE(posting::save_complementary_accounts(*asked));
  EXPECT_EQ(posting::read_complementary_accounts(), *asked);
  // All empty: straight into the dialog, after saying so.
  ASSERT_TRUE(posting::save_complementary_accounts({}));
  user.on("MSGINFO").see("Debe parametrizar Códigos Contables complementarios para Facturación").press("Aceptar");
  user.on("LEER_DATOS").press("Cancelar");
  EXPECT_FALSE(posting::ask_complementary_accounts(posting::read_complementary_accounts()).has_value());
  EXPECT_TRUE(user.done()) << user.report();
}

// A document save cut short by a kill is settled before the run reads the
// pending lines: the half-saved document is never posted, a document the
// save had committed is finished and posted whole.
TEST_F(PostingLockTest, ADocumentSaveCutShortIsSettledBeforeTheRunReadsTheLines) {
  const std::string lines = folder.file("PRUEBA/ZQPDTGIN.DBF");
  // The save of a credit sale of 2 M001 at 1,000, as the sales option's
  // save writes it.
  auto save = [&] {
    sales::HeldTable pending(lines, folder.file("PRUEBA/ZQPDGIX1.CDX"));
    sales::HeldTable headers(folder.file("PRUEBA/ZQPDTFAC.DBF"), folder.file("PRUEBA/ZQPDFAX1.CDX"));
    if (!pending.ok() || !headers.ok()) return false;
    sales::Row line;
    for (auto [f, v] : {std::pair<const char*, Value>{"TIPO", Value::str("FC")}, {"NUMERO", Value::str("00000009")},
                        {"NO_PARTE", Value::str("M001")}, {"BODEGA", Value::str("01")},
                        {"CANTIDAD", Value::num(1, -1, 2)}, {"PRECI_TOT", Value::num(1000, -1, 2)},
                        {"COSTO_TOT", Value::num(600, -1, 2)}, {"IVA", Value::str("B")},
                        {"FECHA_TRA", Value::date(postingtest::kDay)}, {"PROV_CLI", Value::str("00012")}})
      line.push_back({f, v});
    sales::Row header;
    for (const auto& [f, v] : sale("FC", "00000009", 2320, 320).fields) header.push_back({f, v});
    sales::DocumentWrite doc;
    doc.name = "FC 00000009";
    doc.tables.push_back({&pending.area(), "NUMERO", "00000009", {line, line}, {}, {}, {}});
    doc.tables.push_back({&headers.area(), "NUMERO", "00000009", {header}, {}, {}, {}});
    try {
      sales::write_document(lines, doc, [] {});
    } catch (const std::exception&) {
      return false;
    }
    return true;
  };
  int cut_saves = 0, undone = 0;
  for (int kill_at = 1; kill_at < 40; ++kill_at) {
    SCOPED_TRACE(kill_at);
    fresh_company();
    add_lines({{"CC", "00000001", "A001", "a", 10, 0, 1000}});
    append("ZQPDTCMP.DBF", {"ZQPDCPX1.CDX", "ZQPDCPX2.CDX"}, {purchase("CC", "00000001", 1000)});
    const ChildEnd end = run_killed_at_write(kill_at, save, {}, [](const std::string& path) {
      return path.find("PRUEBA") != std::string::npos;
    });
    dbf::workareas().close_all();
    const bool cut = fs::exists(sales::document_record_path(lines));
    cut_saves += cut;
    kit::ScriptedUser user;
    if (cut) user.on("MSGALERT").see("FC 00000009 había quedado a medio grabar").press("Aceptar");
    user.on("PACONTABIL").press("Sel/Des todos").press("Contabilizar");
    user.on("ALERT").see("Desea parametrizar").press("No");
    posting::ZQGES47();
    EXPECT_TRUE(user.done()) << user.report();
    dbf::workareas().close_all();
    EXPECT_FALSE(fs::exists(sales::document_record_path(lines)));
    const std::vector<std::string> moved = keys_in("ZQTRAINV.01");
    const auto sold = std::count(moved.begin(), moved.end(), "FC00000009");
    EXPECT_TRUE(sold == 0 || sold == 2) << "a half-saved document was posted";
    EXPECT_EQ(keys_in("ZQTRAFAC.01").size(), sold ? 1u : 0u);
    EXPECT_TRUE(keys_in("ZQPDTGIN.DBF").empty());
    undone += cut && sold == 0;
    if (!end.killed) break;
  }
  EXPECT_GT(cut_saves, 0) << "no kill fell inside the save";
  EXPECT_GT(undone, 0) << "no cut save was undone";
}

// A run killed in the middle is finished by the next option of the
// documents before it lists them, every document once; while another
// terminal holds the pending lines the option is refused instead.
TEST_F(PostingLockTest, AnOptionOfTheDocumentsFinishesWhatAKilledRunLeft) {
  add_documents();
  // Past the record and the first documents' lines.
  const ChildEnd end = run_killed_at_write(200, [this] { return post().complete; });
  ASSERT_TRUE(end.killed);
  dbf::workareas().close_all();
  ASSERT_TRUE(fs::exists(posting::run_record_path()));
  {
    OtherTerminal other([] {
      static dbf::WorkArea* held =
          &dbf::workareas().open(posting::pending_lines_file(), "OTRA", {true, true, false});
      return held != nullptr;
    });
    ASSERT_TRUE(other.held());
    kit::ScriptedUser user;
    user.on("MSGSTOP").see("quedó interrumpida y se terminará en cuanto ninguna otra terminal").press("Aceptar");
    EXPECT_FALSE(sales::settle_posting_run());
    EXPECT_TRUE(user.done()) << user.report();
  }
  kit::ScriptedUser user;
  user.on("MSGALERT").see("había quedado interrumpida se terminó").press("Aceptar");
  EXPECT_TRUE(sales::settle_posting_run());
  EXPECT_TRUE(user.done()) << user.report();
  dbf::workareas().close_all();
  EXPECT_FALSE(fs::exists(posting::run_record_path()));
  expect_posted();
  // Nothing left: the next option goes on at once.
  EXPECT_TRUE(sales::settle_posting_run());
}

}  // namespace
