// NtxBag: a single-order NTX index file (a B-tree of 1024-byte pages whose
// items carry a child page, a record number and the key, keys compared as
// plain bytes).
//
// The whole order is read into memory under a shared OFD lock on the same
// byte CDX bags use, and read again whenever the header's update count, the
// file size or its modification time changed. An order is written only
// whole (create_tag, over character keys, as a work order a routine builds
// for itself); a change of one key raises DbfError.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbf/cdx_file.h"
#include "dbf/index_bag.h"

namespace dbf::ntx {

class NtxBag;

// Writes `path` whole: the order `info` (character keys, no FOR condition)
// over `sorted` (in key order, ties by record number). Throws DbfError
// when a write fails or the key is not a character key.
void write_ntx(const std::string& path, const TagInfo& info, const std::vector<Entry>& sorted);
// A new file holding no order yet, for a bag that is to get its order
// with create_tag.
void write_empty_ntx(const std::string& path);

class NtxTag final : public Tag {
 public:
  explicit NtxTag(NtxBag& bag) : bag_(bag) {}
  const TagInfo& info() const override;
  std::optional<Entry> first() override;
  std::optional<Entry> last() override;
  std::optional<Entry> after(const Entry& e) override;
  std::optional<Entry> before(const Entry& e) override;
  std::optional<Entry> seek(std::string_view prefix) override;
  std::optional<Entry> seek_last(std::string_view prefix) override;
  void insert(const Entry& e) override;
  void remove(const Entry& e) override;
  uint32_t count(std::string_view lo, std::string_view hi) override;
  uint32_t position(const Entry& e, std::string_view lo, std::string_view hi) override;

 private:
  NtxBag& bag_;
};

class NtxBag final : public IndexBag {
 public:
  explicit NtxBag(const std::string& path);

  const std::string& path() const override { return path_; }
  int tag_count() override { return 1; }
  Tag* tag(int index) override { return index == 0 ? &tag_ : nullptr; }
  Tag* tag(std::string_view name) override;
  Tag* create_tag(const TagInfo& info, const std::vector<Entry>& sorted_entries) override;
  void remove_tag(std::string_view name) override;
  void flush() override {}
  uint64_t change_stamp() override;

  // Entries in order, re-read when the file changed.
  const std::vector<Entry>& entries();
  const TagInfo& info() const { return info_; }

 private:
  void load();

  std::string path_;
  cdx::UniqueFd file_;
  int fd_ = -1;  // file_.get()
  TagInfo info_;
  NtxTag tag_;
  std::vector<Entry> entries_;
  uint16_t seen_version_ = 0;
  uint64_t loads_ = 0;  // how many times the order was read
  off_t seen_size_ = -1;
  int64_t seen_mtime_ns_ = -1;
};

}  // namespace dbf::ntx
