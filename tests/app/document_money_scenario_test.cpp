// The money of commercial documents in the real program, typed from the
// menu as a user does, in PRUEBA (VAT class A exempt, class B at 16 %,
// amounts rounded to whole pesos): for sales invoices and orders in VAT
// modes "1" and "3", without discount, with a document discount of 10 %
// and with the discount typed and its box cleared, the summary shows what
// the pending header then stores, the stored lines add up to it, and every
// document opened again from the pending list and registered unchanged
// stores exactly what it stored. The figures are worked by hand from the
// lines M001 (class B) and D001 (class A) of 1,005 each: with 10 % off,
// 904.50 each, a discount of 201 and VAT R(144.72) = 145, 1,954 in all.
// A delivery note, a purchase with other charges and withholdings, and a
// counter ticket are taken through the same round.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/pos_steps.h"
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

// Every live record of a company table as "FIELD=value|...", sorted: a
// document registered again appends its rows anew, so only the set of rows
// can be compared.
std::vector<std::string> rows(const ProgramCopy& folder, const char* file) {
  xb::init_runtime();
  dbf::init_engine();
  dbf::OpenOptions o;
  o.new_area = true;
  dbf::WorkArea& t = dbf::workareas().open(folder.file(file).string(), "LEER", o);
  std::vector<std::string> out;
  for (t.go_top(); !t.eof(); t.skip(1)) {
    if (t.deleted()) continue;
    std::string r;
    for (const auto& f : t.fields()) {
      const Value v = t.get(t.field_index(f.name));
      std::string text = v.is_str() ? xb::rtrim_text(v.s())
                         : v.is_num() ? std::to_string(std::llround(v.n() * 100))
                         : v.is_logical() ? (v.l() ? "T" : "F")
                         : v.is_date() ? std::to_string(v.d()) : "";
      r += f.name + "=" + text + "|";
    }
    out.push_back(r);
  }
  dbf::workareas().close(t.number());
  std::sort(out.begin(), out.end());
  return out;
}

// D001 holds 4 units; the tables take more of it: 100 in warehouse 01.
void stock_of_d001(const ProgramCopy& folder) {
  xb::init_runtime();
  dbf::init_engine();
  dbf::OpenOptions o;
  o.new_area = true;
  o.shared = false;
  dbf::WorkArea& b = dbf::workareas().open(folder.file("PRUEBA/ZQDAAINV.01").string(), "SALDOS", o);
  b.go_to(4);  // D001's record, as in the item master
  b.put(b.field_index("ENTRA_ACT"), Value::num(100, 14, 3));
  b.put(b.field_index("COSTO_ACT"), Value::num(30000, 16, 2));
  b.commit();
  b.unlock_all();
  dbf::workareas().close(b.number());
  app_test::put_where(folder, "PRUEBA/ZQDAABOD.01", "NO_PARTE", "D001", "BOD01", Value::num(100, 14, 2));
}

enum class Discount { None, TenPercent, Cleared };

struct SaleCase {
  char mode;
  Discount discount;
  // Worked by hand (see the file's head): what the summary shows and the
  // header stores.
  const char* total;
  long vat, net, lines;
};

// M001 (class B) and D001 (class A), 1 each at 1,005.
const SaleCase kSales[] = {
    {'1', Discount::None, "2,171.00", 161, 2010, 2010},
    {'1', Discount::TenPercent, "1,954.00", 145, 1809, 2010},
    {'1', Discount::Cleared, "2,171.00", 161, 2010, 2010},
    // 1,005 with VAT holds a base of R(866.38) = 866 and VAT 139.
    {'3', Discount::None, "2,010.00", 139, 1871, 1871},
    // 904.50 of each class is paid: 1,809; D001's part 904, M001's 905 of
    // base R(779.74) = 780 and VAT 125.
    {'3', Discount::TenPercent, "1,809.00", 125, 1684, 1871},
    {'3', Discount::Cleared, "2,010.00", 139, 1871, 1871},
};

std::string line(const char* item) {
  return std::string("  set 113 \"") + item + "\"\n  keys \"{Tab}\"\n  set 116 \"01\"\n  set 117 \"1\"\n"
         "  set 118 \"1005\"\n  set 119 \"0\"\n  keys \"{Enter}\"\n";
}

// One document typed in the sales dialog and registered from its summary.
std::string typed_sale(const SaleCase& c, const char* dialog) {
  std::string s = std::string("window ") + dialog + "\n" + app_test::kSampleCustomerHeader + "  press \"Incluír\"\n" +
                  line("m001") + line("d001") + "  keys \"{Esc}\"\n  press \"Terminar\"\nwindow Dlg_Fin_Vta\n";
  if (c.discount != Discount::None) s += "  set 106 \"10\"\n  focus 110\n";
  if (c.discount == Discount::Cleared) s += "  set 107 \"N\"\n";
  // Leaving the mode opens the chooser; "Continuar" does not open it again.
  if (c.mode == '3') s += "  set 110 \"3\"\n  keys \"{Tab}\"\n";
  s += std::string("  see \"") + c.total + "\"\n";
  if (c.mode == '1' && c.discount == Discount::TenPercent)
    s += "  check-layout\n" + app_test::png_step("money_png", std::string(dialog) + "_resumen_1954.png");
  s += app_test::kRegisterWithoutPrinting;
  // The chooser opens on the mode typed: Enter keeps it.
  if (c.mode == '3') s += "window ELTIPOIVA\n  keys \"{Enter}\"\n";
  return s;
}

// The pending document `number` opened again and registered unchanged.
std::string reopened_sale(const std::string& number, const char* total, const char* dialog) {
  return "window MuestraPend\n  set 150 \"" + number + "\"\n  press \"Modif/Elim\"\nwindow ALERT\n  press \"Modificar\"\n"
         "window " + dialog + "\n  press \"Terminar\"\nwindow Dlg_Fin_Vta\n  see \"" + total + "\"\n" +
         app_test::kRegisterWithoutPrinting;
}

std::string another(bool yes) {
  return std::string("window ALERT\n  see \"Desea trabajar con otro comprobante\"\n  press \"") + (yes ? "Si" : "No") +
         "\"\n";
}

std::string number_of(int k) {
  char b[16];
  std::snprintf(b, sizeof b, "%08d", k);
  return b;
}

long field_sum(const std::string& row, std::initializer_list<const char*> fields) {
  long sum = 0;
  for (const char* f : fields) {
    const std::string key = std::string(f) + "=";
    const size_t at = row.find(key);
    if (at == std::string::npos) continue;
    sum += std::stol(row.substr(at + key.size(), row.find('|', at) - at - key.size()));
  }
  return sum;
}

// The sales invoices or orders of the table, typed then opened again.
void sales_round(const char* option, const char* dialog, const char* headers_file) {
  ProgramCopy folder;
  stock_of_d001(folder);
  const std::string open_option = std::string("window MAIN\n  menu \"Módulos/Ventas-Compras/Transacciones/") + option +
                                  "\"\n  press \"Cerrar la aplicación\"\n";
  std::string typing = app_test::kCreateAdmin + app_test::kEnterPrueba + open_option;
  const size_t n = std::size(kSales);
  for (size_t k = 0; k < n; ++k) {
    if (k > 0) typing += "window MuestraPend\n  press \"Nuevo\"\n";
    typing += typed_sale(kSales[k], dialog) + another(k + 1 < n);
  }
  typing += app_test::kAnswerClosingQuestion;
  auto typed = app_test::run_zq(folder, {u8(typing), {app_test::kTerminalArg}});
  ASSERT_EQ(typed.status, 0) << typed.err << typed.transcript;
  const std::vector<std::string> headers = rows(folder, headers_file);
  const std::vector<std::string> lines = rows(folder, "PRUEBA/ZQPDTGIN.DBF");
  ASSERT_EQ(headers.size(), n);
  ASSERT_EQ(lines.size(), 2 * n);
  for (size_t k = 0; k < n; ++k) {
    const SaleCase& c = kSales[k];
    SCOPED_TRACE(std::string("mode ") + c.mode + " case " + std::to_string(k + 1));
    const std::string& h = headers[k];  // sorted by their fields: NUMERO leads after TIPO
    const std::string total(c.total);
    EXPECT_NE(h.find("RECARGO=" + std::string(1, c.mode) + "|"), std::string::npos) << h;
    EXPECT_NE(h.find("DESCUENTO=" + std::string(c.discount == Discount::TenPercent ? "1000" : "0") + "|"),
              std::string::npos)
        << h;
    EXPECT_EQ(field_sum(h, {"TOTAL_FAC"}), 100 * (c.net + c.vat));
    EXPECT_EQ(field_sum(h, {"TOT_A", "TOT_B", "TOT_C", "TOT_D"}), 100 * c.vat);
    EXPECT_EQ(field_sum(h, {"IBASE_A", "IBASE_B", "IBASE_C", "IBASE_D"}), 100 * c.net);
    long stored = 0;
    for (const std::string& l : lines)
      if (l.find("NUMERO=" + number_of(static_cast<int>(k) + 1) + "|") != std::string::npos)
        stored += field_sum(l, {"PRECI_TOT"});
    EXPECT_EQ(stored, 100 * c.lines);
  }

  std::string reopening = "window DLG_PASSWORD\n  set 11 \"admin\"\n  set 13 \"secreto1\"\n  press \"Ingresar\"\n" +
                          app_test::kEnterPrueba + open_option;
  for (size_t k = 0; k < n; ++k)
    reopening += reopened_sale(number_of(static_cast<int>(k) + 1), kSales[k].total, dialog) + another(k + 1 < n);
  reopening += app_test::kAnswerClosingQuestion;
  auto again = app_test::run_zq(folder, {u8(reopening), {app_test::kTerminalArg}});
  ASSERT_EQ(again.status, 0) << again.err << again.transcript;
  EXPECT_EQ(rows(folder, headers_file), headers);
  EXPECT_EQ(rows(folder, "PRUEBA/ZQPDTGIN.DBF"), lines);
}

TEST(DocumentMoneyScenario, SalesInvoicesKeepTheMoneyTheSummaryShowed) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  sales_round("Facturas de Venta", "DLG_VENTAS", "PRUEBA/ZQPDTFAC.DBF");
}

TEST(DocumentMoneyScenario, SalesOrdersKeepTheMoneyTheSummaryShowed) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  sales_round("Pedidos de Venta", "DLG_VENTAS", "PRUEBA/ZQPDTFAC.DBF");
}

// The sample customer's card says its prices include VAT (mode "3"): M001
// (class B, 16 %) at 1,000 holds a base of R(862.07) = 862 and VAT 138. The
// sales form shows that VAT and a total of 1,000 before the summary, which
// shows the same, and the invoice stores them with the line's base.
TEST(DocumentMoneyScenario, TheSalesFormShowsTheVatOfTheCustomersVatMode) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  app_test::put_where(folder, "PRUEBA/ZQDAACOB.01", "CLAVE", "00012", "RECARGO", Value::str("3"));
  const std::string typing =
      app_test::kCreateAdmin + app_test::kEnterPrueba +
      "window MAIN\n  menu \"Módulos/Ventas-Compras/Transacciones/Facturas de Venta\"\n"
      "  press \"Cerrar la aplicación\"\n"
      "window DLG_VENTAS\n" + app_test::kSampleCustomerHeader +
      "  press \"Incluír\"\n  set 113 \"m001\"\n  keys \"{Tab}\"\n  set 116 \"01\"\n  set 117 \"1\"\n"
      "  set 118 \"1000\"\n  set 119 \"0\"\n  keys \"{Enter}\"\n  keys \"{Esc}\"\n"
      "  see \"IVA: 138.00\"\n  see \"Total: 1,000.00\"\n  check-layout\n" +
      app_test::png_step("money_png", "DLG_VENTAS_iva_incluido.png") +
      "  press \"Terminar\"\nwindow Dlg_Fin_Vta\n  see \"138.00\"\n  see \"1,000.00\"\n" +
      app_test::kRegisterWithoutPrinting + another(false) + app_test::kAnswerClosingQuestion;
  auto run = app_test::run_zq(folder, {u8(typing), {app_test::kTerminalArg}});
  ASSERT_EQ(run.status, 0) << run.err << run.transcript;
  const std::vector<std::string> headers = rows(folder, "PRUEBA/ZQPDTFAC.DBF");
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_NE(headers[0].find("RECARGO=3|"), std::string::npos) << headers[0];
  EXPECT_EQ(field_sum(headers[0], {"TOTAL_FAC"}), 100000);
  EXPECT_EQ(field_sum(headers[0], {"TOT_B"}), 13800);
  EXPECT_EQ(field_sum(headers[0], {"IBASE_B"}), 86200);
  const std::vector<std::string> lines = rows(folder, "PRUEBA/ZQPDTGIN.DBF");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(field_sum(lines[0], {"PRECI_TOT"}), 86200);
}

}  // namespace

namespace {

// The sample's open period is January; this company's rule of the open
// period admits the whole year, so that the purchase can be dated in March.
constexpr const char* kWholeYearOpen = "PUBLIC _VALMES := {|dFec| VALTYPE(dFec) == \"D\" .AND. YEAR(dFec) == 2026}\r\n";

std::string purchase_line(const char* item, const char* quantity, const char* cost) {
  return std::string("  set 110 \"") + item + "\"\n  keys \"{Tab}\"\n  set 114 \"" + quantity + "\"\n  set 115 \"" + cost +
         "\"\n  keys \"{Enter}\"\n";
}

// Goods of 3,000 (D001, class A, exempt) and 1,000 (M001, class B), a
// freight item of 500, 1,000 of other charges, 2.5 % income and 1 % ICA:
// the goods total is 5,000, so the withholdings are 125 and 50; class B's
// base 1,250 carries VAT 200: 5,200 in all. Opened again and registered
// unchanged, the purchase stores what it stored.
TEST(DocumentMoneyScenario, APurchaseKeepsItsWithholdingsOnTheGoodsWithTheCharges) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  folder.append_to_startup(kWholeYearOpen);
  const std::string open_option =
      "window MAIN\n  menu \"Módulos/Ventas-Compras/Transacciones/Facturas de Compra\"\n"
      "  press \"Cerrar la aplicación\"\n";
  const std::string typing =
      app_test::kCreateAdmin + app_test::kEnterPrueba + open_option +
      "window DLG_COMPRAS\n"
      "  set 101 \"00000120\"\n  keys \"{Tab}\"\n  set 102 \"CC Crédito\"\n  set 103 \"01-03-2026\"\n"
      "  keys \"{Tab}\"\n  set 104 \"2.2.05.05\"\n  set 105 \"00015\"\n  keys \"{Tab}\"\n"
      "  press \"Incluír\"\n" +
      purchase_line("D001", "3", "1000") + purchase_line("M001", "1", "1000") + purchase_line("F001", "1", "500") +
      "  keys \"{Esc}\"\n  see \"IVA: 160.00\"\n  see \"Total: 4,660.00\"\n  check-layout\n" +
      app_test::png_step("money_png", "DLG_COMPRAS_iva.png") + "  press \"Terminar\"\n"
      "window Dlg_Fin_Cmp\n"
      "  set 102 \"2.5\"\n  set 104 \"1\"\n  set 105 \"1000\"\n  keys \"{Tab}\"\n"
      "  see \"5,000.00\"\n  see \"175.00\"\n  see \"5,200.00\"\n  check-layout\n" +
      app_test::png_step("money_png", "Dlg_Fin_Cmp_retenciones.png") +
      app_test::kRegisterWithoutPrinting + another(false) + app_test::kAnswerClosingQuestion;
  auto typed = app_test::run_zq(folder, {u8(typing), {app_test::kTerminalArg}});
  ASSERT_EQ(typed.status, 0) << typed.err << typed.transcript;
  const char* headers_file = "PRUEBA/ZQPDTCMP.DBF";
  const std::vector<std::string> headers = rows(folder, headers_file);
  const std::vector<std::string> lines = rows(folder, "PRUEBA/ZQPDTGIN.DBF");
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(field_sum(headers[0], {"RET_ENT"}), 12500);
  EXPECT_EQ(field_sum(headers[0], {"RETEICA"}), 5000);
  EXPECT_EQ(field_sum(headers[0], {"TOT_B"}), 20000);
  EXPECT_EQ(field_sum(headers[0], {"TOTAL_CMP"}), 520000);

  // The supplier's card now says "no VAT": the purchase keeps the mode it
  // was saved with, and so does its form.
  app_test::put_where(folder, "PRUEBA/ZQDAAPAG.01", "CLAVE", "00015", "RECARGO", Value::str("0"));
  const std::string reopening =
      "window DLG_PASSWORD\n  set 11 \"admin\"\n  set 13 \"secreto1\"\n  press \"Ingresar\"\n" + app_test::kEnterPrueba +
      open_option +
      "window MuestraPend\n  set 150 \"00000120\"\n  press \"Modif/Elim\"\nwindow ALERT\n  press \"Modificar\"\n"
      "window DLG_COMPRAS\n  see \"IVA: 160.00\"\n  press \"Terminar\"\n"
      "window Dlg_Fin_Cmp\n  see \"2.500\"\n  see \"5,200.00\"\n" +
      app_test::kRegisterWithoutPrinting + another(false) + app_test::kAnswerClosingQuestion;
  auto again = app_test::run_zq(folder, {u8(reopening), {app_test::kTerminalArg}});
  ASSERT_EQ(again.status, 0) << again.err << again.transcript;
  EXPECT_EQ(rows(folder, headers_file), headers);
  EXPECT_EQ(rows(folder, "PRUEBA/ZQPDTGIN.DBF"), lines);
}

}  // namespace

namespace {

std::string note_line(const char* item, const char* price, const char* units) {
  return std::string("  set 113 \"") + item + "\"\n  keys \"{Tab}\"\n  set 116 \"01\"\n  set 117 \"" + price +
         "\"\n  set 120 \"" + units + "\"\n  keys \"{Enter}\"\n";
}

std::string registered_note() { return "window DLG_FIN_REM\n  set 101 2\n  press OK\n"; }

// A delivery note of M001 and D001 at 1,005 each (2,010, its VAT R(160.80) =
// 161 on the form) and a note of samples worth nothing, which is stored
// whole with its number; both opened again and registered unchanged store
// what they stored.
TEST(DocumentMoneyScenario, DeliveryNotesAndANoteOfSamplesKeepWhatTheyStored) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  const std::string open_option =
      "window MAIN\n  menu \"Módulos/Ventas-Compras/Transacciones/Remisiones\"\n  press \"Cerrar la aplicación\"\n";
  const std::string typing =
      app_test::kCreateAdmin + app_test::kEnterPrueba + open_option + "window DLG_REMISIONES\n" +
      app_test::kSampleCustomerHeader + "  press \"Incluír\"\n" + note_line("M001", "1005", "1") +
      note_line("D001", "1005", "1") + "  see \"IVA: 161.00\"\n  see \"Total: 2,171.00\"\n  keys \"{Esc}\"\n" +
      "  press \"Terminar\"\n" + registered_note() + another(true) + "window MuestraPend\n  press \"Nuevo\"\n" +
      "window DLG_REMISIONES\n" + app_test::kSampleCustomerHeader + "  press \"Incluír\"\n" +
      note_line("M001", "0", "2") + "  keys \"{Esc}\"\n  press \"Terminar\"\n" + registered_note() + another(false) +
      app_test::kAnswerClosingQuestion;
  auto typed = app_test::run_zq(folder, {u8(typing), {app_test::kTerminalArg}});
  ASSERT_EQ(typed.status, 0) << typed.err << typed.transcript;
  const char* notes_file = "PRUEBA/ZQPDTALB.DBF";
  const std::vector<std::string> notes = rows(folder, notes_file);
  const std::vector<std::string> lines = rows(folder, "PRUEBA/ZQPDTGIN.DBF");
  ASSERT_EQ(notes.size(), 2u);
  ASSERT_EQ(lines.size(), 3u);
  const std::vector<std::string> numbers = app_test::column(folder, notes_file, "NUMERO");
  ASSERT_EQ(numbers.size(), 2u);
  long first = 0, samples = 0;
  for (const std::string& l : lines) {
    if (l.find("NUMERO=" + numbers[0] + "|") != std::string::npos) first += field_sum(l, {"PRECI_TOT"});
    if (l.find("NUMERO=" + numbers[1] + "|") != std::string::npos) samples += 1;
  }
  EXPECT_EQ(first, 201000);
  EXPECT_EQ(samples, 1);

  std::string reopening = "window DLG_PASSWORD\n  set 11 \"admin\"\n  set 13 \"secreto1\"\n  press \"Ingresar\"\n" +
                          app_test::kEnterPrueba + open_option;
  for (size_t k = 0; k < numbers.size(); ++k)
    reopening += "window MuestraPend\n  set 150 \"" + numbers[k] + "\"\n  press \"Modif/Elim\"\n"
                 "window ALERT\n  press \"Modificar\"\nwindow DLG_REMISIONES\n  press \"Terminar\"\n" +
                 registered_note() + another(k + 1 < numbers.size());
  reopening += app_test::kAnswerClosingQuestion;
  auto again = app_test::run_zq(folder, {u8(reopening), {app_test::kTerminalArg}});
  ASSERT_EQ(again.status, 0) << again.err << again.transcript;
  EXPECT_EQ(rows(folder, notes_file), notes);
  EXPECT_EQ(rows(folder, "PRUEBA/ZQPDTGIN.DBF"), lines);
}

}  // namespace

namespace {

// The terminal set up from the menu as a user does: warehouse 01, price
// list B and the VAT mode `mode` in "Instalación Periféricos", a supervisor
// in "Supervisores P.O.S.", then the point of sale.
std::string counter_set_up(const char* mode) {
  return std::string(
             "window MAIN\n"
             "  menu \"Otros/Instalación Periféricos\"\n"
             "  menu \"Seguridad/Supervisores P.O.S.\"\n") +
         app_test::kPosOption.substr(std::string("window MAIN\n").size()) +
         "window FOLD_PARAMET\n"
         "  set 121 \"" + mode + "\"\n"
         "  set 123 \"01\"\n"
         "  set 126 \"B\"\n"
         "  press \"Grabar\"\n"
         "window Dlg_SupPOS\n"
         "  press \"Nuevo\"\n"
         "  press \"Salir\"\n"
         "window DLG_DATOSSUP\n"
         "  set 11 \"MARTA\"\n"
         "  set 13 \"M1\"\n"
         "  press \"Grabar\"\n";
}

// 1.5 of M001 at 950 (list B): 1,425.
const std::string kTicketLine =
    "  set 113 \"M001\"\n"
    "  keys \"{Enter}\"\n"
    "  set 116 \"1.5\"\n"
    "  keys \"{Enter}\"\n"
    "  see \"1,425.00\"\n"
    "  press \"Terminar\"\n";

// After a ticket is registered the pending tickets are listed; a new one
// is left empty.
std::string no_more_tickets(bool another_one) {
  return "window MuestraPend\n  press \"Nuevo\"\nwindow DLG_POS\n  press \"Terminar\"\n" + another(another_one);
}

// A ticket registered and paid from the menu, without a script setting the
// option's variables. Prices with VAT (mode "3"): 1,425 holds a base of
// R(1,228.45) = 1,228 and VAT 197; paid 2,000 in cash, the change is 575.
// Changed with the supervisor's approval and registered unchanged, it
// stores the same figures and payments, and the approval is logged on the
// ticket.
TEST(DocumentMoneyScenario, ATicketRegisteredAndPaidFromTheMenuKeepsItsMoneyWhenChanged) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  const std::string typing =
      app_test::kCreateAdmin + app_test::kEnterPrueba + counter_set_up("3") + "window DLG_POS\n" +
      app_test::kFirstTicketHeader + kTicketLine +
      "window Dlg_Fin_Pos\n"
      "  see \"1,228.00\"\n"
      "  see \"197.00\"\n"
      "  set 116 \"2000\"\n"
      "  focus 113\n"
      "  see \"575.00\"\n"
      "  press \"200\"\n" +
      no_more_tickets(false) + app_test::kAnswerClosingQuestion;
  auto typed = app_test::run_zq(folder, {u8(typing), {app_test::kTerminalArg}});
  ASSERT_EQ(typed.status, 0) << typed.err << typed.transcript;
  const std::vector<std::string> headers = rows(folder, "PRUEBA/ZQPDTFAC.DBF");
  const std::vector<std::string> lines = rows(folder, "PRUEBA/ZQPDTGIN.DBF");
  const std::vector<std::string> payments = rows(folder, "PRUEBA/ZQPDTPTV.DBF");
  ASSERT_EQ(headers.size(), 1u);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(field_sum(headers[0], {"TOTAL_FAC"}), 142500);
  EXPECT_EQ(field_sum(headers[0], {"TOT_B"}), 19700);
  EXPECT_EQ(field_sum(headers[0], {"IBASE_B"}), 122800);
  EXPECT_NE(headers[0].find("MOD_PRECIO=B|"), std::string::npos) << headers[0];
  EXPECT_EQ(field_sum(lines[0], {"PRECI_TOT"}), 122800);
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTPTV.DBF", "VALOR_PAGO"), (std::vector<std::string>{"2000", "-575"}));

  const std::string changing =
      "window DLG_PASSWORD\n  set 11 \"admin\"\n  set 13 \"secreto1\"\n  press \"Ingresar\"\n" + app_test::kEnterPrueba +
      app_test::kPosOption +
      "window MuestraPend\n  set 150 \"P0000001\"\n  press \"Modif/Elim\"\n"
      "window ALERT\n  press \"Modificar\"\n"
      "window DLG_CLAVESUP\n  set 11 \"M1\"\n  press \"Ingresar\"\n"
      "window title \"Intervención de SUPERVISOR.....\"\n  press \"Aceptar\"\n"
      "window DLG_POS\n  see \"1,425.00\"\n" + app_test::kFirstTicketHeader + "  press \"Terminar\"\n"
      "window Dlg_Fin_Pos\n  see \"1,425.00\"\n  see \"575.00\"\n  press \"200\"\n" +
      no_more_tickets(false) + app_test::kAnswerClosingQuestion;
  auto again = app_test::run_zq(folder, {u8(changing), {app_test::kTerminalArg}});
  ASSERT_EQ(again.status, 0) << again.err << again.transcript;
  EXPECT_EQ(rows(folder, "PRUEBA/ZQPDTFAC.DBF"), headers);
  EXPECT_EQ(rows(folder, "PRUEBA/ZQPDTGIN.DBF"), lines);
  EXPECT_EQ(rows(folder, "PRUEBA/ZQPDTPTV.DBF"), payments);
  EXPECT_EQ(app_test::column(folder, "PRUEBA/zqAprPos.dbf", "FACTURA", "COD_ACC", "07"),
            std::vector<std::string>{"FEP0000001"});
}

}  // namespace

namespace {

// The counter customer gets 10 % off. Prices without VAT (mode "1"): 1,425
// less 10 % is 1,282.50, so the finish shows the base R(1,282.50) = 1,283,
// its VAT R(205.20) = 205 and 1,488 to pay. Prices with VAT (mode "3"):
// R(1,282.50) = 1,283 is paid, holding a base of R(1,105.60) = 1,106 and
// VAT 177; the line keeps the base of its 1,425, R(1,228.45) = 1,228. The
// header stores what the finish showed; changed with the supervisor's
// approval and registered unchanged, the ticket stores the same.
TEST(DocumentMoneyScenario, TheFinishOfATicketShowsTheBaseAndVatAfterTheCustomersDiscount) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  const struct {
    const char* mode;
    const char *base, *vat, *total;
    long line;
  } cases[] = {{"1", "1,283.00", "205.00", "1,488.00", 142500}, {"3", "1,106.00", "177.00", "1,283.00", 122800}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("mode ") + c.mode);
    ProgramCopy folder;
    app_test::put_where(folder, "PRUEBA/ZQDIR.DBF", "CLAVE", "00000", "DESCUENTO", Value::num(10, 6, 2));
    const std::string paid = std::string(c.total) == "1,488.00" ? "1488" : "1283";
    std::string steps = app_test::kCreateAdmin + app_test::kEnterPrueba + counter_set_up(c.mode) + "window DLG_POS\n" +
                        app_test::kFirstTicketHeader + kTicketLine + "window Dlg_Fin_Pos\n  see \"" + c.base +
                        "\"\n  see \"" + c.vat + "\"\n  see \"" + c.total + "\"\n";
    if (*c.mode == '1')
      steps += "  check-layout\n" + app_test::png_step("money_png", "Dlg_Fin_Pos_descuento.png");
    steps += "  set 116 \"" + paid + "\"\n  focus 113\n  press \"200\"\n" + no_more_tickets(false) +
             app_test::kAnswerClosingQuestion;
    auto r = app_test::run_zq(folder, {u8(steps), {app_test::kTerminalArg}});
    ASSERT_EQ(r.status, 0) << r.err << r.transcript;
    const std::vector<std::string> headers = rows(folder, "PRUEBA/ZQPDTFAC.DBF");
    const std::vector<std::string> lines = rows(folder, "PRUEBA/ZQPDTGIN.DBF");
    const std::vector<std::string> payments = rows(folder, "PRUEBA/ZQPDTPTV.DBF");
    ASSERT_EQ(headers.size(), 1u);
    ASSERT_EQ(lines.size(), 1u);
    const long total = std::stol(paid) * 100;
    EXPECT_EQ(field_sum(headers[0], {"DESCUENTO"}), 1000);
    EXPECT_EQ(field_sum(headers[0], {"TOTAL_FAC"}), total);
    EXPECT_EQ(field_sum(headers[0], {"IBASE_B"}) + field_sum(headers[0], {"TOT_B"}), total);
    EXPECT_EQ(field_sum(headers[0], {"TOT_B"}), *c.mode == '1' ? 20500 : 17700);
    EXPECT_EQ(field_sum(lines[0], {"PRECI_TOT"}), c.line);
    EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQPDTPTV.DBF", "VALOR_PAGO"), std::vector<std::string>{paid});

    const std::string changing =
        "window DLG_PASSWORD\n  set 11 \"admin\"\n  set 13 \"secreto1\"\n  press \"Ingresar\"\n" +
        app_test::kEnterPrueba + app_test::kPosOption +
        "window MuestraPend\n  set 150 \"P0000001\"\n  press \"Modif/Elim\"\n"
        "window ALERT\n  press \"Modificar\"\n"
        "window DLG_CLAVESUP\n  set 11 \"M1\"\n  press \"Ingresar\"\n"
        "window title \"Intervención de SUPERVISOR.....\"\n  press \"Aceptar\"\n"
        "window DLG_POS\n" + app_test::kFirstTicketHeader + "  press \"Terminar\"\n"
        "window Dlg_Fin_Pos\n  see \"" + c.total + "\"\n  press \"200\"\n" +
        no_more_tickets(false) + app_test::kAnswerClosingQuestion;
    auto again = app_test::run_zq(folder, {u8(changing), {app_test::kTerminalArg}});
    ASSERT_EQ(again.status, 0) << again.err << again.transcript;
    EXPECT_EQ(rows(folder, "PRUEBA/ZQPDTFAC.DBF"), headers);
    EXPECT_EQ(rows(folder, "PRUEBA/ZQPDTGIN.DBF"), lines);
    EXPECT_EQ(rows(folder, "PRUEBA/ZQPDTPTV.DBF"), payments);
  }
}

}  // namespace

namespace {

// The supplier's posted purchase order line: 10 of D001 with 4 received.
void purchase_order_line(const ProgramCopy& folder) {
  for (const char* bag : {"PRUEBA/ZQTRPEX1.CDX", "PRUEBA/ZQTRPEX2.CDX"}) std::filesystem::remove(folder.file(bag));
  app_test::append_record(folder, "PRUEBA/ZQTRAPED.DBF",
                          {{"PROV_CLI", Value::str("00015")},
                           {"NO_PARTE", Value::str("D001")},
                           {"TIPO", Value::str("cc")},
                           {"NUMERO", Value::str("00000009")},
                           {"FECHA_TRA", Value::date(xb::ymd_to_day(2026, 1, 10))},
                           {"CANTIDAD", Value::num(10, 14, 2)},
                           {"SUPLIDO", Value::num(4, 14, 2)},
                           {"COSTO_TOT", Value::num(5000, 16, 2)},
                           {"IVA", Value::str("A")},
                           {"BODEGA", Value::str("01")}});
}

// A purchase that takes the order's open line with F7, in DLG_COMPRAS.
std::string taking_the_order(const char* number) {
  return std::string(
             "window MAIN\n  menu \"Módulos/Ventas-Compras/Transacciones/Facturas de Compra\"\n"
             "  press \"Cerrar la aplicación\"\n"
             "window DLG_COMPRAS\n"
             "  set 101 \"") + number + "\"\n  keys \"{Tab}\"\n  set 102 \"CC Crédito\"\n  set 103 \"15-01-2026\"\n"
         "  keys \"{Tab}\"\n  set 104 \"2.2.05.05\"\n  set 105 \"00015\"\n  keys \"{Tab}\"\n"
         "  press \"Incluír\"\n  focus 110\n  keys \"{F7}\"\n  see \"# Items: 1\"\n  keys \"{Esc}\"\n";
}

const std::string kTheOpenLine =
    "window PACONTABIL\n"
    "  see \" Pedidos Pendientes del Proveedor 00015\"\n"
    "  see \"6.00\"\n"
    "  set 150 \"D001\"\n"
    "  double-click 150\n"
    "  press \"Aceptar\"\n";

// A terminal takes the open 6 of an order line with F7; before it
// registers, the same 6 are received elsewhere (written here as another
// terminal's registration writes them, under the line's lock: two purchase
// dialogs cannot be open at once, each option packing the pending lines
// alone). Its registration reads the line again under the order's lock and
// is refused with what is left open; nothing of it is stored, and it goes
// back to its lines.
TEST(DocumentMoneyScenario, AReceptionRegisteredElsewhereMeanwhileIsNotTakenTwice) {
  if (!app_test::script_runner_present()) GTEST_SKIP() << "this build has no script runner";
  ProgramCopy folder;
  purchase_order_line(folder);
  const std::string base = folder.path().string();
  const std::string took = base + ".took", received = base + ".received";
  const std::string steps =
      app_test::kCreateAdmin + app_test::kEnterPrueba +
      u8(taking_the_order("00000120") + "  touch \"" + took + "\"\n  wait-file \"" + received + "\"\n" +
         "  press \"Terminar\"\n  press \"Terminar\"\n" + kTheOpenLine + "window Dlg_Fin_Cmp\n" +
         app_test::kRegisterWithoutPrinting +
         "window MSGSTOP\n  see \"La cantidad sobrepasa el pedido remanente (0.00) de este artículo\"\n"
         "  press \"Aceptar\"\n"
         "window Dlg_Fin_Cmp\n  set 130 4\n  press 200\n" +
         another(false) + app_test::kAnswerClosingQuestion);
  const pid_t terminal = app_test::start_zq(folder, {steps, {app_test::kTerminalArg}}, "terminal");
  app_test::wait_for_sign(took, terminal);
  {
    // The other terminal's reception of the 6: SUPLIDO 10 under the record
    // lock, while this terminal holds its taken line.
    dbf::OpenOptions o;
    o.new_area = true;
    dbf::WorkArea& w = dbf::workareas().open(folder.file("PRUEBA/ZQTRAPED.DBF").string(), "RECIBIDO", o);
    w.go_to(1);
    ASSERT_TRUE(w.lock_record(1));
    w.put(w.field_index("SUPLIDO"), Value::num(10, 14, 2));
    w.commit();
    w.unlock_all();
    dbf::workareas().close(w.number());
  }
  { std::ofstream(received).put('\n'); }
  int status = 0;
  waitpid(terminal, &status, 0);
  auto r = app_test::collect_zq(folder, "terminal", status);
  for (const auto& f : {took, received}) std::filesystem::remove(f);
  EXPECT_EQ(r.status, 0) << r.err << r.transcript;
  EXPECT_EQ(app_test::column(folder, "PRUEBA/ZQTRAPED.DBF", "SUPLIDO"), std::vector<std::string>{"10"});
  EXPECT_TRUE(app_test::column(folder, "PRUEBA/ZQPDTCMP.DBF", "NUMERO").empty());
  EXPECT_TRUE(app_test::column(folder, "PRUEBA/ZQPDTGIN.DBF", "NUMERO").empty());
}

}  // namespace
