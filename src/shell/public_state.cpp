#include "shell/public_state.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dbf/engine_error.h"
#include "dbf/index_bag.h"
#include "dbf/workareas.h"
#include "runner/open_table.h"
#include "runner/tpublic.h"
#include "shell/window_objects.h"
#include "terminal/terminal_params.h"
#include "xbase/dates.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/mem_file.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/settings.h"
#include "xbase/std_files.h"
#include "xbase/std_set.h"
#include "xbase/std_strings.h"

namespace shell {

namespace {

using xb::Value;

// One declared name. No start value: PUBLIC without assignment (.F. when
// new, an existing variable keeps its value).
struct Var {
  const char* name;
  std::optional<Value> start;
};

Value F() { return Value::logical(false); }
Value T() { return Value::logical(true); }
Value N(double n) { return Value::num(n); }
Value S(std::string s) { return Value::str(std::move(s)); }
Value E() { return Value::str(""); }
Value blanks(int n) { return Value::str(std::string(static_cast<size_t>(n), ' ')); }
Value A() { return Value::array(std::vector<Value>{}); }
Value chr(int c) { return Value::str(std::string(1, static_cast<char>(c))); }

void declare(const std::vector<Var>& vars) {
  for (const auto& v : vars) {
    if (v.start)
      xb::declare_public(v.name, *v.start, true);
    else
      xb::declare_public(v.name);
  }
}

// A closure whose body is C++ code.
class NativeBlock : public xb::Block {
 public:
  explicit NativeBlock(std::function<Value(xb::Args&)> fn) : fn_(std::move(fn)) {}
  Value call(xb::Args& args) override { return fn_(args); }
 private:
  std::function<Value(xb::Args&)> fn_;
};

// MINFEXBOD(text): the inventory report of one item without its criteria
// dialog. The report reads the keys it would have been typed from CKEYINF1
// and CKEYINF3, and LNOWAITINF tells it not to wait; the flag is cleared
// even when the report fails.
Value make_minfexbod() {
  return Value::block(std::make_shared<NativeBlock>([](xb::Args& args) {
    xb::set_var("CKEYINF1", S("5"));
    xb::set_var("CKEYINF3", S(xb::arg(args, 0).s() + "\r"));
    xb::set_var("LNOWAITINF", T());
    struct ClearFlag {
      ~ClearFlag() { xb::set_var("LNOWAITINF", F()); }
    } clear;
    return xb::call_function("ZQINV55");
  }));
}

std::vector<Var> publicwin_vars() {
  std::vector<Value> slots(500);
  return {
      {"OWIN", {}}, {"AITEMMEN", A()}, {"USERTERMIN", {}}, {"OBRUSH", {}}, {"ODLGMSG1", {}},
      {"ODLGMSG2", {}}, {"OINI", {}}, {"OMETEREXT", {}}, {"OTEXTEXT", {}}, {"ODLGEXT", {}},
      {"AMENUS", A()}, {"OITEM", Value::array(std::move(slots))}, {"OMENUWIN", {}}, {"AELMENU", A()},
      {"ODLGEDC", {}}, {"ODLGAXBOX", {}},
      {"OFONTLBX", font_object("Ms Sans Serif", -8)},
      {"LSELEPESQ", T()}, {"LEDCTRAVS", F()}, {"LCANCSELE", F()}, {"OBRWEDCTR3", {}},
      {"BACCSLEDT3", Value()}, {"AFLBUSEDT3", A()}, {"ATFLBSEDT3", A()}, {"LCOMPATIBIL", F()},
      {"LFROMCONTAB", F()}, {"LYAMANAUTO", F()}, {"LNOWAITINF", F()}, {"MINFEXBOD", make_minfexbod()},
      {"LESPRODFIN", F()}, {"LESAJUSPRD", F()}, {"LNOWAITCNT", F()}, {"LCONTABINV", F()},
      {"ARANGOS", A()}, {"G_REDONDEO", N(0)}, {"ALASTECLAS", A()}, {"LSLTRNGFAC", T()},
      {"MODOREV", N(0)}, {"ACODIGOS", A()}, {"ANCHO", N(0)}, {"AMULTIFAC", A()}, {"AMULTIFAP", A()},
      {"ARECMLTPOS", A()}, {"LDISABLPUCP", F()},
      {"XAPL", E()}, {"NREGLBX", N(0)}, {"ATIPOSBOD", A()},
  };
}

struct Member {
  const char* name;
  Value start;
};
struct Container {
  const char* var;
  std::vector<Member> members;
};

std::vector<Container> containers() {
  return {
      {"OAP1",
       {{"oDlgGauge", Value()}, {"lEndDlgGau", F()}, {"lEndGauge", F()}, {"lAutMantGe", F()},
        {"lReclCsPrd", F()}, {"lEsProducc", F()}, {"lHayInvent", T()}}},
      {"OAP3", {{"lPutF3", T()}}},
      {"OAP99",
       {{"lSalteCapt", F()}, {"lImprtCierr", F()}, {"lEsCierrEjr", F()}, {"lNoCrit", F()},
        {"lNoParar", F()}, {"lSalir", F()}, {"lNoClaNum", F()}, {"nNNClaNum", N(999)},
        {"lNoCrit2", F()}, {"nHandlB", N(0)}, {"nCantiBlz", N(0)}, {"nComCount", N(0)},
        {"lLectBrCom", F()}, {"cPuertScn", S("COM1")}, {"nHandlS", N(0)}, {"oGetTmr", Value()},
        {"lVKF11", F()}, {"lPrint", F()}, {"lContabilz", F()}, {"cElDocImp", E()},
        {"cModulo", blanks(8)}, {"cFormato", blanks(6)}, {"QuitaMrg", N(0)}, {"lComodin1", F()},
        {"lFromzqInf", F()}, {"lCritzqInf", F()}, {"lCreaPUC", F()}, {"cPUCEmp", E()},
        {"cPUCCam", E()}, {"lSoloApuDir", F()}, {"lInfExInv", F()}, {"cPrecEx", S("A")}}},
      // Its members come from CHECKCLIESP and the start-up script.
      {"OAEXT1", {}},
      {"OPSWUS", {{"xg_Camino", E()}, {"xg_Clave", E()}, {"cUsuario", E()}}},
      {"OAPOS", {{"lIntervSup", F()}, {"ClavSup", E()}, {"NombSup", E()}}},
      {"ORECUP", {{"LaGes", blanks(3)}, {"lRecup", F()}, {"lHayFRec", F()}}},
      {"OINFBMP",
       {{"lUsaBmp", F()}, {"cElBmp", F()}, {"nRowBmp", N(0)}, {"nColBmp", N(0)}, {"nWidBmp", N(0)},
        {"nHeiBmp", N(0)}}},
      {"OGETFRM", {}},
      {"OINFPROD", {{"lProdComp", F()}}},
      {"ONEWDIR",
       {{"nNumInd", N(1)}, {"cCodContIni", E()}, {"cClaveIni", E()}, {"cNombreIni", E()},
        {"cNitIni", E()}, {"cCodContFin", E()}, {"cClaveFin", E()}, {"cNombreFin", E()},
        {"cNitFin", E()}}},
      // The desktop's client rectangle, filled in at start-up.
      {"ORESMON", {{"nTop", N(0)}, {"nLeft", N(0)}, {"nAncho", N(0)}, {"nAlto", N(0)}}},
      {"OCLTEPOS", {{"Nombre", blanks(30)}, {"Nit", blanks(15)}, {"Telf", blanks(15)}, {"ServTec", blanks(15)}}},
  };
}

std::vector<Var> objpublico_vars() {
  return {{"NORDEDITVSDIR", N(1)}, {"CCLVNEWEDVS", E()}, {"PATHINCLUDE", S("INCLUDES\\")},
          {"LESFACNOR", F()},      {"LESFACPOS", F()},   {"LIMPRIMIO", F()},
          {"LCNTRDIAN01", T()}};
}

// Paths of the company and period tables: set by the catalogue and period
// scripts, declared here without a value.
const char* const kTablePaths[] = {
    "ZQMAE",    "ZQNOM",    "ZQDIR",    "ZQDFAINV", "ZQCOMINV", "ZQDFABAN", "ZQDIRX1",  "ZQMAEX1",
    "ZQNOMX1",  "ZQDFINX1", "ZQDFINX2", "ZQDFINX3", "ZQCOINX1", "ZQWO2INV", "ZQWOR10",  "ZQDIRX2",
    "ZQDAACON", "ZQDAACOB", "ZQDAAPAG", "ZQDAAINV", "ZQDAABAN", "ZQPDTCON", "ZQPDTCOB", "ZQPDTPAG",
    "ZQDAACOX", "ZQDAABAX", "ZQDFABAX", "ZQDAAINX", "ZQDAACBX", "ZQDAAPGX", "ZQDIRXR",  "ZQPDTINV",
    "ZQPDTFAC", "ZQPDCOX1", "ZQPDCBX1", "ZQPDPAX1", "ZQPDINX1", "ZQPDFAX1", "ZQTRACON", "ZQTRACOB",
    "ZQTRAPAG", "ZQTRAINV", "ZQTRAFAC", "ZQTRCOX1", "ZQTRCOX2", "ZQTRCBX1", "ZQTRPAX1", "ZQTRINX1",
    "ZQTRINX2", "ZQTRINX3", "ZQTRINX4", "ZQTRFAX1", "ZQTRFAX2", "ZQTRFAX3", "ZQTRCBX2", "ZQTRPAX2",
    "ZQPDTBAN", "ZQTRABAN", "ZQTRBAX1", "ZQTRBAX2", "ZQPDBAX1", "ZQTRCBX3", "ZQTRPAX3", "ZQLISBAL",
    "ZQLISGAN", "ZQTABDPT", "ZQTABFAC", "ZQTABALB", "ZQPDTALB", "ZQPDALX1", "ZQTRAALB", "ZQTRALX1",
    "ZQTRALX2", "ZQTRALX3", "ZQDAAGVE", "ZQPDTCMP", "ZQPDCPX1", "ZQTRACMP", "ZQTRCPX1", "ZQTRCPX2",
    "ZQTRCPX3", "ZQPDTGIN", "ZQPDGIX1", "ZQPEDCP",  "ZQPEDVTA", "ZQPECX1",  "ZQPECX2",  "ZQPEVX1",
    "ZQPEVX2",  "ZQTRAPED", "ZQTRPEX1", "ZQTRPEX2", "ZQDAABOD", "ZQDABOX1", "F4DIREC",  "F4DIRECX1",
    "ZQDFIBX1", "ZQCOINX2", "ZQTRINX7", "GRUPROD",  "GRUPRODX", "ZQAJPROD", "ZQAJPRX1", "ZQPREPRV",
    "ZQPREPRX", "ZQCNTCAL", "ZQCNTCAX", "ZQPDCPX2", "ZQTRAPTV", "ZQTRAPX1", "ZQTRAPX2", "ZQTRAABF",
    "ZQTRAABX",
};

std::vector<Var> variabpubl_vars() {
  const Value normal = S("W/N,N/W,N");
  return {
      // company and period
      {"G_LISTAAPL", S("CON,COB,PAG,BAN,GES,INV,DIR")}, {"G_SISTEMA", E()},
      {"G_EMPRESA", blanks(30)}, {"G_FECHA", S(xb::day_to_text(xb::today()))}, {"G_NUMEMP", N(0)},
      {"G_APL", S("CON")}, {"G_TIPINV", {}}, {"LA_APLICA", E()}, {"ESCOGIO_EMPRESA", F()},
      {"INICIA", F()}, {"DUPLICA", F()}, {"ESCAPO", F()}, {"TEMP", E()}, {"G_PRIOR", E()},
      {"G_CAMINO", E()}, {"G_FECHAINI", {}}, {"G_PERIODO", S("**")}, {"G_ULTPER", {}},
      {"G_ULTINV", {}}, {"G_ULTBAN", {}}, {"G_ULTGES", {}},
      // keys stuffed into the keyboard buffer
      {"IZQUIERDA", chr(19)}, {"DERECHA", chr(4)}, {"ARRIBA", chr(5)}, {"ABAJO", chr(24)},
      {"SALIDA", chr(13)}, {"ESCAPE", chr(27)}, {"PGUP", chr(18)}, {"PGDN", chr(3)},
      // messages
      {"MEN1", S("Seleccione su opción")}, {"MEN2", S("Pulse <Esc> para salir")},
      {"MEN3", S("Abriendo archivos ...")}, {"MEN4", S("¿ Desea reindexar   archivos ?")},
      {"MEN5", S("PRECAUCION: Se borrarán los movimientos del siguiente período")},
      {"MEN6", S("¿ Desea ejecutar el proceso de cierre de período ?")},
      {"MEN7", S("Cierre de período en proceso. Por favor espere ...")},
      {"MEN8", S("¿ Desea terminar con la actualización ?")},
      {"MEN9", S("¿ Desea integrar los movimientos ?")},
      {"MEN10", S("Código inválido. Debe ser una cuenta de detalle.")},
      {"MEN11", S("Actualización en proceso ...")}, {"MEN12", S("No puede incluir en períodos ya cerrados.")},
      {"MEN13", S("Registro ya existe.")}, {"MEN14", S("Pulse <F4> para consultar o <Esc> para salir")},
      // report state
      {"SAL_CRI", S(".T." + std::string(247, ' '))}, {"SUBTIT1", F()}, {"SUBTIT2", F()},
      {"MAXIMO", F()}, {"INICIO", F()}, {"FINAL", F()}, {"CRITERIO", F()}, {"CONDICION", F()},
      {"SAL_DSK", F()}, {"SAL_ARC", F()}, {"USAR_ARC", F()}, {"IMPRE", {}}, {"DISCO", {}},
      {"SALIR", {}}, {"TOTALD", {}}, {"TOTALF", {}}, {"FILTRONUEV", {}}, {"MAXLIN", {}},
      {"POR_IMAGEN", {}}, {"LARGO", {}}, {"I_CAMPO", {}}, {"CONFORME", {}}, {"SEGUIR", {}},
      {"MENUH", N(1)}, {"CONTLIN", {}}, {"COL1", {}}, {"COL2", {}},
      {"TITCUENTA", S("Actualizar cuentas")}, {"R1", S("-")}, {"R2", S("-")}, {"H_COD", N(1)},
      {"RF7", T()}, {"YA_HELP", F()},
      // tables with fixed names
      {"ZQBALCON", S("ZQBALCON.DBF")}, {"ZQGANCON", S("ZQGANCON.DBF")}, {"ZQPERCON", S("ZQPERCON.DBF")},
      // document kinds
      {"FACTURA", {}}, {"FACTPTV", {}}, {"PEDVTA", {}}, {"PEDCOMP", {}}, {"REMIS", {}},
      {"COMPRA", {}}, {"COTIZ", {}}, {"TRANSINV", {}}, {"LPTOVTA", F()}, {"ACTUCONT", T()},
      // colours of the text screens; FRAME is the double-line box in code page 850
      {"G_COLSIS", S("N/W")}, {"G_NORMAL", normal}, {"G_INVERSO", S("N/W,N/W,N")},
      {"G_HIGHL", S("W+/N")}, {"G_CAJA", normal}, {"G_MENSAJE", S("N/W")}, {"G_CARSAL", S("W")},
      {"G_CARBOX", S("W+")}, {"G_CARPAN", S("N ")}, {"G_COLFRE", {}}, {"G_COLFON", {}},
      {"G_CARFON", {}}, {"FRAME", S("\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA")}, {"CLIPBOARD", E()},
      {"XFNUMCOM", E()},
      // printer set-up of this terminal, before its port file is read
      {"P_FAC", {}}, {"P_LIS", N(0)}, {"P_LET", {}}, {"P_CHR", {}}, {"COMPRIME", {}},
      {"EXPANDE", {}}, {"CONTROL1", {}}, {"CONTROL2", {}}, {"CONTROL3", {}}, {"CONTROL4", {}},
      {"P_LISPV", N(1)}, {"P_LISCM", N(5)}, {"P_LISDS", N(6)},
  };
}

// The folder of this terminal's printer files, as a prefix of file names:
// its folder inside the company (or, before a company is chosen, inside the
// program folder) when that holds the printer table, else the program
// folder ("").
std::string printer_folder() {
  std::string terminal = xb::get_var("G_CAMINO").s() + xb::get_var("USER").s();
  if (!terminal.empty() && xb::find_file(terminal + "ZQINS.ORG")) return terminal;
  return {};
}

// Printer codes set from pairs of 4-byte codes in one field each.
struct CodePair {
  const char* field;
  const char* first;
  const char* second;
};
const CodePair kCodePairs[] = {{"IMPRESOR", "COMPRIME", "EXPANDE"},
                               {"IMPREFAC", "CONTROL1", "CONTROL2"},
                               {"IMPRELET", "CONTROL3", "CONTROL4"}};

void read_printer_codes(const std::string& file) {
  dbf::WorkAreas& w = dbf::workareas();
  dbf::AreaSelect keep(w, w.selected());
  dbf::WorkArea* area = runner::open_shared(file, "ZQINS", "VARIABPUBL");
  if (!area) return;
  runner::AreaCloser close(area->number());
  area->go_top();
  auto field = [&](const char* name) -> std::optional<std::string> {
    int i = area->field_index(name);
    if (i < 0) return std::nullopt;
    return area->eof() ? std::string() : area->get(i).s();
  };
  if (auto r = field("RAYA1")) xb::declare_public("R1", S(*r), true);
  if (auto r = field("RAYA2")) xb::declare_public("R2", S(*r), true);
  for (const CodePair& p : kCodePairs) {
    if (auto codes = field(p.field)) {
      xb::declare_public(p.first, S(codes->substr(0, 4)), true);
      xb::declare_public(p.second, S(codes->size() > 4 ? codes->substr(4, 4) : std::string()), true);
    }
  }
}

// Printer control codes from the first record of the printer table in
// `folder`: the rule characters R1 and R2 and the 4-byte codes. A missing
// field (or a missing table) gives 4 blanks; the rules then stay "-".
void printer_codes(const std::string& folder) {
  for (const CodePair& p : kCodePairs) {
    xb::declare_public(p.first, blanks(4), true);
    xb::declare_public(p.second, blanks(4), true);
  }
  auto file = xb::find_file(folder + "ZQINS.ORG");
  if (!file) return;
  try {
    read_printer_codes(*file);
  } catch (const dbf::DbfError& e) {
    dbf::throw_runtime_error(e, xb::EG_CORRUPTION, "VARIABPUBL");
  }
}

void printer_setup() {
  std::string folder = printer_folder();
  if (auto file = xb::find_file(folder + "PUERTO.MEM")) {
    // Over the defaults just declared; only the port settings it may hold.
    common::restore_expected_mem(*file, common::printer_port_vars());
  } else {
    for (const char* name : {"P_FAC", "P_LET"}) xb::declare_public(name, N(1), true);
    common::set_printer_port_defaults();
  }
  printer_codes(folder);
}


}  // namespace

void set_program_defaults(bool publics_made) {
  xb::Settings& s = xb::settings();
  s.exclusive = false;
  s.bell = false;
  s.deleted = true;
  s.century = true;
  s.date_format = "dd-mm-yyyy";
  s.escape = publics_made;
  if (publics_made) s.epoch = 1980;
  auto set = [](int n, bool on) { xb::change_set(n, Value::logical(on)); };
  set(xb::_SET_PRINTER, false);
  set(xb::_SET_CONSOLE, false);
  set(xb::_SET_SCOREBOARD, publics_made);
  set(xb::_SET_WRAP, true);
  // The up and down arrows may leave an edit.
  set(xb::_SET_EXIT, true);
  set(xb::_SET_INSERT, false);
  // The break key does nothing.
  set(xb::_SET_CANCEL, false);
}

void PUBLICWIN() {
  declare(publicwin_vars());
  common::reset_terminal_params(true);
  // The script cache list belongs to the entry procedure (a private there).
  xb::set_var("_FORM", Value::array({S("EXT")}));
  OBJPUBLICO();
}

void OBJPUBLICO() {
  for (const auto& c : containers()) {
    auto box = runner::create_public_container(c.var);
    for (const auto& m : c.members) box->add(m.name, m.start);
  }
  declare(objpublico_vars());
}

void VARIABPUBL() {
  set_program_defaults(true);
  declare(variabpubl_vars());
  xb::declare_public("G_NOMBRE", S("SISTEMA ADMINISTRATIVO " + xb::upper_text(xb::get_var("G_SISTEMA").s())), true);
  for (const char* name : kTablePaths) xb::declare_public(name);
  // A lock file that another terminal still holds open stays.
  xb::ferase_file("Usuarios.dbf");
  xb::ferase_file("Usuarx1.cdx");
  // The company catalogue stays open, shared, for the company picker.
  if (xb::find_file("ZQCTL.ORG")) {
    dbf::WorkAreas& w = dbf::workareas();
    dbf::AreaSelect keep(w, w.selected());
    if (w.find_alias("CONTROL") == 0) runner::open_shared("ZQCTL.ORG", "CONTROL", "VARIABPUBL");
  }
  printer_setup();
}

void INICIPARAM() {
  common::reset_terminal_params(false);
}

}  // namespace shell
