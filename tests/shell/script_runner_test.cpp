// EJECUTAR: where a script comes from, its cache, its lines, its output and
// its guard, with a recording error handler in place of the dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dbf/engine.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "runner/script_runner.h"
#include "runner/tpublic.h"
#include "shell/support.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/runtime.h"
#include "xbase/std_set.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

// One error as the handler saw it, with the runner's state at that moment.
struct Seen {
  // A copy of the error, plus the runner's state at that moment: G_REP holds the script line being
  // run, line_number comes from OAPEJEC's NLINEJEC, and calls lists the stack as "NAME(line) "
  // from the innermost frame out.
  xb::Error error;
  std::string g_rep;
  Value line_number;
  std::string calls;
};

class ScriptRunner : public ::testing::Test {
 protected:
  void SetUp() override {
    xb::init_runtime();
    dbf::init_engine();
    runner::init_scripts();
    shell_test::capture_messages();
    // Answering Default lets the runner take its normal course, which goes on with the next script
    // line instead of opening a dialog.
    old_handler_ = xb::set_error_handler([this](xb::Error& e) {
      Seen s{e, xb::get_var("G_REP").s(), Value(), {}};
      // Before OAPEJEC exists, line_number stays NIL.
      if (auto c = runner::public_container("OAPEJEC")) s.line_number = c->get("NLINEJEC");
      for (int i = 0; i < xb::call_depth(); ++i) s.calls += xb::proc_name(i) + "(" + std::to_string(xb::proc_line(i)) + ") ";
      seen_.push_back(s);
      return xb::ErrorAction::Default;
    });
    // The frame's name appears in the recorded call stack below EJECUTAR, which the failing-line
    // test checks.
    frame_ = std::make_unique<xb::PrivateFrame>("PRUEBA_CALLER");
    // _FORM lists only "EXT", so no script's lines are cached unless a test adds its key.
    xb::declare_private("_FORM", Value::array({Value::str("EXT")}));
    for (const char* v : {"CORIGEN", "NA", "NB", "NSUM"}) xb::declare_private(v);
    // Lines a script writes are collected in out_ instead of going to a device. The previous sink
    // is put back in TearDown.
    old_sink_ = runner::set_script_sink([this](const std::string& l) { out_.push_back(l); });
  }
  void TearDown() override {
    runner::set_script_sink(old_sink_);
    dbf::workareas().close_all();
    frame_.reset();
    xb::set_error_handler(old_handler_);
    // These variables outlive the frame's privates, so they are released explicitly to keep a
    // cache or OAPEJEC from carrying into the next test.
    for (const char* v : {"VZQT", "VEXT", "OAPEJEC"}) xb::release_var(v);
  }

  // The script library: rows {name, text} packed one after another.
  void write_library(const std::vector<std::pair<std::string, std::string>>& rows) {
    // BEGIN is a byte offset into the .dbt text and LENGTH is the body's size. The leading text
    // makes the first offset 33 rather than 0, so an off-by-offset read would pick up wrong text.
    dbf::Table::create((folder_.path() / "ZQFuente.dbf").string(),
                       {{"NOMBRE", 'C', 12, 0, 0}, {"BEGIN", 'N', 10, 0, 0}, {"LENGTH", 'N', 10, 0, 0}});
    dbf::OpenOptions opt;
    opt.new_area = true;
    // The table is opened exclusively just for filling, then closed, so EJECUTAR has to open it by
    // itself.
    opt.shared = false;
    dbf::WorkArea& a = dbf::workareas().open("ZQFuente.dbf", "LIB", opt);
    std::string text = "garbage before the first script\r\n";
    for (const auto& [name, body] : rows) {
      EXPECT_TRUE(a.append_blank());
      a.put(0, Value::str(name));
      a.put(1, Value::num(static_cast<double>(text.size())));
      a.put(2, Value::num(static_cast<double>(body.size())));
      text += body;
    }
    dbf::workareas().close(a.number());
    folder_.write("ZQFuente.dbt", text);
  }

  shell_test::ProgramFolder folder_;
  std::unique_ptr<xb::PrivateFrame> frame_;
  xb::ErrorHandler old_handler_;
  runner::ScriptSink old_sink_;
  std::vector<Seen> seen_;
  std::vector<std::string> out_;
};

TEST_F(ScriptRunner, LooksInTheProgramFolderThenPruebaThenTheLibrary) {
  write_library({{"ZQTASK1", "cOrigen := 'biblioteca'"}, {"ZQINARC.ZQ", "cOrigen := 'biblioteca ZQ'"},
                 {"SOLOLIB", "cOrigen := 'solo biblioteca'"}});
  folder_.write("ZQinarc.ZQ", "cOrigen := 'programa'");
  folder_.write("PRUEBA/ZQINARC.ZQ", "cOrigen := 'prueba ZQ'");
  folder_.write("PRUEBA/ZQTASK1", "cOrigen := 'prueba'");
  struct Case {
    std::string name;
    Value text;
    std::string want;
  } cases[] = {
      {"ZQinarc.ZQ", Value(), "programa"},      // ".ZQ": the program folder only
      {" zqtask1 ", Value(), "prueba"},         // other names: PRUEBA first
      {"SoloLib", Value(), "solo biblioteca"},  // then the library by its key
      {"SoloLib", Value::str("cOrigen := 'texto dado'"), "texto dado"},  // the text replaces the row
      {"NoExiste", Value(), ""},                // nothing runs, no error
      {"", Value::str("cOrigen := 'sin nombre'"), "sin nombre"},
  };
  for (const auto& c : cases) {
    xb::set_var("CORIGEN", Value::str(""));
    runner::EJECUTAR(c.name, c.text);
    EXPECT_EQ(xb::get_var("CORIGEN").s(), c.want) << c.name;
  }
  // The index on the library is created the first time the library is searched.
  EXPECT_TRUE(fs::exists(folder_.path() / "ZQFUENTE.CDX"));  // built on first use
  // With the PRUEBA copy gone, the same name now falls through to the library row.
  fs::remove(folder_.path() / "PRUEBA" / "ZQTASK1");
  runner::EJECUTAR("ZQtask1");
  EXPECT_EQ(xb::get_var("CORIGEN").s(), "biblioteca");
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(dbf::workareas().used_areas().size(), 0u);  // the library is closed again
}

TEST_F(ScriptRunner, KeepsTheLinesOfListedKeysUntilTheCacheIsCleared) {
  // All three results fit one pattern: the first three characters in upper case, followed by the
  // character after a dot, if there is one.
  EXPECT_EQ(runner::script_cache_key("ZQtask1"), "ZQT");
  EXPECT_EQ(runner::script_cache_key("ZQINICI.ZQ"), "ZQIZ");
  EXPECT_EQ(runner::script_cache_key("ZQtask3.1"), "ZQT1");
  // The key is listed in lower case yet still enables caching for ZQT.
  xb::set_var("_FORM", Value::array({Value::str("EXT"), Value::str("zqt")}));
  folder_.write("PRUEBA/ZQTASK1", "nA := 1\r\n// comentario\r\nnB := 1");
  runner::EJECUTAR("ZQtask1");
  const Value cached = xb::get_var("VZQT");
  ASSERT_TRUE(cached.is_array());
  // The cache lives in a variable named V plus the key, and holds the lines after comment lines
  // are dropped.
  EXPECT_TRUE(shell_test::same_value(cached, Value::array({Value::str("nA := 1"), Value::str("nB := 1")})));
  folder_.write("PRUEBA/ZQTASK1", "nA := 2");
  runner::EJECUTAR("ZQtask1");
  EXPECT_EQ(xb::get_var("NA").n(), 1);  // the kept lines ran, not the file
  // Setting the cache to NIL is what forces the file to be read again.
  xb::set_var("VZQT", Value());
  runner::EJECUTAR("ZQtask1");
  EXPECT_EQ(xb::get_var("NA").n(), 2);
  // A key that _FORM does not list is read afresh every time.
  folder_.write("PRUEBA/OTRO", "nA := 3");
  runner::EJECUTAR("OTRO");
  EXPECT_FALSE(xb::var_exists("VOTR"));
}

TEST_F(ScriptRunner, SplitsOnCrLfOnly) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"a := 1\r\nb := 2", {"a := 1", "b := 2"}},
      {"a := 1\nb := 2", {"a := 1\nb := 2"}},  // LF alone does not end a line
      {"a\r\n\r\n   \r\n  // nota\r\nb\r\n", {"a", "b"}},
      {"", {}},
  };
  // Blank lines, lines of spaces and comment lines are dropped. A trailing CRLF adds no empty
  // line, and empty text gives no lines.
  for (const auto& c : cases) EXPECT_EQ(runner::split_script_lines(c.text), c.lines) << c.text;
}

TEST_F(ScriptRunner, WritesTextLinesAndValuesOnlyWhileOutputIsOn) {
  folder_.write("PRUEBA/SALIDA", "[Título de la factura]\r\n\"abc\"\r\n.T.\r\nNIL\r\n{'x','y'}\r\n[nA := 5]\r\nnB := 7");
  // change_set returns the previous value, which is restored at the end.
  const Value console = xb::change_set(xb::_SET_CONSOLE, Value::logical(true));
  runner::EJECUTAR("SALIDA");
  // A bracketed line is written with its brackets. A string value is written without quotes, and
  // an array writes each element. .T. and NIL write nothing.
  EXPECT_EQ(out_, (std::vector<std::string>{"[Título de la factura]", "abc", "x", "y"}));
  EXPECT_TRUE(xb::get_var("NA").is_nil());  // a "[" line with ":=" is skipped
  EXPECT_EQ(xb::get_var("NB").n(), 7);
  out_.clear();
  xb::change_set(xb::_SET_CONSOLE, Value::logical(false));
  runner::EJECUTAR("SALIDA");
  EXPECT_TRUE(out_.empty());
  // The printer switch alone is enough to produce output, even with the console off.
  xb::change_set(xb::_SET_PRINTER, Value::logical(true));
  runner::EJECUTAR("SALIDA");
  EXPECT_EQ(out_.size(), 4u);
  xb::change_set(xb::_SET_PRINTER, Value::logical(false));
  xb::change_set(xb::_SET_CONSOLE, console);
}

// What a script prints goes into the streams: here a printer file and an
// additive alternate file at once, with the console off.
TEST_F(ScriptRunner, PrintedLinesGoToThePrinterAndAlternateFiles) {
  folder_.write("PRUEBA/LISTA", "[Cuentas]\r\n\"1.1\"\r\n.F.\r\n{'a','b'}");
  folder_.write("ALT.TXT", "antes");
  const Value console = xb::change_set(xb::_SET_CONSOLE, Value::logical(false));
  xb::change_set(xb::_SET_PRINTFILE, Value::str("LISTA.PRN"));
  xb::change_set(xb::_SET_ALTFILE, Value::str("ALT.TXT"), Value::logical(true));
  xb::change_set(xb::_SET_PRINTER, Value::logical(true));
  xb::change_set(xb::_SET_ALTERNATE, Value::logical(true));
  runner::EJECUTAR("LISTA");
  xb::change_set(xb::_SET_PRINTER, Value::logical(false));
  xb::change_set(xb::_SET_ALTERNATE, Value::logical(false));
  xb::change_set(xb::_SET_PRINTFILE, Value::str(""));
  xb::change_set(xb::_SET_ALTFILE, Value::str(""));
  xb::change_set(xb::_SET_CONSOLE, console);
  auto read = [&](const char* name) {
    std::ifstream in(folder_.path() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // The printer file starts with a CRLF and separates lines with CRLF, with none after the last
  // line. Because the alternate file was opened additive, the output follows its earlier contents,
  // and .F. writes nothing to either file.
  EXPECT_EQ(read("LISTA.PRN"), "\r\n[Cuentas]\r\n1.1\r\na\r\nb");
  EXPECT_EQ(read("ALT.TXT"), "antes\r\n[Cuentas]\r\n1.1\r\na\r\nb");
}

TEST_F(ScriptRunner, ExitEndsTheRunAfterItsLine) {
  // The line that sets _Exit still finishes, and the line after it never runs.
  folder_.write("PRUEBA/FIN", "nA := 1\r\n_Exit := .T.\r\nnA := 2");
  runner::EJECUTAR("FIN");
  EXPECT_EQ(xb::get_var("NA").n(), 1);
  EXPECT_FALSE(xb::var_exists("_EXIT"));  // the run's privates are gone
  EXPECT_FALSE(xb::var_exists("G_REP"));
}

// A line passes by reference the script's own variables and the caller's
// privates, and evaluates its operands left to right.
TEST_F(ScriptRunner, LinesPassVariablesByReferenceAndEvaluateLeftToRight) {
  // Trace: nLocal becomes 10 and nA becomes 2. aLista[1] refers to nLocal, so nB = 10 + 10 = 20.
  // Then nA becomes 20 and then 21, so nSum = 20 + 21 = 41.
  folder_.write("PRUEBA/REFS",
                "nLocal := 1\r\n"
                "EVAL({|v| v := v * 10}, @nLocal)\r\n"
                "EVAL({|v| v := v + 1}, @nA)\r\n"
                "aLista := {}\r\n"
                "AADD(aLista, @nLocal)\r\n"
                "nB := nLocal + aLista[1]\r\n"
                "nSum := (nA := nA * 10) + (nA := nA + 1)");
  xb::set_var("NA", Value::integer(1));
  runner::EJECUTAR("REFS");
  // The description is read only when the expectation fails, which means seen_ is not empty.
  EXPECT_TRUE(seen_.empty()) << seen_[0].error.description;
  EXPECT_EQ(xb::get_var("NB").n(), 20);
  EXPECT_EQ(xb::get_var("NSUM").n(), 41);
  EXPECT_EQ(xb::get_var("NA").n(), 21);
  // The script's own variable does not survive the run.
  EXPECT_FALSE(xb::var_exists("NLOCAL"));
}

TEST_F(ScriptRunner, AFailingLineGoesToTheHandlerAndTheRunGoesOn) {
  // NOEXISTE raises a missing-function error that is handed to the recording handler. BREAK()
  // abandons only its own line.
  folder_.write("PRUEBA/FALLA", "nA := 1\r\nnA := NOEXISTE( nA )\r\nnB := 2\r\nBREAK()\r\nnSum := 3");
  runner::EJECUTAR("FALLA");
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].error.gen_code, xb::EG_NOFUNC);
  EXPECT_EQ(seen_[0].g_rep, "nA := NOEXISTE( nA )");
  EXPECT_EQ(seen_[0].line_number.n(), 2);
  EXPECT_NE(seen_[0].calls.find("EJECUTAR(2) PRUEBA_CALLER"), std::string::npos) << seen_[0].calls;
  EXPECT_EQ(xb::get_var("NB").n(), 2);
  EXPECT_EQ(xb::get_var("NSUM").n(), 3);  // a BREAK abandons only its line
  // NLINEJEC is restored after the run instead of keeping the last line's number.
  EXPECT_EQ(runner::public_container("OAPEJEC")->get("NLINEJEC").n(), 0);  // back to the outer value
}

TEST_F(ScriptRunner, ANameThatLeavesItsFolderRunsNothing) {
  folder_.write("sub/X.ZQ", "nA := 9");
  folder_.write("X.ZQ", "nA := 9");
  // Subfolder, parent, drive-relative and bare ".." names are all refused before anything runs,
  // and the handler sees exactly one error for each.
  for (const char* name : {"sub\\X.ZQ", "..\\X.ZQ", "../X.ZQ", "C:X.ZQ", "PRUEBA\\..\\X", ".."}) {
    seen_.clear();
    runner::EJECUTAR(name);
    EXPECT_TRUE(xb::get_var("NA").is_nil()) << name;
    ASSERT_EQ(seen_.size(), 1u) << name;
    EXPECT_NE(seen_[0].error.description.find("Nombre de script no permitido"), std::string::npos) << name;
  }
}

TEST_F(ScriptRunner, RunsClosuresOverEveryRecordAndReselectsTheCallersArea) {
  dbf::Table::create((folder_.path() / "CIFRAS.dbf").string(), {{"VALOR", 'N', 5, 0, 0}});
  dbf::OpenOptions opt;
  opt.new_area = true;
  dbf::WorkArea& a = dbf::workareas().open("CIFRAS.dbf", "CIFRAS", opt);
  for (int v : {2, 3, 5}) {
    EXPECT_TRUE(a.append_blank());
    a.put(0, Value::num(v));
    // Each appended record is committed and unlocked before the next append.
    a.commit();
    a.unlock_all();
  }
  // The record pointer is left at the end, so a run that visits every record must start from the
  // top itself.
  a.go_bottom();
  xb::set_var("NSUM", Value::array(std::vector<Value>{}));
  // A line holding ":=" is run for its effect only, so the closure adds.
  folder_.write("PRUEBA/SUMA", "{|| AADD( nSum, VALOR ) }\r\nDBSELECTAREA(7)");
  runner::EJECUTAR("SUMA");
  EXPECT_TRUE(shell_test::same_value(xb::get_var("NSUM"), Value::array({Value::num(2), Value::num(3), Value::num(5)})));
  // The script selected area 7, and the caller's area is selected again once the run ends.
  EXPECT_EQ(dbf::workareas().selected(), a.number());
}

}  // namespace
