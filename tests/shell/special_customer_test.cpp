/*
 * Tests the special-customer check. check_special_customer takes the customer rows, the name the
 * start script gave and a callback that says whether a library file exists, and answers an error
 * number from 0 to 6, whether to load, and which library. special_customer_message turns an error
 * number into its text. The CheckCliEsp fixture drives CHECKCLIESP, which gets its rows from a
 * replaceable reader or from zqTpClie.dbf, reads ElCliente from the OAEXT1 container and writes
 * lHayCliEsp and cDllClie back into it. On an error it shows one MSGSTOP, sets LERRORINIC, unloads
 * loaded add-ons and throws QuitRequest.
 */
#include "shell/special_customer.h"

#include <gtest/gtest.h>

#include <set>

#include "dbf/table.h"
#include "dbf/workareas.h"
#include "runner/tpublic.h"
#include "shell/addons.h"
#include "shell/public_state.h"
#include "shell/shell_functions.h"
#include "shell/support.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

using shell::ClienteRow;
using xb::Value;

// One table-driven case: the rows, the customer name, and the expected error, load flag and
// library. dll is only checked when the error is 5 or more or a load is expected.
struct CheckCase {
  const char* what;
  std::vector<ClienteRow> rows;
  std::string el_cliente;
  int error;
  bool load;
  std::string dll;
};

TEST(SpecialCustomer, CheckRules) {
  const ClienteRow dravenlo{"DRAVENLO S.A.", true, "Dravenlo.dll"};
  const ClienteRow otro{"OTRO", true, "Otro.dll"};
  const ClienteRow off{"DRAVENLO S.A.", false, "Dravenlo.dll"};
  // As traced by these cases: more than one active row gives 1 whatever the name. No active row
  // gives 0 without a load. One active row with an empty or all-blank name gives 2. A name that is
  // not a case-insensitive prefix of a row's customer gives 3, so a longer name fails. If the
  // first matching row is inactive the result is 4, even when a later matching row is active. A
  // blank library gives 5. A library that is absent or holds a path character gives 6, with its
  // name trimmed.
  const std::vector<CheckCase> cases = {
      {"two active rows, no name", {dravenlo, otro}, "", 1, false, ""},
      {"two active rows, a name", {dravenlo, otro}, "DRAVENLO", 1, false, ""},
      {"no active row", {off}, "DRAVENLO", 0, false, ""},
      {"no rows at all", {}, "", 0, false, ""},
      {"one active, no name", {dravenlo}, "", 2, false, ""},
      {"one active, blank name", {dravenlo}, "   ", 2, false, ""},
      {"name matches no row", {dravenlo}, "ACME", 3, false, ""},
      {"name longer than the row's", {dravenlo}, "DRAVENLO S.A. LTDA", 3, false, ""},
      {"first matching row inactive", {off, otro}, "dravenlo", 4, false, ""},
      {"library not named", {{"DRAVENLO", true, "            "}}, "DRAVENLO", 5, false, ""},
      {"library missing", {{"DRAVENLO", true, "Falta.dll   "}}, "DRAVENLO", 6, false, "Falta.dll"},
      {"library name leaves the folder", {{"DRAVENLO", true, "..\\Drav.dll"}}, "DRAVENLO", 6, false, "..\\Drav.dll"},
      {"library name is a path", {{"DRAVENLO", true, "/tmp/x.dll"}}, "DRAVENLO", 6, false, "/tmp/x.dll"},
      {"match by the beginning, ignoring case", {off, dravenlo}, "dravenlo s", 4, false, ""},
      {"loads", {otro, {"DRAVENLO S.A.", false, ""}}, "otro", 0, true, "Otro.dll"},
      {"loads the active one", {dravenlo}, "Dravenlo", 0, true, "Dravenlo.dll"},
      {"accented names compare in upper case", {{"MUÑOZ Y CÍA", true, "x.dll"}}, "muñoz y cía", 0, true, "x.dll"},
  };
  // Drav.dll and x.dll are here, so the two path cases show the name itself is rejected and the
  // lookup is not what fails.
  const std::set<std::string> present = {"Dravenlo.dll", "Otro.dll", "x.dll", "Drav.dll"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto got = shell::check_special_customer(c.rows, c.el_cliente,
                                             [&](std::string_view n) { return present.count(std::string(n)) > 0; });
    EXPECT_EQ(got.error, c.error);
    EXPECT_EQ(got.load, c.load);
    // The library name only means something for errors 5 and 6 and for a load.
    if (c.error >= 5 || c.load) {
      EXPECT_EQ(got.dll, c.dll);
    }
  }
}

// Every message begins with the same head line. Only message 6 quotes the name, trimmed, so "
// Falta.dll  " appears as "Falta.dll".
TEST(SpecialCustomer, TheSixMessages) {
  const std::string head = "Error en la definición de Clientes Especiales.\r\n";
  const std::vector<std::string> want = {
      "No puede haber más de uno definido al mismo tiempo.\r\nPor favor corrija el archivo \"zqTpClie.dbf\"",
      "Verifique consistencia entre archivos \"zqTpClie.dbf\" y \"zqInici.zq\"",
      "Verifique que el Nombre del Cliente coincida en archivos \"zqTpClie.dbf\" y \"zqInici.zq\"",
      "Verifique que el Cliente definido en \"zqInici.zq\" esté activo en \"zqTpClie.dbf\".",
      "Verifique que la correspondiente DLL esté definida en el archivo \"zqTpClie.dbf\".",
      "La librería \"Falta.dll\" no existe.",
  };
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(shell::special_customer_message(n, " Falta.dll  "), head + want[n - 1]) << n;
}

class CheckCliEsp : public ::testing::Test {
 protected:
  // Publics are released and rebuilt, so each test gets the OAEXT1 container that OBJPUBLICO sets
  // up and LERRORINIC false. Capturing also clears the messages of earlier tests.
  void SetUp() override {
    shell_test::capture_messages();
    xb::release_all_publics();
    shell::register_shell_functions();
    shell::OBJPUBLICO();
    xb::declare_public("LERRORINIC", Value::logical(false));
  }
  // Clearing the reader makes CHECKCLIESP read zqTpClie.dbf again, which the table tests below
  // rely on since they never call rows().
  void TearDown() override { shell::set_cliente_reader(nullptr); }
  // The list is captured by value, so the reader answers the same rows on every call.
  void rows(std::vector<ClienteRow> r) {
    shell::set_cliente_reader([r] { return r; });
  }
  std::shared_ptr<runner::TPublic> ext() { return runner::public_container("OAEXT1"); }
  shell_test::ProgramFolder folder_;
};

TEST_F(CheckCliEsp, LoadsTheActiveCustomersLibrary) {
  folder_.copy_addon("Dravenlo.DLL", "Dravenlo.DLL");
  ext()->add("ElCliente", Value::str("DRAVENLO"));
  // The customer field is padded to its 40 characters as the table stores it. The shorter
  // ElCliente still matches as a prefix.
  rows({{"DRAVENLO" + std::string(32, ' '), true, "Dravenlo.dll"}});
  shell::CHECKCLIESP();
  EXPECT_TRUE(shell_test::shown().empty());
  EXPECT_TRUE(ext()->get("lHayCliEsp").l());
  EXPECT_EQ(ext()->get("cDllClie").s(), "Dravenlo.dll");
  // Loading registers the add-on's functions, so one of them can be called by name.
  EXPECT_EQ(xb::call_function("VERDRAVENLO").s(), "Dravenlo 1.0");
}

TEST_F(CheckCliEsp, NoActiveRowLoadsNothing) {
  rows({{"DRAVENLO", false, "Dravenlo.dll"}});
  shell::CHECKCLIESP();  // the script named no customer: no ElCliente member
  EXPECT_TRUE(shell_test::shown().empty());
  EXPECT_FALSE(ext()->get("lHayCliEsp").l());
  EXPECT_EQ(ext()->get("cDllClie").s(), "");
  EXPECT_FALSE(xb::get_var("LERRORINIC").l());
}

// An add-on loaded before the check is unloaded when the check fails. cDllClie still receives the
// failing name while lHayCliEsp stays false.
TEST_F(CheckCliEsp, AnErrorStopsTheStartAndReleasesTheLibraries) {
  folder_.copy_addon("QLVDLL1.DLL", "QLVDLL1.DLL");
  ASSERT_TRUE(shell::load_addon("QLVDLL1.DLL").ok);
  ext()->add("ElCliente", Value::str("DRAVENLO"));
  rows({{"DRAVENLO", true, "Falta.dll"}});
  EXPECT_THROW(shell::CHECKCLIESP(), xb::QuitRequest);
  ASSERT_EQ(shell_test::shown().size(), 1u);
  EXPECT_EQ(shell_test::shown()[0].routine, "MSGSTOP");
  EXPECT_EQ(shell_test::shown()[0].args[0].s(), shell::special_customer_message(6, "Falta.dll"));
  EXPECT_EQ(shell_test::shown()[0].args[1].s(), "Atención.....");
  EXPECT_EQ(ext()->get("cDllClie").s(), "Falta.dll");
  EXPECT_FALSE(ext()->get("lHayCliEsp").l());
  EXPECT_TRUE(xb::get_var("LERRORINIC").l());
  EXPECT_FALSE(shell::addon_loaded("QLVDLL1.DLL"));
}

// The file exists, so the check itself passes, but the load fails and is treated like a check
// error. The call by name shows CHECKCLIESP is registered as a function.
TEST_F(CheckCliEsp, AnUnloadableLibraryIsAnError) {
  folder_.write("Roto.dll", "not a library");
  ext()->add("ElCliente", Value::str("ROTO"));
  rows({{"ROTO", true, "Roto.dll"}});
  EXPECT_THROW(xb::call_function("CHECKCLIESP"), xb::QuitRequest);
  ASSERT_EQ(shell_test::shown().size(), 1u);
  EXPECT_FALSE(ext()->get("lHayCliEsp").l());
}

// Writes zqTpClie.dbf with the rows, the last one deleted when asked.
void write_table(const std::vector<ClienteRow>& rows, bool delete_last = false) {
  // These are the field widths AMissingTableIsCreatedEmpty expects. A 40-wide CLIENTE makes read
  // values come back blank-padded.
  dbf::Table::create("zqTpClie.dbf", {{"CLIENTE", 'C', 40}, {"ACTIVO", 'L', 1}, {"LADLL", 'C', 12}});
  dbf::WorkAreas w;
  dbf::WorkArea& a = w.open("zqTpClie.dbf", "T", dbf::OpenOptions{true, false, false});
  for (const auto& r : rows) {
    ASSERT_TRUE(a.append_blank());
    a.put(0, Value::str(r.cliente));
    a.put(1, Value::logical(r.activo));
    a.put(2, Value::str(r.ladll));
  }
  // The current record after the loop is the last one appended.
  if (delete_last) a.delete_record();
  w.close_all();
}

TEST_F(CheckCliEsp, ReadsTheTableOfTheProgramFolder) {
  // The add-on is stored as DRAVENLO.DLL while the row names Dravenlo.dll, and the load still
  // succeeds, so the file is found regardless of case.
  folder_.copy_addon("Dravenlo.DLL", "DRAVENLO.DLL");
  write_table({{"ACME", false, "Acme.dll"}, {"DRAVENLO", true, "Dravenlo.dll"}});
  auto rows = shell::read_cliente_table();
  ASSERT_EQ(rows.size(), 2u);
  // 8 characters plus 32 blanks fill the 40-wide field.
  EXPECT_EQ(rows[1].cliente, "DRAVENLO" + std::string(32, ' '));
  EXPECT_TRUE(rows[1].activo);
  EXPECT_EQ(rows[1].ladll, "Dravenlo.dll");
  ext()->add("ElCliente", Value::str("Dravenlo"));
  shell::CHECKCLIESP();
  EXPECT_TRUE(shell_test::shown().empty());
  EXPECT_TRUE(ext()->get("lHayCliEsp").l());
  // The table is closed again and the selected area is kept.
  EXPECT_EQ(dbf::workareas().find_alias("ZQTPCLIE"), 0);
}

TEST_F(CheckCliEsp, TwoActiveRowsInTheTableStopTheStart) {
  write_table({{"ACME", true, "Acme.dll"}, {"DRAVENLO", true, "Dravenlo.dll"}});
  EXPECT_THROW(shell::CHECKCLIESP(), xb::QuitRequest);
  ASSERT_EQ(shell_test::shown().size(), 1u);
  EXPECT_EQ(shell_test::shown()[0].args[0].s(), shell::special_customer_message(1, ""));
}

// Two records are written and one is deleted, so only one row is read.
TEST_F(CheckCliEsp, DeletedRowsDoNotCount) {
  write_table({{"ACME", true, "Acme.dll"}, {"DRAVENLO", true, "Dravenlo.dll"}}, true);
  EXPECT_EQ(shell::read_cliente_table().size(), 1u);
}

// With no reader and no table, CHECKCLIESP creates an empty zqTpClie.dbf. The empty row list then
// gives error 0, so nothing is shown.
TEST_F(CheckCliEsp, AMissingTableIsCreatedEmpty) {
  shell::CHECKCLIESP();
  EXPECT_TRUE(shell_test::shown().empty());
  EXPECT_FALSE(ext()->get("lHayCliEsp").l());
  auto t = dbf::Table::open(dbf::resolve_file("zqTpClie.dbf", ".dbf"), true, true);
  ASSERT_EQ(t->fields().size(), 3u);
  const std::vector<std::tuple<std::string, char, int>> want = {{"CLIENTE", 'C', 40}, {"ACTIVO", 'L', 1}, {"LADLL", 'C', 12}};
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(std::make_tuple(t->fields()[i].name, t->fields()[i].type, t->fields()[i].width), want[i]);
  EXPECT_EQ(t->record_count(), 0u);
}

}  // namespace
