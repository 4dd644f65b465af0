// Waiting boxes, the maintenance box and the file copier.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "kit/scripted_user.h"
#include "told_failures.h"
#include "ui/boxes.h"
#include "ui/copy_files.h"
#include "ui/main_window.h"
#include "ui/progress.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

TEST(Boxes, MimensajPositionIsScaledOnWideScreens) {
  EXPECT_EQ(ui::mimensaj_position(100, 200, 1024), std::make_pair(326, 168));
  EXPECT_EQ(ui::mimensaj_position(100, 200, 1280), std::make_pair(326, 168));
  EXPECT_EQ(ui::mimensaj_position(100, 200, 800), std::make_pair(200, 100));
}

// MIMENSAJ is reached through the function table here, as a script would reach it. It leaves its
// box in the public ODLGMSG1, and only the owner's CLOSE ends it.
TEST(Boxes, MessageBoxStaysUntilItsOwnerClosesIt) {
  // The scripted user answers nothing, yet its transcript still records every text the box showed,
  // which the last check reads.
  kit::ScriptedUser user;  // non-modal: only recorded
  xb::call_function("MIMENSAJ", {Value::str("Generando el balance de prueba...")});
  auto box = ui::box_of(xb::get_var("ODLGMSG1"));
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->is_open());
  // Item 2 of the box's dialog carries the message text passed to MIMENSAJ.
  EXPECT_EQ(box->dialog->item(2).text(), "Generando el balance de prueba...");
  xb::Args none;
  Value ignored;
  // The box is closed the way its owner would close it, by sending CLOSE to the object held in
  // ODLGMSG1. The empty argument list and the ignored result are only there to satisfy send's
  // signature.
  xb::get_var("ODLGMSG1").o()->send("CLOSE", none, ignored);
  EXPECT_FALSE(box->is_open());
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_NE(user.transcript().find("Generando el balance de prueba"), std::string::npos);
}

// Run alone (as CTest runs each test), the process must end cleanly with
// the box still open in its public.
TEST(Boxes, ABoxLeftOpenDoesNotOutliveTheWindowSystem) {
  // Called directly with a row and column, and never closed, so the box is still alive when the
  // test process shuts down.
  ui::MIMENSAJ("Nadie cierra esta caja", 10, 10);
  EXPECT_TRUE(ui::box_of(xb::get_var("ODLGMSG1"))->is_open());
}

TEST(Boxes, ProcessingBoxOpensOnceAndCloses) {
  // A second DLGMENGAU while the first is open hands back the same box instead of opening another
  // one.
  auto a = ui::DLGMENGAU();
  auto b = ui::DLGMENGAU();
  EXPECT_EQ(a, b);
  EXPECT_TRUE(ui::processing_box_open());
  // Item 1 of the processing box holds its fixed waiting text.
  EXPECT_EQ(a->dialog->item(1).text(), "Procesando. Por favor espere...");
  ui::close_processing_box();
  EXPECT_FALSE(ui::processing_box_open());
}

TEST(Boxes, MaintenanceBoxShowsTheStatusText) {
  // HACEDLGMET1 takes its message from the status text, so the status must be set before the box
  // opens.
  ui::set_status_text("Reindexando CUENTAS");
  ui::HACEDLGMET1();
  EXPECT_TRUE(ui::maintenance_box_open());
  EXPECT_EQ(ui::maintenance_box_message(), "Reindexando CUENTAS");
  // The message can be replaced while the box stays open. FINDLGMET1 is the call that closes it.
  ui::maintenance_box_set_message("Reindexando TERCEROS");
  EXPECT_EQ(ui::maintenance_box_message(), "Reindexando TERCEROS");
  ui::FINDLGMET1();
  EXPECT_FALSE(ui::maintenance_box_open());
}

// Each test gets an empty directory, named after the process id, that holds every source and
// target file.
class CopyFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    // The pid keeps test processes running side by side from sharing a directory.
    dir_ = fs::temp_directory_path() / ("zq_copy_" + std::to_string(::getpid()));
    // Removes anything an earlier run with the same pid left behind, so every test starts from an
    // empty folder.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // Fills the file with a repeating A to Z pattern, so a copy that drops, repeats or shifts a
  // block no longer compares equal.
  void write(const std::string& name, size_t bytes) {
    std::ofstream out(path(name), std::ios::binary);
    for (size_t i = 0; i < bytes; ++i) out.put(static_cast<char>('A' + i % 26));
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    // Reads the whole file as bytes; a file that does not exist reads as an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path dir_;
};

TEST_F(CopyFilesTest, CopiesEveryFileInBlocks) {
  write("a.dbf", 25000);
  write("b.fpt", 7);
  kit::ScriptedUser user;
  // The third argument is the block size. With 4096-byte blocks, the 25000-byte file goes in six
  // full blocks plus one of 424 (6 × 4096 = 24576), and the 7-byte file goes in a single short
  // block.
  EXPECT_TRUE(xb::call_function("COPYFILES", {Value::array({Value::str(path("a.dbf")), Value::str(path("b.fpt"))}),
                                              Value::array({Value::str(path("a.bak")), Value::str(path("b.bak"))}),
                                              Value::integer(4096)})
                  .l());
  EXPECT_EQ(read("a.bak"), read("a.dbf"));
  EXPECT_EQ(read("b.bak"), read("b.fpt"));
  EXPECT_TRUE(user.done()) << user.report();
  // The transcript reports the total over both files: 25000 + 7 = 25007.
  EXPECT_NE(user.transcript().find("Bytes copiados: 25007"), std::string::npos) << user.transcript();
}

// A target that cannot be written is a failure, told through the error
// handler (and so logged), not only on screen.
TEST_F(CopyFilesTest, ATargetThatCannotBeWrittenIsToldThroughTheHandler) {
  write("a.dbf", 100);
  ToldFailures told;
  kit::ScriptedUser user;
  // The target's folder does not exist, so creating the target fails. The C++ form is called here
  // with no block size.
  EXPECT_FALSE(ui::COPYFILES({path("a.dbf")}, {path("no-existe/a.bak")}));
  EXPECT_TRUE(user.done()) << user.report();
  // Exactly one failure goes to the handler, and its text names both the source and the target
  // path.
  ASSERT_EQ(told.texts.size(), 1u) << told.all();
  EXPECT_EQ(told.texts[0], "No se pudo copiar " + path("a.dbf") + " en " + path("no-existe/a.bak"));
}

TEST_F(CopyFilesTest, AMissingSourceCopiesNothing) {
  write("a.dbf", 100);
  kit::ScriptedUser user;
  // The missing source is reported in a MSGSTOP box that the user must accept.
  user.on("MSGSTOP").see("Archivo no encontrado: " + path("falta.dbf")).press("Aceptar");
  EXPECT_FALSE(ui::COPYFILES({path("a.dbf"), path("falta.dbf")}, {path("a.bak"), path("falta.bak")}));
  // a.dbf comes first and does exist, yet no a.bak appears: every source is checked before any
  // file is copied.
  EXPECT_FALSE(fs::exists(path("a.bak")));
  EXPECT_TRUE(user.done()) << user.report();
}

}  // namespace
