// Point-of-sale supervisors: the maintenance through the scripted user, the
// approval with its log, and the explicit setting that decides whether
// actions need a supervisor at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/company_table.h"
#include "data/data.h"
#include "dbf/workareas.h"
#include "kit/scripted_user.h"
#include "program_layers.h"
#include "runner/dbuse.h"
#include "runner/tpublic.h"
#include "shell/main_window_support.h"
#include "shell/pos_supervisors.h"
#include "shell/public_state.h"
#include "shell/rights.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

class PosSupervisors : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool layers = [] {
      testsupport::init_shared_helpers();
      data::init_data();
      shell::register_pos_supervisor_functions();
      return true;
    }();
    (void)layers;
    const auto program = std::filesystem::path(ZQ_BINARY_DIR) / "program";
    for (const char* dlg : {"Dlg_SupPOS.dlg", "DLG_DATOSSUP.dlg", "DLG_CLAVESUP.dlg", "zqSupPos.ini"})
      std::filesystem::copy_file(program / dlg, folder.path() / dlg);
    shell::OBJPUBLICO();
    xb::declare_public("G_CAMINO", Value::str(""), true);
    xb::declare_public("G_PRIOR", shell::rights_value({{"NOMBRE", "ANA"}, {"V42", "111"}}), true);
    xb::declare_public("XTIPO", Value::str("FP"), true);
    xb::declare_public("XNUMERO", Value::str("00000042"), true);
  }
  void TearDown() override { dbf::workareas().close_all(); }

  // Adds a supervisor through the maintenance.
  static void add(kit::ScriptedUser& user, const std::string& name, const std::string& code) {
    user.on("Dlg_SupPOS").press("&Nuevo").press("&Salir");
    user.on("DLG_DATOSSUP").set(11, name).set(13, code).press("&Grabar");
  }
  static std::string png(const std::string& name) {
    const auto dir = std::filesystem::path(ZQ_BINARY_DIR) / "terminal_png";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
  }
  std::string file_bytes(const std::string& name) const {
    std::ifstream in(folder.path() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  struct LogRow {
    std::string name, code, part;
    double qty, value;
  };
  std::vector<LogRow> log() const {
    std::vector<LogRow> rows;
    common::OpenedTable t("zqAprPos.dbf", "LogTest");
    if (!t.ok()) return rows;
    dbf::WorkArea& w = t.area();
    for (w.go_top(); !w.eof(); w.skip(1))
      rows.push_back({xb::alltrim_text(common::field_value(w, "NOMBRE").s()), common::field_value(w, "COD_ACC").s(),
                      xb::alltrim_text(common::field_value(w, "NO_PARTE").s()), common::field_value(w, "CANTIDAD").n(),
                      common::field_value(w, "VALOR_LOG").n()});
    return rows;
  }
  shell_test::MainWindowFolder folder;
};

TEST_F(PosSupervisors, AddModifyDeleteKeepsNoCodeInTheClear) {
  {
    kit::ScriptedUser user;
    user.on("Dlg_SupPOS").check_layout().png(png("supervisores.png")).press("&Nuevo").press("&Nuevo")
        .press("&Nuevo").press("&Salir");
    user.on("DLG_DATOSSUP").check_layout().png(png("datos_supervisor.png")).set(11, "luisa perez")
        .set(13, "clave77").press("&Grabar");
    // The same code again, typed with other blanks and case: refused.
    user.on("DLG_DATOSSUP").set(11, "OTRO").set(13, " CLAVE77 ").press("&Grabar").set(13, "").press("&Grabar")
        .press("&Cancelar");
    user.on_title("Atención.....").see("Código ya existe").press("&Aceptar");
    user.on_title("Atención.....").see("Código ya existe").press("&Aceptar");
    user.on("DLG_DATOSSUP").set(11, "ANDRES").set(13, "K9").press("&Grabar");
    shell::BROWSUPPOS();
    EXPECT_TRUE(user.done()) << user.report();
  }
  const std::string bytes = file_bytes("zqSupPos.dbf");
  EXPECT_NE(bytes.find("LUISA PEREZ"), std::string::npos);
  EXPECT_EQ(bytes.find("CLAVE77"), std::string::npos);
  EXPECT_EQ(bytes.find("clave77"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "zqSupPox.cdx"));
  EXPECT_TRUE(shell::supervisor_control_on()) << "adding a supervisor turns the control on";
  {
    // Rows by name: ANDRES first. Modify it, then delete LUISA PEREZ.
    kit::ScriptedUser user;
    user.on("Dlg_SupPOS").set(10, "1").press("&Modificar").set(10, "2").press("&Borrar").press("&Salir");
    user.on("DLG_DATOSSUP").see("ANDRES").set(11, "ANDRES GOMEZ").press("&Grabar");
    user.on_title("Atención....").see("¿ Seguro desea dar de baja al Usuario  LUISA PEREZ ?").press("  &Si  ");
    shell::BROWSUPPOS();
    EXPECT_TRUE(user.done()) << user.report();
  }
  const std::string after = file_bytes("zqSupPos.dbf");
  EXPECT_NE(after.find("ANDRES GOMEZ"), std::string::npos);
  EXPECT_EQ(after.find("LUISA PEREZ"), std::string::npos) << "deleted and packed";
  // The modified supervisor still approves with the old code.
  kit::ScriptedUser user;
  user.on("DLG_CLAVESUP").check_layout().png(png("clave_supervisor.png")).set(11, "k9").press("&Ingresar");
  user.on_title("Intervención de SUPERVISOR.....").see("ANDRES GOMEZ").press("&Aceptar");
  EXPECT_TRUE(shell::LGETPASSUPP("04"));
  EXPECT_TRUE(user.done()) << user.report();
}

TEST_F(PosSupervisors, ApprovalLogsTheActionAndNamesTheSupervisor) {
  {
    kit::ScriptedUser user;
    add(user, "MARTA", "M1");
    shell::BROWSUPPOS();
    ASSERT_TRUE(user.done()) << user.report();
  }
  xb::declare_public("XNO_PARTE", Value::str("ART-7"), true);
  xb::declare_public("XCANTIDAD", Value::num(-2));
  xb::set_var("XCANTIDAD", Value::num(-2));
  xb::declare_public("XPRECI_TOT", Value::num(-30.5), true);
  // The sale's work table, on the line being changed.
  auto row = [](const char* n, const char* t, int w, int d) {
    return Value::array({Value::str(n), Value::str(t), Value::integer(w), Value::integer(d)});
  };
  runner::DbUseArgs buffer;
  buffer.file = "buffer.dbf";
  buffer.alias = "BUFFER";
  buffer.structure = Value::array({row("NO_PARTE", "C", 15, 0), row("CANTIDAD", "N", 12, 2), row("PRECI_TOT", "N", 14, 2)});
  ASSERT_TRUE(runner::DBUSE(buffer));
  dbf::WorkArea& b = *dbf::workareas().current();
  ASSERT_TRUE(b.append_blank());
  common::put_field(b, "NO_PARTE", Value::str("ART-9"));
  common::put_field(b, "CANTIDAD", Value::num(3));
  common::put_field(b, "PRECI_TOT", Value::num(45));
  b.commit();
  const char* const codes[] = {"01", "02", "03", "04", "05", "06", "07", "08", "09"};
  for (const char* code : codes) {
    kit::ScriptedUser user;
    user.on("DLG_CLAVESUP").set(11, "m1").press("&Ingresar");
    user.on_title("Intervención de SUPERVISOR.....").see("Transacción autorizada y registrada a nombre de:")
        .press("&Aceptar");
    EXPECT_TRUE(xb::call_function("LGETPASSUPP", {Value::str(code)}).l()) << code;
    EXPECT_TRUE(user.done()) << code << user.report();
  }
  EXPECT_EQ(xb::alltrim_text(runner::public_container("OAPOS")->get("NombSup").s()), "MARTA");
  EXPECT_EQ(xb::alltrim_text(runner::public_container("OAPOS")->get("ClavSup").s()), "");
  const auto rows = log();
  // A return takes the line being typed; the line actions on the sale
  // ("02", "03", "09") its current row; the others no item at all.
  const struct {
    const char* code;
    const char* part;
    double qty, value;
  } want[] = {{"01", "ART-7", -2, -30.5}, {"02", "ART-9", 3, 45}, {"03", "ART-9", 3, 45},
              {"04", "", 0, 0},           {"05", "", 0, 0},        {"06", "", 0, 0},
              {"07", "", 0, 0},           {"08", "", 0, 0},        {"09", "ART-9", 3, 45}};
  ASSERT_EQ(rows.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(rows[i].code, want[i].code);
    EXPECT_EQ(rows[i].part, want[i].part) << want[i].code;
    EXPECT_EQ(rows[i].qty, want[i].qty) << want[i].code;
    EXPECT_EQ(rows[i].value, want[i].value) << want[i].code;
    EXPECT_EQ(rows[i].name, "MARTA");
  }
}

TEST_F(PosSupervisors, ThirdWrongCodeRefusesWithoutTheMessage) {
  {
    kit::ScriptedUser user;
    add(user, "MARTA", "M1");
    shell::BROWSUPPOS();
  }
  kit::ScriptedUser user;
  user.on("DLG_CLAVESUP").set(11, "x").press("&Ingresar").set(11, "y").press("&Ingresar").set(11, "m2")
      .press("&Ingresar");
  user.on_title("Atención").see("Password incorrecto !").press("&Aceptar");
  user.on_title("Atención").see("Password incorrecto !").press("&Aceptar");
  EXPECT_FALSE(shell::LGETPASSUPP("03"));
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_TRUE(log().empty());
}

TEST_F(PosSupervisors, TheSettingDecidesNotTheTable) {
  // As installed: off, every action goes on without asking or logging.
  EXPECT_FALSE(shell::supervisor_control_on());
  EXPECT_TRUE(shell::LGETPASSUPP("02"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "zqAprPos.dbf"));
  // On (or the setting lost) with no table: refused, with a reason.
  for (bool remove_setting : {false, true}) {
    if (remove_setting) std::filesystem::remove(folder.path() / "zqSupPos.ini");
    else shell::set_supervisor_control(true);
    EXPECT_TRUE(shell::supervisor_control_on());
    kit::ScriptedUser user;
    user.on_title("Atención").see("No hay supervisores").press("&Aceptar");
    EXPECT_FALSE(shell::LGETPASSUPP("05"));
    EXPECT_TRUE(user.done()) << user.report();
  }
  // An empty table refuses too.
  {
    kit::ScriptedUser user;
    user.on("Dlg_SupPOS").press("&Salir");
    shell::BROWSUPPOS();
    ASSERT_TRUE(std::filesystem::exists(folder.path() / "zqSupPos.dbf"));
    user.on_title("Atención").see("No hay supervisores").press("&Aceptar");
    EXPECT_FALSE(shell::LGETPASSUPP("05"));
    EXPECT_TRUE(user.done()) << user.report();
  }
  // The maintenance switches it off.
  kit::ScriptedUser user;
  user.on("Dlg_SupPOS").set(11, "N").press("&Salir");
  shell::BROWSUPPOS();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_FALSE(shell::supervisor_control_on());
}

// A table from before codes were hashed: the maintenance hashes each clear
// code when it opens the table, and the code still approves.
TEST_F(PosSupervisors, ClearCodesAreHashedWhenTheMaintenanceOpens) {
  {
    kit::ScriptedUser user;
    add(user, "MARTA", "M1");
    shell::BROWSUPPOS();
  }
  {
    common::OpenedTable t("zqSupPos.dbf", "SupTest");
    ASSERT_TRUE(t.ok());
    t.area().go_top();
    ASSERT_TRUE(xb::call_function("LOCKR").l());
    common::put_field(t.area(), "CLAVE", Value::str("viejo1"));
    t.area().commit();
  }
  ASSERT_NE(file_bytes("zqSupPos.dbf").find("viejo1"), std::string::npos);
  kit::ScriptedUser user;
  user.on("Dlg_SupPOS").press("&Salir");
  shell::BROWSUPPOS();
  EXPECT_EQ(file_bytes("zqSupPos.dbf").find("viejo1"), std::string::npos);
  EXPECT_EQ(file_bytes("zqSupPos.dbf").find("VIEJO1"), std::string::npos);
  user.on("DLG_CLAVESUP").set(11, "VIEJO1").press("&Ingresar");
  user.on_title("Intervención de SUPERVISOR.....").press("&Aceptar");
  EXPECT_TRUE(shell::LGETPASSUPP("06"));
  EXPECT_TRUE(user.done()) << user.report();
}

TEST_F(PosSupervisors, AUserWithoutTheRightCannotOpenTheMaintenance) {
  xb::declare_public("G_PRIOR", shell::rights_value({{"NOMBRE", "ANA"}, {"V42", "110"}}), true);
  kit::ScriptedUser user;
  user.on_title("Atención.....").see("no tiene autorización").press("&Aceptar");
  xb::call_function("BROWSUPPOS");
  EXPECT_TRUE(user.done()) << user.report();
}

}  // namespace
