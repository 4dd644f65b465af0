// CdxBag and CdxTag: the IndexBag and Tag of a FoxPro compact compound CDX
// file (see cdx_format.h for the layout, cdx_file.h for the lock and cache
// rules, cdx_tree.h for the tree invariants).
//
// Every Tag and IndexBag call takes the bag's lock for its whole duration
// and, when the file changed since the last look, first re-reads the tag
// directory and the tag headers. Tag objects stay valid while the bag
// lives; a tag that another process removed answers with DbfError.
//
// DESCENDING tags are stored in ascending order, as the format wants, and
// walked backwards. The key type is recorded in the tag header by our
// writer; for other files it is guessed from the stored keys (any length
// but 8 is text) and can be corrected with Tag::set_key_type().
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dbf/cdx_file.h"
#include "dbf/cdx_tree.h"
#include "dbf/index_bag.h"

namespace dbf {
struct KeyRun;
}

namespace dbf::cdx {

class CdxBag;

class CdxTag final : public Tag {
 public:
  CdxTag(CdxBag& bag, uint32_t header_offset) : bag_(bag), header_off_(header_offset) {}

  const TagInfo& info() const override { return info_; }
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
  std::optional<Entry> nth(std::string_view lo, std::string_view hi, uint32_t n) override;
  bool holds(const Entry& e) override;
  void set_key_type(char key_type) override;

  uint32_t header_offset() const { return header_off_; }
  const Header& header() const { return hdr_; }
  uint8_t fill() const { return fill_; }

 private:
  friend class CdxBag;
  enum class Nav { First, Last, After, Before, Seek, SeekLast };
  // Runs `fn`; a page of the bag it could not read as a node is told as
  // this tag's damage (name_damage), to be repaired by a reindex.
  template <class Fn>
  auto named(Fn&& fn) -> decltype(fn());
  [[noreturn]] void name_damage(const DbfError& e) const;
  std::optional<Entry> navigate(Nav how, std::string_view key, uint32_t recno);
  // The bodies of the reads above, run inside CdxFile::read().
  std::optional<Entry> walk(Nav how, std::string_view key, uint32_t recno);
  uint32_t count_in(std::string_view lo, std::string_view hi);
  uint32_t position_in(const Entry& e, std::string_view lo, std::string_view hi);
  std::optional<Entry> nth_in(std::string_view lo, std::string_view hi, uint32_t n);
  // True when the last walk ended on exactly (key, recno) and no cached
  // page changed since.
  bool at_last(std::string_view key, uint32_t recno) const;
  CdxTree tree();
  // The tag's tree after reading what other processes changed; a tag they
  // deleted is an error. Called with the bag's lock held.
  CdxTree live_tree();
  // The cursors bounding the keys within [lo, hi] (empty: open end).
  static std::pair<CdxTree::Cursor, CdxTree::Cursor> scope_range(CdxTree& t, std::string_view lo,
                                                                 std::string_view hi);
  // Takes a header read and checked, with its key type settled.
  void load(const Header& h, const std::string& name, char key_type);
  std::string fit(std::string_view key) const;

  CdxBag& bag_;
  uint32_t header_off_;
  Header hdr_;
  TagInfo info_;
  uint8_t fill_ = ' ';
  char forced_type_ = 0;
  bool gone_ = false;
  // Where the last walk ended, and the bag's content version then.
  CdxTree::Cursor last_;
  uint64_t last_version_ = ~uint64_t{0};
};

class CdxBag final : public IndexBag {
 public:
  CdxBag(const std::string& path, bool read_only, bool create);

  const std::string& path() const override { return file_.path(); }
  int tag_count() override;
  Tag* tag(int index) override;
  Tag* tag(std::string_view name) override;
  Tag* create_tag(const TagInfo& info, const std::vector<Entry>& sorted_entries) override;
  void remove_tag(std::string_view name) override;
  void flush() override;
  uint64_t change_stamp() override;
  std::unique_ptr<BagHold> hold(bool write) override;
  void keep_locked() override { file_.keep_lock(); }
  void write_back() override { file_.write_back(); }
  void hold_back(bool on) override { file_.hold_back(on); }
  bool held_lost() const override { return file_.held_lost(); }
  size_t held_pages() const override { return file_.held_pages(); }
  void note_keyed(uint32_t recno, uint32_t mark) override { file_.note_keyed(recno, mark); }
  bool keyed_noted(uint32_t recno) override { return file_.keyed_noted(recno); }
  void forget_keyed_notes() override { file_.forget_keyed_notes(); }

  CdxFile& file() { return file_; }
  // Re-reads the directory when the file changed; call under the lock.
  void sync_tags();
  // The tags in bag order (by header position), after sync_tags().
  const std::vector<std::unique_ptr<CdxTag>>& tags() const { return tags_; }
  CdxTree directory();
  CdxTag* find(std::string_view name);
  // Writes tags from their sorted keys in one commit, replacing tags of
  // the same names; with `relayout` (every tag of the bag given) the whole
  // file is laid out again without free pages (cdx_build.cpp).
  void install_tags(const std::vector<TagInfo>& infos, const std::vector<KeyRun>& runs, bool relayout);

 private:
  CdxFile file_;
  std::vector<std::unique_ptr<CdxTag>> tags_;
  std::vector<std::unique_ptr<CdxTag>> retired_;
  uint64_t seen_generation_ = ~uint64_t{0};
  bool reload_ = true;
};

// The tag name as stored: upper case, at most 10 characters; throws when
// empty or not made of letters, digits and "_".
std::string normalize_tag_name(std::string_view name);

}  // namespace dbf::cdx
