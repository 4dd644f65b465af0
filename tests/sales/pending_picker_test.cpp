// The picker of pending sales documents: a printed invoice is neither
// changed nor deleted, with the tax authority's texts, unless a supervisor
// approved F12 in the list, and then for one choice only; a change loads
// the header, its withheld amounts included.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "sales/pending_picker.h"
#include "sales/picker_folder.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using salestest::approvals;
using salestest::PickerTest;
using xb::Value;

constexpr const char* kModifyTitle = "Atención, no se puede modificar factura.....";
constexpr const char* kDeleteTitle = "Atención, no se puede eliminar factura.....";

enum class F12 { None, Refused, Approved };

// Chooses the list's first document for `action` ("&Modificar" or
// "&Eliminar"), after F12 when asked.
void choose(kit::ScriptedUser& user, const char* action, F12 f12 = F12::None) {
  auto& list = user.on("MuestraPend").see("Ventas en el Pendiente").see("Fec.Emis.");
  if (f12 != F12::None) list.focus(150).keys("{F12}");
  list.press("&Modif/Elim");
  // An approval's message comes between the key and the choice.
  if (f12 == F12::Approved)
    user.on_title("Atención...").see("Ha habilitado temporalmente la edición de Factura ya impresa.").keys("{Enter}");
  user.on_title("Atención.....").see("Movimiento ya existe").press(action);
}

TEST_F(PickerTest, APrintedInvoiceIsRefusedOnModifyAndDeleteWithTheTaxAuthorityTexts) {
  add_header("FC", "00000007", true);
  add_line("FC", "00000007", "A001", 2);
  open_pending();
  const struct {
    const char* action;
    const char* title;
    const char* last_words;
  } cases[] = {{"&Modificar", kModifyTitle, "no puede ser modificada."},
               {"&Eliminar", kDeleteTitle, "no puede ser eliminada."}};
  for (const auto& c : cases) {
    kit::ScriptedUser user;
    choose(user, c.action);
    user.on_title(c.title)
        .see("La Factura  FC 00000007  ya fue impresa, por lo que, conforme a")
        .see(std::string("requerimientos de la DIAN, ") + c.last_words)
        .keys("{Enter}");
    bool leave = true;
    EXPECT_TRUE(sales::ZQENCFAC(leave)) << c.action;  // the list again
    EXPECT_FALSE(leave);
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_FALSE(xb::var_flag("MODIFICA"));
  }
  EXPECT_EQ(live_rows("ZQPDTFAC.DBF"), 1u);
  EXPECT_EQ(live_rows("ZQPDTGIN.DBF"), 1u);
  EXPECT_TRUE(unanswered.empty()) << unanswered.front();
}

TEST_F(PickerTest, AnApprovedF12AllowsOneChangeAndARefusedOneNone) {
  add_header("FC", "00000007", true, 35);
  open_pending();
  {
    // Refused: no message, the lock stays.
    approvals().answer = false;
    kit::ScriptedUser user;
    choose(user, "&Modificar", F12::Refused);
    user.on_title(kModifyTitle).keys("{Enter}");
    bool leave = false;
    EXPECT_TRUE(sales::ZQENCFAC(leave));
    EXPECT_TRUE(user.done()) << user.report();
  }
  {
    approvals().answer = true;
    kit::ScriptedUser user;
    choose(user, "&Modificar", F12::Approved);
    bool leave = false;
    EXPECT_FALSE(sales::ZQENCFAC(leave));  // the document is decided
    EXPECT_TRUE(user.done()) << user.report();
  }
  EXPECT_EQ(approvals().codes, (std::vector<std::string>{"10", "10"}));
  EXPECT_TRUE(xb::var_flag("MODIFICA"));
  EXPECT_TRUE(xb::var_flag("LMODIFDOCM"));
  EXPECT_TRUE(xb::var_flag("LCNTRDIAN01"));  // on again for the next choice
  EXPECT_EQ(xb::var_text("VTIPO") + xb::var_text("VNUMERO"), "FC00000007");
  EXPECT_EQ(xb::var_text("XPROV_CLI"), "00012");
  EXPECT_EQ(xb::get_var("XRETEFAVOR").n(), 35);
  EXPECT_EQ(xb::get_var("NSUMIVAT").n(), 160);
  EXPECT_EQ(xb::get_var("NSUMGTOT").n(), 2160);
  EXPECT_EQ(xb::alltrim_text(xb::var_text("MOBSERVAC")), "ENTREGA EN BODEGA");
  EXPECT_EQ(xb::var_text("XRECARGO"), "1");
  // The headers stay on the document: its saved withholdings give the rates.
  dbf::WorkArea& h = *dbf::workareas().area_with_alias("CABEZA");
  EXPECT_EQ(h.get(h.field_index("NUMERO")).s(), "00000007");
  {
    // The next pass: the lock is on again.
    kit::ScriptedUser user;
    choose(user, "&Eliminar");
    user.on_title(kDeleteTitle).keys("{Enter}");
    bool leave = false;
    EXPECT_TRUE(sales::ZQENCFAC(leave));
    EXPECT_TRUE(user.done()) << user.report();
  }
  EXPECT_EQ(live_rows("ZQPDTFAC.DBF"), 1u);
}

TEST_F(PickerTest, NewProposesTheNextNumberAndCancelLeavesTheOption) {
  add_header("FC", "00000007", false);
  open_pending();
  {
    kit::ScriptedUser user;
    user.on("MuestraPend").press("&Nuevo");
    bool leave = true;
    EXPECT_FALSE(sales::ZQENCFAC(leave));
    EXPECT_FALSE(leave);
    EXPECT_TRUE(user.done()) << user.report();
    EXPECT_EQ(xb::var_text("XNUMERO"), xb::var_text("MNUMERO"));
    EXPECT_FALSE(xb::alltrim_text(xb::var_text("XNUMERO")).empty());
    EXPECT_TRUE(dbf::workareas().area_with_alias("CABEZA")->eof());  // a new header
  }
  {
    kit::ScriptedUser user;
    user.on("MuestraPend").press("&Cancelar");
    bool leave = false;
    EXPECT_FALSE(sales::ZQENCFAC(leave));
    EXPECT_TRUE(leave);
    EXPECT_TRUE(xb::var_flag("LCANCTODO"));
    EXPECT_TRUE(user.done()) << user.report();
  }
}

TEST_F(PickerTest, WithoutPendingDocumentsAndSeveralSeriesTheTreeChoosesTheCounter) {
  xb::set_var("LPARMMLFAC", Value::logical(true));
  xb::set_var("AMULTIFAC", Value::array({Value::str("PRINCIPAL"), Value::str("SUCURSAL NORTE")}));
  open_pending();
  kit::ScriptedUser user;
  user.on("ARBOL1").set(101, "SUCURSAL NORTE").press("&OK");
  bool leave = true;
  EXPECT_FALSE(sales::ZQENCFAC(leave));
  EXPECT_FALSE(leave);
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(xb::get_var("NLAFAC").n(), 2);
}

}  // namespace

namespace {

// The pending headers' bag is built anew when no other terminal has the
// table open; while one does, its bag is used as it is (that terminal keeps
// it current) and the picker does not wait for the table.
TEST_F(PickerTest, ABagHeldByAnotherTerminalIsReused) {
  add_header("FC", "00000007", false);
  const std::string table = folder.file("PRUEBA/ZQPDTFAC.DBF"), bag = folder.file("PRUEBA/ZQPDFAX1.CDX");
  open_pending();
  dbf::workareas().close_all();
  const auto long_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365);
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held);
    std::filesystem::last_write_time(bag, long_ago);
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    pid_t other = -1;
    if (held) {
      other = ::fork();
      if (other == 0) {
        // The other terminal: the headers open until the test is done.
        dbf::workareas().select(0);
        dbf::workareas().open(table, "OTRA", {true, true, false});
        char c = 'r';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(done[0], &c, 1);
        ::_exit(0);
      }
      char c;
      ASSERT_EQ(::read(ready[0], &c, 1), 1);
    }
    open_pending();
    EXPECT_EQ(std::filesystem::last_write_time(bag) == long_ago, held);
    // Either way the list finds the document by its number.
    dbf::WorkArea& h = *dbf::workareas().area_with_alias("CABEZA");
    EXPECT_TRUE(h.seek(Value::str("00000007"), false));
    dbf::workareas().close_all();
    if (held) {
      char c = 'd';
      (void)!::write(done[1], &c, 1);
      int status = 0;
      ::waitpid(other, &status, 0);
    }
    for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
  }
  EXPECT_TRUE(unanswered.empty()) << unanswered.front();  // no wait for the table
}

}  // namespace

namespace {

// Each option lists only its own family: invoices (not the point of
// sale's tickets), orders, quotations.
TEST_F(PickerTest, EachOptionListsItsOwnFamily) {
  const struct {
    const char* kind;
    const char* number;
    const char* family;
  } headers[] = {{"FC", "00000001", "FVT"}, {"FE", "00000002", "FVP"}, {"fc", "00000003", "PED"},
                 {"fe", "00000004", "COT"}};
  for (const auto& h : headers)
    add_row("ZQPDTFAC.DBF", {{"TIPO", Value::str(h.kind)}, {"NUMERO", Value::str(h.number)}, {"GES", Value::str(h.family)}});
  const struct {
    bool order, quotation;
    const char* listed;
  } options[] = {{false, false, "00000001"}, {true, false, "00000003"}, {true, true, "00000004"}};
  for (const auto& o : options) {
    SCOPED_TRACE(o.listed);
    xb::set_var("PEDIDO", Value::logical(o.order));
    xb::set_var("COTIZ", Value::logical(o.quotation));
    open_pending();
    std::vector<std::string> listed;
    dbf::WorkArea& h = *dbf::workareas().area_with_alias("CABEZA");
    for (h.go_top(); !h.eof(); h.skip(1)) listed.push_back(h.get(h.field_index("NUMERO")).s());
    EXPECT_EQ(listed, std::vector<std::string>{o.listed});
  }
}

}  // namespace
