// The delivery-note dialog and its picker in the real program, in PRUEBA,
// from the menu's delivery-note option: the picker of pending notes deletes
// one (its order line gets back what the note had delivered) and opens the
// other for a change; the dialog shows the customer's name and the note's
// line with its units per box and boxes, takes a new line of 4 per box in 3
// boxes as 12 units, and is rendered with its lines. An emptied note left
// with Esc leaves the option; nothing was registered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/workareas.h"
#include "xbase/dates.h"
#include "xbase/runtime.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;
using xb::Value;

using Fields = std::vector<std::pair<const char*, Value>>;

void append(const ProgramCopy& folder, const char* file, const Fields& fields) {
  dbf::WorkAreas& w = dbf::workareas();
  w.select(0);
  dbf::WorkArea& t = w.open(folder.file(file).string(), "FILL", {true, false, false});
  ASSERT_TRUE(t.append_blank(false));
  for (const auto& [name, v] : fields) {
    const int i = t.field_index(name);
    ASSERT_GE(i, 0) << file << " " << name;
    t.put(i, v);
  }
  t.commit();
  w.close(t.number());
}

// Two pending notes of the sample customer: 00000004 with 8 units of M001
// in 2 boxes, 00000005 with 3 units of A001 taken from order 00000003,
// whose line has delivered 5.
void pending_notes(const ProgramCopy& folder) {
  xb::init_runtime();
  dbf::init_engine();
  const Value date = Value::date(xb::text_to_day("15-01-2026"));
  for (const char* number : {"00000004", "00000005"})
    append(folder, "PRUEBA/ZQPDTALB.DBF",
           {{"CLIENTE", Value::str("00012")}, {"TIPO", Value::str("FA")}, {"NUMERO", Value::str(number)},
            {"MOD_PRECIO", Value::str("A")}, {"EMISION", date}, {"ALBPER", Value::str("01")},
            {"CTA_CXC", Value::str("1.3.05.05")}, {"VENCE", Value::date(xb::text_to_day("14-02-2026"))},
            {"BODEGA", Value::str("01")}});
  struct Line {
    const char* number;
    const char* item;
    double units, boxes;
    const char* order;
  };
  for (const Line& l : {Line{"00000004", "M001", 8, 2, ""}, Line{"00000005", "A001", 3, -1, "00000003"}})
    append(folder, "PRUEBA/ZQPDTGIN.DBF",
           {{"PROV_CLI", Value::str("00012")}, {"NO_PARTE", Value::str(l.item)}, {"TIPO", Value::str("FA")},
            {"NUMERO", Value::str(l.number)}, {"FECHA_TRA", date}, {"ORDEN_PROD", Value::str(l.order)},
            {"CANTIDAD", Value::num(l.units, 14, 2)}, {"COSTO_TOT", Value::num(0, 16, 2)},
            {"PRECI_TOT", Value::num(l.units * 950, 16, 2)}, {"BULTOS", Value::num(l.boxes, 10, 0)},
            {"MARCA", Value::logical(*l.order != '\0')}, {"IVA", Value::str("B")}, {"BODEGA", Value::str("01")}});
  append(folder, "PRUEBA/ZQTRAPED.DBF",
         {{"PROV_CLI", Value::str("00012")}, {"NO_PARTE", Value::str("A001")}, {"TIPO", Value::str("fc")},
          {"NUMERO", Value::str("00000003")}, {"CANTIDAD", Value::num(5, 14, 2)},
          {"SUPLIDO", Value::num(5, 14, 2)}});
  dbf::workareas().close_all();
}

TEST(DeliveryDialogScenario, ThePickerDeletesAndChangesNotesAndTheDialogShowsBoxesAndUnits) {
  ProgramCopy folder;
  pending_notes(folder);
  const std::string scenario =
      app_test::kCreateAdmin + app_test::kEnterPrueba +
      u8("window MAIN\n"
         "  menu \"Módulos/Ventas-Compras/Transacciones/Remisiones\"\n"
         "  press \"Cerrar la aplicación\"\n"
         // The second note deleted...
         "window MuestraPend\n"
         "  see \"Remisiones en el Pendiente\"\n"
         "  see \"00000005\"\n"
         "  set 150 \"00000005\"\n"
         "  press \"Modif/Elim\"\n"
         "window ALERT\n"
         "  press \"Eliminar\"\n"
         // ... and the first one changed.
         "window MuestraPend\n"
         "  press \"Modif/Elim\"\n"
         "window ALERT\n"
         "  press \"Modificar\"\n"
         "window DLG_REMISIONES\n"
         "  see \"Remisión\"\n"
         "  see \"CLIENTE DE PRUEBA LTDA\"\n"
         "  see \"# Items: 1\"\n"
         "  see \"4.00 | 2 | 8.00\"\n"
         "  press \"Incluír\"\n"
         "  set 113 \"m001\"\n"
         "  keys \"{Tab}\"\n"
         "  see \"CINTA METRICA\"\n"
         "  set 116 \"01\"\n"
         "  set 117 \"950\"\n"
         "  set 118 \"4\"\n"
         "  set 119 \"3\"\n"
         "  keys \"{Tab}\"\n"
         "  see \"12.00\"\n"
         "  keys \"{Enter}\"\n"
         "  see \"# Items: 2\"\n"
         "  keys \"{Esc}\"\n"
         "  see \"4.00 | 3 | 12.00\"\n" +
         app_test::png_step("sales_png", "DLG_REMISIONES.png") +
         "  check-layout\n"
         // Emptied, the note is left with Esc and the option ends.
         "  press \"Eliminar\"\n"
         "  press \"Eliminar\"\n"
         "  see \"# Items: 0\"\n"
         "  close\n"
         "window ALERT\n"
         "  see \"Desea borrar registro ?\"\n"
         "  press \"Si\"\n"
         "window ALERT\n"
         "  see \"Desea borrar registro ?\"\n"
         "  press \"Si\"\n" +
         app_test::kAnswerClosingQuestion);
  const app_test::RunResult r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << "\n" << r.transcript;
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTALB.DBF", "NUMERO"), std::vector<std::string>{"00000004"});
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTGIN.DBF", "NUMERO"), std::vector<std::string>{"00000004"});
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQTRAPED.DBF", "SUPLIDO"), std::vector<std::string>{"2"});
}

// A new note's number is refused while a posted note (the history) or a
// pending one holds it; the untouched new note is left with Esc.
TEST(DeliveryDialogScenario, ANewNoteRefusesANumberPostedOrPending) {
  ProgramCopy folder;
  pending_notes(folder);
  append(folder, "PRUEBA/ZQTRAALB.DBF",
         {{"CLIENTE", Value::str("00012")}, {"TIPO", Value::str("FA")}, {"NUMERO", Value::str("00000002")},
          {"ALBPER", Value::str("01")}});
  dbf::workareas().close_all();
  const std::string scenario =
      app_test::kCreateAdmin + app_test::kEnterPrueba +
      u8("window MAIN\n"
         "  menu \"Módulos/Ventas-Compras/Transacciones/Remisiones\"\n"
         "  press \"Cerrar la aplicación\"\n"
         "window MuestraPend\n"
         "  press \"Nuevo\"\n"
         "window DLG_REMISIONES\n"
         "  set 101 \"00000002\"\n"
         "  keys \"{Tab}\"\n"
         "  expect-focus 101\n"
         "  set 101 \"00000004\"\n"
         "  keys \"{Tab}\"\n"
         "  expect-focus 101\n"
         "  close\n"
         "window MSGSTOP\n"
         "  see \"Remisión ya existe\"\n"
         "  press \"Aceptar\"\n"
         "window MSGSTOP\n"
         "  see \"Remisión se encuentra en el Pendiente.\"\n"
         "  see \"Por favor verifique\"\n"
         "  press \"Aceptar\"\n" +
         app_test::kAnswerClosingQuestion);
  const app_test::RunResult r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << "\n" << r.transcript;
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTALB.DBF", "NUMERO"),
            (std::vector<std::string>{"00000004", "00000005"}));
}

}  // namespace
