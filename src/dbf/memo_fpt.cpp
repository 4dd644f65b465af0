// FoxPro FPT memo file. Header (512 bytes): next free block (big-endian
// 32 bits) at 0, block size (big-endian 16 bits) at 6. A memo starts at
// block * block_size with its type (1 = text) and length, both big-endian
// 32 bits, followed by the bytes.
#include <algorithm>

#include "dbf/index_bag.h"
#include "dbf/lock_scheme.h"
#include "dbf/memo_file.h"

namespace dbf {

namespace {

constexpr uint32_t kFptHeader = 512;

uint32_t be32(const std::string& s, size_t at) {
  const auto* u = reinterpret_cast<const unsigned char*>(s.data() + at);
  return (static_cast<uint32_t>(u[0]) << 24) | (u[1] << 16) | (u[2] << 8) | u[3];
}
void put_be32(char* p, uint32_t v) {
  p[0] = static_cast<char>(v >> 24);
  p[1] = static_cast<char>(v >> 16);
  p[2] = static_cast<char>(v >> 8);
  p[3] = static_cast<char>(v);
}

// Holds the allocation lock of a memo file for a scope.
class AllocLock {
 public:
  explicit AllocLock(OsFile& f) : f_(f) {
    if (!xb::wait_lock_range(f_.fd(), kLockBase, 1, true))
      throw DbfError("No se puede bloquear el archivo de memos " + f_.path());
  }
  ~AllocLock() { xb::unlock_range(f_.fd(), kLockBase, 1); }
  AllocLock(const AllocLock&) = delete;
  AllocLock& operator=(const AllocLock&) = delete;
 private:
  OsFile& f_;
};

class FptFile : public MemoFile {
 public:
  explicit FptFile(OsFile f) {
    file_ = std::move(f);
    std::string h = file_.read_at(0, kFptHeader);
    if (h.size() < 8) throw DbfError("Archivo de memos truncado: " + file_.path());
    block_size_ = (static_cast<unsigned char>(h[6]) << 8) | static_cast<unsigned char>(h[7]);
    if (block_size_ == 0) block_size_ = 1;  // some writers store 0 for 1-byte blocks
  }

  uint32_t block_size() const override { return block_size_; }

  std::string read(uint32_t block) override {
    uint64_t at = static_cast<uint64_t>(block) * block_size_;
    uint64_t size = file_.size();
    if (at < kFptHeader || at + 8 > size)
      throw DbfError("Archivo de memos dañado: referencia a un bloque inexistente en " + file_.path());
    std::string h = file_.read_at(at, 8);
    uint32_t len = be32(h, 4);
    if (at + 8 + len > size) throw DbfError("Archivo de memos dañado: longitud de memo inválida en " + file_.path());
    return file_.read_at(at + 8, len);
  }

  std::string check(uint32_t block) override {
    try {
      uint64_t at = static_cast<uint64_t>(block) * block_size_;
      std::string h = file_.read_at(at, 8);
      if (at < kFptHeader || h.size() < 8) return "bloque fuera del archivo";
      if (be32(h, 0) > 2) return "tipo de bloque inválido";
      if (at + 8 + be32(h, 4) > file_.size()) return "longitud fuera del archivo";
      std::string hdr = file_.read_at(0, 4);
      if (hdr.size() == 4 && block >= be32(hdr, 0)) return "bloque más allá del siguiente bloque libre";
      return {};
    } catch (const DbfError& e) {
      return e.what();
    }
  }

  std::string check_header() override {
    std::string hdr = file_.read_at(0, 4);
    if (hdr.size() < 4 || file_.size() < kFptHeader) return "cabecera de memos truncada";
    uint32_t next = be32(hdr, 0);
    const uint32_t first = (kFptHeader + block_size_ - 1) / block_size_;
    const uint64_t end_blocks = (file_.size() + block_size_ - 1) / block_size_;
    // A next-free block inside the header or past the end of the file would
    // send the next memo over the header or far beyond the data.
    if (next < first || next > end_blocks)
      return "el siguiente bloque libre (" + std::to_string(next) + ") está fuera del archivo";
    return {};
  }

  uint32_t write(const std::string& text, uint32_t old_block) override {
    if (text.empty()) return 0;
    const uint64_t need = blocks_for(text.size());
    std::string rec(8, '\0');
    put_be32(rec.data(), 1);
    put_be32(rec.data() + 4, static_cast<uint32_t>(text.size()));
    rec += text;
    if (old_block != 0) {
      // The record lock of the owner protects the old memo: reuse it in place
      // when the new text fits in the blocks it already had.
      uint64_t at = static_cast<uint64_t>(old_block) * block_size_;
      std::string h = file_.read_at(at, 8);
      if (at >= kFptHeader && h.size() == 8 && blocks_for(be32(h, 4)) >= need) {
        file_.write_at(at, rec);
        return old_block;
      }
    }
    AllocLock lock(file_);
    if (std::string why = check_header(); !why.empty())
      throw DbfError("Archivo de memos dañado: " + why + " en " + file_.path());
    // New memos go at the end of what is really there, even when the
    // next-free block lags behind it (a writer died before advancing it).
    uint32_t next = be32(file_.read_at(0, 4), 0);
    uint64_t end_blocks = (file_.size() + block_size_ - 1) / block_size_;
    if (next < end_blocks) next = static_cast<uint32_t>(end_blocks);
    if (end_blocks + need > 0xFFFFFFFFull) throw DbfError("Archivo de memos lleno: " + file_.path());
    uint64_t total = need * block_size_;
    rec.resize(total, '\0');
    file_.write_at(static_cast<uint64_t>(next) * block_size_, rec);
    char nb[4];
    put_be32(nb, static_cast<uint32_t>(next + need));
    file_.write_at(0, nb, 4);
    return next;
  }

  void clear() override {
    AllocLock lock(file_);
    file_.truncate(kFptHeader);
    char nb[4];
    put_be32(nb, (kFptHeader + block_size_ - 1) / block_size_);
    file_.write_at(0, nb, 4);
  }

 private:
  uint64_t blocks_for(uint64_t len) const { return (len + 8 + block_size_ - 1) / block_size_; }
  uint32_t block_size_ = 64;
};

}  // namespace

std::unique_ptr<MemoFile> open_fpt(OsFile f) { return std::make_unique<FptFile>(std::move(f)); }

std::unique_ptr<MemoFile> create_fpt(const std::string& path, uint32_t block_size) {
  OsFile f;
  if (!f.create(path)) throw DbfError("No se puede crear el archivo de memos " + path);
  std::string h(kFptHeader, '\0');
  put_be32(h.data(), (kFptHeader + block_size - 1) / block_size);
  h[6] = static_cast<char>(block_size >> 8);
  h[7] = static_cast<char>(block_size & 0xFF);
  f.write_at(0, h);
  return open_fpt(std::move(f));
}

}  // namespace dbf
