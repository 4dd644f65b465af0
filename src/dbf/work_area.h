// WorkArea: one open table as the xBase commands see it: a current record
// (with the blank phantom record after the last one), BOF/EOF/FOUND, the
// order list of index bags with the controlling order and its scopes, a
// filter, relations to child areas, LOCATE state and record buffering.
//
// Promises:
// - Navigation honours SET DELETED, the filter and the controlling order's
//   scopes; a move reads its record from the file when the record's
//   contents are first asked for (a seek or skip through an order that
//   already keeps deleted records out reads none), never from a copy kept
//   across moves or locks: a successful record lock re-reads the record.
// - Field writes are buffered in the current record and written (memos
//   first, then the record, then the index entries) when the area moves,
//   commits, unlocks or closes (RecordWriteBack). In a shared open, writing needs the record
//   or file lock (EG_UNLOCKED otherwise).
// - Every tag of every bag in the order list is maintained on append,
//   update, delete and recall: its key and FOR texts are evaluated through
//   the runtime with this area selected.
// - The record count is re-read from the file header when appending, going
//   bottom, going past the known end and counting records, so appends by
//   other processes are seen.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dbf/index_bag.h"
#include "dbf/key_slices.h"
#include "dbf/record_write_back.h"
#include "dbf/table.h"
#include "xbase/value.h"

namespace dbf {

class WorkAreas;

// Which records a COPY TO, APPEND FROM, LOCATE or DBEVAL visits.
struct Scope {
  xb::BlockPtr for_cond;    // nullptr: every record
  xb::BlockPtr while_cond;  // nullptr: no WHILE
  long next = 0;            // > 0: only this many records from the current one
  uint32_t record = 0;      // > 0: only this record
  bool rest = false;        // from the current record instead of the top
};

struct Relation {
  int child = 0;  // area number
  xb::BlockPtr key;
  std::string text;
};

class WorkArea {
  friend class RecordWriteBack;

 public:
  WorkArea(WorkAreas& owner, int number, std::string alias, std::unique_ptr<Table> table);
  ~WorkArea();
  // Writes what a close writes (the buffered record and its keys, what is
  // held back, the sync), once; WorkAreas::close calls it while the area is
  // still registered, as keys are evaluated through the runtime with it
  // selected. A close cannot report: what fails to reach the disk is given
  // up, the record stays as the file holds it, and the marks leave its
  // keys to the next writer.
  void close_out();
  WorkArea(const WorkArea&) = delete;
  WorkArea& operator=(const WorkArea&) = delete;

  int number() const { return number_; }
  WorkAreas& owner() const { return owner_; }
  const std::string& alias() const { return alias_; }
  Table& table() { return *table_; }
  const std::vector<FieldDesc>& fields() const { return table_->fields(); }
  int field_index(std::string_view name) const { return table_->header().field_index(name); }

  // Current record.
  uint32_t recno() const { return recno_; }
  bool eof() const { return eof_; }
  bool bof() const { return bof_; }
  bool found() const { return found_; }
  bool deleted();
  uint32_t record_count();  // re-read from the header
  xb::Value get(int field);
  void put(int field, const xb::Value& v);
  // put(field, src.get(src_field)): between character fields of one width,
  // and numeric fields of one width and decimals holding the text that
  // writing their number stores, the bytes themselves, without the value.
  void put_from(int field, WorkArea& src, int src_field);

  // Navigation.
  void go_top();
  void go_bottom();
  void go_to(uint32_t recno);
  void skip(long n);
  bool seek(const xb::Value& key, bool soft, bool last = false);

  // Records.
  // Appends a blank record and locks it; false when the append lock could
  // not be had. Other record locks of the area go first unless kept.
  [[nodiscard]] bool append_blank(bool release_locks = true);
  // Takes back record `recno` when it is the table's last one and this
  // area holds the file lock (or the table exclusively): its keys leave
  // every tag, then the count shrinks (Table::drop_last). False when it is
  // not the last record.
  [[nodiscard]] bool drop_last_record(uint32_t recno);
  void delete_record();
  void recall();
  void commit();  // writes the buffered record, the header date and the bags
  // Sets right the keys of the records a writer that died left marked (as
  // the next keyed write or ordered read of a writable open does first):
  // for a caller that is about to read in record order only and must leave
  // the tags whole.
  void settle_marked_keys();
  void flush_record() { flush(); }  // writes the buffered record and its keys only
  [[nodiscard]] bool lock_record(uint32_t recno = 0);  // 0: the current record
  // Gives up the area's locks, goes to record `recno` and locks it, reading
  // the record once, after the lock is held; false (the area on `recno`,
  // nothing locked) when the lock is not had or there is no such record.
  [[nodiscard]] bool go_to_locked(uint32_t recno);
  void unlock_record(uint32_t recno);
  [[nodiscard]] bool lock_file();
  void unlock_all();
  void pack();
  void zap();

  // Orders.
  void order_list_add(const std::string& bag_path);
  void order_list_clear();
  // Creates (or replaces) a tag in a bag and makes it the controlling order.
  void order_create(const std::string& bag_path, const std::string& tag_name, const std::string& key,
                    const std::string& for_text, bool unique, bool descending = false);
  void reindex();
  // The entries order n should hold, computed from the records (for checks).
  std::vector<Entry> compute_entries(int n);
  int order_count() const { return static_cast<int>(orders_.size()); }
  int order() const { return order_; }  // 0: natural order
  // Sets the controlling order (0: none); false when out of range.
  bool set_order(int n);
  int order_number(std::string_view tag_name) const;  // 0 when absent
  Tag* order_tag(int n) const;  // 1-based; nullptr when absent
  std::string order_bag(int n) const;
  void set_scope(int which, const xb::Value& v);  // 0 top, 1 bottom; NIL clears
  xb::Value scope(int which) const;
  // Keys of the controlling order within its scopes (records in natural
  // order), counting only the records navigation shows: SET DELETED and the
  // filter leave theirs out. key_no() is the current record's 1-based place
  // among them, 0 when it is not one of them.
  uint32_t key_count();
  uint32_t key_no();
  // Goes to the n-th row of the logical order: the n-th key of the
  // controlling order within its scopes, or record n in natural order; a
  // hidden row gives way to the next visible one, a position past the end
  // goes to the last row (key_position.cpp).
  void go_key_position(uint32_t n);

  // Filter and relations.
  void set_filter(xb::BlockPtr cond, std::string text);
  void clear_filter() { set_filter(nullptr, {}); }
  const std::string& filter_text() const { return filter_text_; }
  const xb::BlockPtr& filter_block() const { return filter_; }  // nullptr: no filter
  void add_relation(int child, xb::BlockPtr key, std::string text);
  void clear_relations() { relations_.clear(); }
  const std::vector<Relation>& relations() const { return relations_; }

  // Scoped record processing; `fn` returns false to stop.
  void for_each(const Scope& s, const std::function<bool()>& fn);
  bool locate(const Scope& s);
  bool continue_locate();

  // Evaluates a block with this area selected.
  xb::Value eval_here(const xb::BlockPtr& b);

 private:
  // A read-only open cannot set right the keys of records a dead writer
  // left marked (Table::unrepaired_records), so its orders read those
  // records from the file: an order walks its tag, passing over the
  // entries of every marked record the tag does not vouch for, merged with
  // those records' entries as their contents give them. A walk, a seek
  // and a count then meet the records a writable open (which repairs the
  // tags first) would meet. Made once per state of the marks, the count
  // and the bags; for a mark over every record the tag is not read at all.
  struct ReadAround {
    uint32_t lo = 0, hi = 0, count = 0;
    uint64_t stamp = 0;
    bool whole = false;             // every counted record is read: the tag is not consulted
    std::vector<uint32_t> passed;   // sorted: the records whose tag entries are passed over
    std::vector<Entry> entries;     // in the order's order
    bool passes(uint32_t r) const { return whole || std::binary_search(passed.begin(), passed.end(), r); }
  };
  struct Order {
    IndexBag* bag;
    Tag* tag;
    std::string name;  // the tag's name, kept apart from a tag that may be replaced
    xb::BlockPtr key;
    xb::BlockPtr cond;
    std::string top, bottom;  // scope prefixes (encoded)
    xb::Value top_value, bottom_value;
    bool skips_deleted;  // its FOR keeps deleted records out of the tag
    // Whether the key or the FOR may read the record's deleted mark: when
    // the mark is all a write changes, a key that cannot read it stays as it
    // was, and so does the membership under a FOR that cannot.
    bool key_reads_deleted;
    bool cond_reads_deleted;
    std::optional<SliceKey> slices;  // the key read from the record's bytes, when its shape allows
    std::shared_ptr<ReadAround> around;  // read-only opens: see ReadAround
  };

  using BagHolds = std::vector<std::unique_ptr<BagHold>>;
  BagHolds hold_bags();
  static void commit_holds(BagHolds& holds);
  void load(uint32_t recno);
  void load_phantom();
  // Stands on a record without reading it: its image is read when first
  // needed (ensure_image), so a seek or skip that nobody asks about the
  // contents of reads no record.
  void stand_on(uint32_t recno);
  // Inline: asked at every field read, and the record is most often read
  // already.
  void ensure_image() {
    if (image_pending_) read_pending_image();
  }
  void read_pending_image();
  bool shown_in(const Order& o);
  void flush() { writes_.flush(); }
  bool take_back(uint32_t n) { return writes_.take_back(n); }
  bool visible();
  bool passes_filter();
  std::string key_of(Order& o);
  bool for_of(Order& o);
  bool keys_all_visible(Order* o);
  void index_record(uint32_t n, const std::string& image);
  // Every key change goes through these two. A UNIQUE tag holds each key
  // for the lowest record that has it (as a rebuild does): an insert takes
  // the key from a higher holder, a removal hands it to the next record
  // that has it (unique_successor scans the table for it).
  void insert_key(Order& o, const Entry& e);
  void remove_key(Order& o, const Entry& e);
  void unique_successor(Order& o, const std::string& key, uint32_t gone);
  // Every bag notes that record r's appender put in its keys.
  bool keys_noted(uint32_t r) const;
  void repair_keys(uint32_t first, uint32_t last);
  void write_back() { writes_.write_back(); }
  void begin_hold() { writes_.begin_hold(); }
  static constexpr size_t kMaxHeldBagPages = 4096;  // pages a hold keeps before writing
  // Guards a keyed write: when it throws, an exclusive open forgets its
  // mark state so that the marked records are repaired next.
  class KeyedWrite {
   public:
    explicit KeyedWrite(WorkArea& a) : a_(a), exceptions_(std::uncaught_exceptions()) {}
    ~KeyedWrite();
    KeyedWrite(const KeyedWrite&) = delete;
    KeyedWrite& operator=(const KeyedWrite&) = delete;
   private:
    WorkArea& a_;
    int exceptions_;
  };
  void settle_keys();
  void with_record(uint32_t n, const std::string& image, const std::function<void()>& fn);
  uint32_t count_visible(uint32_t upto);
  std::string encode_prefix(const Order& o, const xb::Value& v) const;
  bool in_scope(const Order& o, const std::string& key) const;
  std::pair<std::string, std::string> scope_bounds(const Order& o) const;  // (low, high)
  bool place_on(std::optional<Entry> e, bool forward);  // first visible in scope from e
  // The order's walk: its tag's, merged with what the order reads around
  // (ReadAround) in a read-only open that must.
  ReadAround* around(Order& o);
  std::optional<Entry> first_in(Order& o);
  std::optional<Entry> last_in(Order& o);
  std::optional<Entry> after_in(Order& o, const Entry& e);
  std::optional<Entry> before_in(Order& o, const Entry& e);
  std::optional<Entry> seek_in(Order& o, const std::string& prefix);
  std::optional<Entry> seek_last_in(Order& o, const std::string& prefix);
  // Whether the record landed on (placed_) has the key of the entry it was
  // reached through; reads the record when it was not read yet.
  bool landed_key_holds(Order& o);
  // A landing whose record lacks the entry's key: in a shared open a keyed
  // writer may be between the two, so the landing is made again once it
  // has finished (`land`); a second miss is a damaged index.
  void check_landing(Order& o, const std::function<void()>& land);
  // Reads records lo..hi for `o`'s ReadAround.
  std::shared_ptr<ReadAround> read_around(Order& o, uint32_t lo, uint32_t hi, uint32_t count);
  bool marked_noticed_ = false;  // the user was told of records a read-only open must read
  void top_natural();
  void scan_forward(uint32_t from);
  void bottom_natural();
  void skip_one(bool forward);
  void sync_children();
  void rebuild_orders();
  void refresh_order_list();
  void rebuild_tag(IndexBag* bag, const TagInfo& info);
  // Evaluates a block on a record image made current (tag builds).
  std::function<xb::Value(const xb::BlockPtr&, uint32_t, const std::string&)> record_eval();
  std::vector<Entry> collect_entries(const xb::BlockPtr& key, const xb::BlockPtr& cond, const TagInfo& info);
  void require_writable();
  void need_order_for(const char* what);

  WorkAreas& owner_;
  int number_;
  std::string alias_;
  std::unique_ptr<Table> table_;
  uint32_t recno_ = 0;
  std::string image_, orig_;
  bool image_pending_ = false;  // stand_on(): image_ is not recno_'s yet
  bool eof_ = true, bof_ = true, found_ = false;
  std::vector<std::unique_ptr<IndexBag>> bags_;
  std::vector<Order> orders_;
  int order_ = 0;
  xb::BlockPtr filter_;
  std::string filter_text_;
  std::vector<Relation> relations_;
  Scope locate_;
  // The tag entry the area last landed on in an order walk (place_on).
  struct Placed {
    int order;
    Entry entry;
  };
  std::optional<Placed> placed_;
  bool keys_settled_ = false;
  RecordWriteBack writes_{*this};
  bool closed_out_ = false;
};

}  // namespace dbf
