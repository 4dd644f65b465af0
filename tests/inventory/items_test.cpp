// Items: an add keeps the master and every period's balances parallel and
// is all or nothing; creation, deletion and a change of code are refused
// where they would detach what hangs off the item; a change of code takes
// the item's movements, stock rows and components along.
#include <gtest/gtest.h>
#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "dbf/workareas.h"
#include "engine_faults.h"
#include "inventory/components.h"
#include "inventory/item_add.h"
#include "inventory/item_card.h"
#include "inventory/item_folder.h"
#include "inventory/item_rename.h"
#include "inventory/item_tables.h"
#include "kit/scripted_user.h"
#include "runner/keyed_store.h"
#include "runner/tpublic.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"
#include "told_failures.h"

namespace {

using inventorytest::ItemTest;
using xb::Value;
// Items of the sample company (A001, A002, K001, D001, M001, S001, F001).
constexpr uint32_t kSampleItems = 7;

bool has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

std::string period_file(const char* base, int p) {
  return std::string("PRUEBA/") + base + "." + static_cast<char>('0' + p / 10) + static_cast<char>('0' + p % 10);
}

TEST_F(ItemTest, AnAddedItemHasOneBalanceRecordInEveryPeriodAtItsMasterRecord) {
  struct Case {
    const char* period;
    const char* code;
  } cases[] = {{"01", "B001"}, {"03", "B002"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.period);
    set_period(c.period, c.period);
    open_items();
    const uint32_t before = records_of("PRUEBA/ZQDFAINV.DBF");
    new_item_image(c.code, "ARTICULO NUEVO");
    ASSERT_TRUE(inventory::add_item(c.code)) << (messages.empty() ? "" : messages.back());
    const std::vector<std::string> master = codes_of("PRUEBA/ZQDFAINV.DBF");
    ASSERT_EQ(master.size(), before + 1);
    EXPECT_EQ(master.back(), c.code);
    const int last = std::atoi(c.period);
    for (int p = 0; p <= last; ++p) EXPECT_EQ(records_of(period_file("ZQDAAINV", p)), before + 1) << p;
    EXPECT_TRUE(has(codes_of(period_file("ZQDAABOD", last)), c.code));
    EXPECT_FALSE(std::filesystem::exists(folder.file("PRUEBA/ZQDFAINV.INC")));
  }
}

TEST_F(ItemTest, CreationIsRefusedInAClosedPeriod) {
  set_period("01", "02");
  open_items();
  inventory::ZQINCINV();
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages.back().find("No puede incluir en períodos ya cerrados."), std::string::npos);
  EXPECT_EQ(records_of("PRUEBA/ZQDFAINV.DBF"), kSampleItems);
  EXPECT_EQ(records_of("PRUEBA/ZQDAAINV.01"), kSampleItems);
}

TEST_F(ItemTest, AnAddRefusesBalancesThatAreNotParallelToTheMaster) {
  open_items();
  put_number("PRUEBA/ZQDAAINV.00", 1, "ENTRA_ACT", 0);
  {
    dbf::WorkArea& w = dbf::workareas().open(folder.file("PRUEBA/ZQDAAINV.00"), "EXTRA", {true});
    ASSERT_TRUE(w.append_blank());
    w.commit();
    dbf::workareas().close(w.number());
  }
  new_item_image("B001", "ARTICULO NUEVO");
  EXPECT_FALSE(inventory::add_item("B001"));
  EXPECT_EQ(records_of("PRUEBA/ZQDFAINV.DBF"), kSampleItems);
  EXPECT_EQ(records_of("PRUEBA/ZQDAAINV.01"), kSampleItems);
  EXPECT_EQ(records_of("PRUEBA/ZQDAAINV.00"), kSampleItems + 1);
}

// A write that fails anywhere in the add (a full disk) leaves nothing of
// the item: the balance files and the master stay parallel, no stock row
// is left without its item.
TEST_F(ItemTest, AFailedWriteLeavesNoBalanceRecordOrStockRow) {
  for (const char* file : {"ZQDAAINV.01", "ZQDAABOD.01", "ZQDFAINV.DBF"}) {
    SCOPED_TRACE(file);
    open_items();
    ToldFailures told;
    EngineFaults::instance().write_fault = [file](const std::string& path, uint64_t, size_t) {
      return path.find(file) != std::string::npos ? ENOSPC : 0;
    };
    new_item_image("B001", "ARTICULO NUEVO");
    const bool added = inventory::add_item("B001");
    EngineFaults::instance().write_fault = nullptr;
    EXPECT_FALSE(added);
    // A failed write is told through the error handler, so it is also logged.
    ASSERT_EQ(told.texts.size(), 1u) << told.all();
    EXPECT_NE(xb::lower_text(told.texts[0]).find("no se incluyó el artículo"), std::string::npos) << told.all();
    EXPECT_EQ(records_of("PRUEBA/ZQDFAINV.DBF"), kSampleItems);
    EXPECT_EQ(records_of("PRUEBA/ZQDAAINV.00"), kSampleItems);
    EXPECT_EQ(records_of("PRUEBA/ZQDAAINV.01"), kSampleItems);
    EXPECT_FALSE(has(codes_of("PRUEBA/ZQDAABOD.01"), "B001"));
    EXPECT_FALSE(std::filesystem::exists(folder.file("PRUEBA/ZQDFAINV.INC")));
    dbf::workareas().close_all();
  }
}

// An add killed at each of its writes in turn: the next add settles what it
// left, and then the master and the balances are parallel, every balance
// record and stock row has its item, and the same add goes through (or was
// already finished, whole).
TEST_F(ItemTest, AnAddKilledAtAnyWriteIsSettledByTheNextOne) {
  for (int kill_at = 1; kill_at <= 200; ++kill_at) {
    SCOPED_TRACE(kill_at);
    dbf::workareas().close_all();
    const pid_t pid = ::fork();
    if (pid == 0) {
      open_items();
      int writes = 0;
      EngineFaults::instance().write_fault = [&writes, kill_at](const std::string&, uint64_t, size_t) {
        if (++writes == kill_at) ::kill(::getpid(), SIGKILL);
        return 0;
      };
      new_item_image("B001", "ARTICULO NUEVO");
      ::_exit(inventory::add_item("B001") ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const bool killed = WIFSIGNALED(status);
    open_items();
    messages.clear();
    ASSERT_TRUE(inventory::settle_item_add());
    const std::vector<std::string> master = codes_of("PRUEBA/ZQDFAINV.DBF");
    EXPECT_EQ(records_of("PRUEBA/ZQDAAINV.00"), master.size());
    EXPECT_EQ(records_of("PRUEBA/ZQDAAINV.01"), master.size());
    for (const auto& code : codes_of("PRUEBA/ZQDAABOD.01")) EXPECT_TRUE(has(master, code)) << code;
    EXPECT_FALSE(std::filesystem::exists(folder.file("PRUEBA/ZQDFAINV.INC")));
    if (!has(master, "B001")) {
      new_item_image("B001", "ARTICULO NUEVO");
      ASSERT_TRUE(inventory::add_item("B001"));
    }
    EXPECT_EQ(codes_of("PRUEBA/ZQDFAINV.DBF").back(), "B001");
    EXPECT_EQ(records_of("PRUEBA/ZQDAAINV.01"), kSampleItems + 1);
    // Back to the sample's items for the next kill point.
    dbf::workareas().close_all();
    for (const char* f : {"PRUEBA/ZQDFAINV.DBF", "PRUEBA/ZQDAAINV.00", "PRUEBA/ZQDAAINV.01", "PRUEBA/ZQDAABOD.01"}) {
      dbf::WorkArea& w = dbf::workareas().open(folder.file(f), "CUT", {false});
      ASSERT_TRUE(w.lock_file());
      while (w.record_count() > kSampleItems) ASSERT_TRUE(w.drop_last_record(w.record_count()));
      dbf::workareas().close(w.number());
    }
    for (const char* bag : {"ZQDFINX1.CDX", "ZQDFINX2.CDX", "ZQDFINX3.CDX", "ZQDFIBX1.CDX", "ZQDABOX1.01"})
      std::filesystem::remove(folder.file(std::string("PRUEBA/") + bag));
    if (!killed) break;  // the add ran whole: every write was reached
  }
}

TEST_F(ItemTest, DeletionIsRefusedWhileTheCurrentPeriodShowsMovements) {
  open_items();
  // Item 1 entered stock this period, item 2 only in the opening period.
  put_number("PRUEBA/ZQDAAINV.01", 1, "ENTRA_ACT", 5);
  put_number("PRUEBA/ZQDAAINV.00", 2, "SALID_ACT", 2);
  struct Case {
    uint32_t record;
    bool refused;
  } cases[] = {{1, true}, {2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    dbf::WorkArea* m = dbf::workareas().area(dbf::workareas().find_alias("DFAINV"));
    m->go_to(c.record);
    messages.clear();
    // Only the question is answered; a refusal is a message kept.
    std::optional<kit::ScriptedUser> user;
    if (!c.refused) user.emplace().on_title("Atención.....").see("Seguro desea eliminar ficha ?").press("  &Si  ");
    inventory::ZQELIINV();
    if (user) {
      EXPECT_TRUE(user->done()) << user->report();
    }
    m->go_to(c.record);
    EXPECT_EQ(m->deleted(), !c.refused);
    EXPECT_EQ(!messages.empty() && messages.back().find("Cuentas con movimiento no pueden ser eliminadas") !=
                                       std::string::npos,
              c.refused);
  }
  // A deleted item keeps its balance record: record numbers stay.
  EXPECT_EQ(records_of("PRUEBA/ZQDAAINV.01"), kSampleItems);
}

// The special customer's library gives the grid two card variables and
// makes an add run the customer's script on the new item; another
// customer's library, or one named but not loaded, does neither.
TEST_F(ItemTest, TheSpecialCustomersLibraryAddsItsCardVariablesAndScript) {
  std::ofstream(folder.file("PRUEBA/zqVerond4")) << "FIELDPUT(FIELDPOS(\"UBIC_FIS\"), \"VEROND\")\r\n";
  auto ext = runner::create_public_container("OAEXT1");
  ext->add("lHayCliEsp", Value::logical(false));
  ext->add("cDllClie", Value::str(""));
  struct Case {
    bool loaded;
    const char* dll;
    const char* code;
    bool special;
  } cases[] = {{true, "Verondal.DLL", "V001", true},
               {true, "VERONDAL.DLL", "V002", true},
               {true, "Belumar.DLL", "V003", false},
               {false, "Verondal.DLL", "V004", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ext->set("lHayCliEsp", Value::logical(c.loaded));
    ext->set("cDllClie", Value::str(c.dll));
    bool unit = false, packing = false;
    {
      kit::ScriptedUser user;
      user.on("FoldFicha")
          .call([&](kit::WindowView&) {
            unit = xb::var_exists("MMUNIDAD") && xb::get_var("MMUNIDAD").s() == "   ";
            packing = xb::var_exists("MMEMBAL") && xb::get_var("MMEMBAL").s() == "   ";
          })
          .press("Salir");
      inventory::ZQINV31();
      ASSERT_TRUE(user.done()) << user.report();
    }
    EXPECT_EQ(unit, c.special);
    EXPECT_EQ(packing, c.special);
    EXPECT_FALSE(xb::var_exists("MMUNIDAD"));  // the grid's own, gone with it
    open_items();
    new_item_image(c.code, "ARTICULO DE CLIENTE");
    ASSERT_TRUE(inventory::add_item(c.code)) << (messages.empty() ? "" : messages.back());
    EXPECT_EQ(codes_of("PRUEBA/ZQDFAINV.DBF").back(), c.code);
    EXPECT_EQ(codes_of("PRUEBA/ZQDFAINV.DBF", "UBIC_FIS").back(), c.special ? "VEROND" : "");
    for (const char* a : {"DFAINV", "DAAINV"}) dbf::workareas().close(dbf::workareas().find_alias(a));
  }
}

// "ProdComp" tells the routines the components editor runs by name that
// the item's components were loaded; it is cleared when the editor ends.
TEST_F(ItemTest, TheComponentsKeyIsSetOnlyWhileLoadedComponentsAreEdited) {
  open_items();
  struct Case {
    const char* code;
    int action;  // MENUH: 1 creating, 2 changing
    bool loaded;
  } cases[] = {{"K001", 2, true}, {"A001", 2, false}, {"K005", 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    runner::ESTATICA("ProdComp", Value::logical(false));
    xb::declare_public("MENUH", Value::integer(c.action), true);
    xb::declare_public("MNO_PARTE", Value::str(c.code), true);
    inventory::hold_no_components();
    Value seen;
    kit::ScriptedUser user;
    user.on("ZQEDITCOMPON").call([&](kit::WindowView&) { seen = runner::ESTATICA("ProdComp"); }).press("&Terminar");
    user.on_title("Atención.....").see("Desea actualizar datos ?").press(" &No ");
    inventory::CARGACOMP();
    ASSERT_TRUE(user.done()) << user.report();
    EXPECT_EQ(seen.is_logical() && seen.l(), c.loaded);
    const Value after = runner::ESTATICA("ProdComp");
    EXPECT_TRUE(after.is_logical() && !after.l());
  }
  EXPECT_EQ(codes_of("PRUEBA/ZQCOMINV.DBF", "CODART"), (std::vector<std::string>{"K001", "K001"}));
}

TEST_F(ItemTest, AChangedCodeFollowsToMovementsStockAndComponents) {
  open_items();
  add_line("PRUEBA/ZQTRAINV.01", "A001", "EN");
  add_line("PRUEBA/ZQTRAINV.00", "A001", "EN");
  ASSERT_TRUE(inventory::rename_item(1, "A001", "A009"));
  EXPECT_EQ(codes_of("PRUEBA/ZQDFAINV.DBF").front(), "A009");
  for (const char* f : {"PRUEBA/ZQTRAINV.00", "PRUEBA/ZQTRAINV.01"}) EXPECT_EQ(codes_of(f), std::vector<std::string>{"A009"});
  for (const char* f : {"PRUEBA/ZQDAABOD.00", "PRUEBA/ZQDAABOD.01"}) {
    EXPECT_TRUE(has(codes_of(f), "A009")) << f;
    EXPECT_FALSE(has(codes_of(f), "A001")) << f;
  }
  EXPECT_EQ(codes_of("PRUEBA/ZQCOMINV.DBF"), (std::vector<std::string>{"A009", "A002"}));
  EXPECT_EQ(codes_of("PRUEBA/ZQCOMINV.DBF", "CODART"), (std::vector<std::string>{"K001", "K001"}));
  ASSERT_TRUE(inventory::rename_item(3, "K001", "K002"));
  EXPECT_EQ(codes_of("PRUEBA/ZQCOMINV.DBF", "CODART"), (std::vector<std::string>{"K002", "K002"}));
}

TEST_F(ItemTest, ACodeChangeIsRefusedWhilePendingLinesHoldTheOldCode) {
  open_items();
  EXPECT_EQ(inventory::pending_lines_of("A001"), "");
  add_line("PRUEBA/ZQPDTINV.DBF", "A001", "SA");
  const std::string refusal = inventory::pending_lines_of("A001");
  EXPECT_NE(refusal.find("A001"), std::string::npos);
  EXPECT_NE(refusal.find("SA 00000007"), std::string::npos);
  EXPECT_EQ(inventory::pending_lines_of("A002"), "");
}

TEST_F(ItemTest, AChangeOfCodeCutShortIsFinishedByTheNextOpening) {
  open_items();
  add_line("PRUEBA/ZQTRAINV.01", "A002", "SA");
  // The change failed at the movement file: its record stays.
  EngineFaults::instance().write_fault = [](const std::string& path, uint64_t, size_t) {
    return path.find("ZQTRAINV.01") != std::string::npos ? ENOSPC : 0;
  };
  EXPECT_FALSE(inventory::rename_item(2, "A002", "A008"));
  EngineFaults::instance().write_fault = nullptr;
  EXPECT_TRUE(std::filesystem::exists(folder.file("PRUEBA/ZQDFAINV.REN")));
  EXPECT_TRUE(inventory::settle_item_rename());
  EXPECT_FALSE(std::filesystem::exists(folder.file("PRUEBA/ZQDFAINV.REN")));
  EXPECT_EQ(codes_of("PRUEBA/ZQTRAINV.01"), std::vector<std::string>{"A008"});
  EXPECT_EQ(codes_of("PRUEBA/ZQDFAINV.DBF")[1], "A008");
}

}  // namespace

namespace {

// A new composite item's components are written only once the item is: a
// creation that fails leaves no component rows behind.
TEST_F(ItemTest, ANewItemsComponentsWaitForTheItem) {
  open_items();
  new_item_image("K003", "KIT TRIPLE");
  xb::declare_public("MENUH", Value::integer(1), true);
  inventory::hold_no_components();
  kit::ScriptedUser user;
  user.on("ZQEDITCOMPON").set(101, "a002").set(103, "3").keys("{Tab}").press("&Terminar");
  user.on_title("Atención.....").see("Desea actualizar datos ?").press(" &Si ");
  inventory::CARGACOMP();
  ASSERT_TRUE(user.done()) << user.report();
  EXPECT_EQ(codes_of("PRUEBA/ZQCOMINV.DBF", "CODART"), (std::vector<std::string>{"K001", "K001"}));
  EngineFaults::instance().write_fault = [](const std::string& path, uint64_t, size_t) {
    return path.find("ZQDFAINV.DBF") != std::string::npos ? ENOSPC : 0;
  };
  const bool added = inventory::add_item("K003");
  EngineFaults::instance().write_fault = nullptr;
  ASSERT_FALSE(added);
  EXPECT_EQ(codes_of("PRUEBA/ZQCOMINV.DBF", "CODART"), (std::vector<std::string>{"K001", "K001"}));
  ASSERT_TRUE(inventory::add_item("K003"));
  EXPECT_TRUE(inventory::save_held_components("K003"));
  EXPECT_EQ(codes_of("PRUEBA/ZQCOMINV.DBF", "CODART"), (std::vector<std::string>{"K001", "K001", "K003"}));
  EXPECT_EQ(codes_of("PRUEBA/ZQCOMINV.DBF").back(), "A002");
}

}  // namespace
