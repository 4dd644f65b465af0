/*
 * Checks how variable files are read, written, encoded and decoded, and how the save and restore
 * routines move the runtime's variables through them. The fixture file and puerto_vars() describe
 * the same seven variables in the same order. Reads are compared against that list field by field,
 * and writes are compared with the file byte for byte. SetUp starts a fresh runtime, and TearDown
 * releases every public so declarations do not leak between tests. The restore tests open
 * PrivateFrame scopes to show which variables outlive the calling routine.
 */
#include "fixtures.h"
#include "xbase/mem_file.h"

#include <gtest/gtest.h>

#include "xbase/dates.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/runtime.h"
#include "xbase/sys_test_dir.h"

namespace {

using xb::Value;
using xbtest::slurp;
using xbtest::TempDir;

// Only the tests that open this file call ZQ_SKIP_WITHOUT_FIXTURES first; the encoding, damage,
// save and missing-file tests run without it.
const std::string kPuerto = std::string(ZQ_FIXTURES) + "/xbase-files/puerto.mem";

// The fixture's variables, in the fixture's order.
std::vector<xb::MemVar> puerto_vars() {
  // Order, widths and decimals must match the fixture exactly: the read test compares by index,
  // and the write test expects this list to reproduce the file's bytes.
  return {
      {"P_NOMBRE", Value::str("Impresora principal")},
      {"P_MONTO", Value::num(1234567.891, 14, 3)},
      {"P_LIS", Value::num(0, 10, 0)},
      {"P_FECHA", Value::date(xb::ymd_to_day(2024, 12, 31))},
      {"P_FAC", Value::num(1, 10, 0)},
      {"P_CHR", Value::str("|")},
      {"P_ACTIVO", Value::logical(true)},
  };
}

class MemFile : public ::testing::Test {
 protected:
  void SetUp() override { xb::init_runtime(); }
  void TearDown() override { xb::release_all_publics(); }
  // Each test gets its own folder, and t / "name" builds a path inside it.
  TempDir t;
};

TEST_F(MemFile, ReadsTheFixtureExactly) {
  ZQ_SKIP_WITHOUT_FIXTURES();
  auto vars = xb::read_mem_file(kPuerto);
  auto want = puerto_vars();
  ASSERT_EQ(vars.size(), want.size());
  // Every accessor is compared whatever the type, so a numeric value must also agree on s(), d()
  // and l() with what the expected value gives.
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(vars[i].name, want[i].name);
    EXPECT_EQ(vars[i].value.type(), want[i].value.type());
    EXPECT_EQ(vars[i].value.s(), want[i].value.s());
    EXPECT_EQ(vars[i].value.n(), want[i].value.n());
    EXPECT_EQ(vars[i].value.d(), want[i].value.d());
    EXPECT_EQ(vars[i].value.l(), want[i].value.l());
    if (want[i].value.is_num()) {
      EXPECT_EQ(vars[i].value.width(), want[i].value.width());
      EXPECT_EQ(vars[i].value.dec(), want[i].value.dec());
    }
  }
}

TEST_F(MemFile, WritesTheFixtureByteForByte) {
  ZQ_SKIP_WITHOUT_FIXTURES();
  std::string p = t / "puerto.mem";
  // Here the name already carries ".mem", which is kept as given.
  xb::write_mem_file(p, puerto_vars());
  EXPECT_EQ(slurp(p), slurp(kPuerto));
  // And what it writes from what it read.
  xb::write_mem_file(t / "copia", xb::read_mem_file(kPuerto));
  // "copia" was written without an extension and is read back as copia.MEM, so the writer adds the
  // MEM extension.
  EXPECT_EQ(slurp(t / "copia.MEM"), slurp(kPuerto));
}

TEST_F(MemFile, EncodesEdgeValues) {
  std::vector<xb::MemVar> vars{
      {"nombrelargodemas", Value::str(std::string("a\0b", 3))},
      {"VACIO", Value::str("")},
      {"BLANCO", Value::date(0)},
      {"NEG", Value::num(-2.5, -1, 2)},
      {"FALSO", Value::logical(false)},
      {"ARR", Value::array(std::vector<Value>{Value::integer(1)})},  // not saved
      {"NADA", Value()},                                             // not saved
  };
  // After the round trip the 16-letter name comes back as its first ten letters in upper case,
  // "NOMBRELARG". The embedded NUL survives, and the array and NIL entries are dropped, which
  // leaves 5 of the 7. The width of -1 given for NEG comes back as 13.
  auto back = xb::decode_mem(xb::encode_mem(vars));
  ASSERT_EQ(back.size(), 5u);
  EXPECT_EQ(back[0].name, "NOMBRELARG");
  EXPECT_EQ(back[0].value.s(), std::string("a\0b", 3));
  EXPECT_EQ(back[1].value.s(), "");
  EXPECT_TRUE(back[2].value.is_date());
  EXPECT_EQ(back[2].value.d(), 0);
  EXPECT_EQ(back[3].value.n(), -2.5);
  EXPECT_EQ(back[3].value.width(), 13);
  EXPECT_EQ(back[3].value.dec(), 2);
  EXPECT_FALSE(back[4].value.l());
  EXPECT_TRUE(back[4].value.is_logical());
}

TEST_F(MemFile, DamagedFilesAreErrors) {
  std::string good = xb::encode_mem(puerto_vars());
  // Cutting the file at 20 or 40 bytes, or feeding 32 'X' bytes, must throw XbError rather than
  // return a partial list.
  for (std::string bad : {good.substr(0, 20), good.substr(0, 40), std::string(32, 'X')}) {
    EXPECT_THROW(xb::decode_mem(bad), xb::XbError);
  }
  // A 70000-byte string is refused when encoding, not when the file is later read.
  EXPECT_THROW(xb::encode_mem({{"X", Value::str(std::string(70000, 'x'))}}), xb::XbError);
}

TEST_F(MemFile, SaveAllLikeAndExcept) {
  xb::PrivateFrame frame("PRUEBA");
  xb::declare_private("P_LIS", Value::integer(2));
  xb::declare_private("P_CHR", Value::str("|"));
  xb::declare_private("P_NOMBRELARGO", Value::str("no entra: 13 letras"));
  xb::declare_public("IVA_A", Value::num(19, 5, 2));
  xb::declare_private("OTRA", Value::array(std::vector<Value>{}));  // never saved

  xb::call_function("__MVSAVE", {Value::str(t / "puerto"), Value::str("P_???"), Value::logical(true)});
  auto like = xb::read_mem_file(t / "PUERTO.MEM");
  ASSERT_EQ(like.size(), 2u);
  EXPECT_EQ(like[0].name, "P_CHR");
  EXPECT_EQ(like[1].name, "P_LIS");

  // With the last argument false the mask selects what to leave out. Everything not matching P_*
  // is saved except the array, which leaves only the public IVA_A, with its width of 5 kept.
  xb::save_memvars(t / "resto.mem", "P_*", false);
  auto except = xb::read_mem_file(t / "resto.mem");
  ASSERT_EQ(except.size(), 1u);
  EXPECT_EQ(except[0].name, "IVA_A");
  EXPECT_EQ(except[0].value.n(), 19);
  EXPECT_EQ(except[0].value.width(), 5);
}

// A routine called by name that restores a file for itself.
Value restore_then_read(bool additive) {
  // The restore runs inside a routine called by name, so the names it creates belong to that
  // routine and are still readable when P_NOMBRE is read just below.
  xb::call_function("__MVRESTORE", {Value::str(kPuerto), Value::logical(additive)});
  return xb::get_var("P_NOMBRE");
}

TEST_F(MemFile, RestoreAdditiveFillsVisibleVariablesAndAddsPrivates) {
  ZQ_SKIP_WITHOUT_FIXTURES();
  xb::declare_public("P_LIS", Value::integer(1));
  xb::register_function("PRUEBA_RESTAURA", [](xb::Args&) { return restore_then_read(true); });
  {
    xb::PrivateFrame caller("LLAMADOR");
    xb::declare_private("P_CHR", Value::str("#"));
    EXPECT_EQ(xb::call_function("PRUEBA_RESTAURA").s(), "Impresora principal");
    // The public and the caller's private were assigned in place.
    EXPECT_EQ(xb::get_var("P_CHR").s(), "|");
    EXPECT_TRUE(xb::public_exists("P_LIS"));
    // New names were privates of PRUEBA_RESTAURA, gone with it.
    EXPECT_FALSE(xb::var_exists("P_NOMBRE"));
  }
  // The public itself was assigned 0, not shadowed, because it keeps that value after the caller's
  // frame ends. The caller's P_CHR ends with its frame.
  EXPECT_EQ(xb::get_var("P_LIS").n(), 0);
  EXPECT_FALSE(xb::var_exists("P_CHR"));
}

TEST_F(MemFile, RestoreReplacingReleasesOnlyTheCallersPrivates) {
  ZQ_SKIP_WITHOUT_FIXTURES();
  xb::declare_public("P_LIS", Value::integer(1));
  xb::declare_public("G_EMPRESA", Value::str("01"));
  {
    xb::PrivateFrame caller("LLAMADOR");
    xb::declare_private("MIA", Value::integer(7));
    // In replacing mode the caller's privates, such as MIA, are released first, while publics are
    // left alone. Restored names then become privates that hide publics of the same name.
    xb::call_function("__MVRESTORE", {Value::str(kPuerto), Value::logical(false)});
    EXPECT_FALSE(xb::var_exists("MIA"));
    EXPECT_EQ(xb::get_var("G_EMPRESA").s(), "01");  // publics survive
    EXPECT_EQ(xb::get_var("P_LIS").n(), 0);         // hidden by the restored private
    EXPECT_EQ(xb::get_var("P_FECHA").d(), xb::ymd_to_day(2024, 12, 31));
    EXPECT_TRUE(xb::get_var("P_ACTIVO").l());
  }
  // Once the frame closes, the restored privates go, and the public P_LIS shows its own value
  // again.
  EXPECT_EQ(xb::get_var("P_LIS").n(), 1);
  EXPECT_FALSE(xb::var_exists("P_FECHA"));
}

TEST_F(MemFile, MissingFileGoesToTheErrorHandler) {
  xb::PrivateFrame caller("LLAMADOR");
  xb::declare_private("MIA", Value::integer(7));
  int asked = 0;
  // The handler sees EG_OPEN with OS code 2. The first call answers Retry, so the open is tried
  // again; the second answers Default, which ends the restore without an exception, and so asked
  // ends at 2.
  auto old = xb::set_error_handler([&](xb::Error& e) {
    ++asked;
    EXPECT_EQ(e.gen_code, xb::EG_OPEN);
    EXPECT_EQ(e.os_code, 2);
    return asked < 2 ? xb::ErrorAction::Retry : xb::ErrorAction::Default;
  });
  xb::restore_memvars(t / "noexiste", false);
  xb::set_error_handler(old);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(xb::get_var("MIA").n(), 7);  // nothing released on a failed restore
}

}  // namespace
