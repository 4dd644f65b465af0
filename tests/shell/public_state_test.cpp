/*
 * Checks the start-up state the shell builds. PUBLICWIN creates the public containers and the
 * interface publics, and VARIABPUBL adds the terminal, company and printer publics. VARIABPUBL
 * also restores a port file, reads the printer table, erases lock files and opens the company
 * catalogue. set_program_defaults and those two calls set the SET switches in stages. Each test
 * starts from SetUp, which releases every public so no value carries over from an earlier test.
 * Relative paths in the tests land in the fixture's program folder. ESTATICA's name-keyed store
 * and the MINFEXBOD block are checked at the end.
 */
#include "shell/public_state.h"

#include "dbf/table.h"
#include "dbf/workareas.h"

#include <gtest/gtest.h>

#include "runner/keyed_store.h"
#include "runner/runner.h"
#include "runner/tpublic.h"
#include "shell/shell_functions.h"
#include "shell/support.h"
#include "xbase/dates.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/functions.h"
#include "xbase/mem_file.h"
#include "xbase/memvars.h"
#include "xbase/std_set.h"

namespace {

using shell_test::same_value;
using xb::Value;

// Short builders for expected values. blanks(n) gives n spaces, matching fixed-width character
// defaults such as the eight blanks of CMODULO.
Value F() { return Value::logical(false); }
Value T() { return Value::logical(true); }
Value N(double n) { return Value::num(n); }
Value S(const std::string& s) { return Value::str(s); }
Value blanks(int n) { return S(std::string(static_cast<size_t>(n), ' ')); }

class PublicState : public ::testing::Test {
 protected:
  // Releasing first matters because PUBLICWIN keeps values of names that already exist, as the
  // test of a second PUBLICWIN shows; a public left over from another test would change what these
  // tests see.
  void SetUp() override {
    xb::release_all_publics();
    shell::register_shell_functions();
  }
  shell_test::ProgramFolder folder_;
};

// The order of members matters, because each container's names() must equal this list exactly.
struct MemberCase {
  const char* container;
  std::vector<std::pair<const char*, Value>> members;  // in order of addition
};

TEST_F(PublicState, EveryContainerStartsWithItsMembersAndValues) {
  shell::PUBLICWIN();  // ends with OBJPUBLICO
  const std::vector<MemberCase> cases = {
      {"OAP1", {{"ODLGGAUGE", Value()}, {"LENDDLGGAU", F()}, {"LENDGAUGE", F()}, {"LAUTMANTGE", F()},
                {"LRECLCSPRD", F()}, {"LESPRODUCC", F()}, {"LHAYINVENT", T()}}},
      {"OAP3", {{"LPUTF3", T()}}},
      {"OAP99", {{"LSALTECAPT", F()}, {"LIMPRTCIERR", F()}, {"LESCIERREJR", F()}, {"LNOCRIT", F()},
                 {"LNOPARAR", F()}, {"LSALIR", F()}, {"LNOCLANUM", F()}, {"NNNCLANUM", N(999)},
                 {"LNOCRIT2", F()}, {"NHANDLB", N(0)}, {"NCANTIBLZ", N(0)}, {"NCOMCOUNT", N(0)},
                 {"LLECTBRCOM", F()}, {"CPUERTSCN", S("COM1")}, {"NHANDLS", N(0)}, {"OGETTMR", Value()},
                 {"LVKF11", F()}, {"LPRINT", F()}, {"LCONTABILZ", F()}, {"CELDOCIMP", S("")},
                 {"CMODULO", blanks(8)}, {"CFORMATO", blanks(6)}, {"QUITAMRG", N(0)}, {"LCOMODIN1", F()},
                 {"LFROMZQINF", F()}, {"LCRITZQINF", F()}, {"LCREAPUC", F()}, {"CPUCEMP", S("")},
                 {"CPUCCAM", S("")}, {"LSOLOAPUDIR", F()}, {"LINFEXINV", F()}, {"CPRECEX", S("A")}}},
      {"OAEXT1", {}},
      {"OPSWUS", {{"XG_CAMINO", S("")}, {"XG_CLAVE", S("")}, {"CUSUARIO", S("")}}},
      {"OAPOS", {{"LINTERVSUP", F()}, {"CLAVSUP", S("")}, {"NOMBSUP", S("")}}},
      {"ORECUP", {{"LAGES", blanks(3)}, {"LRECUP", F()}, {"LHAYFREC", F()}}},
      {"OINFBMP", {{"LUSABMP", F()}, {"CELBMP", F()}, {"NROWBMP", N(0)}, {"NCOLBMP", N(0)},
                   {"NWIDBMP", N(0)}, {"NHEIBMP", N(0)}}},
      {"OGETFRM", {}},
      {"OINFPROD", {{"LPRODCOMP", F()}}},
      {"ONEWDIR", {{"NNUMIND", N(1)}, {"CCODCONTINI", S("")}, {"CCLAVEINI", S("")}, {"CNOMBREINI", S("")},
                   {"CNITINI", S("")}, {"CCODCONTFIN", S("")}, {"CCLAVEFIN", S("")}, {"CNOMBREFIN", S("")},
                   {"CNITFIN", S("")}}},
      {"ORESMON", {{"NTOP", N(0)}, {"NLEFT", N(0)}, {"NANCHO", N(0)}, {"NALTO", N(0)}}},
      {"OCLTEPOS", {{"NOMBRE", blanks(30)}, {"NIT", blanks(15)}, {"TELF", blanks(15)}, {"SERVTEC", blanks(15)}}},
  };
  // An ASSERT inside this loop ends the whole test at the first missing container. SCOPED_TRACE
  // tags each failure with the container being checked.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.container);
    auto box = runner::public_container(c.container);
    ASSERT_NE(box, nullptr);
    std::vector<std::string> want_names;
    for (const auto& [name, value] : c.members) {
      want_names.push_back(name);
      EXPECT_TRUE(same_value(box->get(name), value)) << name;
    }
    // Comparing the full name list makes an extra, missing or reordered member fail. An empty
    // list, as for OAEXT1 and OGETFRM, requires a container with no members at all.
    EXPECT_EQ(box->names(), want_names);
  }
}

struct VarCase {
  const char* name;
  Value want;
};

// The ASSERT returns from this helper at the first name that is not a public, so later cases go
// unchecked; the calling test still goes on.
void expect_vars(const std::vector<VarCase>& cases) {
  for (const auto& c : cases) {
    ASSERT_TRUE(xb::public_exists(c.name)) << c.name;
    EXPECT_TRUE(same_value(xb::get_var(c.name), c.want)) << c.name;
  }
}

TEST_F(PublicState, PublicsStartWithTheirValues) {
  shell::PUBLICWIN();
  shell::VARIABPUBL();
  // The two serial command settings are expected to hold this expression text itself, padded with
  // blanks, not its result.
  const std::string cmd = "CHR(87)        ";
  expect_vars({
      // user interface and flags; a name declared without a value is .F.
      {"OWIN", F()}, {"AITEMMEN", Value::array(std::vector<Value>{})}, {"USERTERMIN", F()},
      {"BACCSLEDT3", Value()}, {"LSELEPESQ", T()}, {"LSLTRNGFAC", T()}, {"G_REDONDEO", N(0)},
      {"MODOREV", N(0)}, {"ANCHO", N(0)}, {"LDISABLPUCP", F()}, {"ARECMLTPOS", Value::array(std::vector<Value>{})},
      // OBJPUBLICO's flags
      {"NORDEDITVSDIR", N(1)}, {"CCLVNEWEDVS", S("")}, {"PATHINCLUDE", S("INCLUDES\\")},
      {"LCNTRDIAN01", T()}, {"LIMPRIMIO", F()},
      // terminal parameters
      {"LPARMPRFCH", F()}, {"LPARMTPIVP", S("3")}, {"LPARMBDPOS", blanks(2)}, {"LPARMPRBSP", S("A")},
      {"LPARMIMPNR", S("")}, {"LPARMLASER", S("")}, {"LPARMLIMPS", N(2)}, {"LPARMLIMCJ", N(2)},
      {"LPARMLIMDS", N(2)}, {"LPARMLIMBZ", N(2)}, {"LPARMLIMLB", N(2)}, {"LPARMCCCJP", blanks(20)},
      {"LPARMBPSBZ", N(9600)}, {"LPARMBDDBZ", N(7)}, {"LPARMPRDBZ", N(3)}, {"LPARMBDPBZ", N(1)},
      {"LPARMENQBZ", S(cmd)}, {"LPARMCD1BZ", S(cmd)}, {"LPARMPTOLB", S("")}, {"LPARMBPSLB", N(9600)},
      {"LPARMMLFAP", F()}, {"LPARMACBTP", F()},
      // company and period
      {"G_LISTAAPL", S("CON,COB,PAG,BAN,GES,INV,DIR")}, {"G_NOMBRE", S("SISTEMA ADMINISTRATIVO ")},
      {"G_EMPRESA", blanks(30)}, {"G_FECHA", S(xb::day_to_text(xb::today()))}, {"G_APL", S("CON")},
      {"G_PERIODO", S("**")}, {"G_CAMINO", S("")}, {"G_NUMEMP", N(0)}, {"G_ULTGES", F()},
      // keys and messages (CP1252 bytes)
      {"IZQUIERDA", S("\x13")}, {"DERECHA", S("\x04")}, {"ARRIBA", S("\x05")}, {"ABAJO", S("\x18")},
      {"SALIDA", S("\r")}, {"ESCAPE", S("\x1B")}, {"PGUP", S("\x12")}, {"PGDN", S("\x03")},
      {"MEN1", S("Seleccione su opci\xF3n")}, {"MEN4", S("\xBF Desea reindexar   archivos ?")},
      {"MEN14", S("Pulse <F4> para consultar o <Esc> para salir")},
      // reports, tables, colours
      {"SAL_CRI", S(".T." + std::string(247, ' '))}, {"USAR_ARC", F()}, {"CONFORME", F()},
      {"TITCUENTA", S("Actualizar cuentas")}, {"R1", S("-")}, {"R2", S("-")}, {"H_COD", N(1)},
      {"RF7", T()}, {"YA_HELP", F()}, {"ZQMAE", F()}, {"ZQTRINX4", F()}, {"F4DIRECX1", F()},
      {"ZQBALCON", S("ZQBALCON.DBF")}, {"ZQGANCON", S("ZQGANCON.DBF")}, {"ZQPERCON", S("ZQPERCON.DBF")},
      {"FACTURA", F()}, {"LPTOVTA", F()}, {"ACTUCONT", T()}, {"G_CAJA", S("W/N,N/W,N")},
      {"G_CARPAN", S("N ")}, {"FRAME", S("\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA")}, {"CLIPBOARD", S("")},
      // printer set-up without PUERTO.MEM
      {"P_FAC", N(1)}, {"P_LIS", N(0)}, {"P_LET", N(1)}, {"P_CHR", S("|")}, {"P_LISPV", N(1)},
      {"P_LISCM", N(5)}, {"P_LISDS", N(6)}, {"COMPRIME", blanks(4)}, {"CONTROL4", blanks(4)},
  });
  // Only the length of OITEM is checked: 500 items.
  EXPECT_EQ(xb::get_var("OITEM").a()->items.size(), 500u);
  EXPECT_TRUE(same_value(xb::get_var("_FORM"), Value::array({S("EXT")})));
  // The list-box font answers as a font does.
  ASSERT_TRUE(xb::get_var("OFONTLBX").is_object());
  // Going through xb::eval checks that the object answers messages, not just that it exists.
  EXPECT_EQ(xb::eval("OFONTLBX:cFaceName").s(), "Ms Sans Serif");
  EXPECT_EQ(xb::eval("OFONTLBX:nHeight").n(), -8);
}

// The SET switches before the publics exist and after VARIABPUBL.
TEST_F(PublicState, TheProgramDefaultsSetTheSwitchesOfEachStage) {
  // at_start is the value after set_program_defaults(false); with_publics is the value after
  // PUBLICWIN and VARIABPUBL. Only SCOREBOARD and ESCAPE differ between the two stages, going from
  // .F. to .T.
  struct Case {
    int set;
    Value at_start, with_publics;
  } cases[] = {
      {xb::_SET_CONSOLE, F(), F()}, {xb::_SET_PRINTER, F(), F()},   {xb::_SET_BELL, F(), F()},
      {xb::_SET_WRAP, T(), T()},    {xb::_SET_EXIT, T(), T()},      {xb::_SET_INSERT, F(), F()},
      {xb::_SET_CANCEL, F(), F()},  {xb::_SET_SCOREBOARD, F(), T()}, {xb::_SET_ESCAPE, F(), T()},
      {xb::_SET_EXCLUSIVE, F(), F()}, {xb::_SET_DELETED, T(), T()},
  };
  // Switches a previous run left the other way.
  for (const Case& c : cases)
    if (c.at_start.is_logical()) xb::change_set(c.set, Value::logical(!c.at_start.l()));
  // Starting EPOCH at 1900 means the later check for 1980 can only pass if one of the stages set
  // it.
  xb::change_set(xb::_SET_EPOCH, N(1900));
  shell::set_program_defaults(false);
  for (const Case& c : cases) EXPECT_TRUE(same_value(xb::get_set(c.set), c.at_start)) << "SET " << c.set;
  shell::PUBLICWIN();
  shell::VARIABPUBL();
  for (const Case& c : cases) EXPECT_TRUE(same_value(xb::get_set(c.set), c.with_publics)) << "SET " << c.set;
  EXPECT_EQ(xb::get_set(xb::_SET_EPOCH).n(), 1980);
  EXPECT_EQ(xb::get_set(xb::_SET_DATEFORMAT).s(), "dd-mm-yyyy");
}

TEST_F(PublicState, ThePortFileOfTheTerminalsFolderIsRestoredOverTheDefaults) {
  // USER names the terminal folder in upper case with a trailing backslash, while the files are
  // written in lower case, so the folder must be found regardless of case.
  xb::declare_public("USER", S("0000TERM.001\\"));
  // The terminal folder's printer table must exist, even empty, for that folder's port file to be
  // used; the next test shows the fallback when it is missing.
  folder_.write("0000term.001/zqins.org", "");
  folder_.write("0000term.001/puerto.mem", xb::encode_mem({{"P_LISCM", N(4)}, {"P_FAC", N(2)}}));
  folder_.write("PUERTO.MEM", xb::encode_mem({{"P_LIS", N(3)}}));  // not this terminal's
  shell::VARIABPUBL();
  // P_LIS stays at its default of 0, because the program folder's file is ignored. With a port
  // file restored, P_CHR is left at a bare declaration's .F. instead of the "|" it gets without
  // one.
  expect_vars({{"P_LIS", N(0)}, {"P_FAC", N(2)}, {"P_LISCM", N(4)}, {"P_CHR", F()}, {"P_LISPV", N(1)}});
}

TEST_F(PublicState, WithoutTheTerminalsPrinterTableThePortFileComesFromTheProgramFolder) {
  xb::declare_public("USER", S("0000TERM.001\\"));
  folder_.write("0000term.001/puerto.mem", xb::encode_mem({{"P_LIS", N(3)}}));
  // The file name in mixed case is still found. The terminal's own port file is skipped because
  // that folder has no printer table.
  folder_.write("Puerto.Mem", xb::encode_mem({{"P_LIS", N(2)}}));
  shell::VARIABPUBL();
  expect_vars({{"P_LIS", N(2)}, {"P_FAC", F()}});
}

TEST_F(PublicState, VariabpublErasesThePostingLockFiles) {
  folder_.write("USUARIOS.DBF", "x");
  folder_.write("usuarx1.cdx", "x");
  folder_.write("ZQdeffac.org", "x");
  // USUARIOS.DBF and its index are removed, while the unrelated ZQdeffac.org must survive.
  shell::VARIABPUBL();
  EXPECT_FALSE(std::filesystem::exists("USUARIOS.DBF"));
  EXPECT_FALSE(std::filesystem::exists("usuarx1.cdx"));
  EXPECT_TRUE(std::filesystem::exists("ZQdeffac.org"));
}

TEST_F(PublicState, InitiparamResetsAllButTheSerialSettings) {
  shell::PUBLICWIN();
  const char* reset[] = {"LPARMPRFCH", "LPARMTPIVP", "LPARMLIMPS", "LPARMLIMBZ", "LPARMCCCJP", "LPARMPTOBZ", "LPARMMLFAP"};
  const char* kept[] = {"LPARMBPSBZ", "LPARMBDDBZ", "LPARMPRDBZ", "LPARMBDPBZ", "LPARMENQBZ", "LPARMCD1BZ",
                        "LPARMLIMLB", "LPARMPTOLB", "LPARMBPSLB", "LPARMBDDLB", "LPARMPRDLB", "LPARMBDPLB",
                        "LPARMACBTP"};
  // Every name is set to the same marker string, so that after INICIPARAM a value other than the
  // marker shows a reset.
  for (const char* n : reset) xb::set_var(n, S("changed"));
  for (const char* n : kept) xb::set_var(n, S("changed"));
  xb::call_function("INICIPARAM");
  for (const char* n : reset) EXPECT_NE(xb::get_var(n).s(), "changed") << n;
  for (const char* n : kept) EXPECT_EQ(xb::get_var(n).s(), "changed") << n;
  // Beyond differing from the marker, LPARMLIMPS must come back to its exact default of 2.
  EXPECT_TRUE(same_value(xb::get_var("LPARMLIMPS"), N(2)));
}

TEST_F(PublicState, PublicwinAgainResetsValuesButKeepsBareDeclarations) {
  shell::PUBLICWIN();
  xb::set_var("OWIN", S("ventana"));
  xb::set_var("LSELEPESQ", F());
  runner::public_container("OAP99")->set("cModulo", S("X"));
  // The second call leaves OWIN alone, since it is declared without a value. It assigns LSELEPESQ
  // its value again and rebuilds OAP99's members, so cModulo returns to eight blanks.
  shell::PUBLICWIN();
  EXPECT_TRUE(same_value(xb::get_var("OWIN"), S("ventana")));
  EXPECT_TRUE(same_value(xb::get_var("LSELEPESQ"), T()));
  EXPECT_TRUE(same_value(runner::public_container("OAP99")->get("cModulo"), blanks(8)));
}

TEST_F(PublicState, MinfexbodRunsTheItemReportWithoutWaiting) {
  shell::PUBLICWIN();
  // These are static so the capture-free lambda registered below can reach them.
  static std::vector<Value> seen;
  static bool fail = false;
  xb::register_function("ZQINV55", [](xb::Args&) {
    seen = {xb::get_var("CKEYINF1"), xb::get_var("CKEYINF3"), xb::get_var("LNOWAITINF")};
    if (fail) throw xb::QuitRequest{1};
    return Value();
  });
  Value block = xb::get_var("MINFEXBOD");
  ASSERT_TRUE(block.is_block());
  xb::Args args{S("ART01")};
  block.b()->call(args);
  ASSERT_EQ(seen.size(), 3u);
  // While the report runs, CKEYINF1 is "5", CKEYINF3 is the argument with a carriage return
  // appended, and LNOWAITINF is .T.; afterwards LNOWAITINF is .F. again.
  EXPECT_TRUE(same_value(seen[0], S("5")));
  EXPECT_TRUE(same_value(seen[1], S("ART01\r")));
  EXPECT_TRUE(same_value(seen[2], T()));
  EXPECT_TRUE(same_value(xb::get_var("LNOWAITINF"), F()));
  // The flag is cleared even when the report does not come back normally.
  fail = true;
  // The QuitRequest thrown by the stub passes out through the block unchanged.
  EXPECT_THROW(block.b()->call(args), xb::QuitRequest);
  EXPECT_TRUE(same_value(xb::get_var("LNOWAITINF"), F()));
}

TEST(Estatica, KeepsOneValuePerNameIgnoringCase) {
  // Names are matched regardless of case. One argument returns the stored value, or NIL for a new
  // name. Two arguments store the second and return the previous value.
  runner::init_runner();
  EXPECT_TRUE(same_value(runner::ESTATICA("prueba1"), Value()));  // new, no value
  EXPECT_TRUE(same_value(runner::ESTATICA("PRUEBA1"), Value()));
  EXPECT_TRUE(same_value(runner::ESTATICA("Prueba2", N(7)), Value()));  // new: NIL back
  EXPECT_TRUE(same_value(runner::ESTATICA("PRUEBA2", N(8)), N(7)));     // old value back, new stored
  EXPECT_TRUE(same_value(runner::ESTATICA("prueba2"), N(8)));
  // By name, a NIL second argument is no value.
  EXPECT_TRUE(same_value(xb::call_function("ESTATICA", {S("prueba2"), Value()}), N(8)));
  EXPECT_TRUE(same_value(xb::call_function("ESTATICA", {S("prueba2"), S("x")}), N(8)));
  EXPECT_TRUE(same_value(xb::call_function("ESTATICA", {S("PRUEBA2")}), S("x")));
}

// A printer table with one record; `fields` are {name, width, value}.
void write_printer_table(const std::string& name, const std::vector<std::tuple<std::string, int, std::string>>& fields) {
  // Every field is a character field of the given width.
  std::vector<dbf::FieldDesc> desc;
  for (const auto& [f, width, value] : fields) desc.push_back({f, 'C', width});
  dbf::Table::create(name, desc);
  dbf::WorkAreas w;
  dbf::WorkArea& a = w.open(name, "T", dbf::OpenOptions{true, false, false});
  ASSERT_TRUE(a.append_blank());
  // Field i receives the i-th value, so each tuple maps to one column of the single record.
  for (size_t i = 0; i < fields.size(); ++i) a.put(static_cast<int>(i), S(std::get<2>(fields[i])));
  // All areas are closed so VARIABPUBL finds the table on disk with nothing left open.
  w.close_all();
}

// The eight-byte IMPRESOR is split into COMPRIME (first four bytes) and EXPANDE (last four). The
// six-byte IMPREFAC gives CONTROL1 its first four bytes and CONTROL2 the remaining two. CONTROL3
// and CONTROL4 get four blanks each. The program folder's table, with RAYA1 "*", is ignored
// because the terminal has its own.
TEST_F(PublicState, PrinterCodesComeFromTheTerminalsPrinterTable) {
  xb::declare_public("USER", S("0000TERM.001\\"));
  std::filesystem::create_directory("0000TERM.001");
  write_printer_table("0000TERM.001/ZQINS.ORG", {{"RAYA1", 1, "="}, {"RAYA2", 1, "_"}, {"IMPRESOR", 8, "\x0F\x1B" "AB\x12" "CDE"},
                                                 {"IMPREFAC", 6, "123456"}});
  write_printer_table("ZQINS.ORG", {{"RAYA1", 1, "*"}});
  shell::VARIABPUBL();
  expect_vars({{"R1", S("=")}, {"R2", S("_")}, {"COMPRIME", S("\x0F\x1B" "AB")}, {"EXPANDE", S("\x12" "CDE")},
               {"CONTROL1", S("1234")}, {"CONTROL2", S("56")}, {"CONTROL3", blanks(4)}, {"CONTROL4", blanks(4)}});
  // find_alias answers 0 when no area carries the alias.
  EXPECT_EQ(dbf::workareas().find_alias("ZQINS"), 0);  // closed again
}

TEST_F(PublicState, TheCompanyCatalogueIsLeftOpenAsControl) {
  // An empty catalogue is enough: VARIABPUBL opens it whether or not it has records.
  dbf::Table::create("ZQCTL.ORG", {{"EMPRESA", 'C', 30}});
  shell::VARIABPUBL();
  EXPECT_NE(dbf::workareas().find_alias("CONTROL"), 0);
  // VARIABPUBL leaves CONTROL open, so it is closed here to keep later tests free of open areas.
  dbf::workareas().close_all();
}

}  // namespace
