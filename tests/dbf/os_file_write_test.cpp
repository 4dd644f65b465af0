// Vectored writes: the buffers land back to back, the fault hook sees one
// write of their total length, and a write the kernel cuts short goes on
// where it stopped or fails with the file's name, as a plain write does.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dbf/index_bag.h"
#include "dbf/os_file.h"
#include "dbf_test_util.h"
#include "engine_faults.h"

namespace {

using dbftest::TempDir;

std::string pattern(size_t len, char seed) {
  std::string s(len, '\0');
  for (size_t i = 0; i < len; ++i) s[i] = static_cast<char>(seed + i % 23);
  return s;
}

std::vector<iovec> iovecs_of(std::vector<std::string>& parts) {
  std::vector<iovec> iov;
  for (std::string& p : parts) iov.push_back({p.data(), p.size()});
  return iov;
}

std::string read_all(const std::string& path) {
  dbf::OsFile f;
  EXPECT_TRUE(f.open(path, true));
  return f.read_at(0, 1 << 20);
}

struct HookGuard {
  ~HookGuard() { engine_faults().write_fault = nullptr; }
};

TEST(VectoredWrite, BuffersLandBackToBackAsOneWrite) {
  struct Case {
    const char* name;
    uint64_t offset;
    std::vector<size_t> sizes;
  };
  const std::vector<Case> cases = {
      {"uno", 0, {512}},
      {"varios tras un hueco", 1024, {512, 512, 1536, 7}},
      {"vacíos entre medias", 3, {0, 100, 0, 0, 9, 0}},
      {"más de los que entran en una llamada", 512, std::vector<size_t>(2500, 3)},
  };
  TempDir dir;
  HookGuard guard;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file("v.bin");
    dbf::OsFile f;
    ASSERT_TRUE(f.create(path));
    std::vector<std::string> parts;
    std::string whole;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      parts.push_back(pattern(c.sizes[i], static_cast<char>('A' + i % 40)));
      whole += parts.back();
    }
    std::vector<iovec> iov = iovecs_of(parts);
    std::vector<std::pair<uint64_t, size_t>> seen;
    engine_faults().write_fault = [&](const std::string& p, uint64_t off, size_t len) {
      EXPECT_EQ(p, path);
      seen.emplace_back(off, len);
      return 0;
    };
    dbf::write_fully_v(f.fd(), path, c.offset, iov.data(), static_cast<int>(iov.size()));
    engine_faults().write_fault = nullptr;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, c.offset);
    EXPECT_EQ(seen[0].second, whole.size());
    EXPECT_EQ(read_all(path), std::string(c.offset, '\0') + whole);
  }
}

TEST(VectoredWrite, FullDiskFromTheHookWritesNothing) {
  TempDir dir;
  HookGuard guard;
  const std::string path = dir.file("v.bin");
  dbf::OsFile f;
  ASSERT_TRUE(f.create(path));
  f.write_at(0, std::string(64, 'x'));
  std::vector<std::string> parts = {pattern(40, 'a'), pattern(40, 'b')};
  std::vector<iovec> iov = iovecs_of(parts);
  engine_faults().write_fault = [](const std::string&, uint64_t, size_t) { return ENOSPC; };
  try {
    dbf::write_fully_v(f.fd(), path, 10, iov.data(), 2);
    FAIL() << "la escritura tenía que fallar";
  } catch (const dbf::DbfError& e) {
    EXPECT_EQ(e.os_code(), ENOSPC);
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("no queda espacio en el disco"), std::string::npos);
  }
  EXPECT_EQ(read_all(path), std::string(64, 'x'));
}

// The file size limit makes the kernel write only the bytes below it and
// refuse the rest: the first call comes back short, the next one fails.
// A vectored write cut inside its second buffer must leave exactly the
// bytes below the limit, in order, and fail as the plain write does.
TEST(VectoredWrite, ShortWriteGoesOnThenFailsLikeAPlainWrite) {
  TempDir dir;
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  struct sigaction ignore {}, old_action {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old_action), 0);
  constexpr uint64_t kOffset = 100;
  constexpr rlim_t kLimit = 700;  // inside the second buffer
  std::vector<std::string> parts = {pattern(512, 'a'), pattern(512, 'b'), pattern(512, 'c')};
  const std::string whole = parts[0] + parts[1] + parts[2];
  for (bool vectored : {true, false}) {
    SCOPED_TRACE(vectored ? "vectorizada" : "simple");
    const std::string path = dir.file(vectored ? "v.bin" : "p.bin");
    dbf::OsFile f;
    ASSERT_TRUE(f.create(path));
    std::vector<iovec> iov = iovecs_of(parts);
    struct rlimit low = old;
    low.rlim_cur = kLimit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
    int code = 0;
    std::string what;
    try {
      if (vectored)
        dbf::write_fully_v(f.fd(), path, kOffset, iov.data(), 3);
      else
        dbf::write_fully(f.fd(), path, kOffset, whole.data(), whole.size());
    } catch (const dbf::DbfError& e) {
      code = e.os_code();
      what = e.what();
    }
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
    EXPECT_EQ(code, EFBIG);
    EXPECT_NE(what.find(path), std::string::npos);
    EXPECT_EQ(read_all(path), std::string(kOffset, '\0') + whole.substr(0, kLimit - kOffset));
  }
  ::sigaction(SIGXFSZ, &old_action, nullptr);
}

}  // namespace
