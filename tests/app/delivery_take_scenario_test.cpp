// F8 in a sales invoice of the real program, on a small fixture of posted
// delivery notes of the sample customer (history headers, lines in the
// movements of periods 02 and 03): the list "Remisiones pendientes de"
// offers the customer's free notes only, two are ticked, their lines come
// into the invoice with period 02's first, a note's line cannot be deleted,
// and registering the invoice writes its number on the two notes and
// nowhere else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/sales_steps.h"
#include "app/zq_run.h"

namespace {

using app_test::ProgramCopy;
using app_test::u8;

std::string png(const char* name) { return app_test::png_step("sales_png", name); }

// Header layout, one "field NAME TYPE LEN [DEC]" per line; the rows in posted_notes give values in
// this order, so the seventh column is FACTURA, and in the last row the 0 lands on RETEFAVOR and
// the T on ANUL, the sixteenth.
constexpr const char* kNoteFields =
    "field CLIENTE C 5\nfield TIPO C 2\nfield NUMERO C 8\nfield MOD_PRECIO C 1\nfield EMISION D 8\n"
    "field ALBPER C 2\nfield FACTURA C 8\nfield CTA_VENTA C 15\nfield DP_VENTA C 5\nfield CTA_CXC C 15\n"
    "field PAGO C 8\nfield ORDEN_PROD C 8\nfield VENCE D 8\nfield RETEFAVOR N 16 2\nfield BODEGA C 2\n"
    "field ANUL L 1\nfield OBSERV1 C 57\n";

// Line layout in the same form; in each row the ninth to twelfth values are CANTIDAD, COSTO_TOT,
// PRECI_TOT and BULTOS, so 12 | 72 | 120 | 1 is 12 units costing 72, priced 120, in 1 box, and
// BULTOS -1 is a line of units only.
constexpr const char* kLineFields =
    "field PROV_CLI C 5\nfield NO_PARTE C 15\nfield TIPO C 2\nfield NUMERO C 8\nfield FECHA_TRA D 8\n"
    "field NPEDIDO C 8\nfield ORDEN_PROD C 8\nfield DESC N 6 2\nfield CANTIDAD N 14 2\nfield COSTO_TOT N 16 2\n"
    "field PRECI_TOT N 16 2\nfield BULTOS N 10 2\nfield MARCA L 1\nfield IVA C 1\nfield CONSUMO N 12 2\n"
    "field CANT_PEDID N 12 2\nfield FECHA C 8\nfield HORA C 8\nfield BODEGA C 2\nfield GRUPFAM C 3\n";

// The sample customer's notes 00000011 (period 03) and 00000013 (period
// 02) are free; 00000014 was invoiced, 00000015 annulled; 00000012 is
// another customer's.
void posted_notes(const ProgramCopy& folder) {
  // Five headers, read back in this order by the last check: 11, 12, 13, 14 and 15. Only 11 and 13
  // are free notes of 00012: 12 belongs to 00077, 14 already carries invoice 00000090, and 15 is
  // annulled.
  folder.write_table("PRUEBA/ZQTRAALB.DBF",
                     std::string(kNoteFields) +
                         "row 00012 | FA | 00000011 | A | 05-03-2026 | 03 |  \n"
                         "row 00077 | FA | 00000012 | A | 10-02-2026 | 02 |  \n"
                         "row 00012 | FA | 00000013 | A | 12-02-2026 | 02 |  \n"
                         "row 00012 | FA | 00000014 | A | 14-02-2026 | 02 | 00000090\n"
                         "row 00012 | FA | 00000015 | A | 06-03-2026 | 03 |  |  |  |  |  |  |  | 0 |  | T\n");
  // Period 03 movements: the line of free note 11 and the line of annulled note 15, which must not
  // be taken.
  folder.write_table("PRUEBA/ZQTRAINV.03",
                     std::string(kLineFields) +
                         "row 00012 | D001 | FA | 00000011 | 05-03-2026 |  |  | 0 | 12 | 72 | 120 | 1 | F | A | 0 | 0 "
                         "| 20260305 | 08:15:00 | 01\n"
                         "row 00012 | M001 | FA | 00000015 | 06-03-2026 |  |  | 0 | 1 | 6 | 10 | -1 | F | B | 0 | 0 "
                         "| 20260306 | 08:15:00 | 01\n");
  // Period 02 movements: the other customer's note 12 and both lines of note 13, so the two ticked
  // notes bring three lines.
  folder.write_table("PRUEBA/ZQTRAINV.02",
                     std::string(kLineFields) +
                         "row 00077 | D001 | FA | 00000012 | 10-02-2026 |  |  | 0 | 1 | 6 | 10 | -1 | F | A | 0 | 0 "
                         "| 20260210 | 09:00:00 | 01\n"
                         "row 00012 | M001 | FA | 00000013 | 12-02-2026 |  |  | 0 | 3 | 18 | 300 | 3 | F | B | 0 | 0 "
                         "| 20260212 | 09:00:00 | 01\n"
                         "row 00012 | D001 | FA | 00000013 | 12-02-2026 |  |  | 0 | 5 | 30 | 50 | -1 | F | A | 0 | 0 "
                         "| 20260212 | 09:00:00 | 01\n");
}

// The picker lists 11 before 13 by number, yet the invoice must hold note 13's lines first,
// because they come from period 02 and note 11's come from period 03.
TEST(DeliveryTakeScenario, F8TakesTwoNotesIntoTheInvoiceAndRegisteringMarksThem) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  posted_notes(folder);
  // F8 on field 113 must load the three lines. Deleting grid row 1 has to leave the count at 3
  // because that line came from a note, and the script expects the MSGSTOP refusal. Rows 1 and 2
  // of SELEDOCUM1 are each ticked with Enter.
  const std::string scenario =
      app_test::kCreateAdmin + app_test::kEnterPrueba + app_test::kSalesInvoicesOption + "window DLG_VENTAS\n" +
      app_test::kSampleCustomerHeader +
      "  press \"Incluír\"\n"
      "  focus 113\n"
      "  keys \"{F8}\"\n"
      "  see \"# Items: 3\"\n"
      "  see \"DESTORNILLADOR DE PALA\"\n"
      "  keys \"{Esc}\"\n"
      "  set 140 1\n"
      "  press \"Eliminar\"\n"
      "  see \"# Items: 3\"\n"
      "  press \"Terminar\"\n"
      // The list of the customer's free notes, in number order.
      "window SELEDOCUM1\n"
      "  see \"Remisiones pendientes de  00012\"\n"
      "  see \"00000011\"\n"
      "  see \"00000013\"\n"
      "  set 150 1\n"
      "  keys \"{Enter}\"\n"
      "  set 150 2\n"
      "  keys \"{Enter}\"\n" +
      png("seledocum1_remisiones.png") +
      "  check-layout\n"
      "  press \"Aceptar\"\n"
      "window MSGSTOP\n"
      "  see \"No se puede elimar registros correspondientes a Remisiones\"\n"
      "  press \"Aceptar\"\n"
      "window Dlg_Fin_Vta\n" +
      app_test::kRegisterWithoutPrinting + app_test::kNoOtherDocument + app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {u8(scenario), {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // A note that was never offered leaves its number nowhere in the transcript, so these three
  // searches check the filter on customer, FACTURA and ANUL.
  EXPECT_EQ(r.transcript.find("00000012"), std::string::npos) << "another customer's note was offered";
  EXPECT_EQ(r.transcript.find("00000014"), std::string::npos) << "an invoiced note was offered";
  EXPECT_EQ(r.transcript.find("00000015"), std::string::npos) << "an annulled note was offered";
  // Exactly one pending invoice header; its number is the one the taken notes must now carry.
  const auto numbers = app_test::column(folder, "PRUEBA/ZQPDTFAC.DBF", "NUMERO");
  ASSERT_EQ(numbers.size(), 1u);
  const std::string invoice = numbers[0];
  // ALBARAN on that header must be a true logical, marking the invoice as one that took notes.
  const auto took = app_test::field_values(folder, "PRUEBA/ZQPDTFAC.DBF", "ALBARAN");
  ASSERT_EQ(took.size(), 1u);
  EXPECT_TRUE(took[0].is_logical() && took[0].l());
  // Period 02's note first; each line with its note's number and origin.
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTGIN.DBF", "NO_PARTE"),
            (std::vector<std::string>{"M001", "D001", "D001"}));
  // ORDEN_PROD keeps the number of the note each line came from: 13, 13, then 11.
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTGIN.DBF", "ORDEN_PROD"),
            (std::vector<std::string>{"00000013", "00000013", "00000011"}));
  // NPEDIDO marks each line's origin as a delivery note.
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTGIN.DBF", "NPEDIDO"),
            (std::vector<std::string>{"REMISION", "REMISION", "REMISION"}));
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTGIN.DBF", "NUMERO"),
            (std::vector<std::string>{invoice, invoice, invoice}));
  // Header by header: 11 and 13 get the invoice, 12 stays blank, 14 keeps its 00000090, and
  // annulled 15 stays blank.
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQTRAALB.DBF", "FACTURA"),
            (std::vector<std::string>{invoice, "", invoice, "00000090", ""}));
}

}  // namespace

namespace {

// A customer without free notes: F8 says so and the invoice goes on empty.
TEST(DeliveryTakeScenario, F8ForACustomerWithoutNotesSaysSo) {
  // No posted_notes here, so the sample company offers customer 00012 no free notes; F8 leaves the
  // grid at 0 items. The second Esc leaves the invoice, and the MSGALERT follows.
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  const std::string scenario =
      app_test::kCreateAdmin + app_test::kEnterPrueba + app_test::kSalesInvoicesOption + "window DLG_VENTAS\n" +
      app_test::kSampleCustomerHeader +
      "  press \"Incluír\"\n"
      "  focus 113\n"
      "  keys \"{F8}\"\n"
      "  see \"# Items: 0\"\n"
      "  keys \"{Esc}\"\n"
      "  keys \"{Esc}\"\n"
      "window MSGALERT\n"
      "  see \"00012 no tiene Remisiones asignadas.\"\n"
      "  press \"Aceptar\"\n" +
      app_test::kAnswerClosingQuestion;
  auto r = app_test::run_zq(folder, {u8(scenario), {app_test::kTerminalArg}});
  ASSERT_EQ(r.status, 0) << r.err << r.transcript;
  // With nothing taken and the invoice left, no pending invoice header may be written.
  EXPECT_TRUE(app_test::column(folder, "PRUEBA/ZQPDTFAC.DBF", "NUMERO").empty());
}

}  // namespace
