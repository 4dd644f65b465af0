// The inventory movement voucher's routines on the sample company: the
// quantity check of each kind, lines stored in the buffer with their cost,
// documents stored in and deleted from the pending file (a changed one
// replaced whole, a transfer with its entry side), and a store cut by a
// full disk or a kill at any of its writes leaving wholly the old document
// or wholly the new one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/record_image.h"
#include "counters/doc_counters.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "engine_faults.h"
#include "inventory/item_folder.h"
#include "inventory/item_tables.h"
#include "inventory/movement_lines.h"
#include "inventory/movement_save.h"
#include "inventory/movement_voucher.h"
#include "runner/tpublic.h"
#include "told_failures.h"
#include "xbase/dates.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;
namespace inv = inventory;

// One row for pending_file to write. Rows left at the default stamp share one date and time. A
// transfer row with another stamp is told apart from the transfer's entry side by that stamp,
// which the transfer case relies on.
struct Pending {
  const char* kind;
  const char* number;
  const char* item;
  double quantity;
  double cost;
  bool transfer = false;
  const char* stamp_date = "20260115";
  const char* stamp_time = "10:00:00";
};

// Fixture for the movement voucher's routines. It declares the containers and memory variables
// those routines read by name, and helpers that fill the pending file, open the voucher, type
// lines as the dialog does, and read the pending file straight from disk.
class MovementVoucher : public inventorytest::ItemTest {
 protected:
  // The base setup runs first so the company's tables exist. Storing is allowed at the start
  // (lHayInvent true), the print and accounting flags are off, and the inventory kind is "P"; each
  // test may then override these. An entry 00000001 is the default header.
  void SetUp() override {
    ItemTest::SetUp();
    runner::create_public_container("OAP1")->add("lHayInvent", Value::logical(true));
    auto oap99 = runner::create_public_container("OAP99");
    for (const char* m : {"lPrint", "lContabilz"}) oap99->add(m, Value::logical(false));
    oap99->add("cElDocImp", Value::str(""));
    for (const char* v : {"TRANSINV", "LESAJUSPRD", "LCONTBTRN"}) xb::declare_public(v, Value::logical(false), true);
    xb::declare_public("G_TIPINV", Value::str("P"), true);
    header("EN", "00000001");
  }

  // Declares every header variable the line and store routines read. XEXACT is the current stock
  // the quantity check compares against, so it starts at 0 here. NSUMDOCI is the running document
  // total that each stored line adds to.
  void header(const char* kind, const char* number) {
    xb::declare_public("XTIPO", Value::str(kind), true);
    xb::declare_public("XNUMERO", Value::str(number), true);
    xb::declare_public("XFECHA_TRA", Value::date(xb::text_to_day("15-01-2026")), true);
    xb::declare_public("XPROV_CLI", Value::str("00012"), true);
    xb::declare_public("XORDEN_PROD", Value::str(std::string(8, ' ')), true);
    xb::declare_public("XNPEDIDO", Value::str("REF-1   "), true);
    xb::declare_public("XEXACT", Value::num(0, 14, 2), true);
    xb::declare_public("NSUMDOCI", Value::num(0, 18, 2), true);
  }

  // The pending file with these lines (its bag built afresh by the open).
  void pending_file(const std::vector<Pending>& rows) {
    dbf::WorkAreas& w = dbf::workareas();
    w.select(0);
    // Opened under its own alias so the voucher's own areas are untouched; closed again before the
    // index bag is removed.
    dbf::WorkArea& p = w.open(folder.file("PRUEBA/ZQPDTINV.DBF"), "FILL", {true, false, false});
    auto put = [&](const char* f, const Value& v) { p.put(p.field_index(f), v); };
    for (const Pending& r : rows) {
      // Each row is appended blank and filled field by field, and one commit writes all of them.
      // PROV_CLI and NPEDIDO are never filled, so loaded documents come back with them blank.
      ASSERT_TRUE(p.append_blank(false));
      put("TIPO", Value::str(r.kind));
      put("NUMERO", Value::str(r.number));
      put("NO_PARTE", Value::str(r.item));
      put("BODEGA", Value::str("01"));
      put("CANTIDAD", Value::num(r.quantity, 14, 2));
      put("COSTO_TOT", Value::num(r.cost, 16, 2));
      put("TRNSF", Value::logical(r.transfer));
      put("FECHA", Value::str(r.stamp_date));
      put("HORA", Value::str(r.stamp_time));
    }
    p.commit();
    w.close(p.number());
    std::filesystem::remove(folder.file("PRUEBA/ZQPDINX1.CDX"));
  }

  // The voucher tables are opened before the movement buffer. The pending file is then made the
  // current area, as the routines expect. Finally the line variables are declared (_ME blank) and
  // initialised.
  void open_voucher() {
    ASSERT_TRUE(inv::open_voucher_tables());
    ASSERT_TRUE(inv::open_movement_buffer());
    dbf::WorkAreas& w = dbf::workareas();
    w.select(w.find_alias(inv::kMovementPendingAlias));
    xb::declare_public("_ME", Value(), true);
    common::INIC_VAR();
    inv::ENCERAVARINV();
  }

  // Types a line as the dialog does and stores it; what GRABAITEMINV said.
  bool type_line(const char* item, double quantity, double unit_cost) {
    // The item is checked first, which fills its description, unit and tax. Then the quantity
    // check runs with Enter as the last key; Up would mean moving backwards. A false from either
    // check means the line is not stored.
    xb::set_var("MNO_PARTE", Value::str(item));
    if (!inv::TVALINV()) return false;
    xb::set_var("MBODEGA", Value::str("01"));
    xb::set_var("MCANTIDAD", Value::num(quantity, 14, 2));
    xb::set_var("XCOSTO", Value::num(unit_cost, 17, 2));
    xb::set_last_key(xb::K_ENTER);
    if (!inv::TVALCAN()) return false;
    // For an adjustment with a quantity, the check has already set the line cost to 0, so
    // recomputing it from the unit cost would overwrite it. Example: AJ -3 at 0 is stored as 0.00,
    // while AJ 0 at 500 takes its total from the cost and is stored as 500.00.
    if (!(var("XTIPO") == "AJ" && quantity != 0)) inv::line_total_from_cost();
    return inv::GRABAITEMINV();
  }

  // Trimmed on both sides, so padded fields compare with plain strings.
  static std::string var(const char* name) { return xb::alltrim_text(xb::get_var(name).s()); }

  // The live pending lines as "KIND NUMBER ITEM QUANTITY COST [T]".
  std::vector<std::string> pending_rows() {
    // Read through a fresh table handle rather than a work area, so it shows what is on disk.
    // refresh_count rereads the record count each time.
    std::vector<std::string> out;
    auto t = dbf::Table::open(folder.file("PRUEBA/ZQPDTINV.DBF"), true, true);
    std::string image;
    for (uint32_t r = 1; r <= t->refresh_count(); ++r) {
      // Records flagged deleted ('*' in their first byte) and unreadable ones are skipped.
      if (!t->read_record(r, image) || image[0] == '*') continue;
      auto f = [&](const char* name) {
        return dbf::decode_field(t->fields()[static_cast<size_t>(t->header().field_index(name))], image.data(),
                                 nullptr);
      };
      char numbers[64];
      std::snprintf(numbers, sizeof numbers, "%.2f %.2f", f("CANTIDAD").n(), f("COSTO_TOT").n());
      out.push_back(f("TIPO").s() + " " + xb::rtrim_text(f("NUMERO").s()) + " " + xb::rtrim_text(f("NO_PARTE").s()) +
                    " " + numbers + (f("TRNSF").l() ? " T" : ""));
    }
    // Sorted so comparisons do not depend on the order in which records were written.
    std::sort(out.begin(), out.end());
    return out;
  }

  // The counter's next number for a document kind; 8 is the kind these vouchers take.
  static std::string counter(int kind) { return common::INICIDOC(kind); }
};

// Each case starts with a unit cost of 12.5 and a line total of -7, so a changed total shows the
// check computed it. SA 3 gives 3 × 12.5 = 37.5; SA 12 over a stock of 10 gives 150. Inventory
// kind "P" only warns about exceeding stock, while "p" refuses. Moving back with Up is let
// through, but lHayInvent turns false so the line is not stored.
TEST_F(MovementVoucher, TheQuantityCheckOfEachKind) {
  struct Case {
    const char* kind;
    double quantity, stock;
    bool backwards;
    const char* inventory_kind;
    bool accepted, warned, may_store;
    double line_cost;  // MCOSTO_TOT after (it starts at -7)
  } cases[] = {
      {"EN", 5, 0, false, "P", true, false, true, -7},
      {"EN", -2, 0, false, "P", true, false, true, -7},  // an entry returned
      {"EN", 0, 0, false, "P", false, false, false, -7},
      {"SA", 0, 10, false, "P", false, false, false, -7},
      {"SA", -1, 10, false, "P", false, false, false, -7},
      {"SA", 3, 10, false, "P", true, false, true, 37.5},
      {"SA", 12, 10, false, "P", true, true, true, 150},
      {"SA", 12, 10, false, "p", false, true, false, -7},
      {"SA", 12, 10, true, "p", true, false, false, -7},  // moving back: let through, not stored
      {"AJ", -3, 10, false, "p", true, false, true, 0},
      {"AJ", 0, 10, false, "p", true, false, true, -7},  // a value adjustment: its amount comes later
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.quantity) + (c.backwards ? " hacia atrás" : "") +
                 " tipo " + c.inventory_kind);
    messages.clear();
    xb::set_var("XTIPO", Value::str(c.kind));
    xb::set_var("G_TIPINV", Value::str(c.inventory_kind));
    // Declared afresh in each round, so nothing is left over from the previous case.
    xb::declare_public("MCANTIDAD", Value::num(c.quantity, 14, 2), true);
    xb::set_var("XEXACT", Value::num(c.stock, 14, 2));
    xb::declare_public("XCOSTO", Value::num(12.5, 17, 2), true);
    xb::declare_public("MCOSTO_TOT", Value::num(-7, 16, 2), true);
    xb::set_last_key(c.backwards ? xb::K_UP : xb::K_ENTER);
    EXPECT_EQ(inv::TVALCAN(), c.accepted);
    const bool warned = std::any_of(messages.begin(), messages.end(), [](const std::string& m) {
      return m.find("Cantidad mayor que la existencia actual") != std::string::npos;
    });
    EXPECT_EQ(warned, c.warned);
    // lHayInvent is where the check leaves whether this line may be stored.
    EXPECT_EQ(runner::public_container("OAP1")->get("lHayInvent").l(), c.may_store);
    EXPECT_DOUBLE_EQ(xb::get_var("MCOSTO_TOT").n(), c.line_cost);
  }
}

// A lower-case code is found as its upper-case item, and a barcode as the item it belongs to.
// Unknown input is refused.
TEST_F(MovementVoucher, AnItemIsFoundByItsCodeOrItsBarcode) {
  pending_file({});
  open_voucher();
  struct Case {
    const char* typed;
    bool found;
    const char* code;
  } cases[] = {{"a001", true, "A001"}, {"7701234000028", true, "A002"}, {"ZZZ9", false, ""}, {"", false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    messages.clear();
    xb::set_var("MNO_PARTE", Value::str(c.typed));
    EXPECT_EQ(inv::TVALINV(), c.found);
    if (c.found) {
      EXPECT_EQ(var("MNO_PARTE"), c.code);
      EXPECT_FALSE(var("XDESCRIP").empty());
      EXPECT_EQ(var("MUNIDAD"), "UND");
      EXPECT_EQ(var("MIVA"), "a");
    }
    const bool told = std::any_of(messages.begin(), messages.end(), [](const std::string& m) {
      return m.find("Artículo no registrado") != std::string::npos;
    });
    // Empty input is refused without the "not registered" message; only something typed and not
    // found is told.
    EXPECT_EQ(told, !c.found && *c.typed);
  }
}

// NSUMDOCI adds each stored line's total: 1000 + 0 + 500 = 1500. The first store takes the
// counter's number and advances the counter by exactly one. A second store replaces the lines
// under that number without advancing it again.
TEST_F(MovementVoucher, LinesCarryTheirCostAndANewDocumentTakesTheCountersNumber) {
  pending_file({});
  open_voucher();
  // Read before any line is typed, so it is the number the new document must get.
  const std::string number = counter(8);
  ASSERT_TRUE(type_line("A001", 10, 100));
  xb::set_var("XTIPO", Value::str("AJ"));
  ASSERT_TRUE(type_line("A002", -3, 0));
  ASSERT_TRUE(type_line("A002", 0, 500));
  xb::set_var("XTIPO", Value::str("EN"));
  EXPECT_DOUBLE_EQ(xb::get_var("NSUMDOCI").n(), 1500);
  EXPECT_EQ(inv::movement_lines(), 3u);
  inv::MovementState state;
  // A default state is a new document.
  ASSERT_TRUE(inv::GRABAASIINV(state));
  EXPECT_EQ(var("XNUMERO"), xb::alltrim_text(number));
  EXPECT_EQ(counter(8), *common::next_number(number));
  // Every line takes the header: kind, number, reference and a stamp.
  const std::vector<std::string> want = {"EN " + var("XNUMERO") + " A001 10.00 1000.00",
                                         "EN " + var("XNUMERO") + " A002 -3.00 0.00",
                                         "EN " + var("XNUMERO") + " A002 0.00 500.00"};
  EXPECT_EQ(pending_rows(), want);
  auto t = dbf::Table::open(folder.file("PRUEBA/ZQPDTINV.DBF"), true, true);
  std::string image;
  ASSERT_TRUE(t->read_record(1, image));
  auto f = [&](const char* name) {
    return dbf::decode_field(t->fields()[static_cast<size_t>(t->header().field_index(name))], image.data(), nullptr);
  };
  EXPECT_EQ(f("NPEDIDO").s(), "REF-1   ");
  EXPECT_EQ(f("PROV_CLI").s(), "00012");
  EXPECT_EQ(f("FECHA").s().size(), 8u);
  EXPECT_EQ(f("HORA").s()[2], ':');
  // Stored again, it keeps its number and replaces its lines.
  EXPECT_FALSE(state.is_new);
  ASSERT_TRUE(inv::GRABAASIINV(state));
  EXPECT_EQ(pending_rows(), want);
  EXPECT_EQ(counter(8), *common::next_number(number));
}

// The installation's hook "ZQINV41" runs after each line is stored, with
// that line current: a script the company puts beside its tables sees it.
TEST_F(MovementVoucher, TheLineHookSeesEachStoredLine) {
  {
    // Written in binary so the script keeps its CRLF line end.
    std::ofstream hook(folder.file("PRUEBA/ZQINV41"), std::ios::binary);
    hook << "HOOKED := HOOKED + ALLTRIM(NO_PARTE) + \"/\" + LTRIM(STR(CANTIDAD)) + \";\"\r\n";
  }
  xb::declare_public("HOOKED", Value::str(""), true);
  pending_file({});
  open_voucher();
  ASSERT_TRUE(type_line("A001", 10, 100));
  ASSERT_TRUE(type_line("A002", 2, 5));
  EXPECT_EQ(var("HOOKED"), "A001/10.00;A002/2.00;");
}

// The number shown is the counter's next; one another terminal took
// meanwhile is not taken twice: the document gets the following one, and
// the user hears it.
TEST_F(MovementVoucher, ANumberTakenMeanwhileGivesTheNextOneAndIsTold) {
  // ACTUALDOC advances the counter past the number the voucher shows, as another terminal's store
  // would. The store must then take the following number and tell the user with exactly one
  // message.
  pending_file({});
  open_voucher();
  xb::set_var("XNUMERO", Value::str(common::INICIDOC(8)));
  const std::string shown = var("XNUMERO");
  ASSERT_TRUE(common::ACTUALDOC(8));  // another terminal's entry
  ASSERT_TRUE(type_line("A001", 1, 1));
  inv::MovementState state;
  messages.clear();
  ASSERT_TRUE(inv::GRABAASIINV(state));
  EXPECT_EQ(var("XNUMERO"), *common::next_number(shown));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("ya lo había tomado otro documento"), std::string::npos) << messages[0];
  EXPECT_EQ(pending_rows(), std::vector<std::string>{"EN " + var("XNUMERO") + " A001 1.00 1.00"});
}

// The header leaves the stock at 0, so an exit of 25 always exceeds it. Under "P" the warning
// still lets the line into the buffer; under "p" the buffer count stays the same.
TEST_F(MovementVoucher, AnExitAboveStockIsNotStoredWhereTheCheckRefusedIt) {
  pending_file({});
  header("SA", "00000001");
  open_voucher();
  struct Case {
    const char* inventory_kind;
    bool stored;
  } cases[] = {{"P", true}, {"p", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inventory_kind);
    xb::set_var("G_TIPINV", Value::str(c.inventory_kind));
    const uint32_t before = inv::movement_lines();
    EXPECT_EQ(type_line("A001", 25, 100), c.stored);
    EXPECT_EQ(inv::movement_lines(), before + (c.stored ? 1 : 0));
  }
}

// Six pending rows: entries 00000007 (two lines) and 00000008, and transfer T0000003 with its exit
// line, its entry line and a further entry line stamped 11:30. Changing a document removes all its
// old lines and stores the one new line. Deleting it then removes that line too, and leaves every
// other document's rows.
TEST_F(MovementVoucher, ChangingAPendingDocumentReplacesItWholeAndDeletingRemovesIt) {
  struct Case {
    const char* name;
    inv::MovementDocument doc;
    bool transfer;
    std::vector<std::string> after_change;  // the document's new line added to what stays
    std::vector<std::string> after_delete;
  } cases[] = {
      {"entrada",
       {"EN", "00000007", false, "", ""},
       false,
       {"EN 00000007 A002 4.00 40.00", "EN 00000008 A001 1.00 1.00", "SA T0000003 A001 5.00 0.00 T",
        "EN T0000003 A001 5.00 0.00 T", "EN T0000003 A002 9.00 0.00 T"},
       {"EN 00000008 A001 1.00 1.00", "SA T0000003 A001 5.00 0.00 T", "EN T0000003 A001 5.00 0.00 T",
        "EN T0000003 A002 9.00 0.00 T"}},
      // The transfer's entry side is known by the stamp: the entry line of
      // another stamp stays; the new side is stored with the exit lines.
      {"transferencia",
       {"SA", "T0000003", true, "20260115", "10:00:00"},
       true,
       {"EN 00000007 A001 2.00 20.00", "EN 00000007 A002 3.00 30.00", "EN 00000008 A001 1.00 1.00",
        "SA T0000003 A002 4.00 40.00 T", "EN T0000003 A002 4.00 40.00 T", "EN T0000003 A002 9.00 0.00 T"},
       {"EN 00000007 A001 2.00 20.00", "EN 00000007 A002 3.00 30.00", "EN 00000008 A001 1.00 1.00",
        "EN T0000003 A002 9.00 0.00 T"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy of the program's pending file is used each round, so the first case's changes
    // do not reach the second.
    dbf::workareas().close_all();
    std::filesystem::remove(folder.file("PRUEBA/ZQPDTINV.DBF"));
    std::filesystem::copy_file(std::string(ZQ_BINARY_DIR) + "/program/PRUEBA/ZQPDTINV.DBF",
                               folder.file("PRUEBA/ZQPDTINV.DBF"));
    pending_file({{"EN", "00000007", "A001", 2, 20},
                  {"EN", "00000007", "A002", 3, 30},
                  {"EN", "00000008", "A001", 1, 1},
                  {"SA", "T0000003", "A001", 5, 0, true},
                  {"EN", "T0000003", "A001", 5, 0, true},
                  {"EN", "T0000003", "A002", 9, 0, true, "20260115", "11:30:00"}});
    header(c.doc.kind.c_str(), c.doc.number.c_str());
    xb::set_var("TRANSINV", Value::logical(c.transfer));
    xb::declare_public("MBODENT", Value::str("02"), true);
    open_voucher();
    // Loading overwrites the header's customer "00012" with the blank one stored on the rows.
    inv::load_document(c.doc);
    EXPECT_EQ(var("XPROV_CLI"), "");
    dbf::WorkAreas& w = dbf::workareas();
    dbf::WorkArea& b = *w.area(w.find_alias(inv::kMovementBufferAlias));
    // The user empties the document and types one new line.
    while (inv::movement_lines() > 0) {
      b.go_top();
      inv::remove_movement_line(b.recno());
    }
    xb::set_var("XTIPO", Value::str(c.doc.kind));
    ASSERT_TRUE(type_line("A002", 4, 10));
    // is_new false with old set to the loaded document, so the store replaces that document
    // instead of numbering a new one.
    inv::MovementState state{false, c.doc};
    ASSERT_TRUE(inv::GRABAASIINV(state));
    std::vector<std::string> want = c.after_change;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(pending_rows(), want);
    // Deleted through the state the store left, that is, the document as just stored.
    ASSERT_TRUE(inv::delete_pending_document(state.old));
    want = c.after_delete;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(pending_rows(), want);
  }
}

// The production orders file holds OP000004 twice and OP000005 once. Deleting the pending transfer
// numbered OP000004 must remove both of its pending lines and both order rows with that number.
TEST_F(MovementVoucher, DeletingAProductionOrdersTransferDeletesTheOrder) {
  {
    dbf::Table::create(folder.file("PRUEBA/ZQProduc.dbf"), {{"ORDEN_PROD", 'C', 8, 0, 0}, {"NO_PARTE", 'C', 15, 0, 0}});
    dbf::WorkAreas& w = dbf::workareas();
    w.select(0);
    dbf::WorkArea& o = w.open(folder.file("PRUEBA/ZQProduc.dbf"), "ORD", {true, false, false});
    for (const char* n : {"OP000004", "OP000005", "OP000004"}) {
      ASSERT_TRUE(o.append_blank(false));
      o.put(o.field_index("ORDEN_PROD"), Value::str(n));
    }
    o.commit();
    w.close(o.number());
  }
  pending_file({{"SA", "OP000004", "A001", 1, 0, true}, {"EN", "OP000004", "A001", 1, 0, true}});
  open_voucher();
  ASSERT_TRUE(inv::delete_pending_document({"SA", "OP000004", true, "20260115", "10:00:00"}));
  EXPECT_TRUE(pending_rows().empty());
  auto t = dbf::Table::open(folder.file("PRUEBA/ZQProduc.dbf"), true, true);
  std::vector<std::string> live;
  std::string image;
  for (uint32_t r = 1; r <= t->refresh_count(); ++r)
    if (t->read_record(r, image) && image[0] != '*') live.push_back(image.substr(1, 8));
  EXPECT_EQ(live, std::vector<std::string>{"OP000005"});
}

// A changed document stored while the disk fills at each write in turn,
// and while the process is killed there: afterwards (the next opener
// settling what was left) the pending file holds wholly the old document or
// wholly the new one, never both nor neither; after a kill the terminal's
// next document starts empty and stores only its own line.
class MovementStoreCut : public MovementVoucher {
 protected:
  // Sorted as pending_rows returns them. The new document differs only in its A001 line: 6 at 10
  // gives 60.00 in place of 2.00 at 20.00.
  const std::vector<std::string> old_rows = {"EN 00000007 A001 2.00 20.00", "EN 00000007 A002 3.00 30.00",
                                             "EN 00000008 A001 1.00 1.00"};
  const std::vector<std::string> new_rows = {"EN 00000007 A001 6.00 60.00", "EN 00000007 A002 3.00 30.00",
                                             "EN 00000008 A001 1.00 1.00"};

  // The pending file is overwritten with the program's copy and any ZQPDTINV.SAV left by an
  // earlier round is removed, so each round starts from the same three rows. Entry 00000007 is
  // then loaded, its first buffer line is removed and A001 6 at 10 is typed, leaving the buffer
  // ready for the store under test.
  void start() {
    dbf::workareas().close_all();
    std::filesystem::copy_file(std::string(ZQ_BINARY_DIR) + "/program/PRUEBA/ZQPDTINV.DBF",
                               folder.file("PRUEBA/ZQPDTINV.DBF"), std::filesystem::copy_options::overwrite_existing);
    for (const char* f : {"PRUEBA/ZQPDTINV.SAV"}) std::filesystem::remove(folder.file(f));
    pending_file(
        {{"EN", "00000007", "A001", 2, 20}, {"EN", "00000007", "A002", 3, 30}, {"EN", "00000008", "A001", 1, 1}});
    header("EN", "00000007");
    open_voucher();
    inv::load_document({"EN", "00000007", false, "", ""});
    dbf::WorkAreas& w = dbf::workareas();
    dbf::WorkArea& b = *w.area(w.find_alias(inv::kMovementBufferAlias));
    b.go_top();
    inv::remove_movement_line(b.recno());
    ASSERT_TRUE(type_line("A001", 6, 10));
  }

  // The pending file as the next opener finds it.
  std::vector<std::string> settled() {
    dbf::workareas().close_all();
    EXPECT_TRUE(inv::open_voucher_tables());
    dbf::workareas().close_all();
    return pending_rows();
  }

  // Only writes under the company folder are counted or cut.
  static bool under_company(const std::string& path) { return path.find("PRUEBA") != std::string::npos; }

  // The terminal's next document, a new entry of 4 A002 at 5: its buffer
  // starts empty, and the store adds its one line to what the cut left.
  void next_entry(const std::vector<std::string>& before) {
    // A blank number, so the store takes the counter's. The entry's expected line is 4 × 5 =
    // 20.00.
    header("EN", "00000000");
    open_voucher();
    dbf::WorkAreas& w = dbf::workareas();
    dbf::WorkArea& b = *w.area(w.find_alias(inv::kMovementBufferAlias));
    size_t live = 0;
    // Deleted buffer lines do not count; any live line would be a leftover of the killed store.
    for (b.go_top(); !b.eof(); b.skip(1)) live += !b.deleted();
    EXPECT_EQ(live, 0u) << "the next document started with lines";
    ASSERT_TRUE(type_line("A002", 4, 5));
    inv::MovementState state;
    ASSERT_TRUE(inv::GRABAASIINV(state));
    std::vector<std::string> want = before;
    want.push_back("EN " + var("XNUMERO") + " A002 4.00 20.00");
    dbf::workareas().close_all();
    std::vector<std::string> rows = pending_rows();
    std::sort(rows.begin(), rows.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(rows, want);
  }
};

// Each round fails a later counted write; paths containing ".001" are left out of the count. The
// loop stops at the first round where no write was failed. The store then had fewer counted writes
// than fail_at, so every one of them has been cut once.
TEST_F(MovementStoreCut, AFullDiskAtAnyWrite) {
  for (int fail_at = 1; fail_at <= 200; ++fail_at) {
    SCOPED_TRACE(fail_at);
    start();
    int writes = 0;
    bool hit = false;
    engine_faults().write_fault = [&](const std::string& path, uint64_t, size_t) {
      if (!under_company(path) || path.find(".001") != std::string::npos || ++writes != fail_at) return 0;
      hit = true;
      return ENOSPC;
    };
    inv::MovementState state{false, {"EN", "00000007", false, "", ""}};
    bool stored = false;
    {
      ToldFailures told;
      stored = inv::GRABAASIINV(state);
      if (hit) {
        // A write that failed must be told to the user, not swallowed.
        EXPECT_FALSE(told.texts.empty());
      }
    }
    engine_faults().write_fault = nullptr;
    const auto rows = settled();
    EXPECT_TRUE(rows == old_rows || rows == new_rows) << ::testing::PrintToString(rows);
    // A store that reported success must have left the new document, not the old.
    if (stored) {
      EXPECT_EQ(rows, new_rows);
    }
    if (!hit) break;
  }
}

// The child process runs the store and is killed at the kill_at-th counted write. The parent then
// settles the file and stores a fresh entry on top of whatever the cut left.
TEST_F(MovementStoreCut, AKillAtAnyWrite) {
  for (int kill_at = 1; kill_at <= 200; ++kill_at) {
    SCOPED_TRACE(kill_at);
    start();
    const pid_t pid = ::fork();
    if (pid == 0) {
      int writes = 0;
      engine_faults().write_fault = [&writes, kill_at](const std::string& path, uint64_t, size_t) {
        if (under_company(path) && path.find(".001") == std::string::npos && ++writes == kill_at)
          ::kill(::getpid(), SIGKILL);
        return 0;
      };
      inv::MovementState state{false, {"EN", "00000007", false, "", ""}};
      ::_exit(inv::GRABAASIINV(state) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const auto rows = settled();
    EXPECT_TRUE(rows == old_rows || rows == new_rows) << ::testing::PrintToString(rows);
    next_entry(rows);
    // An exit by status means the child was never killed: the store ran whole, so it must have
    // succeeded with the new rows, and every kill point has been covered.
    if (!WIFSIGNALED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
      EXPECT_EQ(rows, new_rows);
      break;
    }
  }
}

}  // namespace
