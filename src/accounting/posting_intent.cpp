#include "accounting/posting_intent.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dbf/index_bag.h"
#include "dbf/os_file.h"
#include "xbase/paths.h"

namespace accounting {

namespace {

const char kHex[] = "0123456789ABCDEF";

// Texts are written in hex so that any byte of a key or code survives.
void put_hex(std::string& out, const std::string& s) {
  if (s.empty()) out += '-';
  for (unsigned char c : s) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
}

// A number and the separator after it.
template <class N>
void put_number(std::string& out, N n, char after) {
  char b[24];
  const auto r = std::to_chars(b, b + sizeof b, n);
  out.append(b, r.ptr);
  out += after;
}

std::optional<std::string> unhex(const std::string& h) {
  if (h == "-") return std::string();
  if (h.size() % 2) return std::nullopt;
  std::string s;
  for (size_t i = 0; i < h.size(); i += 2) {
    const char* a = std::strchr(kHex, h[i]);
    const char* b = std::strchr(kHex, h[i + 1]);
    if (!a || !b || !*a || !*b) return std::nullopt;
    s += static_cast<char>((a - kHex) * 16 + (b - kHex));
  }
  return s;
}

}  // namespace

std::string intent_path(const std::string& pending_journal) {
  std::filesystem::path p(xb::resolve_path(pending_journal));
  p.replace_extension(".PST");
  return p.string();
}

bool write_intent(const std::string& path, const PostingIntent& intent) {
  const std::string tmp = path + ".tmp";
  // The record is built whole and written at once.
  std::string text = "ZQPST3 ";
  text.reserve(64 * (intent.lines.size() + intent.balances.size() + 1));
  put_number(text, intent.lines.size(), ' ');
  put_number(text, intent.balances.size(), '\n');
  for (const auto& l : intent.lines) {
    text += "L ";
    put_number(text, l.recno, ' ');
    put_hex(text, l.key);
    text += ' ';
    put_hex(text, l.code);
    text += ' ';
    put_number(text, l.amount, ' ');
    text += l.to_journal ? "1\n" : "0\n";
  }
  for (const auto& b : intent.balances) {
    text += "B ";
    put_number(text, b.recno, ' ');
    put_number(text, b.debits, ' ');
    put_number(text, b.credits, ' ');
    put_number(text, b.last_date, '\n');
  }
  text += "END\n";
  try {
    // Through the engine's writes, which a test can fail as a full disk.
    dbf::OsFile out;
    if (!out.create(tmp)) return false;
    out.write_at(0, text);
  } catch (const std::exception&) {
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  return !ec;
}

std::optional<PostingIntent> read_intent(const std::string& path, bool& damaged) {
  damaged = false;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::string magic, end;
  size_t nl = 0, nb = 0;
  PostingIntent r;
  damaged = true;
  if (!(in >> magic >> nl >> nb) || magic != "ZQPST3" || nl > 10'000'000 || nb > 10'000'000) return std::nullopt;
  for (size_t i = 0; i < nl; ++i) {
    std::string tag, key, code;
    IntentLine l;
    int to_journal = 0;
    if (!(in >> tag >> l.recno >> key >> code >> l.amount >> to_journal) || tag != "L") return std::nullopt;
    const auto k = unhex(key);
    const auto c = unhex(code);
    if (!k || !c) return std::nullopt;
    l.key = *k;
    l.code = *c;
    l.to_journal = to_journal != 0;
    r.lines.push_back(l);
  }
  for (size_t i = 0; i < nb; ++i) {
    std::string tag;
    BalanceImage b;
    if (!(in >> tag >> b.recno >> b.debits >> b.credits >> b.last_date) || tag != "B") return std::nullopt;
    r.balances.push_back(b);
  }
  if (!(in >> end) || end != "END") return std::nullopt;
  // The notes: a line cut short by a kill or a full disk lacks its final
  // ";" and is not one.
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string tag, close, more;
    BalanceImage b;
    if (words >> tag >> b.recno >> b.debits >> b.credits >> b.last_date >> close && tag == "A" && close == ";" &&
        !(words >> more))
      r.written.push_back(b);
  }
  damaged = false;
  return r;
}

void remove_intent(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

IntentNotes::~IntentNotes() {
  if (fd_ >= 0) ::close(fd_);
}

void IntentNotes::note(const BalanceImage& b) {
  std::string text;
  if (fd_ < 0) {
    fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) throw dbf::DbfError("No se pudo abrir " + path_ + " para anotar los saldos escritos", errno);
    // A note cut short earlier stays a line of its own.
    char last = '\n';
    const off_t size = ::lseek(fd_, 0, SEEK_END);
    if (size > 0 && ::pread(fd_, &last, 1, size - 1) != 1) last = ' ';
    if (last != '\n') text += '\n';
  }
  text += "A ";
  put_number(text, b.recno, ' ');
  put_number(text, b.debits, ' ');
  put_number(text, b.credits, ' ');
  put_number(text, b.last_date, ' ');
  text += ";\n";
  const off_t end = ::lseek(fd_, 0, SEEK_END);
  dbf::write_fully(fd_, path_, static_cast<uint64_t>(end), text.data(), text.size());
}

}  // namespace accounting
