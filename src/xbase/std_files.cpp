/*
 * Runs the script-level file routines on POSIX calls. Opened descriptors live in a table keyed by
 * descriptor number, so a handle a script passes is honoured only if FOPEN or FCREATE put it
 * there. Every routine records its outcome in one process-wide cell that FERROR() reads: ok()
 * clears it, while fail() and fail_errno() set a DOS-style code and yield -1. Presence is a
 * one-byte lock at kPresenceLockOffset taken through try_lock_range: shared for ordinary opens and
 * exclusive around erases, renames and truncations, which is how those refuse a file that another
 * open holds.
 */
#include "xbase/std_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>

#include "xbase/dates.h"
#include "xbase/file_lock.h"
#include "xbase/functions.h"
#include "xbase/paths.h"
#include "xbase/references.h"
#include "xbase/std_strings.h"

namespace xb {

namespace {

constexpr int kErrNotFound = 2;
constexpr int kErrPathNotFound = 3;
constexpr int kErrTooMany = 4;
constexpr int kErrAccess = 5;
constexpr int kErrBadHandle = 6;
constexpr int kErrSharing = 32;
constexpr int kErrExists = 80;
constexpr int kErrGeneral = 31;

// One function-local cell shared by every routine here; each call overwrites it, so FERROR()
// reflects only the most recent file call.
int& last_error() {
  static int e = 0;
  return e;
}

// EROFS and ENOTEMPTY both become 5, and any errno not listed becomes 31. Zero stays zero, so
// dir_result can pass a success straight through.
int dos_code(int err) {
  switch (err) {
    case 0: return 0;
    case ENOENT: return kErrNotFound;
    case ENOTDIR: return kErrPathNotFound;
    case EMFILE:
    case ENFILE: return kErrTooMany;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENOTEMPTY: return kErrAccess;
    case EBADF: return kErrBadHandle;
    case EEXIST: return kErrExists;
    default: return kErrGeneral;
  }
}

// Returns -1 so a routine can set the code and return its failure value in one statement.
int fail(int code) {
  last_error() = code;
  return -1;
}
int fail_errno() { return fail(dos_code(errno)); }
void ok() { last_error() = 0; }

// One open handle: the descriptor the routines use and, for FOPEN, a second
// one that holds presence (it needs read access for a shared lock and write
// access for an exclusive one, whatever access the caller asked for).
struct OpenFile {
  int fd = -1;
  int presence_fd = -1;
};

// Keyed by the working descriptor, which is also the number handed to the script as its handle.
std::map<int, OpenFile>& handles() {
  static std::map<int, OpenFile> h;
  return h;
}

const OpenFile* find_handle(int h) {
  auto it = handles().find(h);
  return it == handles().end() ? nullptr : &it->second;
}

void close_quietly(int fd) {
  if (fd >= 0) ::close(fd);
}

// Takes exclusive presence on an existing file for an erase, rename or
// truncation. Returns the descriptor holding it (close it when done), or -1
// with last_error() set: 32 when another open holds the file.
int claim_exclusive(const std::string& path) {
  // Only a permission or read-only file system refusal falls back to the read-only open; any other
  // errno is reported as it is.
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    if (errno != EACCES && errno != EROFS) return fail_errno();
    // No write access: no exclusive lock possible, but the question can
    // still be asked.
    if (file_in_use(path)) return fail(kErrSharing);
    // On this path the returned descriptor holds no lock, so the erase or rename goes ahead on the
    // file_in_use check alone.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail_errno();
    return fd;
  }
  // A refused lock means another descriptor holds presence, shared or exclusive, so this one is
  // closed and the caller gets 32.
  if (!try_lock_range(fd, kPresenceLockOffset, 1, true)) {
    ::close(fd);
    return fail(kErrSharing);
  }
  return fd;
}

int register_handle(int fd, int presence_fd) {
  // Also clears the error, so a successful FOPEN or FCREATE leaves FERROR() at 0.
  handles()[fd] = OpenFile{fd, presence_fd};
  ok();
  return fd;
}

// Non-numbers and values outside int range give the default, and fractions are cut toward zero, so
// 3.9 becomes 3 and -3.9 becomes -3.
int to_int(const Value& v, int dflt = 0) {
  if (!v.is_num()) return dflt;
  double d = v.n();
  if (d > INT_MAX || d < INT_MIN) return dflt;
  return static_cast<int>(d);
}

// Any non-text argument, NIL included, reads as the empty string.
std::string text_arg(const Args& a, size_t i) { return arg(a, i).is_str() ? arg(a, i).s() : std::string(); }

// Uses stat, so symbolic links are followed; folders, devices and missing paths all count as not
// regular.
bool is_regular(const std::string& p, struct stat* out = nullptr) {
  struct stat sb {};
  if (::stat(p.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode)) return false;
  if (out) *out = sb;
  return true;
}

// The name a new entry gets: its folder resolved, its own name as written
// unless an entry of that name (in any case) exists.
std::string target_path(const std::string& name) { return resolve_path(name); }

// DIRECTORY(mask, attrs) builds one row per match as {name, size, date, time, attributes}. Folders
// and dot-named entries are left out unless attrs contains D or H, in either case.
Value directory(const Args& a) {
  std::string mask = text_arg(a, 0);
  std::string attrs = text_arg(a, 1);
  for (char& c : attrs) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  bool want_dirs = attrs.find('D') != std::string::npos;
  bool want_hidden = attrs.find('H') != std::string::npos;
  if (mask.empty()) mask = "*.*";
  std::string norm = normalize_path(mask);
  // A bare folder such as "data/" gets "*.*" appended, so its contents are listed rather than
  // nothing.
  if (!norm.empty() && norm.back() == '/') mask += "*.*";
  auto rows = std::make_shared<Array>();
  for (const DirEntry& e : list_matching(mask)) {
    bool hidden = !e.name.empty() && e.name[0] == '.';
    if ((e.is_dir && !want_dirs) || (hidden && !want_hidden)) continue;
    struct stat sb {};
    // An entry that cannot be stat'ed after listing is skipped rather than failing the call.
    if (::stat(e.path.c_str(), &sb) != 0) continue;
    struct tm tmv {};
    time_t mt = sb.st_mtime;
    localtime_r(&mt, &tmv);
    char hms[16];
    std::snprintf(hms, sizeof hms, "%02d:%02d:%02d", tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
    std::string attr;
    // Attribute letters come in R, H, then D or A order: a read-only dot file gives "RHA" and a
    // writable folder gives "D".
    if (access(e.path.c_str(), W_OK) != 0) attr += 'R';
    if (hidden) attr += 'H';
    attr += e.is_dir ? 'D' : 'A';
    // Folders report size 0, and the date and time both come from the modification time in local
    // time.
    std::vector<Value> row{Value::str(e.name),
                           Value::num(e.is_dir ? 0.0 : static_cast<double>(sb.st_size)),
                           Value::date(ymd_to_day(tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday)),
                           Value::str(hms), Value::str(attr)};
    rows->items.push_back(Value::array(std::move(row)));
  }
  return Value::array(rows);
}

// Returns 0 or the DOS-style code, which is the same value FERROR() then reports.
int dir_result(int rc) {
  if (rc == 0) {
    ok();
    return 0;
  }
  last_error() = dos_code(errno);
  return last_error();
}

std::string current_dir() {
  char buf[PATH_MAX];
  if (!::getcwd(buf, sizeof buf)) return {};
  std::string s = buf;
  // Strips every leading slash, so "/home/x" gives "home/x". The root folder, like a getcwd
  // failure, gives the empty string.
  size_t b = s.find_first_not_of('/');
  return b == std::string::npos ? std::string() : s.substr(b);
}

}  // namespace

int file_error() { return last_error(); }

// Access comes from mode & 3 and sharing from mode & 0x70: FO_READWRITE + FO_SHARED = 66 gives
// access 2 and sharing 64, a read-write open with shared presence.
int fopen_file(const std::string& name, int mode) {
  std::string path = resolve_path(name);
  int access_mode = mode & 3;
  int sharing = mode & 0x70;
  int flags = access_mode == FO_WRITE ? O_WRONLY : access_mode == FO_READWRITE ? O_RDWR : O_RDONLY;
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return fail_errno();
  struct stat sb {};
  // A folder can be opened read-only, so it is refused here with 5 instead of becoming a handle.
  if (::fstat(fd, &sb) == 0 && S_ISDIR(sb.st_mode)) {
    ::close(fd);
    return fail(kErrAccess);
  }
  bool exclusive = sharing == FO_EXCLUSIVE || sharing == FO_DENYREAD;
  // Read-only presence is accepted only when shared, so an exclusive request on a file without
  // write permission fails with that open's error.
  int pfd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (pfd < 0 && !exclusive) pfd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (pfd < 0) {
    int code = dos_code(errno);
    ::close(fd);
    return fail(code);
  }
  // Both descriptors are closed on refusal, so a failed FOPEN leaves no lock and no table entry.
  if (!try_lock_range(pfd, kPresenceLockOffset, 1, exclusive)) {
    ::close(pfd);
    ::close(fd);
    return fail(kErrSharing);
  }
  return register_handle(fd, pfd);
}

int fcreate_file(const std::string& name) {
  std::string path = target_path(name);
  // An existing file is opened without O_TRUNC, so its content survives until the exclusive lock
  // below is granted.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return fail_errno();
  // Exclusive presence while truncating, so no other open sees the file
  // cut; then shared, like any plain open.
  if (!try_lock_range(fd, kPresenceLockOffset, 1, true)) {
    ::close(fd);
    return fail(kErrSharing);
  }
  if (::ftruncate(fd, 0) != 0) {
    int code = dos_code(errno);
    ::close(fd);
    return fail(code);
  }
  try_lock_range(fd, kPresenceLockOffset, 1, false);
  return register_handle(fd, -1);  // fd itself holds presence
}

bool fclose_file(int handle) {
  const OpenFile* f = find_handle(handle);
  if (!f) {
    fail(kErrBadHandle);
    return false;
  }
  // Copied before erase, which destroys the entry that f points to.
  OpenFile of = *f;
  handles().erase(handle);
  // The entry is gone and the presence descriptor is closed even when closing the working
  // descriptor then fails.
  close_quietly(of.presence_fd);
  if (::close(of.fd) != 0) {
    fail_errno();
    return false;
  }
  ok();
  return true;
}

int ferase_file(const std::string& name) {
  std::string path = resolve_path(name);
  // Folders and missing names both report 2.
  if (!is_regular(path)) return fail(kErrNotFound);
  int fd = claim_exclusive(path);
  if (fd < 0) return -1;
  int rc = ::unlink(path.c_str());
  // errno is saved first because close may overwrite it.
  int err = errno;
  ::close(fd);
  if (rc != 0) return fail(dos_code(err));
  ok();
  return 0;
}

int frename_file(const std::string& from, const std::string& to) {
  std::string src = resolve_path(from);
  if (!is_regular(src)) return fail(kErrNotFound);
  std::string dst = target_path(to);
  struct stat ss {}, ds {};
  // Both names reach the same inode when the target resolved onto the source, as in a rename that
  // changes only letter case.
  bool same_file = ::stat(src.c_str(), &ss) == 0 && ::stat(dst.c_str(), &ds) == 0 &&
                   ss.st_ino == ds.st_ino && ss.st_dev == ds.st_dev;
  if (same_file) {
    // Only the case of the name changes: the target resolved to the source,
    // so take its last component as written.
    std::string norm = normalize_path(to);
    size_t slash = norm.rfind('/');
    std::string last = slash == std::string::npos ? norm : norm.substr(slash + 1);
    size_t dslash = dst.rfind('/');
    dst = (dslash == std::string::npos ? std::string() : dst.substr(0, dslash + 1)) + last;
    // Renaming a file to its exact own name succeeds without touching the disk.
    if (dst == src) {
      ok();
      return 0;
    }
  } else if (::access(dst.c_str(), F_OK) == 0) {
    // Any existing entry at the target, file or folder, gives 5 before any lock is taken.
    return fail(kErrAccess);
  }
  int fd = claim_exclusive(src);
  if (fd < 0) return -1;
  // RENAME_NOREPLACE makes the kernel itself refuse an existing target; the case-only rename
  // passes 0 because its target is the source.
  int rc = ::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), same_file ? 0 : RENAME_NOREPLACE);
  // On EINVAL the fallback checks and renames in two steps, and a target found there is turned
  // into EEXIST so that it maps to 5 below.
  if (rc != 0 && errno == EINVAL && !same_file) {
    // The file system cannot refuse a replacement by itself.
    rc = ::access(dst.c_str(), F_OK) == 0 ? (errno = EEXIST, -1) : ::rename(src.c_str(), dst.c_str());
  }
  int err = errno;
  ::close(fd);
  if (rc != 0) return fail(err == EEXIST ? kErrAccess : dos_code(err));
  ok();
  return 0;
}

// Reads in 64 KiB chunks until read returns 0 and retries interrupted reads; after a failure out
// keeps whatever was appended before it.
bool read_whole_file(const std::string& name, std::string& out) {
  out.clear();
  std::string path = resolve_path(name);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    fail_errno();
    return false;
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      fail_errno();
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  ok();
  return true;
}

std::string memoread_file(const std::string& name) {
  std::string out;
  if (!read_whole_file(name, out)) return {};
  // Only one trailing end-of-file mark is dropped: "abc" followed by two marks comes back as "abc"
  // with one.
  if (!out.empty() && out.back() == '\x1A') out.pop_back();
  return out;
}

bool memowrit_file(const std::string& name, const std::string& text) {
  return write_whole_file(name, text + '\x1A');  // the end-of-file mark MEMOREAD drops
}

// Goes through target_path rather than resolve_path because the file may not exist yet.
bool write_whole_file(const std::string& name, const std::string& data) {
  std::string path = target_path(name);
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    fail_errno();
    return false;
  }
  // The exclusive lock comes before truncation, so a file another open holds keeps its content.
  if (!try_lock_range(fd, kPresenceLockOffset, 1, true)) {
    ::close(fd);
    fail(kErrSharing);
    return false;
  }
  bool good = ::ftruncate(fd, 0) == 0;
  size_t done = 0;
  while (good && done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) good = false;
    else done += static_cast<size_t>(n);
  }
  // Keeps the errno of the failing ftruncate or write; a close error replaces it only when
  // everything before it succeeded.
  int err = errno;
  if (::close(fd) != 0 && good) {
    good = false;
    err = errno;
  }
  if (!good) {
    fail(dos_code(err));
    return false;
  }
  ok();
  return true;
}

namespace {

Value fn_fopen(Args& a) {
  // A non-text name fails with 2 and returns -1 without touching the disk, and a missing mode
  // means FO_READ.
  if (!arg(a, 0).is_str()) return Value::integer(fail(kErrNotFound));
  return Value::integer(fopen_file(arg(a, 0).s(), to_int(arg(a, 1), FO_READ)));
}

Value fn_fcreate(Args& a) {
  if (!arg(a, 0).is_str()) return Value::integer(fail(kErrPathNotFound));
  return Value::integer(fcreate_file(arg(a, 0).s()));
}

// A missing or non-numeric handle becomes -1, which no entry uses, so FCLOSE() reports 6.
Value fn_fclose(Args& a) { return Value::logical(fclose_file(to_int(arg(a, 0), -1))); }

// FREAD(handle, @buffer, count): reads into the start of the buffer, never
// more than the buffer holds; the new buffer is stored back into the
// argument, which a by-reference argument hands to the caller.
Value fn_fread(Args& a) {
  const OpenFile* f = find_handle(to_int(arg(a, 0), -1));
  if (!f) {
    fail(kErrBadHandle);
    return Value::integer(0);
  }
  std::string buf = text_arg(a, 1);
  // Without a count the whole buffer length is requested, and a negative count reads nothing.
  long want = arg(a, 2).is_num() ? static_cast<long>(arg(a, 2).n()) : static_cast<long>(buf.size());
  if (want < 0) want = 0;
  // FREAD(h, @cBuf, 100) with a 10-byte buffer reads at most 10 bytes; bytes past what was read
  // keep their old content and length.
  size_t n = std::min(static_cast<size_t>(want), buf.size());
  ssize_t got;
  do got = ::read(f->fd, buf.data(), n);
  while (got < 0 && errno == EINTR);
  if (got < 0) {
    // EBADF on a listed handle means the descriptor lacks read access, which is reported as 5.
    fail(errno == EBADF ? kErrAccess : dos_code(errno));
    return Value::integer(0);
  }
  ok();
  // A failed read stores nothing back, while a successful one stores the buffer at its original
  // length.
  if (a.size() > 1) set_ref_arg(a, 1, Value::str(std::move(buf)));
  return Value::integer(got);
}

// FREADSTR(handle, count): up to count bytes, stopping at the first NUL.
Value fn_freadstr(Args& a) {
  const OpenFile* f = find_handle(to_int(arg(a, 0), -1));
  if (!f) {
    fail(kErrBadHandle);
    return Value::str("");
  }
  // A missing or non-positive count returns "" with FERROR() 0.
  long want = arg(a, 1).is_num() ? static_cast<long>(arg(a, 1).n()) : 0;
  std::string out;
  char buf[4096];
  while (want > 0) {
    size_t chunk = std::min(static_cast<size_t>(want), sizeof buf);
    ssize_t got = ::read(f->fd, buf, chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      fail_errno();
      // A read error returns the bytes gathered so far, with FERROR() set.
      return Value::str(out);
    }
    if (got == 0) break;
    std::string_view part(buf, static_cast<size_t>(got));
    size_t nul = part.find('\0');
    if (nul != std::string_view::npos) {
      out.append(part.substr(0, nul));
      // Leave the file positioned just after the NUL.
      ::lseek(f->fd, static_cast<off_t>(nul + 1) - got, SEEK_CUR);
      break;
    }
    out.append(part);
    want -= got;
  }
  ok();
  return Value::str(out);
}

Value fn_fwrite(Args& a) {
  const OpenFile* f = find_handle(to_int(arg(a, 0), -1));
  if (!f) {
    fail(kErrBadHandle);
    return Value::integer(0);
  }
  const std::string& data = arg(a, 1).s();
  size_t n = data.size();
  // The count is clipped to the range from 0 to the text length: FWRITE(h, "abcdef", 3) writes
  // "abc", and a negative count writes nothing.
  if (arg(a, 2).is_num()) n = std::min(n, static_cast<size_t>(std::max(0.0, arg(a, 2).n())));
  size_t done = 0;
  while (done < n) {
    ssize_t w = ::write(f->fd, data.data() + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // A valid handle refused for writing was opened for reading only.
      fail(errno == EBADF ? kErrAccess : dos_code(errno));
      // A partial write returns the bytes already written.
      return Value::integer(static_cast<long long>(done));
    }
    done += static_cast<size_t>(w);
  }
  ok();
  return Value::integer(static_cast<long long>(done));
}

Value fn_fseek(Args& a) {
  const OpenFile* f = find_handle(to_int(arg(a, 0), -1));
  if (!f) {
    fail(kErrBadHandle);
    return Value::integer(0);
  }
  int origin = to_int(arg(a, 2), FS_SET);
  // FS_RELATIVE and FS_END map to SEEK_CUR and SEEK_END, and any other origin maps to SEEK_SET.
  int whence = origin == FS_RELATIVE ? SEEK_CUR : origin == FS_END ? SEEK_END : SEEK_SET;
  off_t pos = ::lseek(f->fd, static_cast<off_t>(arg(a, 1).n()), whence);
  if (pos < 0) {
    fail(kErrGeneral);
    // A refused seek leaves the offset unchanged, so the current position is returned along with
    // FERROR() 31.
    return Value::integer(static_cast<long long>(::lseek(f->fd, 0, SEEK_CUR)));
  }
  ok();
  return Value::integer(static_cast<long long>(pos));
}

Value fn_file(Args& a) {
  std::string name = text_arg(a, 0);
  if (name.empty()) return Value::logical(false);
  if (has_wildcards(name)) {
    // A wildcard name counts as found only if some match is not a folder.
    for (const DirEntry& e : list_matching(name))
      if (!e.is_dir) return Value::logical(true);
    return Value::logical(false);
  }
  return Value::logical(find_file(name).has_value());
}

Value fn_ferase(Args& a) {
  if (!arg(a, 0).is_str()) return Value::integer(fail(kErrNotFound));
  return Value::integer(ferase_file(arg(a, 0).s()));
}

Value fn_frename(Args& a) {
  if (!arg(a, 0).is_str() || !arg(a, 1).is_str()) return Value::integer(fail(kErrNotFound));
  return Value::integer(frename_file(arg(a, 0).s(), arg(a, 1).s()));
}

Value fn_makedir(Args& a) {
  // Unlike DIRMAKE, MAKEDIR returns the DOS-style code itself, 0 on success.
  return Value::integer(dir_result(::mkdir(target_path(text_arg(a, 0)).c_str(), 0777)));
}

// The program's own folder maker: the path as typed (blanks around it are
// padding of a field), and only success or failure: callers show their own
// message, FERROR() still holds the reason.
Value fn_dirmake(Args& a) {
  const std::string path = alltrim_text(text_arg(a, 0));
  // A blank name returns -1 without touching FERROR().
  if (path.empty()) return Value::integer(-1);
  return Value::integer(dir_result(::mkdir(target_path(path).c_str(), 0777)) == 0 ? 0 : -1);
}

Value fn_dirremove(Args& a) {
  return Value::integer(dir_result(::rmdir(resolve_path(text_arg(a, 0)).c_str())));
}

Value fn_dirchange(Args& a) {
  return Value::integer(dir_result(::chdir(resolve_path(text_arg(a, 0)).c_str())));
}

Value fn_memoread(Args& a) { return Value::memo(memoread_file(text_arg(a, 0))); }

Value fn_memowrit(Args& a) {
  // A non-text name returns .F. without changing FERROR().
  if (!arg(a, 0).is_str()) return Value::logical(false);
  return Value::logical(memowrit_file(arg(a, 0).s(), arg(a, 1).s()));
}

Value fn_getenv(Args& a) {
  const char* v = std::getenv(text_arg(a, 0).c_str());
  if (v) return Value::str(v);
  // When the variable is unset, the second argument is returned if it is text, and "" otherwise.
  return arg(a, 1).is_str() ? arg(a, 1) : Value::str("");
}

Value fn_hb_fileexists(Args& a) { return Value::logical(is_regular(resolve_path(text_arg(a, 0)))); }

Value fn_hb_direxists(Args& a) {
  struct stat sb {};
  std::string p = resolve_path(text_arg(a, 0));
  // An empty name is false before stat is tried.
  return Value::logical(!p.empty() && ::stat(p.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode));
}

}  // namespace

void register_file_functions() {
  // FERROR and CURDIR are bound to inline lambdas that read file_error() and current_dir().
  register_functions({
      {"FILE", fn_file},
      {"FERASE", fn_ferase},
      {"FRENAME", fn_frename},
      {"FCREATE", fn_fcreate},
      {"FOPEN", fn_fopen},
      {"FREAD", fn_fread},
      {"FREADSTR", fn_freadstr},
      {"FWRITE", fn_fwrite},
      {"FSEEK", fn_fseek},
      {"FCLOSE", fn_fclose},
      {"FERROR", [](Args&) { return Value::integer(file_error()); }},
      {"DIRECTORY", directory},
      {"DIRMAKE", fn_dirmake},
      {"MAKEDIR", fn_makedir},
      {"DIRREMOVE", fn_dirremove},
      {"DIRCHANGE", fn_dirchange},
      {"CURDIR", [](Args&) { return Value::str(current_dir()); }},
      {"MEMOREAD", fn_memoread},
      {"MEMOWRIT", fn_memowrit},
      {"GETENV", fn_getenv},
      {"HB_FILEEXISTS", fn_hb_fileexists},
      {"HB_DIREXISTS", fn_hb_direxists},
  });
}

}  // namespace xb
