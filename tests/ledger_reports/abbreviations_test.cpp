// The abbreviations editor: it takes the dictionary alone before it packs
// it, refuses a key another row has, and changes nothing while another
// terminal holds the dictionary open.
#include "accounting/abbreviations.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "dbf/table.h"
#include "dbf/workareas.h"
#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "kit/data_grid.h"
#include "kit/scripted_user.h"
#include "ledger_books.h"
#include "ui/data_grid_object.h"
#include "xbase/memvars.h"
#include "xbase/std_files.h"
#include "told_failures.h"

namespace {

using ledgerreports::LedgerBooks;

constexpr const char* kDictionary = "ZQWOR09.ORG";

// Another terminal: a process that holds the dictionary open, shared, as
// every terminal at work does, until it is let go.
class OtherTerminal {
 public:
  OtherTerminal() {
    int up[2], down[2];
    EXPECT_EQ(::pipe(up), 0);
    EXPECT_EQ(::pipe(down), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(up[0]);
      ::close(down[1]);
      char c = 'n';
      std::unique_ptr<dbf::Table> t;
      try {
        t = dbf::Table::open(kDictionary, true, false);
        c = 'y';
      } catch (...) {
      }
      if (::write(up[1], &c, 1) != 1) ::_exit(2);
      if (::read(down[0], &c, 1) < 0) ::_exit(3);
      ::_exit(0);
    }
    ::close(up[1]);
    ::close(down[0]);
    release_ = down[1];
    char c = 0;
    EXPECT_EQ(::read(up[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    ::close(up[0]);
  }
  ~OtherTerminal() {
    ::close(release_);
    int st = 0;
    ::waitpid(pid_, &st, 0);
  }

 private:
  pid_t pid_ = 0;
  int release_ = -1;
};

// Runs `fn` over the dictionary opened alone in a new area, closed after.
template <class Fn>
auto with_dictionary(Fn fn) {
  dbf::WorkAreas& w = dbf::workareas();
  const int before = w.selected();
  dbf::OpenOptions o;
  o.new_area = true;
  o.shared = false;
  dbf::WorkArea& d = w.open(kDictionary, "VISTO", o);
  auto result = fn(d);
  w.close(d.number());
  w.select(before);
  return result;
}

uint32_t rows_in_dictionary() {
  return with_dictionary([](dbf::WorkArea& d) { return d.record_count(); });
}

class Abbreviations : public LedgerBooks {};

TEST_F(Abbreviations, WhileAnotherTerminalHoldsTheDictionaryNothingChanges) {
  dbf::workareas().close_all();
  std::string before, cdx_before;
  ASSERT_TRUE(xb::read_whole_file(kDictionary, before));
  ASSERT_TRUE(xb::read_whole_file("ZQWO09X1.CDX", cdx_before));
  {
    OtherTerminal other;
    ToldFailures told;
    accounting::ZQINI45();
    // Told through the error handler, so it is also logged.
    ASSERT_EQ(told.texts.size(), 1u) << told.all();
    EXPECT_NE(told.texts[0].find("Otra terminal lo tiene abierto"), std::string::npos) << told.all();
  }
  std::string after, cdx_after;
  ASSERT_TRUE(xb::read_whole_file(kDictionary, after));
  ASSERT_TRUE(xb::read_whole_file("ZQWO09X1.CDX", cdx_after));
  EXPECT_EQ(after, before);
  EXPECT_EQ(cdx_after, cdx_before);
  // The core tables are open again, the dictionary with them.
  EXPECT_NE(dbf::workareas().find_alias("DICDAT"), 0);
}

TEST_F(Abbreviations, TheEditorPacksTheDictionaryAndRefusesAKeyAnotherRowHas) {
  dbf::workareas().close_all();
  const uint32_t rows = rows_in_dictionary();
  // A row deleted earlier goes with the pack.
  with_dictionary([rows](dbf::WorkArea& d) {
    d.go_to(rows);
    d.delete_record();
    d.commit();
    return true;
  });
  kit::ScriptedUser user;
  user.on("ZQEDCTRA3")
      .see("Abreviaturas")
      .see("Detalle Abreviatura")
      .check_layout()
      .grid_top(101)
      .call([](kit::WindowView&) {
        kit::DataGrid grid = ui::data_grid_of(xb::get_var("OBRWEDCTR3"));
        std::string error;
        EXPECT_FALSE(grid.edit_cell(0, "NT", error));
        EXPECT_FALSE(grid.edit_cell(0, "", error));
        EXPECT_TRUE(grid.edit_cell(0, "fx", error)) << error;
      })
      .press("&Terminar");
  user.on_title("Atención.....").see("Registro ya existe.").press("&Aceptar");
  user.on_title("Atención.....").see("no puede quedar vacía").press("&Aceptar");
  accounting::ZQINI45();
  EXPECT_TRUE(user.done()) << user.report();
  dbf::workareas().close_all();
  EXPECT_EQ(rows_in_dictionary(), rows - 1);
  // The grid's first row, in key order, took the new key upper-cased.
  const std::string keys = with_dictionary([](dbf::WorkArea& d) {
    std::string all;
    for (d.go_top(); !d.eof(); d.skip(1)) all += d.get(d.field_index("KEY")).s().substr(0, 2) + " ";
    return all;
  });
  EXPECT_NE(keys.find("FX "), std::string::npos) << keys;
  EXPECT_EQ(keys.find("AJ "), std::string::npos) << keys;
  EXPECT_NE(keys.find("NT "), std::string::npos) << keys;
}

}  // namespace
