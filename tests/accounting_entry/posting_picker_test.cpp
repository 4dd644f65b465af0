// The posting picker through the real dialog: ticking and unticking,
// "Sel/Des todos", the unbalanced voucher, cancelling, and the inventory
// transfer pairing; the work files live only while it is open.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "accounting/posting_picker.h"
#include "accounting/ledger_folder.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "xbase/dates.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

using ledgertest::LedgerFolder;
using ledgertest::Line;
using xb::Value;
namespace fs = std::filesystem;

std::string png(const std::string& name) {
  const auto d = fs::path(ZQ_BINARY_DIR) / "accounting_png";
  fs::create_directories(d);
  return (d / name).string();
}

Line line(const std::string& number, const std::string& code, double amount) {
  Line l;
  l.comproba = number;
  l.code = code;
  l.amount = amount;
  return l;
}

// Three vouchers: 1 balanced, 2 of 100 against -90 (unbalanced), 3 of
// 0.10 + 0.20 - 0.30 (balanced in cents).
void three_vouchers(LedgerFolder& f) {
  f.add_voucher({line("00000001", "1.1.05.05", 1000), line("00000001", "4.1.35.05", -1000)});
  f.add_voucher({line("00000002", "1.1.05.05", 100), line("00000002", "4.1.35.05", -90)});
  f.add_voucher({line("00000003", "1.1.05.05", 0.10), line("00000003", "1.1.10.05", 0.20),
                 line("00000003", "4.1.35.05", -0.30)});
}

// The caller's side: the pending journal open as PENDIENTE on its voucher
// order, filtered to the area, and the selection reset.
void open_pending() {
  dbf::WorkAreas& w = dbf::workareas();
  w.close_all();
  w.select(0);
  dbf::WorkArea& p = w.open("EMP/ZQPDTCON.DBF", "PENDIENTE", {true, false, false});
  p.order_create(fs::absolute("EMP/ZQPDCOX1.CDX").string(), "ZQPDCOX1", "TIPO_COMP+COMPROBA", "", false);
  const std::string filter = "SUBSTR(DPTO,1,3)==\"CON\"";
  p.set_filter(xb::compile_block(filter), filter);
  p.go_top();
  xb::declare_public("USER", Value::str("ABCDEFGH.001\\"), true);
  xb::declare_public("G_APL", Value::str("CON"), true);
  xb::declare_public("LA_LISTA", Value::str(""), true);
  xb::declare_public("N_OBJ", Value::integer(0), true);
  xb::declare_public("MODO", Value::integer(1), true);
}

struct PickCase {
  const char* name;
  std::function<void(kit::ScriptedUser&)> user;
  std::string list;  // LA_LISTA afterwards
  int modo;
};

TEST(PostingPicker, TicksOnlyBalancedVouchersAndHandsBackTheChoice) {
  const std::vector<PickCase> cases = {
      {"ticking twice leaves nothing",
       [](kit::ScriptedUser& u) {
         u.on("PACONTABIL").set(150, "NT00000001").double_click(150).double_click(150).press("Contabilizar");
       },
       "", 2},
      {"a voucher balanced in exact cents",
       [](kit::ScriptedUser& u) {
         u.on("PACONTABIL").set(150, "NT00000003").keys("{Enter}").see("0.00").press("Contabilizar");
       },
       "NT00000003", 2},
      {"an unbalanced voucher shows its balance and cannot be ticked",
       [](kit::ScriptedUser& u) {
         u.on("PACONTABIL").see("10.00").set(150, "NT00000002").double_click(150).press("Contabilizar");
         u.on("MSGALERT").see("Documento no se puede contabilizar").press("Aceptar");
       },
       "", 2},
      {"all rows, then none, then all again",
       [](kit::ScriptedUser& u) {
         u.on("PACONTABIL")
             .press("Sel/Des todos")
             .png(png("picker_all.png"))
             .check_layout()
             .press("Sel/Des todos")
             .press("Sel/Des todos")
             .press("Contabilizar");
       },
       "NT00000001NT00000003", 2},
      {"one row marked: Sel/Des clears everything",
       [](kit::ScriptedUser& u) {
         u.on("PACONTABIL").set(150, "NT00000003").double_click(150).press("Sel/Des todos").press("Contabilizar");
       },
       "", 2},
      {"cancelling after ticking",
       [](kit::ScriptedUser& u) {
         u.on("PACONTABIL").set(150, "NT00000001").double_click(150).press("Cancelar");
       },
       "NT00000001", 0},
      {"the close box does not close it",
       [](kit::ScriptedUser& u) { u.on("PACONTABIL").close().see("Asientos pendientes").press("Cancelar"); }, "",
       0},
  };
  for (const auto& c : cases) {
    LedgerFolder f;
    three_vouchers(f);
    open_pending();
    kit::ScriptedUser user;
    c.user(user);
    accounting::MANAUTO();
    EXPECT_TRUE(user.done()) << c.name << "\n" << user.report();
    EXPECT_EQ(xb::get_var("LA_LISTA").s(), c.list) << c.name;
    EXPECT_EQ(xb::get_var("N_OBJ").n(), static_cast<double>(c.list.size() / 10)) << c.name;
    EXPECT_EQ(xb::get_var("MODO").n(), c.modo) << c.name;
    EXPECT_EQ(xb::get_var("LCANCSELE").l(), c.modo == 0) << c.name;
    EXPECT_FALSE(fs::exists("EMP/ABCDEFGH.001/TEMPDT.DBF")) << c.name;
    EXPECT_FALSE(fs::exists("EMP/ABCDEFGH.001/TEMPDT2.DBF")) << c.name;
    EXPECT_EQ(dbf::workareas().current()->alias(), "PENDIENTE") << c.name << ": the caller's area is selected";
  }
}

// Inventory documents, transfers as pairs SA/EN of one number, date and
// hour; SA 00000002 has lost its counterpart.
void inventory_documents() {
  dbf::WorkAreas& w = dbf::workareas();
  w.close_all();
  dbf::Table::create("EMP/PDTINV.DBF", {{"TIPO", 'C', 2, 0, 0}, {"NUMERO", 'C', 8, 0, 0}, {"FECHA_TRA", 'D', 8, 0, 0},
                                        {"FECHA", 'D', 8, 0, 0}, {"HORA", 'C', 8, 0, 0}, {"TRNSF", 'L', 1, 0, 0}});
  w.select(0);
  dbf::WorkArea& p = w.open("EMP/PDTINV.DBF", "PENDIENTE", {true, false, false});
  struct Doc {
    const char* tipo;
    const char* numero;
    int day;
    bool transfer;
  } docs[] = {{"EN", "00000001", 20, true}, {"SA", "00000001", 20, true}, {"SA", "00000002", 5, true},
              {"EN", "00000003", 10, false}};
  for (const auto& d : docs) {
    EXPECT_TRUE(p.append_blank());
    p.put(0, Value::str(d.tipo));
    p.put(1, Value::str(d.numero));
    p.put(2, Value::date(xb::ymd_to_day(2026, 1, d.day)));
    p.put(3, Value::date(xb::ymd_to_day(2026, 1, d.day)));
    p.put(4, Value::str("10:00:00"));
    p.put(5, Value::logical(d.transfer));
    p.commit();
  }
  p.unlock_all();
  p.go_top();
  xb::declare_public("USER", Value::str("ABCDEFGH.001\\"), true);
  xb::declare_public("G_APL", Value::str("INV"), true);
  xb::declare_public("LA_LISTA", Value::str(""), true);
  xb::declare_public("N_OBJ", Value::integer(0), true);
}

TEST(PostingPicker, TickingHalfATransferTicksItsCounterpart) {
  const std::vector<PickCase> cases = {
      {"documents show their kind; cancelled",
       [](kit::ScriptedUser& u) {
         u.on("PACONTABIL").see("Transferencia").see("Entrada").see("Documentos pendientes").press("Cancelar");
       },
       "", 0},
      {"ticking the exit ticks the entry",
       [](kit::ScriptedUser& u) {
         u.on("PACONTABIL").set(150, "2").double_click(150).press("Contabilizar");
       },
       "SA00000001EN00000001", 2},
      {"ticking it again unticks both",
       [](kit::ScriptedUser& u) {
         u.on("PACONTABIL").set(150, "2").double_click(150).double_click(150).press("Contabilizar");
       },
       "", 2},
      {"a half without counterpart is ticked alone after the warning",
       [](kit::ScriptedUser& u) {
         u.on("PACONTABIL").set(150, "3").double_click(150).press("Contabilizar");
         u.on("MSGALERT").see("Falta Contrapartida de la Transferencia a contabilizar").press("Aceptar");
       },
       "SA00000002", 2},
  };
  for (const auto& c : cases) {
    LedgerFolder f;
    inventory_documents();
    kit::ScriptedUser user;
    c.user(user);
    accounting::MANAUTO();
    EXPECT_TRUE(user.done()) << c.name << "\n" << user.report();
    EXPECT_EQ(xb::get_var("LA_LISTA").s(), c.list) << c.name;
    EXPECT_EQ(xb::get_var("MODO").n(), c.modo) << c.name;
  }
  // The chosen documents with their dates, earliest first.
  LedgerFolder f;
  inventory_documents();
  kit::ScriptedUser user;
  user.on("PACONTABIL").press("Sel/Des todos").press("Contabilizar");
  accounting::MANAUTO();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::eval("ALASFEC[1][1] + ALASFEC[2][1] + ALASFEC[3][1] + ALASFEC[4][1]").s(),
            "SA00000002EN00000003EN00000001SA00000001");
}

// Delivery notes: the plain tick list over the caller's own rows, keyed by
// record number, with the caller's columns.
TEST(PostingPicker, TheDeliveryNoteTickListHandsBackTheTickedRows) {
  struct Case {
    const char* name;
    std::function<void(kit::Expectation&)> steps;
    bool confirmed;
    std::string list;
  };
  const std::vector<Case> cases = {
      {"one row", [](kit::Expectation& e) { e.set(150, "2").double_click(150).press("Aceptar"); }, true,
       "         2"},
      {"all rows", [](kit::Expectation& e) { e.press("Sel/Des todos").press("Aceptar"); }, true,
       "         1         2         3         4"},
      {"cancelled", [](kit::Expectation& e) { e.set(150, "1").keys("{Enter}").press("Cancelar"); }, false,
       "         1"},
  };
  for (const auto& c : cases) {
    LedgerFolder f;
    inventory_documents();
    xb::eval("PUBLIC B_M := {{'Tp', 'TIPO', NIL, NIL, 4}, {'Número', 'NUMERO', NIL, NIL, 10}}");
    kit::ScriptedUser user;
    kit::Expectation& e = user.on("SELEDOCUM1").see("DobleClick o Enter para seleccionar Documentos").see("Número");
    c.steps(e);
    EXPECT_EQ(xb::call_function("SELEDOCUM1", {Value::str("Remisiones a facturar")}).l(), c.confirmed) << c.name;
    EXPECT_TRUE(user.done()) << c.name << "\n" << user.report();
    EXPECT_EQ(xb::get_var("LCANCSELE").l(), !c.confirmed) << c.name;
    EXPECT_EQ(xb::get_var("LA_LISTA").s(), c.list) << c.name;
  }
}

// Bank archiving ticks the archived movements in place, by record number.
TEST(PostingPicker, BankMovementsAreTickedInPlace) {
  LedgerFolder f;
  dbf::WorkAreas& w = dbf::workareas();
  w.close_all();
  dbf::Table::create("EMP/TRABAN.DBF", {{"CODIGO", 'C', 20, 0, 0}, {"TIPO", 'C', 2, 0, 0}, {"MONTO", 'N', 18, 2, 0}});
  w.select(0);
  dbf::WorkArea& t = w.open("EMP/TRABAN.DBF", "TRABAN", {true, false, false});
  for (double a : {10.0, -20.0, 30.0}) {
    EXPECT_TRUE(t.append_blank());
    t.put(0, Value::str("1.1.10.05"));
    t.put(1, Value::str("CH"));
    t.put(2, Value::num(a, 18, 2));
    t.commit();
  }
  t.unlock_all();
  t.go_top();
  xb::declare_public("G_APL", Value::str("BAN"), true);
  xb::declare_public("XYPERBAN", Value::str("01"), true);
  xb::declare_public("LA_LISTA", Value::str(""), true);
  xb::declare_public("N_OBJ", Value::integer(0), true);
  kit::ScriptedUser user;
  user.on("PACONTABIL")
      .see("Movimiento de bancos del período 01")
      .set(150, "2")
      .double_click(150)
      .set(150, "3")
      .keys("{Enter}")
      .set(150, "2")
      .double_click(150)
      .press("Contabilizar");
  accounting::MANAUTO();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::get_var("LA_LISTA").s(), "         3");
  EXPECT_EQ(xb::get_var("N_OBJ").n(), 1.0);
  EXPECT_FALSE(fs::exists("EMP/ABCDEFGH.001/TEMPDT.DBF"));
}

// A script calling the picker with no table selected gets the runtime's
// error, as for any routine that needs one; the program does not fall over.
TEST(PostingPicker, CalledByNameWithNoTableSelectedIsAnError) {
  LedgerFolder f;
  dbf::workareas().close_all();
  dbf::workareas().select(0);
  xb::declare_public("G_APL", Value::str("CON"), true);
  try {
    xb::call_function("PACONTABIL");
    ADD_FAILURE() << "PACONTABIL ran with no table";
  } catch (const xb::XbError& e) {
    EXPECT_EQ(e.error()->gen_code, xb::EG_NOTABLE);
  }
}

}  // namespace

// The bank list opens on the card asked for, and on its movement of the
// type or number given: the row a double click ticks first is that one.
TEST(PostingPicker, BankModeOpensOnTheCardAndMovementGiven) {
  struct Case {
    const char* name;
    const char* code;
    const char* type;
    const char* number;
    const char* ticked;  // LA_LISTA: the record the list opened on
  } cases[] = {
      {"the card's first movement", "1.1.10.10", "", "", "         4"},
      {"its first movement of the type", "1.1.10.10", "ND", "", "         6"},
      {"its movement of the number", "1.1.10.10", "", "00000007", "         7"},
      {"a type the card lacks: the card", "1.1.10.10", "NC", "", "         4"},
      {"a card without movements: the top", "1.1.10.99", "", "", "         1"},
      {"no card given: the top", "", "ND", "", "         1"},
  };
  LedgerFolder f;
  dbf::WorkAreas& w = dbf::workareas();
  w.close_all();
  dbf::Table::create("EMP/TRABAN.DBF", {{"CODIGO", 'C', 20, 0, 0},
                                        {"TIPO", 'C', 2, 0, 0},
                                        {"NUMERO", 'C', 8, 0, 0},
                                        {"MONTO", 'N', 18, 2, 0}});
  w.select(0);
  dbf::WorkArea& t = w.open("EMP/TRABAN.DBF", "TRABAN", {true, false, false});
  const struct {
    const char *code, *type, *number;
  } rows[] = {{"1.1.10.05", "CH", "00000001"}, {"1.1.10.05", "ND", "00000002"}, {"1.1.10.05", "CG", "00000003"},
              {"1.1.10.10", "CH", "00000004"}, {"1.1.10.10", "CG", "00000005"}, {"1.1.10.10", "ND", "00000006"},
              {"1.1.10.10", "CH", "00000007"}, {"1.1.10.10", "ND", "00000008"}};
  for (const auto& r : rows) {
    EXPECT_TRUE(t.append_blank());
    t.put(0, Value::str(r.code));
    t.put(1, Value::str(r.type));
    t.put(2, Value::str(r.number));
    t.put(3, Value::num(10, 18, 2));
    t.commit();
  }
  t.unlock_all();
  xb::declare_public("G_APL", Value::str("BAN"), true);
  xb::declare_public("XYPERBAN", Value::str("01"), true);
  for (const auto& c : cases) {
    t.go_top();
    xb::declare_public("XCODIGO", Value::str(c.code), true);
    xb::declare_public("XTIPO", Value::str(c.type), true);
    xb::declare_public("XNUMERO", Value::str(c.number), true);
    xb::declare_public("LA_LISTA", Value::str(""), true);
    xb::declare_public("N_OBJ", Value::integer(0), true);
    kit::ScriptedUser user;
    kit::Expectation& list = user.on("PACONTABIL").double_click(150);
    if (&c == &cases[1]) list.check_layout().png(png("pacontabil_bank.png"));
    list.press("Contabilizar");
    accounting::MANAUTO();
    EXPECT_TRUE(user.done()) << c.name << "\n" << user.report();
    EXPECT_EQ(xb::get_var("LA_LISTA").s(), c.ticked) << c.name;
  }
}
