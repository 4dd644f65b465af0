// dBASE memo file (DBT). Header: next free block (little-endian 32 bits) at
// 0; blocks of 512 bytes (dBASE IV keeps its block size, little-endian 16
// bits, at 20). A dBASE III memo is its bytes ended by 0x1A 0x1A; a dBASE IV
// memo starts with FF FF 08 00 and its length (little-endian 32 bits,
// counting those 8 bytes). We write the dBASE III form, always at the end.
#include <algorithm>

#include "dbf/index_bag.h"
#include "dbf/little_endian.h"
#include "dbf/lock_scheme.h"
#include "dbf/memo_file.h"

namespace dbf {

namespace {

constexpr uint32_t kDbtBlock = 512;
constexpr uint64_t kMaxMemo = 64u << 20;  // a dBASE III memo without its end mark stops here


class DbtFile : public MemoFile {
 public:
  explicit DbtFile(OsFile f) {
    file_ = std::move(f);
    std::string h = file_.read_at(0, 24);
    if (h.size() < 4) throw DbfError("Archivo de memos truncado: " + file_.path());
    if (h.size() >= 22) {
      uint32_t bs = static_cast<unsigned char>(h[20]) | (static_cast<unsigned char>(h[21]) << 8);
      if (bs >= 64 && bs % 64 == 0 && h[16] != '\0') block_size_ = bs;  // dBASE IV marks its header at 16
    }
  }

  uint32_t block_size() const override { return block_size_; }

  std::string read(uint32_t block) override {
    uint64_t at = static_cast<uint64_t>(block) * block_size_;
    uint64_t size = file_.size();
    if (block == 0 || at >= size)
      throw DbfError("Archivo de memos dañado: referencia a un bloque inexistente en " + file_.path());
    std::string first = file_.read_at(at, 8);
    if (first.size() == 8 && static_cast<unsigned char>(first[0]) == 0xFF &&
        static_cast<unsigned char>(first[1]) == 0xFF && first[2] == 0x08 && first[3] == 0x00) {
      uint32_t len = le32_at(first, 4);
      if (len < 8 || at + len > size) throw DbfError("Archivo de memos dañado: longitud inválida en " + file_.path());
      return file_.read_at(at + 8, len - 8);
    }
    std::string out;
    uint64_t pos = at;
    while (pos < size && out.size() < kMaxMemo) {
      std::string chunk = file_.read_at(pos, kDbtBlock);
      size_t end = chunk.find('\x1A');
      if (end != std::string::npos) {
        out.append(chunk, 0, end);
        return out;
      }
      out += chunk;
      pos += chunk.size();
    }
    return out;
  }

  std::string check(uint32_t block) override {
    uint64_t at = static_cast<uint64_t>(block) * block_size_;
    if (block == 0 || at >= file_.size()) return "bloque fuera del archivo";
    return {};
  }

  std::string check_header() override {
    std::string hdr = file_.read_at(0, 4);
    if (hdr.size() < 4) return "cabecera de memos truncada";
    uint32_t next = le32_at(hdr, 0);
    const uint64_t end_blocks = (file_.size() + block_size_ - 1) / block_size_;
    if (next < 1 || next > std::max<uint64_t>(end_blocks, 1))
      return "el siguiente bloque libre (" + std::to_string(next) + ") está fuera del archivo";
    return {};
  }

  uint32_t write(const std::string& text, uint32_t /*old_block*/) override {
    if (text.empty()) return 0;
    std::string rec = text + "\x1A\x1A";
    uint64_t need = (rec.size() + block_size_ - 1) / block_size_;
    rec.resize(need * block_size_, '\0');
    if (!xb::wait_lock_range(file_.fd(), kLockBase, 1, true))
      throw DbfError("No se puede bloquear el archivo de memos " + file_.path());
    struct Unlock {
      int fd;
      ~Unlock() { xb::unlock_range(fd, kLockBase, 1); }
    } unlock{file_.fd()};
    if (std::string why = check_header(); !why.empty())
      throw DbfError("Archivo de memos dañado: " + why + " en " + file_.path());
    uint32_t next = le32_at(file_.read_at(0, 4), 0);
    uint64_t end_blocks = (file_.size() + block_size_ - 1) / block_size_;
    if (next < end_blocks) next = static_cast<uint32_t>(end_blocks);
    if (end_blocks + need > 0xFFFFFFFFull) throw DbfError("Archivo de memos lleno: " + file_.path());
    file_.write_at(static_cast<uint64_t>(next) * block_size_, rec);
    char nb[4];
    put_le32(nb, static_cast<uint32_t>(next + need));
    file_.write_at(0, nb, 4);
    return next;
  }

  void clear() override {
    file_.truncate(kDbtBlock);
    char nb[4];
    put_le32(nb, 1);
    file_.write_at(0, nb, 4);
  }

 private:
  uint32_t block_size_ = kDbtBlock;
};

}  // namespace

std::unique_ptr<MemoFile> open_dbt(OsFile f) { return std::make_unique<DbtFile>(std::move(f)); }

std::unique_ptr<MemoFile> create_dbt(const std::string& path) {
  OsFile f;
  if (!f.create(path)) throw DbfError("No se puede crear el archivo de memos " + path);
  std::string h(kDbtBlock, '\0');
  put_le32(h.data(), 1);
  f.write_at(0, h);
  return open_dbt(std::move(f));
}

}  // namespace dbf
