// The third parties' normalisation screen over a small shared directory:
// edits written in place (a legal person's name structure forced, a
// natural person left with "0000" told), "&Validar DV" over every record,
// a record another terminal holds never overwritten, the close box doing
// nothing; the guide beside it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards/guide_popup.h"
#include "cards/normalisation_dialog.h"
#include "dbf/dbf_test_util.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "kit/dialog.h"
#include "kit/scripted_user.h"
#include "program_layers.h"
#include "runner/net.h"
#include "xbase/functions.h"
#include "xbase/std_strings.h"

namespace {

using xb::Value;

// The edit rule taken alone: a legal person's type (matched also as "j " in lower case with a
// trailing space) always gets "0000" whatever was chosen. A natural person choosing "0000" keeps
// it but is flagged wrong. A blank type keeps "0000" unflagged.
TEST(NameStructureEdit, ALegalPersonIsForcedANaturalOneWithoutStructureTold) {
  struct Case {
    const char* type;
    const char* chosen;
    const char* written;
    bool wrong;
  };
  const Case cases[] = {
      {"J", "1111", "0000", false}, {"j ", "1010", "0000", false}, {"N", "0000", "0000", true},
      {"N", "1011", "1011", false}, {" ", "0000", "0000", false},
  };
  for (const Case& c : cases) {
    const cards::StructureEdit e = cards::structure_after_edit(c.type, c.chosen);
    EXPECT_EQ(e.structure, c.written) << c.type << c.chosen;
    EXPECT_EQ(e.wrong, c.wrong) << c.type << c.chosen;
  }
}

// Column numbers of the grid, from 1.
constexpr int kStructure = 4;
constexpr int kNumber = 5;

// Before each test, a two-record shared directory is built in a fresh temporary folder and opened
// as DIRECTMP with the record pointer on the first record. TearDown closes every area so that no
// handle outlives the test's folder.
class NormalisationScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::start_helper_layers();
    dbf::workareas().close_all();
    xb::call_function("WAITRED", {Value::integer(0)});
    file = dir.file("zqdir.dbf");
    dbf::Table::create(file, {{"CLAVE", 'C', 5, 0, 0},
                              {"NOMBRE", 'C', 40, 0, 0},
                              {"DIREC1", 'C', 40, 0, 0},
                              {"DIREC3", 'C', 25, 0, 0},
                              {"DIREC4", 'C', 15, 0, 0},
                              {"TP_P", 'C', 1, 0, 0},
                              {"ESTR_NOMB", 'C', 4, 0, 0},
                              {"TP_N", 'C', 2, 0, 0},
                              {"C_DPTO", 'C', 2, 0, 0},
                              {"C_MNCP", 'C', 3, 0, 0},
                              {"PAIS", 'C', 3, 0, 0}});
    dbf::OpenOptions opt;
    opt.new_area = true;
    opt.shared = true;
    dbf::WorkArea& a = dbf::workareas().open(file, "DIRECTMP", opt);
    // Only the six listed fields are filled; the address, department, municipality and country
    // fields stay blank. Record 1 is a legal person with a wrong structure and a dotted NIT,
    // record 2 a natural person with a dotted number.
    const char* rows[][6] = {{"00001", "ACME SAS", "900.123.456", "J", "1111", "31"},
                             {"00002", "PEREZ GOMEZ JUAN", "79.123.456", "N", "1111", "13"}};
    for (const auto& r : rows) {
      ASSERT_TRUE(a.append_blank());
      const char* fields[] = {"CLAVE", "NOMBRE", "DIREC4", "TP_P", "ESTR_NOMB", "TP_N"};
      for (int i = 0; i < 6; ++i) a.put(a.field_index(fields[i]), Value::str(r[i]));
      a.commit();
    }
    a.go_top();
  }
  void TearDown() override { dbf::workareas().close_all(); }

  // A field of a record as the file holds it, trimmed.
  std::string stored(uint32_t record, const char* field) {
    // A separate handle reads the record image from the file itself, so the checks see what the
    // screen wrote and not the open area's buffer.
    auto t = dbf::Table::open(file, true, true);
    std::string image;
    EXPECT_TRUE(t->read_record(record, image));
    const int n = t->header().field_index(field);
    return xb::alltrim_text(dbf::decode_field(t->fields()[static_cast<size_t>(n)], image.data(), nullptr).s());
  }

  dbftest::TempDir dir;
  std::string file;
};

// The close box is pressed first and must leave the screen open. The expected results show that
// the first structure edit lands on record 1 and the second on record 2. "Validar DV" is pressed
// twice, and the stored values below are the same after the second pass.
TEST_F(NormalisationScreen, EditsAreWrittenTheCloseBoxDoesNothingAndValidarDvCleansEveryRecord) {
  kit::ScriptedUser user;
  user.on("BRW_ZQDIR")
      .see("Normalización datos de Terceros")
      .close()
      .edit_cell(101, kStructure, "1111")
      .set(101, "PEREZ")
      .edit_cell(101, kStructure, "0000")
      .press("Validar DV")
      .press("Validar DV")
      .press("Salir");
  // Only the natural person's "0000" raises this notice; the user answers it with Enter.
  user.on("MSGINFO").see("Estructura errónea").keys("{Enter}");
  cards::BRW_ZQDIR();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(stored(1, "ESTR_NOMB"), "0000") << "a legal person's structure is forced";
  EXPECT_EQ(stored(1, "DIREC4"), "900123456-8");
  EXPECT_EQ(stored(2, "ESTR_NOMB"), "0000") << "written, and the user told it is wrong";
  EXPECT_EQ(stored(2, "DIREC4"), "79123456") << "a natural person's number is only cleaned";
}

// A second handle locks record 1 as another terminal would. The number edit then has to wait for
// that lock.
TEST_F(NormalisationScreen, ARecordAnotherTerminalHoldsIsToldAndKeepsItsData) {
  auto other = dbf::Table::open(file, true, false);
  ASSERT_TRUE(other->lock_record(1));
  kit::ScriptedUser user;
  // The lock wait is cancelled, then the user is told the record is in use. The file keeps
  // "900.123.456".
  user.on("BRW_ZQDIR").edit_cell(101, kNumber, "800197268").press("Salir");
  user.on("ALERT").see("No puede Obtener").press("Cancelar");
  user.on("MSGALERT").see("en uso en otra terminal").keys("{Enter}");
  cards::BRW_ZQDIR();
  EXPECT_TRUE(user.done()) << user.report();
  EXPECT_EQ(stored(1, "DIREC4"), "900.123.456");
  EXPECT_FALSE(runner::neter()) << "the cancelled wait was settled where the user was told";
  // The foreign lock is released only after the checks, so it covers the whole screen run.
  other->unlock_record(1);
}

// The popup's placement is checked against the button. With the button at (400, 10) the popup sits
// at owner x + 134, owner y + 37. The button's bitmap shows whether the guide is open.
TEST(Guide, OpensUnderItsButtonAndClosesByItsButtonOrByItself) {
  testsupport::start_helper_layers();
  kit::Dialog owner("DUENO", "Dueño");
  owner.default_size(600, 300);
  kit::Button button = owner.bitmap_button(3, "Arrow2", "    &Guía");
  button.place(400, 10, 110, 34);
  owner.set_position(100, 100);
  owner.show();
  cards::Guide guide(owner, button);
  EXPECT_EQ(button.bitmap(), "Arrow2");

  guide.toggle();
  ASSERT_TRUE(guide.is_open());
  EXPECT_EQ(button.bitmap(), "Arrow3");
  kit::Dialog* popup = kit::Dialog::active();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->resource(), "Guia");
  EXPECT_EQ(popup->geometry().x, owner.geometry().x + 400 - 266);
  EXPECT_EQ(popup->geometry().y, owner.geometry().y + 10 + 27);
  guide.toggle();
  EXPECT_FALSE(guide.is_open());
  EXPECT_EQ(button.bitmap(), "Arrow2");

  // Closed by itself (Esc): the arrow turns back too.
  guide.toggle();
  ASSERT_TRUE(guide.is_open());
  // Ending the popup directly stands for Esc. The guide must notice its own close and turn the
  // arrow back without another toggle.
  kit::Dialog::active()->end(0);
  EXPECT_FALSE(guide.is_open());
  EXPECT_EQ(button.bitmap(), "Arrow2");
  // The owner is ended last, after the guide has already closed.
  owner.end(0);
}

}  // namespace
