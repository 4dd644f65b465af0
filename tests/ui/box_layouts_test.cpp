// The waiting and progress boxes laid out by their templates in the program
// folder the build writes: each is rendered for review (ui_png/) and its
// controls must lie inside it without covering one another.
#include <gtest/gtest.h>

#include <filesystem>

#include "kit/app.h"
#include "kit/dialog.h"
#include "kit/frame.h"
#include "kit/layout_check.h"
#include "kit/scripted_user.h"
#include "kit/timer.h"
#include "ui/boxes.h"
#include "ui/main_window.h"
#include "ui/objects.h"
#include "ui/progress.h"
#include "ui_test_support.h"
#include "xbase/memvars.h"

namespace {

class BoxLayouts : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = (std::filesystem::path(ZQ_BINARY_DIR) / "program").string();
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(folder_) / "MSGMETER.dlg"));
    kit::set_program_folder(folder_);
  }
  void TearDown() override { kit::set_program_folder({}); }
  std::string folder_;
};

// Controls inside the box, none over another (a group frame holds the
// others and is left out).
void expect_tidy(kit::Dialog& d, const std::vector<int>& ids, const std::string& name) {
  const kit::Rect box = d.geometry();
  std::vector<kit::Rect> seen;
  for (int id : ids) {
    const kit::Rect r = d.item(id).geometry();
    EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= box.w && r.y + r.h <= box.h)
        << name << " control " << id << " lies outside the box";
    for (const kit::Rect& o : seen)
      EXPECT_FALSE(r.x < o.x + o.w && o.x < r.x + r.w && r.y < o.y + o.h && o.y < r.y + r.h)
          << name << " control " << id << " covers another";
    seen.push_back(r);
  }
  for (const std::string& fault : kit::layout_faults(d)) ADD_FAILURE() << name << ": " << fault;
}

TEST_F(BoxLayouts, WaitingBoxesFollowTheirTemplates) {
  struct Case {
    const char* name;
    std::shared_ptr<ui::Box> (*open)(const std::string&);
    std::vector<int> ids;
  } cases[] = {
      {"mensaje", [](const std::string& t) { return ui::MIMENSAJ(t); }, {2, 3, 4}},
      {"mensaje2", [](const std::string& t) { return ui::MIMENSAJ2(t); }, {2, 3, 4}},
      {"procesando", [](const std::string&) { return ui::DLGMENGAU(); }, {1, 2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    auto box = c.open("Generando el balance de comprobación del período. Por favor espere...");
    ASSERT_TRUE(box && box->dialog) << c.name;
    EXPECT_TRUE(box->dialog->save_png(uitest::png_path(std::string("plantilla_") + c.name + ".png")));
    expect_tidy(*box->dialog, c.ids, c.name);
    box->close();
  }
  ui::close_processing_box();
  auto gau = ui::DLGMENGAU();
  EXPECT_EQ(gau->dialog->geometry().w, 295);
  EXPECT_EQ(gau->dialog->item(2).geometry().y, 28);  // the template's row, not the fallback's
  ui::close_processing_box();
}

// Templates of dialogs whose code adds little to them, on their own:
// controls inside their window, none over another, texts that fit,
// accelerators unique. (Grids are left out: their code sizes the columns.)
// The copier's box, which closes itself as soon as its copy ends, is looked
// at here.
TEST_F(BoxLayouts, TemplatesAreTidyOnTheirOwn) {
  for (const char* name : {"ACERCADE", "AGREGAFRM", "BROWSAUX1", "BUSCA1", "CALEND2", "CGETFILE", "COPY_FILES",
                           "CRITERIOS", "EDITA1", "EDITA1MEMO", "GETMEMO", "MEMOEDIT", "MENUTO", "MSGLIST",
                           "PANGIRO", "RECMODIFY", "TMIMENU", "ZQINI51", "ZQINI54"}) {
    kit::Dialog d(name, "");
    EXPECT_GT(d.geometry().w, 0) << name << " has no template";
    for (const std::string& fault : kit::layout_faults(d)) ADD_FAILURE() << name << ": " << fault;
  }
  kit::Dialog copier("COPY_FILES", "");
  EXPECT_TRUE(copier.save_png(uitest::png_path("plantilla_copy_files.png")));
}

TEST_F(BoxLayouts, ProgressBoxesFollowTheirTemplates) {
  ui::MSGMETER([&](ui::ProgressBox& box) {
    box.meter->Set(6);
    box.text.set_text("Actualizando saldos de cuentas: 110505 Caja general de la oficina principal");
    box.dialog.save_png(uitest::png_path("plantilla_msgmeter.png"));
    EXPECT_EQ(box.dialog.geometry().w, 420);
    EXPECT_EQ(box.meter->state().width, 380);  // the bar fills the meter the template shows
    expect_tidy(box.dialog, {2, 3}, "MSGMETER");
    return xb::Value();
  });

  auto meter = ui::MSGMETER3();
  auto shared = ui::box_of(xb::get_var("ODLGEXT"));
  ASSERT_TRUE(shared && shared->dialog);
  meter->Set(4);
  EXPECT_TRUE(shared->dialog->save_png(uitest::png_path("plantilla_msgmeter3.png")));
  EXPECT_EQ(shared->dialog->geometry().w, 355);
  expect_tidy(*shared->dialog, {2, 3}, "MSGMETER3");
  ui::FINMETER3();

  ui::set_status_text("Reindexando ZQDAACON.05 (saldos de contabilidad de mayo)");
  const std::string picture = uitest::png_path("plantilla_mantenimiento.png");
  std::filesystem::remove(picture);
  kit::ScriptedUser user;
  user.on("HACEDLGMET1").see("Reindexando ZQDAACON.05").check_layout().png(picture);
  ui::HACEDLGMET1();
  // The user acts once the box is idle: until the picture is written, or
  // the box closed on a failed step.
  kit::wait_until([&] { return std::filesystem::exists(picture) || !ui::maintenance_box_open(); });
  ui::FINDLGMET1();
  EXPECT_TRUE(user.done()) << user.report();
}

}  // namespace

namespace {

// The boxes that follow the main window stand above its bottom edge: the
// processing box at its left, the shared progress and maintenance boxes
// centred on it.
TEST_F(BoxLayouts, BoxesStandAboveTheMainWindowsBottom) {
  uitest::in_main_window([&] {
    const kit::Rect main = kit::main_frame()->geometry();
    auto gau = ui::DLGMENGAU();
    const kit::Rect g = gau->dialog->geometry();
    // Boxes are placed by their outer frame, geometry() gives their client
    // area: the window system's border lies between.
    constexpr int kBorder = 4;
    EXPECT_NEAR(g.x, main.x + 15, kBorder);
    EXPECT_NEAR(g.y, main.y + main.h - 106, kBorder);
    ui::close_processing_box();

    ui::MSGMETER3();
    auto shared = ui::box_of(xb::get_var("ODLGEXT"));
    ASSERT_TRUE(shared && shared->dialog);
    const kit::Rect m = shared->dialog->geometry();
    EXPECT_NEAR(m.y, main.y + main.h - 134, kBorder);
    EXPECT_NEAR(m.x + m.w / 2, main.x + main.w / 2, kBorder);
    ui::FINMETER3();
  });
}

}  // namespace
