// The transfer dialog over a voucher buffer of the sample company: the
// header's warehouses, lines stored by their quantity check (over the
// source's stock: warned, or refused in a company of kind "p"), the radio
// choice of the accounting voucher, changing and deleting a line, with the
// voucher run's item check, stock display and end menu.
#include <filesystem>

#include <gtest/gtest.h>

#include "common/company_table.h"
#include "common/record_image.h"
#include "dbf/workareas.h"
#include "inventory/item_folder.h"
#include "inventory/transfer_dialog.h"
#include "inventory/transfer_lines.h"
#include "kit/scripted_user.h"
#include "xbase/dates.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

Value stock_row(const char* code, const char* name, double quantity) {
  return Value::array({Value::str(code), Value::str(name), Value::num(quantity, 17, 2)});
}

class TransferDialogTest : public inventorytest::ItemTest {
 protected:
  void SetUp() override {
    ItemTest::SetUp();
    xb::declare_public("ZQBOD", Value::str(folder.file("PRUEBA/ZQBOD.DBF")), true);
    // A001 and A002: 10 units each in warehouse 01 at 100, as the stock
    // display reads them.
    for (uint32_t item : {1u, 2u}) {
      put_number("PRUEBA/ZQDAABOD.01", item, "BOD01", 10);
      put_number("PRUEBA/ZQDAAINV.01", item, "ENTRA_ACT", 10);
      put_number("PRUEBA/ZQDAAINV.01", item, "COSTO_ACT", 1000);
    }
    open_items();
    open_buffer();
    xb::declare_public("XTIPO", Value::str("SA"), true);
    xb::declare_public("XNUMERO", Value::str("00000001"), true);
    xb::declare_public("XFECHA_TRA", Value::date(xb::ymd_to_day(2026, 1, 15)), true);
    for (const char* v : {"XPROV_CLI", "XORDEN_PROD", "XNPEDIDO"})
      xb::declare_public(v, Value::str(std::string(v[1] == 'P' ? 5 : 8, ' ')), true);
    xb::declare_public("MBODENT", Value::str("  "), true);
    xb::declare_public("MUNIDAD", Value::str("      "), true);
    xb::declare_public("XCOSTO", Value::num(0, 16, 2), true);
    xb::declare_public("XDESCRIP", Value::str(std::string(40, ' ')), true);
    xb::declare_public("LCONTBTRN", Value::logical(false), true);
    xb::declare_public("LESAJUSPRD", Value::logical(false), true);
    xb::declare_public("NSUMDOCI", Value::num(0, 18, 2), true);
    xb::declare_public("G_TIPINV", Value::str(" "), true);
    xb::declare_public("SUMA", Value::array(std::vector<Value>{}), true);
    xb::declare_public("XEXACT", Value::num(0, 17, 2), true);
    xb::set_var("MCANTIDAD", Value::num(1, 14, 2));
    xb::eval("PUBLIC _VALMES := {|d| VALTYPE(d) == 'D' .AND. MONTH(d) == 1}");
  }

  void TearDown() override {
    for (const char* name : {"ZQBOD", "SUMA"}) xb::release_var(name);
    ItemTest::TearDown();
  }

  // An empty buffer open as BUFFER, the line's fields its empty image.
  void open_buffer() {
    if (dbf::WorkArea* old = dbf::workareas().area_with_alias("BUFFER")) dbf::workareas().close(old->number());
    const std::string buffer = folder.file("PRUEBA/ZQWO1INV.DBF");
    std::filesystem::copy_file(folder.file("PRUEBA/ZQPDTINV.DBF"), buffer,
                               std::filesystem::copy_options::overwrite_existing);
    dbf::OpenOptions opt;
    opt.new_area = true;
    opt.shared = false;
    dbf::WorkArea& b = dbf::workareas().open(buffer, "BUFFER", opt);
    dbf::workareas().select(b.number());
    xb::declare_public("_ME", Value(), true);
    common::INIC_VAR();
  }

  // The buffer's live lines as "item warehouse quantity total transfer".
  std::vector<std::string> buffer_lines() {
    std::vector<std::string> out;
    dbf::WorkArea& b = *dbf::workareas().area_with_alias("BUFFER");
    for (uint32_t r = 1; r <= b.record_count(); ++r) {
      b.go_to(r);
      if (b.deleted()) continue;
      char text[96];
      std::snprintf(text, sizeof text, "%s %s %.2f %.2f %s", xb::rtrim_text(common::field_value(b, "NO_PARTE").s()).c_str(),
                    common::field_value(b, "BODEGA").s().c_str(), common::field_value(b, "CANTIDAD").n(),
                    common::field_value(b, "COSTO_TOT").n(), common::field_value(b, "TRNSF").l() ? "T" : "-");
      out.push_back(text);
    }
    return out;
  }

  // The header as a user types it: third party, warehouses 01 to 02 (the
  // same warehouse twice refused first). The dialog's further steps go on
  // the expectation returned; the messages its steps open follow it, in
  // order, the refusal of the warehouse first.
  static kit::Expectation& type_header(kit::ScriptedUser& user) {
    return user.on("DLG_TRANSF_INV")
        .keys("{Enter}")
        .set(103, "00012")
        .keys("{Enter}{Enter}{Enter}")
        .set(109, "01")
        .keys("{Enter}")
        .set(111, "01")
        .keys("{Enter}")
        .set(111, "02")
        .keys("{Enter}");
  }
  static void same_warehouse_refused(kit::ScriptedUser& user) {
    user.on_title("Atención.....").see("Bodega de Entrada debe ser diferente a la Bodega de Salida").press("&Aceptar");
  }
  // The voucher's end menu (FINASIENTINV) left with "Cancelar
  // Asiento": the dialog closes with its lines unstored.
  static void end_menu_cancelled(kit::ScriptedUser& user) {
    user.on_title("Terminar Asiento").set(101, "3").press("OK");
  }
};

// A transfer of 4 units within the stock and one of 15 over it: warned
// with the source's stock and stored, in a company of kind "p" refused.
// Lines carry the source warehouse, the transfer mark and quantity x unit
// cost; the document's total follows them.
TEST_F(TransferDialogTest, LinesAreStoredByTheirQuantityCheck) {
  struct Case {
    const char* kind;
    std::vector<std::string> lines;
    double total;
  } cases[] = {{" ", {"A001 01 4.00 400.00 T", "A002 01 15.00 1500.00 T"}, 1900},
               {"p", {"A001 01 4.00 400.00 T"}, 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    open_buffer();
    xb::set_var("NSUMDOCI", Value::num(0, 18, 2));
    xb::set_var("G_TIPINV", Value::str(c.kind));
    kit::ScriptedUser user;
    type_header(user)
        .set(113, "A001")
        .keys("{Enter}")
        .set(115, "4")
        .keys("{Enter}")
        .set(113, "A002")
        .keys("{Enter}")
        .set(115, "15")
        .keys("{Enter}")
        .see("No se generará Asiento Contable")
        .press("&Terminar");
    same_warehouse_refused(user);
    user.on_title("Atención.....")
        .see("Cantidad mayor que la existencia actual.")
        .see("Stock en Bodega  [01]:  10.00")
        .press("&Aceptar");
    end_menu_cancelled(user);
    EXPECT_FALSE(inventory::WTRANSF("Transferencia de Inventario"));
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(buffer_lines(), c.lines);
    EXPECT_DOUBLE_EQ(xb::get_var("NSUMDOCI").n(), c.total);
    EXPECT_EQ(inventory::over_stock_text("01", 10),
              "Cantidad mayor que la existencia actual.\r\n\r\nStock en Bodega  [01]:  10.00");
  }
}

// The quantity check's refusals, without a dialog.
TEST_F(TransferDialogTest, TheQuantityCheckRefusesWhatCannotMove) {
  xb::set_var("SUMA", Value::array({stock_row("01", "BODEGA PRINCIPAL", 10)}));
  xb::set_var("XCOSTO", Value::num(12.5, 16, 2));
  struct Case {
    const char* source;
    double quantity;
    const char* kind;
    bool backwards;
    inventory::QuantityCheck result;
    double cost;
  } cases[] = {
      {"01", 0, " ", false, inventory::QuantityCheck::Refused, 0},
      {"01", -2, " ", false, inventory::QuantityCheck::Refused, 0},
      {"03", 1, " ", false, inventory::QuantityCheck::Refused, 0},  // no stock row
      {"01", 3, " ", false, inventory::QuantityCheck::Passed, 37.5},
      {"01", 10, "p", false, inventory::QuantityCheck::Passed, 125},
      {"01", 11, " ", false, inventory::QuantityCheck::Passed, 137.5},
      {"01", 11, "p", false, inventory::QuantityCheck::Refused, 0},
      {"01", 11, "p", true, inventory::QuantityCheck::Backwards, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " " + std::to_string(c.quantity) + " " + c.kind);
    xb::set_var("MBODEGA", Value::str(c.source));
    xb::set_var("MCANTIDAD", Value::num(c.quantity, 14, 2));
    xb::set_var("MCOSTO_TOT", Value::num(0, 16, 2));
    xb::set_var("G_TIPINV", Value::str(c.kind));
    EXPECT_EQ(inventory::check_transfer_quantity(c.backwards), c.result);
    EXPECT_DOUBLE_EQ(xb::get_var("MCOSTO_TOT").n(), c.cost);
  }
}

// The radio choice sets LCONTBTRN and its text; a line changed takes its
// old cost out of the total, one deleted after the question goes; the
// layout holds with each text.
TEST_F(TransferDialogTest, TheVoucherChoiceAndALineChangedAndDeleted) {
  kit::ScriptedUser user;
  kit::Expectation& e = type_header(user);
  e.set(113, "A001").keys("{Enter}").set(115, "4").keys("{Enter}");
  e.set(113, "A002").keys("{Enter}").set(115, "2").keys("{Enter}");
  e.keys("{Esc}").see(inventory::kWithoutVoucher).check_layout();
  e.set(120, "1").see(inventory::kWithVoucher).check_layout();
  e.grid_top(150).press("&Modificar").set(115, "3").keys("{Enter}");
  e.grid_end(150).press("&Eliminar").press("&Terminar");
  same_warehouse_refused(user);
  user.on_title("Atención.....").see("Desea borrar registro ?").press(" &Si ");
  end_menu_cancelled(user);
  EXPECT_FALSE(inventory::WTRANSF("Transferencia de Inventario"));
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(buffer_lines(), std::vector<std::string>{"A001 01 3.00 300.00 T"});
  EXPECT_DOUBLE_EQ(xb::get_var("NSUMDOCI").n(), 300);
  EXPECT_TRUE(xb::get_var("LCONTBTRN").l());
}

// Leaving with Esc and no line cancels the whole run.
TEST_F(TransferDialogTest, EscWithoutLinesCancelsTheRun) {
  kit::ScriptedUser user;
  user.on("DLG_TRANSF_INV").close();
  EXPECT_TRUE(inventory::WTRANSF("Transferencia de Inventario"));
  EXPECT_TRUE(user.done()) << user.report();
}

}  // namespace

namespace {

// A production adjustment: the order must be one the production library
// lists as open (stood in for here), the voucher is always made, and a
// line charges the finished item typed as the reference instead of
// keeping it as the line's reference.
TEST_F(TransferDialogTest, AProductionAdjustmentChargesTheFinishedItemOfAnOpenOrder) {
  xb::register_function("BUSCAROP", [](xb::Args&) {
    const bool open = xb::rtrim_text(xb::var_text("XORDEN_PROD")) == "OP000001";
    xb::set_var("NSALDOOP", Value::num(open ? 5 : 0, 14, 2));
    xb::set_var("MNO_PARTBASE", Value::str(open ? "K001" : ""));
    return Value();
  });
  xb::declare_public("NSALDOOP", Value::num(0, 14, 2), true);
  xb::declare_public("MNO_PARTBASE", Value::str(""), true);
  xb::set_var("LESAJUSPRD", Value::logical(true));
  kit::ScriptedUser user;
  user.on("DLG_TRANSF_INV")
      .keys("{Enter}")
      .set(103, "00012")
      .keys("{Enter}")
      .set(106, "OP000009")
      .keys("{Enter}")
      .expect_focus(106)
      .set(106, "OP000001")
      .keys("{Enter}")
      .see("KIT TORNILLO Y TUERCA")
      .set(107, "K001")
      .keys("{Enter}")
      .set(109, "01")
      .keys("{Enter}")
      .set(111, "02")
      .keys("{Enter}")
      .set(113, "A001")
      .keys("{Enter}")
      .set(115, "2")
      .keys("{Enter}")
      .see(inventory::kWithVoucher)
      .check_layout()
      .press("&Terminar");
  end_menu_cancelled(user);
  EXPECT_FALSE(inventory::WTRANSF("Ajustes a la Producción"));
  EXPECT_TRUE(user.done()) << user.report();
  xb::set_var("LESAJUSPRD", Value::logical(false));
  EXPECT_TRUE(xb::get_var("LCONTBTRN").l());
  EXPECT_EQ(buffer_lines(), std::vector<std::string>{"A001 01 2.00 200.00 T"});
  dbf::WorkArea& b = *dbf::workareas().area_with_alias("BUFFER");
  b.go_top();
  EXPECT_EQ(xb::rtrim_text(common::field_value(b, "ART_AJUST").s()), "K001");
  EXPECT_EQ(xb::rtrim_text(common::field_value(b, "NPEDIDO").s()), "");
  EXPECT_EQ(xb::rtrim_text(common::field_value(b, "ORDEN_PROD").s()), "OP000001");
}

}  // namespace
