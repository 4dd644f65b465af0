// Truncated and corrupt DBF and FPT files give a clear DbfError, never a
// crash or garbage.
#include <fstream>

#include "dbf/table.h"
#include "dbf_test_util.h"
#include "xbase/error.h"
#include "xbase/functions.h"

namespace {

using xb::Value;

using dbftest::slurp;
using dbftest::spit;

// Each test starts from a good table of five records with a memo file, whose bytes it keeps. Each
// case damages a copy of those bytes and reads it back as bad.dbf and bad.fpt.
class CorruptFiles : public dbftest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    dbf::Table::create(dir.file("ok.dbf"), {{"NOMBRE", 'C', 10, 0, 0}, {"VALOR", 'N', 8, 2, 0}, {"NOTA", 'M', 10, 0, 0}});
    dbf::OpenOptions opt;
    dbf::WorkArea& a = dbf::workareas().open(dir.file("ok.dbf"), "", opt);
    for (int i = 1; i <= 5; ++i) {
      EXPECT_TRUE(a.append_blank());
      a.put(0, Value::str("N" + std::to_string(i)));
      a.put(1, Value::num(i, 8, 2));
      a.put(2, Value::memo("memo " + std::to_string(i)));
    }
    // Closing first makes the appends reach the files before their bytes are read.
    dbf::workareas().close_all();
    dbf_ = slurp(dir.file("ok.dbf"));
    fpt_ = slurp(dir.file("ok.fpt"));
  }
  // Opens the damaged pair and reads everything; returns the error text, or
  // "" when all of it read.
  std::string read_all(const std::string& dbf_bytes, const std::string& fpt_bytes) {
    // Both files are written on every call, so a case that damages one file still pairs it with an
    // intact copy of the other.
    spit(dir.file("bad.dbf"), dbf_bytes);
    spit(dir.file("bad.fpt"), fpt_bytes);
    try {
      dbf::OpenOptions opt;
      opt.read_only = true;
      dbf::WorkArea& a = dbf::workareas().open(dir.file("bad.dbf"), "", opt);
      // Every field of every record is read, so memo contents are reached as well as the fixed
      // fields.
      for (a.go_top(); !a.eof(); a.skip(1))
        for (size_t f = 0; f < a.fields().size(); ++f) a.get(static_cast<int>(f));
      dbf::workareas().close_all();
      return {};
    } catch (const dbf::DbfError& e) {
      dbf::workareas().close_all();
      return e.what();
    }
  }
  std::string dbf_, fpt_;
};

TEST_F(CorruptFiles, DamagedTablesAreRefusedWithAReason) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  };
  // Header length, little-endian: byte 8 is the low byte and byte 9 the high one. For example,
  // 0x81 and 0x00 give 129.
  const uint16_t hl = static_cast<uint16_t>(static_cast<unsigned char>(dbf_[8]) | (static_cast<unsigned char>(dbf_[9]) << 8));
  // A record is 1 flag byte + 10 + 8 + 10 = 29 bytes, so hl + 30 keeps the first record and one
  // byte of the second. The first field descriptor starts at 32, and its width byte sits 16 bytes
  // into it.
  std::vector<Case> cases = {
      {"empty file", [](std::string& s) { s.clear(); }},
      {"cut inside the prefix", [](std::string& s) { s.resize(20); }},
      {"cut inside the descriptors", [](std::string& s) { s.resize(50); }},
      {"cut inside the records", [hl](std::string& s) { s.resize(hl + 30); }},
      {"unknown version", [](std::string& s) { s[0] = '\x77'; }},
      {"header length past the end", [](std::string& s) { s[8] = '\xFF'; s[9] = '\x7F'; }},
      {"record count past the end", [](std::string& s) { s[6] = '\x10'; }},
      {"record length shorter than the fields", [](std::string& s) { s[10] = '\x05'; s[11] = 0; }},
      {"field of width zero", [](std::string& s) { s[32 + 16] = 0; }},
      {"no terminator", [hl](std::string& s) { s[hl - 1] = 'X'; }},
  };
  for (auto& c : cases) {
    std::string d = dbf_;
    c.damage(d);
    // A case passes only when reading yields a non-empty error text.
    EXPECT_NE(read_all(d, fpt_), "") << c.what;
  }
}

TEST_F(CorruptFiles, DamagedMemoFilesAreRefusedWithAReason) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  };
  // In the FPT layout the header takes 512 bytes. Byte 512 + 4 is the high byte of the length word
  // of the first block after it.
  std::vector<Case> cases = {
      {"memo file cut to nothing", [](std::string& s) { s.clear(); }},
      {"memo file cut after the header", [](std::string& s) { s.resize(512 + 20); }},
      {"memo length past the end", [](std::string& s) { s[512 + 4] = '\x7F'; }},
  };
  for (auto& c : cases) {
    std::string f = fpt_;
    c.damage(f);
    EXPECT_NE(read_all(dbf_, f), "") << c.what;
  }
  // A record pointing far past the memo file.
  std::string d = dbf_;
  const uint16_t hl = static_cast<uint16_t>(static_cast<unsigned char>(d[8]) | (static_cast<unsigned char>(d[9]) << 8));
  // Record 1's memo field starts at hl + 1 + 10 + 8, past the flag, NOMBRE and VALOR. It is given
  // a 10-wide block number far beyond the memo file.
  d.replace(hl + 1 + 10 + 8, 10, "  99999999");
  EXPECT_NE(read_all(d, fpt_), "");
  // The undamaged pair must read clean, so the failures above come from the damage alone.
  EXPECT_EQ(read_all(dbf_, fpt_), "");
}

TEST_F(CorruptFiles, EngineErrorsReachScriptsAsRuntimeErrors) {
  std::string d = dbf_;
  const uint16_t hl = static_cast<uint16_t>(static_cast<unsigned char>(d[8]) | (static_cast<unsigned char>(d[9]) << 8));
  d.replace(hl + 1 + 10 + 8, 10, "  99999999");
  spit(dir.file("bad.dbf"), d);
  spit(dir.file("bad.fpt"), fpt_);
  xb::call_function("DBUSEAREA", {Value::logical(true), Value(), Value::str(dir.file("bad.dbf"))});
  try {
    // Field 3 is NOTA, the memo; reading it reaches the bad block number.
    xb::call_function("FIELDGET", {Value::num(3)});
    FAIL();
  } catch (const xb::XbError& e) {
    // The engine's DbfError has to arrive as a script error with the corruption code and a
    // description that names the memos.
    EXPECT_EQ(e.error()->gen_code, xb::EG_CORRUPTION);
    EXPECT_NE(e.error()->description.find("memos"), std::string::npos);
  }
}

}  // namespace
