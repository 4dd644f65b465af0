// What the report tests share: a scratch copy of the program folder made
// the current folder, the publics of an entered sample company, small
// tables opened as the report's current table, and the report variables
// of a plain report over them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/company_folder.h"
#include "dbf/table.h"
#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "kit/keyboard.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_files.h"

namespace reporttest {

using xb::Value;

inline void pub(const char* name, Value v) { xb::declare_public(name, std::move(v), true); }

// A chart of accounts as MAESTRO: APLICA "C", CODIGO, NOMBRE, in the order
// APLICA+CODIGO.
inline dbf::WorkArea& open_chart(const std::vector<std::string>& codes) {
  dbf::Table::create("PRUEBA/CHART.DBF", {{"APLICA", 'C', 1}, {"CODIGO", 'C', 10}, {"NOMBRE", 'C', 20}, {"MARCA", 'L', 1}});
  dbf::OpenOptions opt;
  opt.new_area = true;
  dbf::WorkArea& wa = dbf::workareas().open("PRUEBA/CHART.DBF", "MAESTRO", opt);
  for (const std::string& c : codes) {
    EXPECT_TRUE(wa.append_blank());
    wa.put(wa.field_index("APLICA"), Value::str("C"));
    wa.put(wa.field_index("CODIGO"), Value::str(c));
    wa.put(wa.field_index("NOMBRE"), Value::str("CUENTA " + c));
  }
  wa.commit();
  wa.order_create("PRUEBA/CHART.CDX", "CHART1", "APLICA+CODIGO", "", false);
  wa.set_order(1);
  wa.go_top();
  dbf::workareas().select(wa.number());
  return wa;
}

// The variables of a plain report: its parts are ZQH/ZQD/ZQP/ZQF + "TST",
// the accounting option 1 (no range asked), the spool "PRUEBA\spool.txt"
// written by an output script that asks nothing.
inline void plain_report(const std::string& outputs = "") {
  for (const char* n : {"SI_TOTALD", "SI_TOTALF", "USAR_ARC", "LPTOVTA", "LCANCSELE", "SALIR", "RGO_FECHA",
                        "POR_IMAGEN", "NO_SALIR", "DISCO", "IMPRE", "ZQ_RANGO"})
    pub(n, Value::logical(false));
  for (const char* n : {"SUBTIT1", "SUBTIT2", "SUBTITULO", "SUBTIT3", "CRITERIO", "INICIO", "FINAL", "MAXIMO",
                        "SAL_DSK", "B_TXT", "SAL_ARC", "I_CAMPO", "ENCABEZADO", "CONFORME", "SEGUIR",
                        "CCLVNEWEDVS", "FILTRONUEV", "PREFIJO", "M_APLICA", "G_EMPRESA", "G_ULTPER"})
    pub(n, Value::str(""));
  for (const char* n : {"PAG", "CONTLIN", "MAXLIN", "TAB1", "TAB2", "NORDEDITVSDIR", "CLAVPASS", "P_LIS", "N_MENU"})
    pub(n, Value::integer(0));
  pub("TITULO", Value::str("LISTADO DE CUENTAS"));
  pub("CONDICION", Value::str(".T."));
  pub("XTEMP", Value::str("TST"));
  pub("ANCHO", Value::integer(80));
  pub("BLANCOS", Value::integer(10));
  pub("OBJETOS", Value::str("cuentas"));
  pub("G_APL", Value::str("CON"));
  pub("OPCION", Value::integer(1));
  pub("SAL_CRI", Value::str(".T." + std::string(247, ' ')));
  pub("SAL_", Value::str(outputs));
  pub("MARIZQ", Value());
  pub("_FIN", Value());
  xb::write_whole_file("PRUEBA/ZQINFOR",
                       "SAL_ := \"" + outputs + "\"\r\nDISCO := .T.\r\nIMPRE := .T.\r\n"
                       "SAL_DSK := \"PRUEBA\\spool.txt\"\r\nB_TXT := SAL_DSK\r\nLCANCSELE := .F.\r\n");
}

// The spool file's lines (CR LF between them; a form feed stays at the
// start of the line after it).
inline std::string spool_text() {
  std::string bytes;
  xb::read_whole_file("PRUEBA/spool.txt", bytes);
  return bytes;
}

// The files handed to the viewer, seen by the one stand-in of PRINTLEAME
// that every test of this program shares (the first registration wins).
inline std::vector<std::string>& shown_files() {
  static std::vector<std::string> files;
  return files;
}

inline void register_viewer_stand_in() {
  static bool done = false;
  if (done) return;
  done = true;
  xb::register_function("PRINTLEAME", [](xb::Args& a) {
    shown_files().push_back(xb::arg(a, 0).s());
    return Value();
  });
}

class ReportTest : public companytest::CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    register_viewer_stand_in();
    shown_files().clear();
    xb::declare_public("USER", Value::str(""), true);
    kit::clear_keys();
  }
  void TearDown() override {
    kit::clear_keys();
    CompanyTest::TearDown();
  }
};

}  // namespace reporttest
