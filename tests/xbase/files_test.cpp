/*
 * Tests the file, folder and environment functions that scripts call, each through
 * xb::call_function in a fresh temporary folder after init_runtime. A failing call is followed by
 * FERROR, which reports the status of the last call, so each check depends on the call just before
 * it. Holder stands for another open of a file holding the one-byte presence lock, which is how
 * the tests show that erase, rename, create, MEMOWRIT and exclusive opens refuse a file in use.
 * The final test drives the range-lock primitives directly, with a thread that lets go of a lock.
 */
#include "xbase/std_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "xbase/eval.h"
#include "xbase/file_lock.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/runtime.h"
#include "xbase/sys_test_dir.h"

namespace {

using xb::Value;
using xbtest::slurp;
using xbtest::TempDir;

// The arguments are this helper's own copy, so anything a routine fills in place (as FREAD does)
// is lost; the FREAD checks call xb::call_function directly for that reason.
Value call(const char* name, xb::Args args = {}) { return xb::call_function(name, args); }
Value str(const std::string& s) { return Value::str(s); }
Value num(double n) { return Value::num(n); }
int ferror() { return static_cast<int>(call("FERROR").n()); }

class Files : public ::testing::Test {
 protected:
  void SetUp() override { xb::init_runtime(); }
  TempDir t;
};

// Another open of the file, as the table engine makes one: a descriptor
// holding presence.
class Holder {
 public:
  // A failed open or lock only fails the test through EXPECT; the object is still built and its
  // destructor still closes fd_.
  Holder(const std::string& path, bool exclusive) : fd_(::open(path.c_str(), O_RDWR)) {
    EXPECT_GE(fd_, 0);
    EXPECT_TRUE(xb::try_lock_range(fd_, xb::kPresenceLockOffset, 1, exclusive));
  }
  ~Holder() { ::close(fd_); }
  int fd() const { return fd_; }
 private:
  int fd_;
};

TEST_F(Files, LowLevelReadWriteSeek) {
  std::string p = t / "Datos.txt";
  int h = static_cast<int>(call("FCREATE", {str(p)}).n());
  ASSERT_GE(h, 0);
  EXPECT_EQ(call("FWRITE", {num(h), str("Hola mundo")}).n(), 10);
  // The third argument limits the write to 2 of the 4 bytes, so the NUL and "a" follow "Hola
  // mundo" and the file is 12 bytes long.
  EXPECT_EQ(call("FWRITE", {num(h), str(std::string("\0abc", 4)), num(2)}).n(), 2);
  EXPECT_EQ(call("FSEEK", {num(h), num(0), num(xb::FS_END)}).n(), 12);
  EXPECT_TRUE(call("FCLOSE", {num(h)}).l());
  EXPECT_EQ(slurp(p), std::string("Hola mundo\0a", 12));

  // The file was created as "Datos.txt"; opening it as "DATOS.TXT" shows that names match whatever
  // their case.
  h = static_cast<int>(call("FOPEN", {str(t / "DATOS.TXT")}).n());
  ASSERT_GE(h, 0);
  EXPECT_EQ(call("FSEEK", {num(h), num(5)}).n(), 5);
  // FREAD fills the buffer argument in place and never reads past it.
  xb::Args args{num(h), str("......."), num(100)};
  EXPECT_EQ(xb::call_function("FREAD", args).n(), 7);
  EXPECT_EQ(args[1].s(), std::string("mundo\0a", 7));
  // From a script line the buffer is a variable passed by reference.
  xb::declare_public("T_HANDLE", num(h), true);
  xb::declare_public("T_BUFFER", str("......."), true);
  EXPECT_EQ(call("FSEEK", {num(h), num(5)}).n(), 5);
  EXPECT_EQ(xb::eval("FREAD(T_HANDLE, @T_BUFFER, 100)").n(), 7);
  EXPECT_EQ(xb::get_var("T_BUFFER").s(), std::string("mundo\0a", 7));
  // Releasing the publics keeps them from reaching later tests that share the runtime.
  xb::release_var("T_HANDLE");
  xb::release_var("T_BUFFER");
  // After the 7-byte read the position is 12, so moving back 7 relative to it lands on 5.
  EXPECT_EQ(call("FSEEK", {num(h), num(-7), num(xb::FS_RELATIVE)}).n(), 5);
  EXPECT_EQ(call("FREADSTR", {num(h), num(100)}).s(), "mundo");  // stops at the NUL
  // This call returns "a", so the previous one left the position past the NUL rather than on it.
  EXPECT_EQ(call("FREADSTR", {num(h), num(100)}).s(), "a");
  // FOPEN without a mode opened the file for reading, so the write does nothing and FERROR becomes
  // 5.
  EXPECT_EQ(call("FWRITE", {num(h), str("x")}).n(), 0);  // opened for reading
  EXPECT_EQ(ferror(), 5);
  EXPECT_TRUE(call("FCLOSE", {num(h)}).l());
  // Closing an already closed handle fails with FERROR 6.
  EXPECT_FALSE(call("FCLOSE", {num(h)}).l());
  EXPECT_EQ(ferror(), 6);
}

TEST_F(Files, HandlesNotOpenedHereAreRefused) {
  std::string p = t.put_file("tabla.dbf", "datos");
  // A descriptor opened with ::open and not by FOPEN is refused by every routine with FERROR 6 and
  // is left open.
  int foreign = ::open(p.c_str(), O_RDONLY);
  ASSERT_GE(foreign, 0);
  EXPECT_EQ(call("FREADSTR", {num(foreign), num(5)}).s(), "");
  EXPECT_EQ(ferror(), 6);
  EXPECT_FALSE(call("FCLOSE", {num(foreign)}).l());
  EXPECT_EQ(call("FWRITE", {num(foreign), str("x")}).n(), 0);
  EXPECT_EQ(call("FSEEK", {num(foreign), num(0)}).n(), 0);
  char c;
  EXPECT_EQ(::read(foreign, &c, 1), 1);  // still open
  ::close(foreign);
  EXPECT_EQ(call("FOPEN", {str(t / "noexiste.txt")}).n(), -1);
  EXPECT_EQ(ferror(), 2);
}

TEST_F(Files, EraseRenameAndTruncateRefuseAFileHeldElsewhere) {
  std::string p = t.put_file("CUENTAS.DBF", "registro");
  {
    // A shared presence lock from another open is enough to make erase, rename, FCREATE and
    // MEMOWRIT fail with FERROR 32 and leave the contents unchanged.
    Holder table(p, false);
    EXPECT_EQ(call("FERASE", {str(t / "cuentas.dbf")}).n(), -1);
    EXPECT_EQ(ferror(), 32);
    EXPECT_EQ(call("FRENAME", {str(p), str(t / "otro.dbf")}).n(), -1);
    EXPECT_EQ(ferror(), 32);
    EXPECT_EQ(call("FCREATE", {str(p)}).n(), -1);
    EXPECT_EQ(ferror(), 32);
    EXPECT_FALSE(call("MEMOWRIT", {str(p), str("nuevo")}).l());
    EXPECT_EQ(ferror(), 32);
    EXPECT_EQ(slurp(p), "registro");
    // A shared open may join; an exclusive one may not.
    int h = static_cast<int>(call("FOPEN", {str(p), num(xb::FO_READ | xb::FO_SHARED)}).n());
    EXPECT_GE(h, 0);
    call("FCLOSE", {num(h)});
    EXPECT_EQ(call("FOPEN", {str(p), num(xb::FO_READWRITE | xb::FO_EXCLUSIVE)}).n(), -1);
    EXPECT_EQ(ferror(), 32);
  }
  {
    // Against an exclusive holder even a plain read open is refused.
    Holder exclusive(p, true);
    EXPECT_EQ(call("FOPEN", {str(p), num(xb::FO_READ)}).n(), -1);
    EXPECT_EQ(ferror(), 32);
  }
  EXPECT_EQ(call("FERASE", {str(t / "Cuentas.Dbf")}).n(), 0);
  EXPECT_FALSE(std::filesystem::exists(p));
  // Once nothing holds the file, the name in mixed case erases it; a second erase finds nothing
  // and gives FERROR 2.
  EXPECT_EQ(call("FERASE", {str(p)}).n(), -1);
  EXPECT_EQ(ferror(), 2);
}

TEST_F(Files, OwnHandlesHoldPresenceToo) {
  std::string p = t.put_file("log.txt");
  // FOPEN takes the presence lock itself, so a second descriptor cannot take even a shared one,
  // and FERASE refuses the program's own open file until FCLOSE.
  int h = static_cast<int>(call("FOPEN", {str(p), num(xb::FO_READWRITE | xb::FO_EXCLUSIVE)}).n());
  ASSERT_GE(h, 0);
  EXPECT_TRUE(xb::file_in_use(p));
  int fd = ::open(p.c_str(), O_RDWR);
  EXPECT_FALSE(xb::try_lock_range(fd, xb::kPresenceLockOffset, 1, false));
  ::close(fd);
  EXPECT_EQ(call("FERASE", {str(p)}).n(), -1);
  call("FCLOSE", {num(h)});
  EXPECT_FALSE(xb::file_in_use(p));
}

TEST_F(Files, RenameNeverReplacesButMayChangeCase) {
  std::string a = t.put_file("a.txt", "A");
  std::string b = t.put_file("B.TXT", "B");
  // "b.txt" names the existing B.TXT when case is ignored, so the rename fails with FERROR 5
  // instead of replacing it.
  EXPECT_EQ(call("FRENAME", {str(a), str(t / "b.txt")}).n(), -1);
  EXPECT_EQ(ferror(), 5);
  EXPECT_EQ(slurp(b), "B");
  // A rename that only changes the case of the same file is allowed.
  EXPECT_EQ(call("FRENAME", {str(a), str(t / "A.TXT")}).n(), 0);
  EXPECT_EQ(slurp(t / "A.TXT"), "A");
  EXPECT_FALSE(std::filesystem::exists(a));
  EXPECT_EQ(call("FRENAME", {str(t / "a.TXT"), str(t / "c.txt")}).n(), 0);
  EXPECT_EQ(slurp(t / "c.txt"), "A");
}

TEST_F(Files, FileAndDirectoryWithWildcards) {
  t.put_file("DATOS/CUENTAS.DBF", "12345");
  t.put_file("DATOS/fuente.dbf");
  t.put_file("DATOS/fuente.dbt");
  t.put_file("DATOS/.oculto.dbf");
  std::filesystem::create_directories(t / "DATOS/SUB.DBF");
  // Backslashes act as separators and the match ignores case; a wildcard must match a file, not a
  // folder.
  EXPECT_TRUE(call("FILE", {str(t / "datos\\cuentas.dbf")}).l());
  EXPECT_TRUE(call("FILE", {str(t / "datos\\*.DBT")}).l());
  EXPECT_FALSE(call("FILE", {str(t / "datos\\*.CDX")}).l());
  EXPECT_FALSE(call("FILE", {str(t / "datos\\sub.dbf")}).l());  // a folder is no file

  // Without attributes, the hidden file and the SUB.DBF folder are left out; each row holds name,
  // size, date, an 8-character time and attributes.
  Value dir = call("DIRECTORY", {str(t / "Datos\\*.dbf")});
  ASSERT_TRUE(dir.is_array());
  ASSERT_EQ(dir.a()->items.size(), 2u);
  const auto& row = dir.a()->items[0].a()->items;
  ASSERT_EQ(row.size(), 5u);
  EXPECT_EQ(row[0].s(), "CUENTAS.DBF");
  EXPECT_EQ(row[1].n(), 5);
  EXPECT_TRUE(row[2].is_date());
  EXPECT_GT(row[2].d(), 0);
  EXPECT_EQ(row[3].s().size(), 8u);
  EXPECT_EQ(row[4].s(), "A");
  EXPECT_EQ(dir.a()->items[1].a()->items[0].s(), "fuente.dbf");

  // "DH" adds hidden files and folders; the expected order matches a byte-wise sort of the names,
  // with '.' before upper case and upper before lower case.
  Value with_dirs = call("DIRECTORY", {str(t / "DATOS\\*.DBF"), str("DH")});
  std::vector<std::string> names;
  for (const Value& r : with_dirs.a()->items) names.push_back(r.a()->items[0].s() + ":" + r.a()->items[4].s());
  EXPECT_EQ(names, (std::vector<std::string>{".oculto.dbf:HA", "CUENTAS.DBF:A", "SUB.DBF:D", "fuente.dbf:A"}));
}

TEST_F(Files, FoldersAndCurrentFolder) {
  std::string before = std::filesystem::current_path();
  EXPECT_EQ(call("DIRMAKE", {str("  " + std::string(t / "Nueva") + "   ")}).n(), 0);  // padding trimmed
  // MAKEDIR answers 80 for a folder that exists under another case, while DIRMAKE answers only -1
  // and leaves the 80 in FERROR.
  EXPECT_EQ(call("MAKEDIR", {str(t / "NUEVA")}).n(), 80);  // exists, whatever the case
  EXPECT_EQ(call("DIRMAKE", {str(t / "NUEVA")}).n(), -1);  // the program's maker: failure only
  EXPECT_EQ(call("FERROR").n(), 80);
  EXPECT_EQ(call("DIRMAKE", {str("   ")}).n(), -1);
  EXPECT_EQ(call("DIRCHANGE", {str(t / "NUEVA")}).n(), 0);
  // CURDIR answers the path without its leading slash.
  EXPECT_EQ("/" + call("CURDIR").s(), std::filesystem::canonical(t / "Nueva").string());
  // The original folder is restored before the removal, so later tests do not run inside a deleted
  // folder.
  EXPECT_EQ(call("DIRCHANGE", {str(before)}).n(), 0);
  EXPECT_EQ(call("DIRREMOVE", {str(t / "nueva")}).n(), 0);
  EXPECT_FALSE(std::filesystem::exists(t / "Nueva"));
  EXPECT_NE(call("DIRCHANGE", {str(t / "nueva")}).n(), 0);
}

TEST_F(Files, MemoWriteAndRead) {
  std::string p = t / "Nota.txt";
  std::string text = "Atención\r\nÑandú";
  EXPECT_TRUE(call("MEMOWRIT", {str(p), str(text)}).l());
  // MEMOWRIT adds a 0x1A end mark, which MEMOREAD strips again.
  EXPECT_EQ(slurp(p), text + "\x1A");
  EXPECT_EQ(call("MEMOREAD", {str(t / "NOTA.TXT")}).s(), text);
  EXPECT_EQ(call("MEMOREAD", {str(t / "falta.txt")}).s(), "");
  ::setenv("ZQ_PRUEBA_ENV", "valor", 1);
  EXPECT_EQ(call("GETENV", {str("ZQ_PRUEBA_ENV")}).s(), "valor");
  EXPECT_EQ(call("GETENV", {str("ZQ_NO_EXISTE_ENV")}).s(), "");
}

// A wait outlasts the holder whether it lets go while the waiter is still
// trying (a fraction of a millisecond) or only once it sleeps; readers
// share; an error is reported, not waited on.
TEST_F(Files, WaitingForARangeOutlastsShortAndLongHolds) {
  const std::string p = t / "cerrojo.dbf";
  ASSERT_TRUE(call("MEMOWRIT", {str(p), str("x")}).l());
  // Each Holder has its own descriptor, so the range locks below compete as separate opens of one
  // file.
  Holder holder(p, false), waiter(p, false), third(p, false);
  constexpr int64_t kAt = 0x7FFFFFFE00000000LL;
  for (auto hold : {std::chrono::microseconds(200), std::chrono::microseconds(60000)}) {
    SCOPED_TRACE(hold.count());
    ASSERT_TRUE(xb::try_lock_range(holder.fd(), kAt, 1, true));
    const auto start = std::chrono::steady_clock::now();
    std::thread release([&] {
      std::this_thread::sleep_for(hold);
      xb::unlock_range(holder.fd(), kAt, 1);
    });
    // wait_lock_range must return true only after the release thread unlocks, whether that comes
    // in 200 microseconds or in 60 milliseconds.
    EXPECT_TRUE(xb::wait_lock_range(waiter.fd(), kAt, 1, true));
    EXPECT_GE(std::chrono::steady_clock::now() - start, hold);
    release.join();
    // The third open cannot even share the range, which shows that the waiter holds it
    // exclusively; the waiter unlocks it before the next round.
    EXPECT_FALSE(xb::try_lock_range(third.fd(), kAt, 1, false));
    xb::unlock_range(waiter.fd(), kAt, 1);
  }
  ASSERT_TRUE(xb::try_lock_range(holder.fd(), kAt, 1, false));
  // Shared requests do not wait on each other, but an exclusive one is refused while readers hold
  // the range.
  EXPECT_TRUE(xb::wait_lock_range(waiter.fd(), kAt, 1, false));
  EXPECT_FALSE(xb::try_lock_range(third.fd(), kAt, 1, true));
  // An invalid descriptor makes the wait return false at once instead of retrying.
  EXPECT_FALSE(xb::wait_lock_range(-1, kAt, 1, true));
}

}  // namespace
