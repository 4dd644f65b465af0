// The commercial document tables: lines and headers are written by value
// lists that fill fields by type in structure order, so within each type the
// fields must stand in the order the saves list them. The sample company
// starts with its pending tables empty, and an older directory takes the
// commercial defaults without losing a record.
#include <filesystem>
#include <map>

#include "company_folder.h"
#include "dbf/table.h"
#include "migration/migration.h"
#include "templates/templates.h"

namespace {

using common::Structure;
using xb::Value;

struct Expected {
  const char *name;
  char type;
};

// The commercial line, in the order its value lists fill it.
const std::vector<Expected> kLine = {
    {"PROV_CLI", 'C'},   {"NO_PARTE", 'C'},  {"TIPO", 'C'},
    {"NUMERO", 'C'},     {"FECHA_TRA", 'D'}, {"NPEDIDO", 'C'},
    {"ORDEN_PROD", 'C'}, {"DESC", 'N'},      {"CANTIDAD", 'N'},
    {"COSTO_TOT", 'N'},  {"PRECI_TOT", 'N'}, {"BULTOS", 'N'},
    {"MARCA", 'L'},      {"IVA", 'C'},       {"CONSUMO", 'N'},
    {"CANT_PEDID", 'N'}, {"FECHA", 'C'},     {"HORA", 'C'},
    {"BODEGA", 'C'},     {"GRUPFAM", 'C'}};

// The sales header, in the order the save's value list gives it (the second
// logical and the terminal have no name any routine reads).
const std::vector<Expected> kHeader = {
    {"TIPO", 'C'},      {"NUMERO", 'C'},     {"EMISION", 'D'},
    {"VENCE", 'D'},     {"CLIENTE", 'C'},    {"PAGO", 'C'},
    {"DESCUENTO", 'N'}, {"IMPUESTO", 'N'},   {"CTA_CXC", 'C'},
    {"TOTAL_FAC", 'N'}, {"MOD_PRECIO", 'C'}, {"TOT_A", 'N'},
    {"REC_A", 'N'},     {"TOT_B", 'N'},      {"REC_B", 'N'},
    {"TOT_C", 'N'},     {"REC_C", 'N'},      {"TOT_D", 'N'},
    {"REC_D", 'N'},     {"RECARGO", 'C'},    {"IBASE_A", 'N'},
    {"IBASE_B", 'N'},   {"IBASE_C", 'N'},    {"IBASE_D", 'N'},
    {"CONSUMO", 'N'},   {"PERGIRO", 'N'},    {"NUMGIRO", 'N'},
    {"INTERES", 'N'},   {"SERIE", 'C'},      {"COD_EFEC", 'C'},
    {"CTA_EFEC", 'C'},  {"FLETE", 'N'},      {"ALBARAN", 'L'},
    {"CTA_VENTA", 'C'}, {"DP_VENTA", 'C'},   {"TIPO_DOC", 'C'},
    {"NUM_DOC", 'C'},   {"ORDEN_PROD", 'C'}, {"RETEFAVOR", 'N'},
    {"RETEIVA", 'N'},   {"RETEICA", 'N'},    {"BODEGA", 'C'},
    {"F_PAGO", 'C'},    {"GES", 'C'},        {"OBSERV1", 'C'},
    {"LIMPRE", 'L'},    {"", 'L'},           {"", 'C'}};

// The delivery-note header, in the order the save's value list gives it.
const std::vector<Expected> kDeliveryHeader = {
    {"CLIENTE", 'C'},   {"TIPO", 'C'},      {"NUMERO", 'C'},    {"MOD_PRECIO", 'C'},
    {"EMISION", 'D'},   {"ALBPER", 'C'},    {"FACTURA", 'C'},   {"CTA_VENTA", 'C'},
    {"DP_VENTA", 'C'},  {"CTA_CXC", 'C'},   {"PAGO", 'C'},      {"ORDEN_PROD", 'C'},
    {"VENCE", 'D'},     {"RETEFAVOR", 'N'}, {"BODEGA", 'C'},    {"ANUL", 'L'},
    {"OBSERV1", 'C'}};

// The purchase header, in the order the purchase save's value list gives
// it (the empty text has no name any routine reads).
const std::vector<Expected> kPurchaseHeader = {
    {"NUMERO", 'C'},     {"TIPO", 'C'},      {"EMISION", 'D'},
    {"VENCE", 'D'},      {"CTA_CXP", 'C'},   {"PROVEEDOR", 'C'},
    {"TOTAL_CMP", 'N'},  {"TOT_A", 'N'},     {"TOT_B", 'N'},
    {"TOT_C", 'N'},      {"TOT_D", 'N'},     {"RECARGO", 'C'},
    {"IBASE_A", 'N'},    {"IBASE_B", 'N'},   {"IBASE_C", 'N'},
    {"IBASE_D", 'N'},    {"CTA_COMPRA", 'C'}, {"DP_COMPRA", 'C'},
    {"TIPO_DOC", 'C'},   {"NUM_DOC", 'C'},   {"", 'C'},
    {"RET_ENT", 'N'},    {"RET_CAR", 'N'},   {"TOTCARGO", 'N'},
    {"CONSUMO", 'N'},    {"RETEIVA", 'N'},   {"RETEICA", 'N'},
    {"BODEGA", 'C'}};

const std::vector<Expected> kPayment = {
    {"TIPO", 'C'},       {"NUMERO", 'C'}, {"FECHA_TRA", 'D'},
    {"TIPO_DOC", 'C'},   {"EMISOR", 'C'}, {"NUM_EMISOR", 'C'},
    {"VALOR_PAGO", 'N'}, {"CAJERO", 'C'}};

// The pending journal's line: the cash receipts of down payments join it.
const std::vector<Expected> kJournalLine = {
    {"CODIGO", 'C'}, {"TIPO_COMP", 'C'}, {"COMPROBA", 'C'}, {"FECHA_COM", 'D'},
    {"TIPO", 'C'},   {"NUMERO", 'C'},    {"CTA_DIR", 'C'},  {"DETALLE", 'C'},
    {"MONTO", 'N'},  {"VENCE", 'D'},     {"APLICA", 'C'},   {"TF", 'C'},
    {"DPTO", 'C'}};

const std::vector<Expected> kDocumentInDialog = {
    {"TIPO", 'C'}, {"NUMERO", 'C'}, {"GES", 'C'}};

// The fields of one type, in structure order ("" stands for any name).
std::vector<std::string> names_of_type(const std::vector<Expected> &fields,
                                       char type) {
  std::vector<std::string> names;
  for (const Expected &f : fields)
    if (f.type == type)
      names.push_back(f.name);
  return names;
}

std::vector<std::string> names_of_type(const Structure &s, char type,
                                       const std::vector<std::string> &like) {
  std::vector<std::string> names;
  for (const dbf::FieldDesc &f : s)
    if (f.type == type)
      names.push_back(names.size() < like.size() && like[names.size()].empty()
                          ? ""
                          : f.name);
  return names;
}

class CommercialTables : public companytest::CompanyTest {};

TEST_F(CommercialTables, EachTypeStandsInTheOrderTheValueListsFillIt) {
  const struct {
    const char *templ;
    const std::vector<Expected> &fields;
    size_t extra; // fields after the listed ones
  } cases[] = {{"ZQwo1ges.ORG", kLine, 1},
               {"ZQpdtgin.org", kLine, 1},
               {"ZQtraped.org", kLine, 1},
               {"ZQtrafac.org", kHeader, 0},
               {"ZQtraalb.org", kDeliveryHeader, 0},
               {"ZQtracmp.org", kPurchaseHeader, 0},
               {"ZQpedcp.org", kPurchaseHeader, 0},
               {"zqpdtabf.org", kPayment, 0},
               {"ZQpdtptv.org", kPayment, 0},
               {"zqpdtcrc.org", kJournalLine, 0},
               {"ZQRecEnc.org", kDocumentInDialog, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.templ);
    const Structure s = common::CREARDBF(c.templ);
    EXPECT_EQ(s.size(), c.fields.size() + c.extra);
    for (char type : {'C', 'N', 'D', 'L'}) {
      SCOPED_TRACE(type);
      const std::vector<std::string> expected = names_of_type(c.fields, type);
      std::vector<std::string> got = names_of_type(s, type, expected);
      got.resize(std::min(got.size(), expected.size()));
      EXPECT_EQ(got, expected);
    }
  }
  // Work lines are appended to the pending lines as they are: one layout.
  EXPECT_TRUE(common::same_structure(common::CREARDBF("ZQwo1ges.ORG"),
                                     common::CREARDBF("ZQpdtgin.org")));
  // The order history is the line plus the quantity delivered so far.
  const Structure orders = common::CREARDBF("ZQtraped.org");
  EXPECT_EQ(orders.back().name, "SUPLIDO");
  EXPECT_EQ(orders.back().type, 'N');
  // The receipts go to the pending journal as they are.
  EXPECT_TRUE(common::same_structure(common::CREARDBF("ZQtracon.org"),
                                     common::CREARDBF("zqpdtcrc.org")));
}

TEST_F(CommercialTables, TheSampleCompanyHasItsPendingTablesEmpty) {
  const std::pair<const char *, const char *> tables[] = {
      {"ZQpdtgin.org", "ZQPDTGIN.DBF"},
      {"ZQtrafac.org", "ZQPDTFAC.DBF"},
      {"zqpdtabf.org", "ZQPDTABF.DBF"},
      {"ZQpdtptv.org", "ZQPDTPTV.DBF"},
      {"zqpdtcrc.org", "ZQPDTCRC.DBF"},
      {"ZQtraped.org", "ZQTRAPED.DBF"},
      {"ZQtraalb.org", "ZQPDTALB.DBF"},
      {"ZQtraalb.org", "ZQTRAALB.DBF"},
      {"ZQtracmp.org", "ZQPDTCMP.DBF"},
      {"ZQpedcp.org", "ZQPEDCP.DBF"}};
  for (auto [templ, file] : tables) {
    SCOPED_TRACE(file);
    const std::string path = folder.file(std::string("PRUEBA/") + file);
    ASSERT_TRUE(std::filesystem::exists(path));
    auto t = dbf::Table::open(path, true, true);
    EXPECT_EQ(t->record_count(), 0u);
    EXPECT_TRUE(common::same_structure(t->fields(), common::CREARDBF(templ)));
  }
}

TEST_F(CommercialTables,
       AnOlderDirectoryTakesTheCommercialDefaultsKeepingItsRecords) {
  // The directory as companies made before the commercial defaults have it.
  const std::string path = folder.file("PRUEBA/ZQDIR.DBF");
  std::filesystem::remove(path);
  dbf::Table::create(path, {{"CLAVE", 'C', 5, 0, 0},
                            {"NOMBRE", 'C', 40, 0, 0},
                            {"ZONA", 'C', 3, 0, 0},
                            {"AUTORIZA", 'C', 10, 0, 0}});
  {
    auto t = dbf::Table::open(path, false, false);
    const char *rows[][3] = {{"00012", "CLIENTE DE PRUEBA LTDA", "01"},
                             {"00013", "PROVEEDOR S.A.", "02"}};
    for (const auto &r : rows) {
      std::string rec = t->blank_record();
      for (int i = 0; i < 3; ++i)
        dbf::encode_field(t->fields()[i], rec.data(), Value::str(r[i]));
      t->append(rec);
    }
  }
  common::CREA_FIC(Value::str("ZQdir.org"), "PRUEBA\\ZQDIR.DBF");

  auto t = dbf::Table::open(path, true, true);
  EXPECT_TRUE(
      common::same_structure(t->fields(), common::CREARDBF("ZQdir.org")));
  ASSERT_EQ(t->record_count(), 2u);
  std::map<std::string, const dbf::FieldDesc *> by_name;
  for (const dbf::FieldDesc &f : t->fields())
    by_name[f.name] = &f;
  for (const char *name :
       {"COBR_PAGA", "AUTORETE", "DESCUENTO", "CTA_VENCOM", "VEND_COMP"})
    EXPECT_TRUE(by_name.count(name)) << name;
  std::string rec;
  ASSERT_TRUE(t->read_record(2, rec));
  auto value = [&](const char *name) {
    return dbf::decode_field(*by_name.at(name), rec.data(), nullptr);
  };
  EXPECT_EQ(value("CLAVE").s(), "00013");
  EXPECT_EQ(value("NOMBRE").s().substr(0, 14), "PROVEEDOR S.A.");
  EXPECT_EQ(value("ZONA").s().substr(0, 2), "02");
  EXPECT_EQ(value("DESCUENTO").n(), 0);
  EXPECT_FALSE(value("AUTORETE").l());
  EXPECT_EQ(value("VEND_COMP").s(), "     ");
}

} // namespace
