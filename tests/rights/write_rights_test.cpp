// Every routine that opens a business document's dialog or saves, posts or
// deletes business records checks the right of the option that owns what
// it writes, whoever calls it: here a script calls each by name, and C++
// calls each save and delete, as a user who holds no right at all. Each is
// refused with the owning option named, and no file of the company changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "accounting/voucher_buffer.h"
#include "common/company_folder.h"
#include "every_right.h"
#include "inventory/movement_save.h"
#include "kit/scripted_user.h"
#include "pos/pos_save.h"
#include "purchases/purchase_save.h"
#include "sales/delivery_save.h"
#include "sales/document_save.h"
#include "sales/pending_delete.h"
#include "xbase/eval.h"
#include "xbase/memvars.h"

namespace {

using xb::Value;

constexpr const char* kRefused = "Usted no tiene autorización para esta opción.";

// Every file of the company folder with its bytes.
std::map<std::string, std::string> company_files() {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator("PRUEBA")) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    files[e.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

class WriteRights : public companytest::CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    for (const char* flag : {"PEDIDO", "COTIZ", "FACTURA", "TRANSINV", "LYAMANAUTO", "ACTUCONT", "LMODIFDOCM"})
      xb::declare_public(flag, Value::logical(false), true);
    for (const char* text : {"XTIPO", "M_APLICA", "XAPLICA", "CTA_APLICA", "_XD"})
      xb::declare_public(text, Value::str(""), true);
    testsupport::log_in_with_rights("LIMITADO", '0');
  }
  void TearDown() override {
    testsupport::log_in_with_every_right();
    CompanyTest::TearDown();
  }
};

TEST_F(WriteRights, EachWritingRoutineCalledByNameRefusesAUserWithoutTheOwningOptionsRight) {
  const struct {
    const char* setup;  // assignments before the call, "" for none
    const char* call;
    const char* option;  // as the refusal names it
  } cases[] = {
      {"FACTURA := .T.", "ZQGESFAC()", "Facturas de Venta"},
      {"", "DLGASTFAC()", "Facturas de Venta"},
      {"PEDIDO := .T.", "DLGASTFAC()", "Pedidos de Venta"},
      {"PEDIDO := .T., COTIZ := .T.", "ZQGESFAC()", "Cotizaciones"},
      {"", "ZQGESCMP()", "Facturas de Compra"},
      {"PEDIDO := .T.", "DLGASTCMP()", "Pedidos de Compra"},
      {"", "DLGASTALB()", "Remisiones"},
      {"", "DESMARCA_ALB()", "Facturas de Venta"},
      {"", "DESMARCA_PED(\"00000001\", \"A1\")", "Facturas de Venta"},
      {"", "ZQGESFAC1()", "Punto de Venta"},
      {"", "DLGASTPOS()", "Punto de Venta"},
      {"", "ZQINV(\"16\")", "Fichas de Inventario"},
      {"", "ZQINV(\"45789\")", "Fichas de otras cuentas"},
      {"", "NEW_ARTICULO()", "Fichas de Inventario"},
      {"", "NEW_PRODUCT()", "Fichas de Inventario"},
      {"", "ZQINCINV()", "Fichas de Inventario"},
      {"XTIPO := \"EN\"", "DLGASTINV()", "Entradas de Inventario"},
      {"XTIPO := \"SA\"", "DLGASTINV()", "Salidas de Inventario"},
      {"XTIPO := \"AJ\"", "GRABAASIINV()", "Ajustes de Inventario"},
      {"XTIPO := \"SA\", TRANSINV := .T.", "DLGASTINV()", "Transferencias entre Bodegas"},
      {"", "WTRANSF()", "Transferencias entre Bodegas"},
      {"", "ZQ0TRASL()", "Transferencias entre Bodegas"},
      {"", "GENPNCNTI()", "Archivar movimientos"},
      {"", "BORRAFICHA()", "Líneas de Productos"},
      {"", "ACTUBASPREPRV()", "Facturas de Compra"},
      {"XAPLICA := \"C\"", "ZQINCCOB()", "Fichas de Deudores"},
      {"XAPLICA := \"P\"", "ZQELICOB()", "Fichas de Acreedores"},
      {"CTA_APLICA := \"P\"", "NEW_PROVCLI()", "Fichas de Acreedores"},
      {"", "ZQMODDIR()", "Fichas de Terceros"},
      {"M_APLICA := \"V\"", "ZQINCGES()", "Fichas de Vendedores"},
      {"M_APLICA := \"D\"", "ZQELIGES()", "Fichas Departamento de Compras"},
      {"", "NEW_DPTO(\"2.2.05\", \"00001\", \"COMPRAS\", \"D\")", "Fichas Departamento de Compras"},
      {"M_APLICA := \"V\"", "TABLACOMIS()", "Fichas de Vendedores"},
      {"", "ZQINCCON()", "Plan de Cuentas"},
      {"", "ZQEDCON()", "Plan de Cuentas"},
      {"", "ZQEDBOD()", "Bodegas"},
      {"", "ZQINCBOD()", "Bodegas"},
      {"", "ZQMODPRE()", "Presupuestos"},
      {"", "ZQINCCCL()", "Control de Calidad"},
      {"", "DLGASTCONT()", "Asientos contables"},
      {"", "GRABAASIENTO()", "Asientos contables"},
      // A script's flag is no option that checked its own right.
      {"LYAMANAUTO := .T.", "ZQCON43()", "Contabilizar asientos"},
  };
  const auto before = company_files();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.setup) + " " + c.call);
    for (const char* flag : {"PEDIDO", "COTIZ", "FACTURA", "TRANSINV", "LYAMANAUTO"})
      xb::set_var(flag, Value::logical(false));
    if (*c.setup) xb::eval(c.setup);
    kit::ScriptedUser user;
    user.on("MSGSTOP").see(kRefused).see(std::string("Opción: ") + c.option).keys("{Enter}");
    xb::eval(c.call);
    EXPECT_TRUE(user.done()) << user.report();
    dbf::workareas().close_all();
  }
  EXPECT_TRUE(company_files() == before) << "a refused routine wrote";
}

TEST_F(WriteRights, EachSaveAndDeleteRefusesWhoeverCallsIt) {
  const struct {
    const char* what;
    std::function<bool()> write;
    const char* option;
  } cases[] = {
      {"sales save", [] { return sales::save_sales_document(); }, "Facturas de Venta"},
      {"sales delete", [] { return sales::delete_pending_document("FC", "00000001"); }, "Facturas de Venta"},
      {"purchase save", [] { return purchases::save_purchase_document(); }, "Facturas de Compra"},
      {"delivery save", [] { return sales::save_delivery_note(); }, "Remisiones"},
      {"ticket save", [] { return pos::register_ticket(0).saved; }, "Punto de Venta"},
      {"movement delete",
       [] {
         inventory::MovementDocument entry;
         entry.kind = "EN";
         entry.number = "00000001";
         return inventory::delete_pending_document(entry);
       },
       "Entradas de Inventario"},
      {"voucher delete", [] { return accounting::delete_pending_voucher("NC00000001"); }, "Asientos contables"},
  };
  const auto before = company_files();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::ScriptedUser user;
    user.on("MSGSTOP").see(kRefused).see(std::string("Opción: ") + c.option).keys("{Enter}");
    EXPECT_FALSE(c.write());
    EXPECT_TRUE(user.done()) << user.report();
  }
  EXPECT_TRUE(company_files() == before) << "a refused save wrote";
}

}  // namespace
