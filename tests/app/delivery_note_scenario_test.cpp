// Delivery notes in the real program, through the menu and the dialog a
// user sees, in PRUEBA (an inventory of kind "P"): a pending inventory
// entry or purchase stops the option; otherwise a note of 12 per box and
// 5 boxes stores 60 units and shows 12 and 5, a line of total units only
// stores boxes -1 and shows 0, a quantity equal to the stock passes and
// one more is refused; registering takes counter 5, writes NUMALB.MEM and
// the pending header with its period; the pending picker changes the note
// and deletes notes, giving an order back what a note had delivered of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/sales_steps.h"
#include "app/zq_run.h"
#include "dbf/engine.h"
#include "dbf/workareas.h"
#include "xbase/dates.h"
#include "xbase/runtime.h"
#include "xbase/std_strings.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;
using xb::Value;

using Fields = std::vector<std::pair<const char*, Value>>;

void append(const ProgramCopy& folder, const char* file, const Fields& fields) {
  xb::init_runtime();
  dbf::init_engine();
  dbf::WorkAreas& w = dbf::workareas();
  w.select(0);
  dbf::WorkArea& t = w.open(folder.file(file).string(), "FILL", {true, false, false});
  ASSERT_TRUE(t.append_blank(false));
  for (const auto& [name, v] : fields) t.put(t.field_index(name), v);
  t.commit();
  w.close(t.number());
}

std::vector<std::string> col(const ProgramCopy& folder, const char* file, const char* field,
                             const char* where = nullptr, const std::string& value = {}) {
  return app_test::column(folder, file, field, where, value);
}

// Sets `field` of the record of `file` whose `key_field` reads `key`, or
// of record `key` (digits) when `key_field` is null.
void put(const ProgramCopy& folder, const char* file, const char* key_field, const std::string& key, const char* field,
         const Value& v) {
  xb::init_runtime();
  dbf::init_engine();
  dbf::WorkAreas& w = dbf::workareas();
  w.select(0);
  dbf::WorkArea& t = w.open(folder.file(file).string(), "FILL", {true, false, false});
  bool found = false;
  for (t.go_top(); !t.eof() && !found; t.skip(1))
    if (key_field ? xb::alltrim_text(t.get(t.field_index(key_field)).s()) == key : std::to_string(t.recno()) == key) {
      t.put(t.field_index(field), v);
      found = true;
    }
  t.commit();
  w.close(t.number());
  ASSERT_TRUE(found) << file << " has no " << key;
}

// Beside the sample: 60 of M001 in stock, all in warehouse 01 (its
// balance is the fifth record, beside the item's; D001 keeps its 4), and a
// pending note 00000050 of the sample customer whose one line delivered 6
// of A002 on the customer's order 00000077 (10 ordered).
void notes_fixture(const ProgramCopy& folder) {
  const Value date = Value::date(xb::text_to_day("15-01-2026"));
  put(folder, "PRUEBA/ZQDAABOD.01", "NO_PARTE", "M001", "BOD01", Value::num(60, 14, 2));
  ASSERT_EQ(app_test::column(folder, "PRUEBA/ZQDFAINV.DBF", "NO_PARTE")[4], "M001");
  put(folder, "PRUEBA/ZQDAAINV.01", nullptr, "5", "ENTRA_ACT", Value::num(60, 14, 3));
  append(folder, "PRUEBA/ZQTRAPED.DBF",
         {{"PROV_CLI", Value::str("00012")}, {"NO_PARTE", Value::str("A002")}, {"TIPO", Value::str("fc")},
          {"NUMERO", Value::str("00000077")}, {"FECHA_TRA", date}, {"CANTIDAD", Value::num(10, 14, 2)},
          {"SUPLIDO", Value::num(6, 14, 2)}});
  append(folder, "PRUEBA/ZQPDTALB.DBF",
         {{"CLIENTE", Value::str("00012")}, {"TIPO", Value::str("FA")}, {"NUMERO", Value::str("00000050")},
          {"EMISION", date}, {"ALBPER", Value::str("01")}});
  append(folder, "PRUEBA/ZQPDTGIN.DBF",
         {{"PROV_CLI", Value::str("00012")}, {"NO_PARTE", Value::str("A002")}, {"TIPO", Value::str("FA")},
          {"NUMERO", Value::str("00000050")}, {"FECHA_TRA", date}, {"ORDEN_PROD", Value::str("00000077")},
          {"CANTIDAD", Value::num(6, 14, 2)}, {"PRECI_TOT", Value::num(1800, 16, 2)},
          {"BULTOS", Value::num(-1, 10, 2)}, {"MARCA", Value::logical(true)}});
  for (const char* bag : {"PRUEBA/ZQPDGIX1.CDX", "PRUEBA/ZQPDALX1.CDX"}) std::filesystem::remove(folder.file(bag));
}

std::string png(const char* name) { return app_test::png_step("sales_png", name) + "  check-layout\n"; }

// In DLG_FIN_REM: registered without printing.
const std::string kRegisterNoteWithoutPrinting =
    "window DLG_FIN_REM\n"
    "  see \"Terminar Remisión\"\n"
    "  set 101 2\n"
    "  press \"OK\"\n";

// The pending note `number` chosen in the picker, for a change or a delete.
std::string pick_note(const std::string& number, const char* action) {
  return "window MuestraPend\n"
         "  see \"Remisiones en el Pendiente\"\n"
         "  set 150 \"" + number + "\"\n"
         "  press \"Modif/Elim\"\n"
         "window ALERT\n"
         "  press \"" + action + "\"\n";
}

TEST(DeliveryNoteScenario, ANoteIsRegisteredWithBoxesAndUnitsThenChangedAndAnotherDeletedFromThePicker) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  notes_fixture(folder);
  const std::string counter = col(folder, "PRUEBA/ZQDOCUM.DBF", "NUM_INI")[4];
  const std::string scenario =
      app_test::kCreateAdmin + app_test::kEnterPrueba +
      u8(app_test::kDeliveryNotesOption +
         // A new note: 12 per box and 5 boxes of M001 (60 in stock), then
         // 5 units of D001 (4 in stock) refused and 4 taken.
         "window MuestraPend\n"
         "  see \"Remisiones en el Pendiente\"\n"
         "  press \"Nuevo\"\n"
         "window DLG_REMISIONES\n"
         "  see \"Remisión\"\n"
         "  see \"" + counter + "\"\n" +
         app_test::kSampleCustomerHeader + app_test::delivery_note_line("m001", "12", "5", "60") +
         "  see \"# Items: 1\"\n" +
         app_test::delivery_note_line_typed("d001", "", "", "5") +
         "  expect-focus 120\n"
         "  set 120 \"4\"\n"
         "  keys \"{Enter}\"\n"
         "  see \"# Items: 2\"\n"
         "  keys \"{Esc}\"\n" +
         png("dlg_remisiones_nueva.png") +
         "  press \"Terminar\"\n" +
         app_test::kNoteAboveStock + kRegisterNoteWithoutPrinting +
         "window ALERT\n"
         "  see \"Desea trabajar con otro comprobante\"\n"
         "  press \"Si\"\n"
         // The note registered is changed: its observations.
         + pick_note(counter, "Modificar") +
         "window DLG_REMISIONES\n"
         "  see \"# Items: 2\"\n"
         "  set 125 \"ENTREGA PARCIAL\"\n"
         "  press \"Terminar\"\n" +
         kRegisterNoteWithoutPrinting +
         "window ALERT\n"
         "  see \"Desea trabajar con otro comprobante\"\n"
         "  press \"Si\"\n"
         // The other note is deleted; the picker comes back and is left.
         + pick_note("00000050", "Eliminar") +
         "window MuestraPend\n"
         "  close\n" +
         app_test::kAnswerClosingQuestion);
  auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // Counter 5 gave the note its number once and moved on; NUMALB.MEM
  // remembers it.
  EXPECT_NE(col(folder, "PRUEBA/ZQDOCUM.DBF", "NUM_INI")[4], counter);
  EXPECT_NE(app_test::read_file(folder.file("PRUEBA/NUMALB.MEM")).find(counter), std::string::npos);
  const char* headers = "PRUEBA/ZQPDTALB.DBF";
  EXPECT_EQ(col(folder, headers, "NUMERO"), std::vector<std::string>{counter});
  EXPECT_EQ(col(folder, headers, "TIPO"), std::vector<std::string>{"FA"});
  EXPECT_EQ(col(folder, headers, "CLIENTE"), std::vector<std::string>{"00012"});
  EXPECT_EQ(col(folder, headers, "ALBPER"), std::vector<std::string>{"01"});
  EXPECT_EQ(col(folder, headers, "FACTURA"), std::vector<std::string>{""});
  EXPECT_EQ(col(folder, headers, "OBSERV1"), std::vector<std::string>{"ENTREGA PARCIAL"}) << r.transcript;
  // The lines: 60 units in 5 boxes, 4 units without boxes; the deleted
  // note's line is gone and its order got the 6 units back.
  const char* lines = "PRUEBA/ZQPDTGIN.DBF";
  EXPECT_EQ(col(folder, lines, "NUMERO"), (std::vector<std::string>{counter, counter}));
  EXPECT_EQ(col(folder, lines, "NO_PARTE"), (std::vector<std::string>{"M001", "D001"}));
  EXPECT_EQ(col(folder, lines, "CANTIDAD"), (std::vector<std::string>{"60", "4"}));
  EXPECT_EQ(col(folder, lines, "BULTOS"), (std::vector<std::string>{"5", "-1"}));
  EXPECT_EQ(col(folder, "PRUEBA/ZQTRAPED.DBF", "SUPLIDO", "NUMERO", "00000077"), std::vector<std::string>{"0"});
  // What the grid showed: 12 per box and 5 boxes; 0 boxes for units only.
  EXPECT_NE(r.transcript.find("| 12.00 | 5 | 60.00"), std::string::npos) << r.transcript;
  EXPECT_NE(r.transcript.find("| 0.00 | 0 | 4.00"), std::string::npos) << r.transcript;
  // Leaving the option took the terminal's work files with it.
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder.file("PRUEBA"))) {
    const std::string name = xb::upper_text(e.path().filename().string());
    EXPECT_TRUE(name != "ZQWO1GES.DBF" && name != "ZQRECENC.DBF") << e.path();
  }
}

TEST(DeliveryNoteScenario, UnpostedEntriesOrPurchasesStopTheOptionInPrueba) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  const struct {
    const char* file;
    const char* kind;
    const char* message;
  } cases[] = {{"PRUEBA/ZQPDTINV.DBF", "EN", "Existen Entradas sin archivar"},
               {"PRUEBA/ZQPDTGIN.DBF", "CC", "Existen compras sin archivar"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ProgramCopy folder;
    append(folder, c.file, {{"TIPO", Value::str(c.kind)}, {"NUMERO", Value::str("00000007")}});
    const std::string scenario = app_test::kCreateAdmin + app_test::kEnterPrueba +
                                 u8(app_test::kDeliveryNotesOption + "window ALERT\n  see \"" + c.message +
                                    "\"\n  press \"Aceptar\"\n" + app_test::kAnswerClosingQuestion);
    auto r = app_test::run_zq(folder, {scenario, {app_test::kTerminalArg}});
    ASSERT_EQ(r.status, 0) << r.err << r.transcript;
    EXPECT_EQ(r.transcript.find("DLG_REMISIONES"), std::string::npos);
    EXPECT_EQ(col(folder, "PRUEBA/ZQDOCUM.DBF", "NUM_INI")[4], "00000001");
  }
}

}  // namespace
