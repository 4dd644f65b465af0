// The entry side of a transfer in the sample company's pending movements:
// made by the installation's script one line per exit line, found again by
// the transfer's stamp, never left half made by a failure or a kill; the
// warehouses' groups as the voucher's counter-accounts; the production
// order of an "OP" transfer deleted with it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "common/company_table.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "engine_faults.h"
#include "inventory/item_folder.h"
#include "inventory/transfer_entry_side.h"
#include "runner/script_runner.h"
#include "runner/tpublic.h"
#include "told_failures.h"
#include "xbase/functions.h"
#include "xbase/mem_file.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using inventory::TransferStamp;
using xb::Value;

struct Line {
  const char* kind;
  const char* number;
  const char* item;
  double quantity;
  const char* warehouse;
  bool transfer;
  const char* hora = "10:00:00";
};

// A transfer 00000003 of two items from 01, an ordinary exit that shares
// its number (exits and transfers count apart) and an older transfer
// 00000002 with its entry side.
const Line kPending[] = {
    {"SA", "00000002", "A001", 1, "01", true, "09:00:00"},
    {"EN", "00000002", "A001", 1, "02", true, "09:00:00"},
    {"SA", "00000003", "A001", 4, "01", false},
    {"SA", "00000003", "A001", 4, "01", true},
    {"SA", "00000003", "A002", 2.5, "01", true},
};

const TransferStamp kStamp{"20260115", "10:00:00"};

class TransferEntrySideTest : public inventorytest::ItemTest {
 protected:
  void SetUp() override {
    ItemTest::SetUp();
    xb::declare_public("XNUMERO", Value::str("00000003"), true);
    xb::declare_public("MBODEGA", Value::str("01"), true);
    xb::declare_public("MBODENT", Value::str("02"), true);
    xb::declare_public("LESAJUSPRD", Value::logical(false), true);
    xb::declare_public("XFNUMCOM", Value::str(""), true);
    // Other tests of this program point the table publics elsewhere.
    for (const char* table : {"ZQPDTINV", "ZQWOR10", "ZQBOD"})
      xb::declare_public(table, Value::str(folder.file(std::string("PRUEBA/") + table + ".DBF")), true);
    for (const Line& l : kPending) add(l);
  }

  void TearDown() override {
    for (const char* table : {"ZQPDTINV", "ZQWOR10", "ZQBOD"}) xb::release_var(table);
    ItemTest::TearDown();
  }

  std::string pending_file() { return folder.file("PRUEBA/ZQPDTINV.DBF"); }

  void add(const Line& l) {
    dbf::WorkArea& w = dbf::workareas().open(pending_file(), "ADDPEND", {true});
    ASSERT_TRUE(w.lock_file());
    ASSERT_TRUE(w.append_blank(false));
    common::put_field(w, "TIPO", Value::str(l.kind));
    common::put_field(w, "NUMERO", Value::str(l.number));
    common::put_field(w, "NO_PARTE", Value::str(xb::padr_text(l.item, 15)));
    common::put_field(w, "CANTIDAD", Value::num(l.quantity, 14, 2));
    common::put_field(w, "COSTO_TOT", Value::num(l.quantity * 100, 16, 2));
    common::put_field(w, "BODEGA", Value::str(l.warehouse));
    common::put_field(w, "FECHA", Value::str(kStamp.fecha));
    common::put_field(w, "HORA", Value::str(l.hora));
    common::put_field(w, "TRNSF", Value::logical(l.transfer));
    common::put_field(w, "LCONTB", Value::logical(true));
    w.commit();
    w.unlock_all();
    dbf::workareas().close(w.number());
  }

  // The live lines as "kind number item quantity warehouse", in file order.
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    dbf::WorkArea& w = dbf::workareas().open(pending_file(), "READPEND", {true});
    for (uint32_t r = 1; r <= w.record_count(); ++r) {
      w.go_to(r);
      if (w.deleted()) continue;
      auto t = [&](const char* f) { return xb::rtrim_text(common::field_value(w, f).s()); };
      const double q = common::field_value(w, "CANTIDAD").n();
      char qty[32];
      std::snprintf(qty, sizeof qty, "%.2f", q);
      out.push_back(t("TIPO") + " " + t("NUMERO") + " " + t("NO_PARTE") + " " + qty + " " + t("BODEGA") +
                    (common::field_value(w, "TRNSF").l() ? " T" : ""));
    }
    dbf::workareas().close(w.number());
    return out;
  }

  std::string settings(const char* field) {
    dbf::WorkArea& w = dbf::workareas().open(folder.file("PRUEBA/ZQWOR10.DBF"), "READWOR", {true});
    w.go_top();
    const std::string v = xb::rtrim_text(common::field_value(w, field).s());
    dbf::workareas().close(w.number());
    return v;
  }

  void override_script(const std::string& text) {
    std::ofstream(folder.file("PRUEBA/ZQ0trasl")) << text;
    runner::forget_cached_script("ZQ0trasl");
  }

  const std::vector<std::string> kBefore = {
      "SA 00000002 A001 1.00 01 T", "EN 00000002 A001 1.00 02 T", "SA 00000003 A001 4.00 01",
      "SA 00000003 A001 4.00 01 T", "SA 00000003 A002 2.50 01 T"};
  const std::vector<std::string> kWhole = {"SA 00000002 A001 1.00 01 T", "EN 00000002 A001 1.00 02 T",
                                           "SA 00000003 A001 4.00 01",   "SA 00000003 A001 4.00 01 T",
                                           "SA 00000003 A002 2.50 01 T", "EN 00000003 A001 4.00 02 T",
                                           "EN 00000003 A002 2.50 02 T"};
};

// One entry line per exit line of the transfer, in the destination, with
// the exit's number, stamp, costs and marks; the ordinary exit of the same
// number gets none; a second run makes nothing twice. The voucher takes the
// source's group on the entry side and the destination's on the exit side.
TEST_F(TransferEntrySideTest, TheScriptMakesOneEntryLinePerExitLineInTheDestination) {
  ToldFailures told;
  ASSERT_TRUE(inventory::ZQ0TRASL()) << told.all();
  EXPECT_EQ(lines(), kWhole);
  ASSERT_TRUE(inventory::ZQ0TRASL()) << told.all();
  EXPECT_EQ(lines(), kWhole);
  EXPECT_TRUE(told.texts.empty()) << told.all();

  dbf::WorkArea& w = dbf::workareas().open(pending_file(), "CHECK", {true});
  const auto entry = inventory::transfer_side(w, "EN", "00000003", kStamp);
  ASSERT_EQ(entry.size(), 2u);
  w.go_to(entry[1]);
  EXPECT_EQ(common::field_value(w, "COSTO_TOT").n(), 250);
  EXPECT_EQ(common::field_value(w, "FECHA").s(), kStamp.fecha);
  EXPECT_EQ(common::field_value(w, "HORA").s(), kStamp.hora);
  EXPECT_TRUE(common::field_value(w, "LCONTB").l());
  EXPECT_FALSE(common::field_value(w, "AJ_PRD").l());
  dbf::workareas().close(w.number());

  EXPECT_EQ(settings("CTA_ENT"), "1.4.35.05");  // warehouse 01's group
  EXPECT_EQ(settings("CTA_SAL"), "1.4.35.10");  // warehouse 02's group
}

// A save makes the entry side in its copy before appending it, so the
// pending file takes both sides in one go; ZQ0TRASL afterwards finds the
// side made and makes nothing more.
TEST_F(TransferEntrySideTest, ASaveMakesTheEntrySideInItsCopy) {
  const std::string copy = folder.file("PRUEBA/BUFFER2.DBF");
  std::filesystem::copy_file(pending_file(), copy);
  dbf::OpenOptions opt;
  opt.new_area = true;
  opt.shared = false;
  dbf::WorkArea& c = dbf::workareas().open(copy, "BUFFER2", opt);
  ASSERT_TRUE(inventory::make_entry_side(c, "00000003", kStamp, "02"));
  const auto made = inventory::transfer_side(c, "EN", "00000003", kStamp);
  ASSERT_EQ(made.size(), 2u);
  c.go_to(made[0]);
  EXPECT_EQ(common::field_value(c, "BODEGA").s(), "02");
  dbf::workareas().close(c.number());
  EXPECT_EQ(lines(), kBefore);  // the pending file is the save's to change
}

// The voucher-number memory: the number before the pending file's first
// document, kept in the file XFNUMCOM names.
TEST_F(TransferEntrySideTest, TheVoucherNumberBeforeTheFirstPendingDocumentIsKept) {
  const std::string mem = folder.file("PRUEBA/NUMCOM");
  xb::set_var("XFNUMCOM", Value::str(mem));
  ASSERT_TRUE(inventory::ZQ0TRASL());
  EXPECT_EQ(xb::var_text("XCOMPROBA"), "00000001");  // "EN 00000002" is the first key
  const auto vars = xb::read_mem_file(mem);
  ASSERT_EQ(vars.size(), 1u);
  EXPECT_EQ(vars[0].name, "XCOMPROBA");
}

// A script that makes less than the whole entry side, or a full disk while
// it appends: the transfer goes whole (its exit side too) and the user is
// told; the other documents stay.
TEST_F(TransferEntrySideTest, AnEntrySideNotMadeWholeTakesTheTransferOut) {
  struct Case {
    const char* what;
    std::string script;  // "" : the installation's
    bool full_disk;
  } cases[] = {
      {"script skips a line", "IIF(TRIM(L[3]) == \"A002\", NIL, DBAPPEND())\n"
                              "IIF(TRIM(L[3]) == \"A002\", NIL, FIELDPUT(FIELDPOS(\"TIPO\"), \"EN\"))\n",
       false},
      {"full disk", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.script.empty()) override_script(c.script);
    ToldFailures told;
    // The disk fills after the first entry line: the file cannot grow.
    const uint64_t room = std::filesystem::file_size(pending_file()) + 400;
    if (c.full_disk)
      EngineFaults::instance().write_fault = [&](const std::string& path, uint64_t offset, size_t len) {
        return xb::upper_text(path).find("ZQPDTINV.DBF") != std::string::npos && offset + len > room ? ENOSPC : 0;
      };
    const bool ok = inventory::ZQ0TRASL();
    EngineFaults::instance().write_fault = nullptr;
    EXPECT_FALSE(ok);
    std::vector<std::string> left = {kBefore[0], kBefore[1], kBefore[2]};
    EXPECT_EQ(lines(), left);
    ASSERT_FALSE(told.texts.empty());
    EXPECT_NE(told.texts.back().find("La transferencia no quedó grabada"), std::string::npos) << told.all();
    EXPECT_FALSE(std::filesystem::exists(inventory::entry_side_intent_path(pending_file())));
    std::filesystem::remove(folder.file("PRUEBA/ZQ0trasl"));
    runner::forget_cached_script("ZQ0trasl");
    for (const Line& l : kPending)
      if (l.transfer && std::string(l.number) == "00000003") add(l);
  }
}

// A run killed at each of its writes in turn: the next opener finds either
// no transfer entry side begun or its intent record, and then the transfer
// has its whole entry side, once.
TEST_F(TransferEntrySideTest, ARunKilledAtAnyWriteIsFinishedByTheNextOpener) {
  for (int kill_at = 1; kill_at <= 120; ++kill_at) {
    SCOPED_TRACE(kill_at);
    dbf::workareas().close_all();
    const pid_t pid = ::fork();
    if (pid == 0) {
      int writes = 0;
      EngineFaults::instance().write_fault = [&writes, kill_at](const std::string&, uint64_t, size_t) {
        if (++writes == kill_at) ::kill(::getpid(), SIGKILL);
        return 0;
      };
      ::_exit(inventory::ZQ0TRASL() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const bool killed = WIFSIGNALED(status);
    {
      ToldFailures told;
      ASSERT_TRUE(inventory::settle_transfer_entry_side()) << told.all();
      // A kill before the intent record: the transfer's save is done again.
      ASSERT_TRUE(inventory::ZQ0TRASL()) << told.all();
    }
    EXPECT_EQ(lines(), kWhole);
    EXPECT_FALSE(std::filesystem::exists(inventory::entry_side_intent_path(pending_file())));
    // Back to the exit side alone for the next kill point.
    dbf::WorkArea& w = dbf::workareas().open(pending_file(), "CUT", {false});
    ASSERT_TRUE(w.lock_file());
    while (w.record_count() > std::size(kPending)) ASSERT_TRUE(w.drop_last_record(w.record_count()));
    dbf::workareas().close(w.number());
    if (!killed) break;
  }
}

// A change or a delete finds the old entry side by the old stamp: the
// destination it had is read back, and only that side goes.
TEST_F(TransferEntrySideTest, TheOldEntrySideIsFoundByItsStamp) {
  ASSERT_TRUE(inventory::ZQ0TRASL());
  add({"EN", "00000003", "A009", 7, "02", true, "11:00:00"});  // a later stamp of the number
  dbf::WorkArea& w = dbf::workareas().open(pending_file(), "FIND", {true});
  struct Case {
    TransferStamp stamp;
    std::string destination;
  } cases[] = {{kStamp, "02"}, {{"20260115", "12:00:00"}, ""}, {{"20260116", "10:00:00"}, ""}};
  for (const Case& c : cases)
    EXPECT_EQ(inventory::entry_side_destination(w, "00000003", c.stamp), c.destination) << c.stamp.hora;
  ASSERT_TRUE(w.lock_file());
  EXPECT_EQ(inventory::delete_entry_side(w, "00000003", kStamp), "02");
  w.unlock_all();
  dbf::workareas().close(w.number());
  std::vector<std::string> left = kBefore;
  left.push_back("EN 00000003 A009 7.00 02 T");
  EXPECT_EQ(lines(), left);
}

// Deleting an "OP" transfer deletes its production order's rows, and the
// linked invoices only for the special customer whose library has them.
TEST_F(TransferEntrySideTest, AnOrderTransferDeletesItsProductionOrder) {
  auto make = [&](const char* file, const char* field) {
    dbf::Table::create(folder.file(std::string("PRUEBA/") + file), {{field, 'C', 8, 0, 0}});
    dbf::WorkArea& w = dbf::workareas().open(folder.file(std::string("PRUEBA/") + file), "MAKEOP", {true});
    ASSERT_TRUE(w.lock_file());
    for (const char* n : {"OP000001", "OP000002", "OP000001"}) {
      ASSERT_TRUE(w.append_blank(false));
      common::put_field(w, field, Value::str(n));
    }
    w.commit();
    dbf::workareas().close(w.number());
  };
  auto live = [&](const char* file, const char* field) {
    std::vector<std::string> out;
    dbf::WorkArea& w = dbf::workareas().open(folder.file(std::string("PRUEBA/") + file), "READOP", {true});
    for (uint32_t r = 1; r <= w.record_count(); ++r) {
      w.go_to(r);
      if (!w.deleted()) out.push_back(common::field_value(w, field).s());
    }
    dbf::workareas().close(w.number());
    return out;
  };
  struct Case {
    const char* dll;
    std::vector<std::string> invoices_left;
  } cases[] = {{"", {"OP000001", "OP000002", "OP000001"}}, {"Belumar.DLL", {"OP000002"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dll);
    make("ZQProduc.dbf", "ORDEN_PROD");
    make("ZQFactOp.dbf", "ORDENPROD");
    auto ext = runner::public_container("OAEXT1");
    if (!ext) ext = runner::create_public_container("OAEXT1");
    ext->add("cDllClie", Value::str(c.dll));
    ASSERT_TRUE(inventory::delete_production_order("OP000001"));
    EXPECT_EQ(live("ZQProduc.dbf", "ORDEN_PROD"), std::vector<std::string>{"OP000002"});
    EXPECT_EQ(live("ZQFactOp.dbf", "ORDENPROD"), c.invoices_left);
  }
}

}  // namespace
