// The picker of pending delivery notes: a change loads the note's header
// with the term between its dates; a delete takes the note's lines and
// header, gives back to the order lines what its lines had delivered and
// leaves every other document (an invoice of the same number included);
// a full disk or a kill during the delete leaves the note whole or the
// next picker finishes it. The number check refuses a number posted or
// pending.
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
#include "kit/scripted_user.h"
#include "sales/delivery_delete.h"
#include "sales/delivery_number_check.h"
#include "sales/delivery_picker.h"
#include "sales/delivery_folder.h"
#include "told_failures.h"
#include "xbase/dates.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

Value day(const char* text) { return Value::date(xb::text_to_day(text)); }

class DeliveryPicker : public salestest::DeliveryFolder {
 protected:
  void SetUp() override {
    DeliveryFolder::SetUp();
    // Note 00000004 took 3 units of order 00000003's A001; 00000005 one.
    add_note("00000004", "B");
    add_note_line("00000004", "A001", 3, -1, 300, "00000003");
    add_note_line("00000004", "C003", 4, -1, 400);
    add_note("00000005");
    add_note_line("00000005", "A001", 1, -1, 100, "00000003");
    // An invoice of the same number as the first note.
    add_header("FC", "00000004", false);
    add_line("FC", "00000004", "C003", 2);
    order_line("00012", "A001", 5);
    order_line("00077", "A001", 5);
  }

  // Note 00000004 gone with what it took; the other note and the invoice
  // as they were.
  void expect_first_note_deleted() {
    EXPECT_EQ(documents("ZQPDTALB.DBF"), (std::vector<std::string>{"FA00000005"}));
    EXPECT_EQ(documents("ZQPDTFAC.DBF"), (std::vector<std::string>{"FC00000004"}));
    EXPECT_EQ(documents("ZQPDTGIN.DBF"), (std::vector<std::string>{"FA00000005", "FC00000004"}));
    EXPECT_EQ(supplied(), (std::vector<double>{2, 5}));
    EXPECT_FALSE(accounting::record_file_exists(sales::delivery_delete_record_path()));
  }

  void choose_first(kit::ScriptedUser& user, const char* action) {
    user.on("MuestraPend").see("Remisiones en el Pendiente").see("Fec.Emis.").press("&Modif/Elim");
    user.on_title("Atención.....").press(action);
  }
};

TEST_F(DeliveryPicker, AChangeLoadsTheNoteHeaderAndItsTerm) {
  kit::ScriptedUser user;
  choose_first(user, "&Modificar");
  bool leave = true;
  EXPECT_FALSE(sales::ZQENCALB(leave));  // the note is decided
  EXPECT_FALSE(leave);
  EXPECT_TRUE(user.done()) << user.report();
  const struct {
    const char* var;
    const char* text;
  } texts[] = {{"XTIPO", "FA"},           {"XNUMERO", "00000004"},  {"VTIPO", "FA"},
               {"VNUMERO", "00000004"},   {"XPROV_CLI", "00012"},   {"XMODCLI", "B"},
               {"XCTA_VENTA", "41350501"}, {"XCTA_CXC", "13050501"}, {"XPAGO", "REF-77"},
               {"XORDEN_PROD", "OP-12"},  {"XBODEGA", "02"},        {"XTIPO_DOC", "30"},
               {"MOBSERVAC", "ENTREGAR EN PORTERIA"}};
  for (const auto& t : texts) EXPECT_EQ(xb::alltrim_text(xb::var_text(t.var)), t.text) << t.var;
  EXPECT_EQ(xb::var_text("XTIPO_DOC").size(), 4u);
  EXPECT_EQ(xb::get_var("XEMISION").d(), day("15-01-2026").d());
  EXPECT_EQ(xb::get_var("XVENCE").d(), day("14-02-2026").d());
  EXPECT_DOUBLE_EQ(xb::get_var("XRETEFAVOR").n(), 12.5);
  EXPECT_TRUE(xb::var_flag("MODIFICA"));
  // The proposal of counter 5 stays for the save to take.
  EXPECT_FALSE(xb::alltrim_text(xb::var_text("MNUMERO")).empty());
  EXPECT_TRUE(unanswered.empty()) << unanswered.front();
}

TEST_F(DeliveryPicker, ADeleteGivesTheOrderLinesBackWhatTheNoteTook) {
  kit::ScriptedUser user;
  choose_first(user, "&Eliminar");
  bool leave = true;
  EXPECT_TRUE(sales::ZQENCALB(leave));  // the list again
  EXPECT_FALSE(leave);
  EXPECT_TRUE(user.done()) << user.report();
  dbf::workareas().close_all();
  expect_first_note_deleted();
  EXPECT_TRUE(unanswered.empty()) << unanswered.front();
}

TEST_F(DeliveryPicker, NewAndCancelDecideWithoutAChange) {
  const struct {
    const char* button;
    bool leave;
  } cases[] = {{"&Nuevo", false}, {"&Cancelar", true}};
  for (const auto& c : cases) {
    kit::ScriptedUser user;
    user.on("MuestraPend").press(c.button);
    bool leave = !c.leave;
    EXPECT_FALSE(sales::ZQENCALB(leave)) << c.button;
    EXPECT_EQ(leave, c.leave) << c.button;
    EXPECT_EQ(xb::var_flag("LCANCTODO"), c.leave) << c.button;
    EXPECT_FALSE(xb::var_flag("MODIFICA")) << c.button;
    EXPECT_TRUE(user.done()) << user.report();
    xb::set_var("LCANCTODO", Value::logical(false));
  }
  EXPECT_EQ(documents("ZQPDTALB.DBF").size(), 2u);
}

// A delete cut at each of its writes in turn, by a full disk or by a kill:
// either nothing changed or the next picker finishes it.
class DeliveryDeleteCut : public DeliveryPicker, public ::testing::WithParamInterface<bool> {};

TEST_P(DeliveryDeleteCut, AtAnyWriteTheNoteStaysWholeOrTheNextPickerFinishesIt) {
  const bool kill = GetParam();
  const char* const tables[] = {"ZQPDTALB.DBF", "ZQPDTGIN.DBF", "ZQPDTFAC.DBF", "ZQTRAPED.DBF"};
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
    for (const char* bag : {"PRUEBA/ZQPDGIX1.CDX", "PRUEBA/ZQPDALX1.CDX"}) std::filesystem::remove(folder.file(bag));
    ASSERT_TRUE(sales::reopen_pending_delivery_tables());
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
        ::_exit(sales::delete_pending_delivery_note("00000004") ? 0 : 1);
      }
      int status = 0;
      ::waitpid(pid, &status, 0);
      cut = WIFSIGNALED(status);
      deleted = !cut && WEXITSTATUS(status) == 0;
    } else {
      faults.write_fault = [&](const std::string& path, uint64_t, size_t) { return at_the_cut(path) ? ENOSPC : 0; };
      ToldFailures told;
      deleted = sales::delete_pending_delivery_note("00000004");
      faults.write_fault = nullptr;
      cut = writes >= failing;
    }
    if (!cut) {
      EXPECT_TRUE(deleted);
      dbf::workareas().close_all();
      expect_first_note_deleted();
      return;
    }
    EXPECT_FALSE(deleted);
    dbf::workareas().close_all();
    if (!accounting::record_file_exists(sales::delivery_delete_record_path())) {
      // Cut before anything changed.
      EXPECT_EQ(documents("ZQPDTALB.DBF").size(), 2u);
      EXPECT_EQ(live_rows("ZQPDTGIN.DBF"), 4u);
      EXPECT_EQ(supplied(), (std::vector<double>{5, 5}));
    } else {
      ASSERT_TRUE(sales::reopen_pending_delivery_tables());
      ToldFailures told;
      EXPECT_TRUE(sales::settle_pending_delivery_delete()) << told.all();
      dbf::workareas().close_all();
      expect_first_note_deleted();
    }
    if (HasFailure()) return;
  }
  ADD_FAILURE() << "the delete never ran to its end";
}

INSTANTIATE_TEST_SUITE_P(FullDiskOrKill, DeliveryDeleteCut, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Kill" : "FullDisk"; });

// The number against the posted notes (TRAFAC) and the pending ones.
TEST_F(DeliveryPicker, TheNumberCheckRefusesAPostedOrPendingNumber) {
  add_row("ZQTRAALB.DBF", {{"CLIENTE", Value::str("00012")},
                           {"TIPO", Value::str("FA")},
                           {"NUMERO", Value::str("00000002")},
                           {"ALBPER", Value::str("01")}});
  ASSERT_TRUE(sales::reopen_pending_delivery_tables());
  {
    dbf::WorkAreas& W = dbf::workareas();
    W.select(0);
    W.open(folder.file("PRUEBA/ZQTRAALB.DBF"), "TRAFAC", {false, false, false});
  }
  const struct {
    const char* number;
    bool changing;
    const char* told;  // nullptr: accepted
  } cases[] = {
      {"00000002", false, "Remisión ya existe"},
      {"00000002", true, "Remisión ya existe"},
      {"00000004", false, "Remisión se encuentra en el Pendiente.\r\nPor favor verifique"},
      {"00000004", true, nullptr},  // the note being changed
      {"00000009", false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    xb::set_var("XTIPO", Value::str("FA"));
    xb::set_var("XNUMERO", Value::str(c.number));
    xb::set_var("MODIFICA", Value::logical(c.changing));
    kit::ScriptedUser user;
    if (c.told) user.on("MSGSTOP").see(c.told).keys("{Enter}");
    EXPECT_EQ(sales::CHENUMCONR(), c.told == nullptr);
    EXPECT_TRUE(user.done()) << user.report();
  }
  EXPECT_TRUE(unanswered.empty()) << unanswered.front();
}

}  // namespace
