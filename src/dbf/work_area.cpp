#include "dbf/work_area.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "dbf/cdx_bag.h"
#include "dbf/cdx_build.h"
#include "dbf/cdx_journal.h"
#include "dbf/engine.h"
#include "dbf/fault_injection.h"
#include "dbf/key_codec.h"
#include "dbf/key_guard.h"
#include "dbf/workareas.h"
#include "xbase/error.h"
#include "xbase/eval.h"
#include "xbase/memvars.h"
#include "xbase/settings.h"
#include "xbase/std_strings.h"

namespace dbf {

namespace {

std::string stem_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = base.find_last_of('.');
  if (dot != std::string::npos) base.resize(dot);
  return xb::upper_name(base);
}

int prefix_cmp(const std::string& key, const std::string& prefix) {
  return key.compare(0, prefix.size(), prefix);
}

}  // namespace


WorkArea::WorkArea(WorkAreas& owner, int number, std::string alias, std::unique_ptr<Table> table)
    : owner_(owner), number_(number), alias_(std::move(alias)), table_(std::move(table)) {
  table_->hold_back_appends();
  image_ = orig_ = table_->blank_record();
  go_top();
}

WorkArea::~WorkArea() { close_out(); }

void WorkArea::close_out() {
  if (std::exchange(closed_out_, true)) return;
  try {
    flush();
    write_back();
    table_->sync();
    for (auto& b : bags_) b->flush();
  } catch (...) {
    // Not tried again later (by then the area may no longer be the one
    // its number selects): a shared append's keys are the appended mark's
    // to settle, a changed record's the keys mark's.
    writes_.drop();
  }
}

xb::Value WorkArea::eval_here(const xb::BlockPtr& b) {
  AreaSelect sel(owner_, number_);
  xb::Args none;
  return b->call(none);
}

// ---------------------------------------------------------------- records

void WorkArea::load(uint32_t r) {
  flush();
  placed_.reset();
  image_pending_ = false;
  if (r == 0 || r > table_->record_count()) {
    if (r == 0 || r > table_->refresh_count()) {
      load_phantom();
      return;
    }
  }
  if (!table_->read_record(r, image_)) {
    load_phantom();
    return;
  }
  orig_ = image_;
  recno_ = r;
  eof_ = false;
}

void WorkArea::load_phantom() {
  placed_.reset();
  image_pending_ = false;
  recno_ = table_->record_count() + 1;
  image_ = orig_ = table_->blank_record();
  eof_ = true;
}

void WorkArea::stand_on(uint32_t r) {
  flush();
  placed_.reset();
  if (r == 0 || (r > table_->record_count() && r > table_->refresh_count())) {
    load_phantom();
    return;
  }
  recno_ = r;
  eof_ = false;
  image_pending_ = true;
}

void WorkArea::read_pending_image() {
  image_pending_ = false;
  if (!table_->read_record(recno_, image_)) {
    load_phantom();
    return;
  }
  orig_ = image_;
}

bool WorkArea::deleted() {
  if (eof_) return false;
  ensure_image();
  return !eof_ && image_[0] == '*';
}

uint32_t WorkArea::record_count() { return table_->refresh_count(); }

xb::Value WorkArea::get(int field) {
  const FieldDesc& f = fields().at(static_cast<size_t>(field));
  if (eof_) return blank_value(f);
  ensure_image();
  if (eof_) return blank_value(f);
  if (const std::string* memo = writes_.pending_memo(field)) return xb::Value::memo(*memo);
  return decode_field(f, image_.data(), table_->memo());
}

void WorkArea::require_writable() {
  if (table_->read_only())
    xb::throw_error(xb::EG_READONLY, "La tabla " + alias_ + " está abierta solo para lectura", "FIELDPUT", {}, "DBFCDX");
  if (table_->shared() && !eof_ && !table_->record_locked(recno_))
    xb::throw_error(xb::EG_UNLOCKED, "Registro no bloqueado en " + alias_, "FIELDPUT", {}, "DBFCDX");
}

void WorkArea::put(int field, const xb::Value& v) {
  const FieldDesc& f = fields().at(static_cast<size_t>(field));
  require_writable();
  ensure_image();
  if (eof_) return;  // the phantom record takes no values
  if (f.type == 'M') {
    if (!v.is_str())
      xb::throw_error(xb::EG_DATATYPE, "Tipo de dato incorrecto para el campo " + f.name, "FIELDPUT", {v}, "DBFCDX");
    writes_.change_memo(field, v.s());
  } else {
    encode_field(f, image_.data(), v);
  }
  writes_.changed();
}

namespace {

// Whether a numeric field's text is what writing the number it reads as
// would store again: right-aligned, an optional "-" (not on zero), no
// leading zeros, exactly `dec` decimals and at most 15 digits, which a
// double carries through reading and printing unchanged.
bool canonical_number(std::string_view t, int dec) {
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  const bool minus = i < t.size() && t[i] == '-';
  if (minus) ++i;
  const size_t int_from = i;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
  const size_t int_digits = i - int_from;
  if (int_digits == 0 || (int_digits > 1 && t[int_from] == '0')) return false;
  size_t digits = int_digits;
  bool nonzero = t.substr(int_from, int_digits).find_first_not_of('0') != std::string_view::npos;
  if (dec > 0) {
    if (i >= t.size() || t[i] != '.') return false;
    const size_t dec_from = ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    if (i - dec_from != static_cast<size_t>(dec)) return false;
    digits += i - dec_from;
    nonzero = nonzero || t.substr(dec_from, i - dec_from).find_first_not_of('0') != std::string_view::npos;
  }
  return i == t.size() && digits <= 15 && (!minus || nonzero);
}

}  // namespace

void WorkArea::put_from(int field, WorkArea& src, int src_field) {
  const FieldDesc& f = fields().at(static_cast<size_t>(field));
  const FieldDesc& from = src.fields().at(static_cast<size_t>(src_field));
  const bool text = f.type == 'C' && from.type == 'C';
  const bool number = f.type == 'N' && from.type == 'N' && f.dec == from.dec;
  if ((!text && !number) || f.width != from.width) {
    put(field, src.get(src_field));
    return;
  }
  src.ensure_image();
  const std::string_view bytes = src.eof_ ? std::string_view()
                                          : std::string_view(src.image_.data() + from.offset, static_cast<size_t>(f.width));
  if (number && !canonical_number(bytes, f.dec)) {
    put(field, src.get(src_field));
    return;
  }
  require_writable();
  ensure_image();
  if (eof_) return;  // the phantom record takes no values
  if (bytes.empty()) std::memset(image_.data() + f.offset, ' ', static_cast<size_t>(f.width));
  else std::memcpy(image_.data() + f.offset, bytes.data(), bytes.size());
  writes_.changed();
}

void WorkArea::commit() {
  flush();
  write_back();
  table_->settle_spent_appended_mark();
  table_->flush_header();
  table_->sync();
  for (auto& b : bags_) b->flush();
}

void WorkArea::settle_marked_keys() {
  flush();
  if (orders_.empty() || table_->read_only()) return;
  KeyedWrite failing(*this);
  Table::KeysMark keyed(*table_, [&](uint32_t first, uint32_t last) { repair_keys(first, last); });
}

bool WorkArea::append_blank(bool release_locks) {
  if (table_->read_only())
    xb::throw_error(xb::EG_READONLY, "La tabla " + alias_ + " está abierta solo para lectura", "DBAPPEND", {}, "DBFCDX");
  // A shared append whose keys are owed is keyed by this flush: that keyed
  // write and this append hold the header lock once. Killed in between,
  // the flushed record is keyed and its lock given back, the new one not
  // yet counted.
  // With other writers appending, the flush goes without the header lock
  // instead (index_shared_append): a hold across it would keep them
  // waiting for the keys of this one.
  std::optional<Table::HeaderHold> one_lock;
  if (release_locks && writes_.keys_owed() != 0 && table_->shared() && !table_->holding() && !table_->file_locked() &&
      !table_->others_appending())
    one_lock.emplace(*table_);
  flush();
  // Giving back the other locks is no unlock of the area: an exclusive
  // open's held-back pages stay held (a shared open's go with its file lock).
  if (release_locks) {
    if (table_->shared()) write_back();
    if (one_lock)
      one_lock->give_back_records();
    else
      table_->unlock_all();
  }
  // A hold that has grown large is written before this append, while no
  // record of it still owes its keys, and the append begins another.
  if (table_->holding()) {
    size_t pages = 0;
    for (auto& b : bags_) pages += b->held_pages();
    if (table_->held_bytes() >= (size_t{1} << 20) || pages >= kMaxHeldBagPages) write_back();
  }
  begin_hold();
  std::string blank = table_->blank_record();
  uint32_t r = 0;
  if (orders_.empty()) {
    r = table_->append(blank);
  } else if (!table_->shared() || table_->holding()) {
    // Nobody else reads an exclusive open's bags, nor the pages a hold
    // keeps back: the record is marked as a keyed append, and its keys go
    // in once, with its final contents, at the flush (keys_owed_). A kill
    // in between leaves the mark, and the next opener keys the record.
    KeyedWrite failing(*this);
    r = table_->append(blank, [](uint32_t) {}, [&](uint32_t first, uint32_t last) { repair_keys(first, last); });
    writes_.owe_keys(r);
  } else {
    // Other processes read the bags at once, so the record is counted with
    // no keys, under the table's appended mark, and keyed once, with its
    // final contents, at the flush (keys_owed_). Killed in between, the
    // next writer, opener or ordered read finds the mark and adds them.
    KeyedWrite failing(*this);
    r = table_->append_keys_later(blank, [&](uint32_t first, uint32_t last) { repair_keys(first, last); });
    writes_.owe_keys(r);
  }
  if (r == 0) return false;
  writes_.filling(r);
  recno_ = r;
  image_ = orig_ = blank;
  image_pending_ = false;
  eof_ = bof_ = found_ = false;
  sync_children();
  return true;
}

bool WorkArea::drop_last_record(uint32_t n) {
  flush();
  if (table_->shared() && !table_->file_locked())
    throw DbfError("Retirar un registro requiere el bloqueo de " + table_->path());
  return take_back(n);
}

// Inserts record n's keys (its image given) into every tag whose FOR
// admits it, all bags under one write hold.
void WorkArea::index_record(uint32_t n, const std::string& image) {
  with_record(n, image, [&] {
    try {
      BagHolds holds = hold_bags();
      for (auto& o : orders_)
        if (for_of(o)) insert_key(o, Entry{key_of(o), n});
      commit_holds(holds);
    } catch (const DbfError&) {
      // The append fails and leaves the count as it was: a bag that took
      // the keys before another one failed gives them up again.
      if (bags_.size() > 1) {
        try {
          BagHolds holds = hold_bags();
          for (auto& o : orders_)
            if (for_of(o)) remove_key(o, Entry{key_of(o), n});
          commit_holds(holds);
        } catch (const DbfError&) {
        }
      }
      throw;
    }
  });
}

// Sets the keys of records first..last right in every tag: their entries
// under any other key go, the right ones go in when the FOR admits them.
// The old keys are not known (their writer died, or its bags dropped what
// they held), so each tag is walked whole, once: this runs only after a
// crash or a failed write.
void WorkArea::repair_keys(uint32_t first, uint32_t last) {
  if (first == 0) return;
  if (last == kAppendedRecord) {
    // An appended record has no keys or exactly those of its contents
    // (Table::kAppendedMarkOffset): adding them is the whole repair.
    std::string image;
    if (table_->read_record(first, image)) index_record(first, image);
    return;
  }
  if (last == kMarkThroughEnd) {
    // Keys of records past the count (their writer died before writing
    // them) belong to no record.
    const uint32_t count = table_->record_count();
    BagHolds holds = hold_bags();
    for (auto& o : orders_) {
      std::vector<Entry> orphans;
      for (auto e = o.tag->first(); e; e = o.tag->after(*e))
        if (e->recno > count && e->recno >= first) orphans.push_back(*e);
      for (auto& e : orphans) remove_key(o, e);
    }
    commit_holds(holds);
    last = count;
  }
  if (last < first) return;
  // A long range goes in slices, so the keys held at once stay bounded.
  constexpr uint32_t kSlice = 65536;
  if (last - first >= kSlice) {
    for (uint32_t from = first;; from += kSlice) {
      repair_keys(from, last - from < kSlice ? last : from + kSlice - 1);
      if (last - from < kSlice) return;
    }
  }
  const size_t span = last - first + 1;
  // Each record's right key per order; nullopt when its FOR leaves it out.
  std::vector<std::vector<std::optional<std::string>>> right(orders_.size(),
                                                             std::vector<std::optional<std::string>>(span));
  std::string image;
  for (uint32_t n = first; n <= last; ++n) {
    if (!table_->read_record(n, image)) break;
    with_record(n, image, [&] {
      for (size_t i = 0; i < orders_.size(); ++i)
        if (for_of(orders_[i])) right[i][n - first] = key_of(orders_[i]);
    });
  }
  BagHolds holds = hold_bags();
  for (size_t i = 0; i < orders_.size(); ++i) {
    Order& o = orders_[i];
    std::vector<Entry> stale;
    std::vector<bool> present(span, false);
    for (auto e = o.tag->first(); e; e = o.tag->after(*e)) {
      if (e->recno < first || e->recno > last) continue;
      const auto& want = right[i][e->recno - first];
      if (want && e->key == *want && !present[e->recno - first])
        present[e->recno - first] = true;
      else
        stale.push_back(*e);
    }
    for (auto& e : stale) remove_key(o, e);
    for (size_t k = 0; k < span; ++k)
      if (right[i][k] && !present[k]) insert_key(o, Entry{*right[i][k], static_cast<uint32_t>(first + k)});
  }
  commit_holds(holds);
}

void WorkArea::insert_key(Order& o, const Entry& e) {
  if (o.tag->info().unique) {
    const std::optional<Entry> held = o.tag->seek(e.key);
    if (held && held->key == e.key) {
      if (held->recno <= e.recno) return;
      o.tag->remove(*held);
    }
  }
  o.tag->insert(e);
}

void WorkArea::remove_key(Order& o, const Entry& e) {
  o.tag->remove(e);
  if (!o.tag->info().unique) return;
  const std::optional<Entry> held = o.tag->seek(e.key);
  if (held && held->key == e.key) return;
  unique_successor(o, e.key, e.recno);
}

// The lowest record but `gone` whose key is `key` and whose FOR admits it
// takes the key in a UNIQUE tag that no longer holds it. This runs under
// the keyed write's lock and mark: killed before its bags commit, the mark
// covers `gone`, and the repair of `gone` removes the same entry through
// remove_key, which finds the same record again. Records of the appended
// mark whose keys are still to come are left out: they go in at their
// appender's flush (or the next writer's), through insert_key, which gives
// the key to the lower record then. Those their appender already keyed
// (the bags note them) are in: the mark passes them without keying them
// again, and the key their insert left to a lower holder is theirs now.
void WorkArea::unique_successor(Order& o, const std::string& key, uint32_t gone) {
  const uint32_t count = table_->record_count();
  const uint32_t appended = table_->appended_mark();
  const bool marked = appended != 0 && appended <= count;
  uint32_t found = 0;
  with_record(0, std::string(), [&] {
    for (uint32_t r = 1; r <= count && found == 0; ++r) {
      if (r == gone || (marked && r >= appended && !keys_noted(r))) continue;
      if (!table_->read_record(r, image_)) break;
      recno_ = r;
      if (for_of(o) && key_of(o) == key) found = r;
    }
  });
  if (found != 0) o.tag->insert(Entry{key, found});
}

bool WorkArea::keys_noted(uint32_t r) const {
  return !bags_.empty() && std::all_of(bags_.begin(), bags_.end(), [r](const auto& b) { return b->keyed_noted(r); });
}

WorkArea::KeyedWrite::~KeyedWrite() {
  // A keyed write that fails in an exclusive open may have made its bags
  // drop every page they held back: the file's mark still covers those
  // records, and the next keyed write or ordered read repairs them.
  if (std::uncaught_exceptions() > exceptions_ && !a_.table_->shared()) {
    a_.table_->forget_keys_state();
    a_.keys_settled_ = false;
  }
}

// A keyed writer that died leaves its record marked (table.h) until the
// next keyed write; an ordered read first runs that repair, so no read
// misses a record under its key (a program would append it again). Only
// another process can leave a mark behind while this one has the table
// exclusively, so an exclusive open looks once. A read-only open cannot
// repair: it reads on through keys a writer may have left behind, except
// when every record is marked, whose keys may name other records.
void WorkArea::settle_keys() {
  if (order_ == 0 || keys_settled_) return;
  if (table_->read_only()) {
    // It reads around what it cannot repair (ReadAround).
    keys_settled_ = !table_->shared();
    return;
  }
  if (!table_->shared()) keys_settled_ = true;
  if (table_->shared() && table_->keys_mark() == 0 && !table_->appended_unowned()) return;
  KeyedWrite failing(*this);
  Table::KeysMark keyed(*table_, [&](uint32_t first, uint32_t last) { repair_keys(first, last); });
}

// Runs fn with record n's image as the current record (for key and FOR
// evaluation) and puts the area's own record back afterwards.
void WorkArea::with_record(uint32_t n, const std::string& image, const std::function<void()>& fn) {
  struct Restore {
    WorkArea& a;
    uint32_t recno;
    bool eof;
    bool pending;
    std::string image;
    ~Restore() {
      a.recno_ = recno;
      a.eof_ = eof;
      a.image_pending_ = pending;
      a.image_.swap(image);
    }
  } restore{*this, recno_, eof_, image_pending_, image_};
  recno_ = n;
  eof_ = false;
  image_pending_ = false;
  image_ = image;
  fn();
}

void WorkArea::delete_record() {
  require_writable();
  ensure_image();
  if (eof_) return;
  image_[0] = '*';
  writes_.changed();
  flush();
}

void WorkArea::recall() {
  require_writable();
  ensure_image();
  if (eof_) return;
  image_[0] = ' ';
  writes_.changed();
  flush();
}

bool WorkArea::lock_record(uint32_t r) {
  if (r == 0) r = recno_;
  if (eof_ && r == recno_) return false;
  if (!table_->lock_record(r)) return false;
  // Someone may have changed the record before we held the lock.
  if (r == recno_ && !writes_.dirty()) load(r);
  return true;
}

bool WorkArea::go_to_locked(uint32_t r) {
  unlock_all();
  found_ = false;
  bof_ = false;
  stand_on(r);
  bool locked = !eof_ && table_->lock_record(r);
  if (locked) {
    ensure_image();
    if (eof_) table_->unlock_record(r);
    locked = !eof_;
  }
  sync_children();
  return locked;
}

void WorkArea::unlock_record(uint32_t r) {
  if (r == recno_) flush();
  table_->unlock_record(r);
}

bool WorkArea::lock_file() {
  if (!table_->lock_file()) return false;
  if (!writes_.dirty() && !eof_) load(recno_);
  return true;
}

void WorkArea::unlock_all() {
  flush();
  write_back();
  table_->unlock_all();
}

void WorkArea::pack() {
  flush();
  write_back();
  table_->pack();
  rebuild_orders();
  go_top();
}

void WorkArea::zap() {
  flush();
  write_back();
  table_->zap();
  rebuild_orders();
  go_top();
}

WorkArea::BagHolds WorkArea::hold_bags() {
  BagHolds holds;
  for (auto& b : bags_)
    if (auto h = b->hold(true)) holds.push_back(std::move(h));
  return holds;
}

void WorkArea::commit_holds(BagHolds& holds) {
  for (auto& h : holds) h->commit();
  holds.clear();
}

// ---------------------------------------------------------------- visibility

bool WorkArea::passes_filter() {
  if (!filter_) return true;
  return eval_here(filter_).l();
}

bool WorkArea::visible() {
  if (eof_) return false;
  if (xb::settings().deleted) {
    ensure_image();
    if (eof_ || image_[0] == '*') return false;
  }
  return passes_filter();
}

// visible() for a record reached through order o, without reading the
// record when nothing asks about its contents.
bool WorkArea::shown_in(const Order& o) {
  if (eof_) return false;
  if (!filter_ && (!xb::settings().deleted || o.skips_deleted)) return true;
  return visible();
}

// ---------------------------------------------------------------- orders

std::string WorkArea::key_of(Order& o) {
  const TagInfo& ti = o.tag->info();
  if (o.slices && ti.key_type == 'C') {
    ensure_image();
    if (!eof_)
      if (const auto k = o.slices->build(image_)) return fit_key(*k, ti.key_length, ' ');
  }
  return typed_key(eval_here(o.key), ti.key_type, ti.key_length, ti.name);
}

bool WorkArea::for_of(Order& o) {
  if (!o.cond) return true;
  if (o.skips_deleted) {
    // "Not deleted" is the record's mark (the phantom record is blank).
    ensure_image();
    return image_[0] != '*';
  }
  return eval_here(o.cond).l();
}

std::string WorkArea::encode_prefix(const Order& o, const xb::Value& v) const {
  const TagInfo& ti = o.tag->info();
  if (ti.key_type == 'C') {
    std::string s = v.s();
    if (static_cast<int>(s.size()) > ti.key_length) s.resize(static_cast<size_t>(ti.key_length));
    return s;
  }
  return encode_key(v, ti.key_type, ti.key_length);
}

// Scopes are prefixes of the key as the order walks it: in a DESCENDING
// order the top scope is the high bound and the bottom scope the low one.
bool WorkArea::in_scope(const Order& o, const std::string& key) const {
  if (o.top.empty() && o.bottom.empty()) return true;
  auto [lo, hi] = scope_bounds(o);
  if (!lo.empty() && prefix_cmp(key, lo) < 0) return false;
  if (!hi.empty() && prefix_cmp(key, hi) > 0) return false;
  return true;
}

std::pair<std::string, std::string> WorkArea::scope_bounds(const Order& o) const {
  if (o.tag->info().descending) return {o.bottom, o.top};
  return {o.top, o.bottom};
}

Tag* WorkArea::order_tag(int n) const {
  if (n < 1 || n > order_count()) return nullptr;
  return orders_[static_cast<size_t>(n - 1)].tag;
}

std::string WorkArea::order_bag(int n) const {
  if (n < 1 || n > order_count()) return {};
  return orders_[static_cast<size_t>(n - 1)].bag->path();
}

int WorkArea::order_number(std::string_view name) const {
  std::string n = xb::upper_name(name);
  for (size_t i = 0; i < orders_.size(); ++i)
    if (orders_[i].name == n) return static_cast<int>(i + 1);
  return 0;
}

bool WorkArea::set_order(int n) {
  if (n < 0 || n > order_count()) return false;
  flush();
  order_ = n;
  placed_.reset();
  return true;
}

void WorkArea::order_list_add(const std::string& bag_path) {
  flush();
  for (auto& b : bags_)
    if (b->path() == bag_path) return;
  std::unique_ptr<IndexBag> bag;
  try {
    bag = open_index_bag(bag_path, table_->read_only(), false);
    if (table_->holding()) write_back();
    // Every bag the engine writes holds a tag from the moment it exists on
    // disk: a bag without any has lost its tag directory.
    if (bag->tag_count() == 0) throw DbfError("Archivo de índice dañado: " + bag_path + " no tiene etiquetas");
    refuse_unrestricted_tags(*bag);
    if (!table_->shared()) bag->keep_locked();
  } catch (const cdx::BagNeedsRebuild& e) {
    throw cdx::BagNeedsRebuild(std::string(e.what()) + "; reindexe la tabla " + table_->path() +
                               " (ábrala en exclusiva y vuelva a crear sus índices)");
  }
  bags_.push_back(std::move(bag));
  refresh_order_list();
  // The first bag added gives the controlling order, as xBase does.
  if (order_ == 0 && !orders_.empty()) order_ = 1;
}

void WorkArea::order_list_clear() {
  flush();
  write_back();
  for (auto& b : bags_) b->flush();
  orders_.clear();
  bags_.clear();
  order_ = 0;
  placed_.reset();
}

void WorkArea::refresh_order_list() {
  // Tags may have been replaced (create_tag) since the list was built; the
  // scopes of orders that are still there are kept by name.
  placed_.reset();
  std::map<std::string, Order> old;
  for (auto& o : orders_) old.emplace(o.name, o);
  orders_.clear();
  for (auto& b : bags_)
    for (int i = 0; i < b->tag_count(); ++i) {
      Tag* t = b->tag(i);
      Order o{b.get(), t, t->info().name, xb::compile_block(t->info().key_expr),
              t->info().for_expr.empty() ? nullptr : xb::compile_block(t->info().for_expr), {}, {}, {}, {},
              !t->info().for_expr.empty() && excludes_deleted(t->info().for_expr),
              xb::may_call(t->info().key_expr, "DELETED"),
              !t->info().for_expr.empty() && xb::may_call(t->info().for_expr, "DELETED"),
              t->info().key_type == 'C' ? SliceKey::of(t->info().key_expr, fields()) : std::nullopt, nullptr};
      auto it = old.find(t->info().name);
      if (it != old.end() && it->second.bag == b.get()) {
        o.top = it->second.top;
        o.bottom = it->second.bottom;
        o.top_value = it->second.top_value;
        o.bottom_value = it->second.bottom_value;
      }
      if (it == old.end() && t->info().key_length == 8) {
        // The file may not say whether an 8-byte key is a number, a date or
        // text: the key's expression on the current record tells.
        xb::Value v = eval_here(o.key);
        t->set_key_type(v.is_num() ? 'N' : v.is_date() ? 'D' : 'C');
      }
      orders_.push_back(std::move(o));
    }
}

void WorkArea::need_order_for(const char* what) {
  if (order_ == 0) xb::throw_error(xb::EG_NOORDER, "No hay orden activo", what, {}, "DBFCDX");
}

std::vector<Entry> WorkArea::collect_entries(const xb::BlockPtr& key, const xb::BlockPtr& cond, const TagInfo& info) {
  std::vector<Entry> out;
  uint32_t n = table_->refresh_count();
  out.reserve(n);
  for (uint32_t r = 1; r <= n; ++r) {
    if (!table_->read_record(r, image_)) break;
    recno_ = r;
    eof_ = false;
    image_pending_ = false;
    if (cond && !eval_here(cond).l()) continue;
    out.push_back(Entry{typed_key(eval_here(key), info.key_type, info.key_length, info.name), r});
  }
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
    int c = a.key.compare(b.key);
    return c != 0 ? c < 0 : a.recno < b.recno;
  });
  return out;
}

RecordEval WorkArea::record_eval() {
  return [this](const xb::BlockPtr& b, uint32_t r, const std::string& image) {
    image_ = image;
    recno_ = r;
    eof_ = false;
    return eval_here(b);
  };
}

void WorkArea::rebuild_tag(IndexBag* bag, const TagInfo& info) {
  if (auto* cdx_bag = dynamic_cast<cdx::CdxBag*>(bag)) {
    build_tag(*cdx_bag, *table_, info, record_eval());
    return;
  }
  xb::BlockPtr key = xb::compile_block(info.key_expr);
  xb::BlockPtr cond = info.for_expr.empty() ? nullptr : xb::compile_block(info.for_expr);
  std::vector<Entry> entries = collect_entries(key, cond, info);
  if (info.unique) {
    // A unique tag keeps the first record of each key.
    std::vector<Entry> u;
    for (auto& e : entries)
      if (u.empty() || u.back().key != e.key) u.push_back(std::move(e));
    entries.swap(u);
  }
  bag->create_tag(info, entries);
}

void WorkArea::order_create(const std::string& bag_path, const std::string& tag_name, const std::string& key_text,
                            const std::string& for_text, bool unique, bool descending) {
  TagInfo info;
  info.name = xb::upper_name(tag_name.empty() ? stem_of(bag_path) : tag_name);
  if (info.name.size() > 10) info.name.resize(10);
  info.key_expr = key_text;
  info.for_expr = for_text;
  info.unique = unique;
  info.descending = descending;
  // A tag its own bag would refuse when opened is never written.
  refuse_unrestricted_tag(info, bag_path);
  flush();
  if (table_->shared() && !table_->file_locked() && !table_->read_only()) {
    // Building a tag reads every record: other writers must wait.
    if (!table_->lock_file())
      xb::throw_error(xb::EG_LOCK, "No se puede bloquear la tabla para indexar: " + alias_, "ORDCREATE", {}, "DBFCDX");
  }
  // The key's type and length come from evaluating it on the first record
  // (the blank record when the table is empty).
  xb::BlockPtr key = xb::compile_block(key_text);
  load(table_->refresh_count() > 0 ? 1 : 0);
  xb::Value sample = eval_here(key);
  switch (sample.type()) {
    case xb::Type::Char:
    case xb::Type::Memo:
      info.key_type = 'C';
      info.key_length = static_cast<int>(sample.s().size());
      if (info.key_length == 0 || info.key_length > 240)
        xb::throw_error(xb::EG_DATAWIDTH, "Longitud de clave inválida: " + key_text, "ORDCREATE", {}, "DBFCDX");
      break;
    case xb::Type::Num: info.key_type = 'N'; info.key_length = 8; break;
    case xb::Type::Date: info.key_type = 'D'; info.key_length = 8; break;
    default:
      xb::throw_error(xb::EG_DATATYPE, "Tipo de clave no soportado: " + key_text, "ORDCREATE", {}, "DBFCDX");
  }
  IndexBag* bag = nullptr;
  for (auto& b : bags_)
    if (b->path() == bag_path) bag = b.get();
  if (!bag) {
    std::unique_ptr<IndexBag> opened;
    try {
      opened = open_index_bag(bag_path, false, true);
    } catch (const cdx::BagNeedsRebuild&) {
      // Reindexing is the repair: with the table to itself, the bag whose
      // cut commit cannot be undone is made anew, and its tags are created
      // again, this one now.
      if (table_->shared()) throw;
      std::remove(bag_path.c_str());
      std::remove(cdx::journal_path(bag_path).c_str());
      opened = open_index_bag(bag_path, false, true);
    }
    bags_.push_back(std::move(opened));
    bag = bags_.back().get();
    if (!table_->shared()) bag->keep_locked();
  }
  rebuild_tag(bag, info);
  write_back();
  bag->flush();
  if (table_->shared()) table_->unlock_all();
  refresh_order_list();
  order_ = order_number(info.name);
  go_top();
}

void WorkArea::rebuild_orders() {
  const uint32_t keep = recno_;
  // A rebuild that fails drops the pages its bag held back: the records
  // they keyed stay marked for the next keyed write or ordered read.
  KeyedWrite failing(*this);
  for (auto& b : bags_) {
    std::vector<TagInfo> infos;
    for (int i = 0; i < b->tag_count(); ++i) infos.push_back(b->tag(i)->info());
    if (auto* cdx_bag = dynamic_cast<cdx::CdxBag*>(b.get())) rebuild_tags(*cdx_bag, *table_, infos, record_eval());
    else
      for (auto& info : infos) rebuild_tag(b.get(), info);
    b->flush();
  }
  write_back();
  refresh_order_list();
  if (order_ > order_count()) order_ = order_count();
  load(keep);
}

std::vector<Entry> WorkArea::compute_entries(int n) {
  flush();
  Tag* t = order_tag(n);
  if (!t) return {};
  const uint32_t keep = recno_;
  const Order& o = orders_[static_cast<size_t>(n - 1)];
  std::vector<Entry> out = collect_entries(o.key, o.cond, t->info());
  if (t->info().unique) {
    std::vector<Entry> u;
    for (auto& e : out)
      if (u.empty() || u.back().key != e.key) u.push_back(std::move(e));
    out.swap(u);
  }
  load(keep);
  return out;
}

void WorkArea::reindex() {
  flush();
  if (table_->shared() && !table_->read_only() && !table_->lock_file())
    xb::throw_error(xb::EG_LOCK, "No se puede bloquear la tabla para reindexar: " + alias_, "ORDLISTREBUILD", {}, "DBFCDX");
  int keep_order = order_;
  rebuild_orders();
  if (table_->shared()) table_->unlock_all();
  order_ = keep_order;
  go_top();
}

void WorkArea::set_scope(int which, const xb::Value& v) {
  if (order_ == 0) return;
  Order& o = orders_[static_cast<size_t>(order_ - 1)];
  std::string enc = v.is_nil() ? std::string() : encode_prefix(o, v);
  if (which == 0) {
    o.top = enc;
    o.top_value = v;
  } else {
    o.bottom = enc;
    o.bottom_value = v;
  }
}

xb::Value WorkArea::scope(int which) const {
  if (order_ == 0) return {};
  const Order& o = orders_[static_cast<size_t>(order_ - 1)];
  return which == 0 ? o.top_value : o.bottom_value;
}

// A tag's own entries answer counts and positions when every key in it is
// a record the area shows: no filter, and deleted records either shown or
// kept out of the tag by its FOR condition.
bool WorkArea::keys_all_visible(Order* o) {
  if (filter_) return false;
  // A tag read around marks answers only by walking.
  if (o && around(*o)) return false;
  if (!xb::settings().deleted) return true;
  return o && o->skips_deleted;
}

// Walks the area's order (the controlling order within its scopes, or record
// order) counting the records visible() admits, up to and including record
// `upto` when it is non-zero (0 when the walk does not reach it). The area
// is left on the record it was on.
uint32_t WorkArea::count_visible(uint32_t upto) {
  flush();
  const uint32_t keep = recno_;
  const bool keep_eof = eof_;
  uint32_t n = 0;
  bool reached = false;
  if (order_ == 0) {
    // Records in batches, each visited in place as scan_forward does.
    const uint32_t last = table_->refresh_count();
    const size_t len = table_->header().record_length;
    std::string buf;
    for (uint32_t r = 1; r <= last && !reached;) {
      uint32_t got = table_->read_records(r, std::min<uint32_t>(256, last - r + 1), buf);
      if (got == 0) break;
      for (uint32_t i = 0; i < got && !reached; ++i, ++r) {
        image_.assign(buf, i * len, len);
        orig_ = image_;
        recno_ = r;
        eof_ = false;
        image_pending_ = false;
        if (visible()) ++n;
        reached = r == upto;
      }
    }
  } else {
    Order& o = orders_[static_cast<size_t>(order_ - 1)];
    // One read hold keeps the walk on one state of the bag.
    std::unique_ptr<BagHold> hold = o.bag->hold(false);
    std::optional<Entry> e = o.top.empty() ? first_in(o) : seek_in(o, o.top);
    for (; e && in_scope(o, e->key); e = after_in(o, *e)) {
      load(e->recno);
      if (!eof_ && visible()) ++n;
      if ((reached = e->recno == upto)) break;
    }
  }
  if (keep_eof) load_phantom(); else load(keep);
  return upto == 0 || reached ? n : 0;
}

uint32_t WorkArea::key_count() {
  flush();
  settle_keys();
  Order* o = order_ == 0 ? nullptr : &orders_[static_cast<size_t>(order_ - 1)];
  if (!keys_all_visible(o)) return count_visible(0);
  if (!o) return record_count();
  auto [lo, hi] = scope_bounds(*o);
  return o->tag->count(lo, hi);
}

uint32_t WorkArea::key_no() {
  flush();
  settle_keys();
  if (eof_) return 0;
  Order* o = order_ == 0 ? nullptr : &orders_[static_cast<size_t>(order_ - 1)];
  if (o && !for_of(*o)) return 0;
  if (!keys_all_visible(o)) return visible() ? count_visible(recno_) : 0;
  if (!o) return recno_;
  auto [lo, hi] = scope_bounds(*o);
  return o->tag->position(Entry{key_of(*o), recno_}, lo, hi);
}

// ---------------------------------------------------------------- navigation

bool WorkArea::place_on(std::optional<Entry> e, bool forward) {
  Order& o = orders_[static_cast<size_t>(order_ - 1)];
  while (e) {
    if (!in_scope(o, e->key)) break;
    stand_on(e->recno);
    if (shown_in(o)) {
      placed_ = Placed{order_, *e};
      return true;
    }
    e = forward ? after_in(o, *e) : before_in(o, *e);
  }
  load_phantom();
  return false;
}

// ---------------------------------------------------------------- reading around marks

namespace {

// (key, record) against (key, record) in stored order.
int stored_cmp(const Entry& a, const Entry& b) {
  if (int c = a.key.compare(b.key)) return c;
  return a.recno < b.recno ? -1 : a.recno > b.recno ? 1 : 0;
}

// Past this many records a mark whose records all hold their keys is told
// as a damaged header rather than as records left half written.
constexpr uint32_t kStaleMarkNotice = 64;

}  // namespace

WorkArea::ReadAround* WorkArea::around(Order& o) {
  if (!table_->read_only()) return nullptr;
  const auto [lo, hi] = table_->unrepaired_records();
  if (lo == 0) {
    o.around.reset();
    return nullptr;
  }
  // Nobody writes beside an exclusive open: its marks and bags stand still.
  const uint64_t stamp = table_->shared() ? o.bag->change_stamp() : 0;
  const uint32_t count = table_->shared() ? table_->refresh_count() : table_->record_count();
  ReadAround* r = o.around.get();
  if (!r || r->lo != lo || r->hi != hi || r->count != count || r->stamp != stamp) {
    o.around = read_around(o, lo, hi, count);
    o.around->stamp = stamp;
    r = o.around.get();
  }
  return r;
}

std::shared_ptr<WorkArea::ReadAround> WorkArea::read_around(Order& o, uint32_t lo, uint32_t hi, uint32_t count) {
  auto out = std::make_shared<ReadAround>();
  out->lo = lo;
  out->hi = hi;
  out->count = count;
  // A mark over every counted record (a PACK or ZAP cut short, whose
  // tags name other records) leaves nothing of the tag to trust.
  out->whole = lo <= 1 && hi >= count;
  uint32_t lacking = 0;  // records the tag does not hold under their key
  const size_t len = table_->header().record_length;
  std::string buf, image;
  for (uint32_t r = lo; r <= hi;) {
    const uint32_t got = table_->read_records(r, std::min<uint32_t>(256, hi - r + 1), buf);
    if (got == 0) break;
    for (uint32_t i = 0; i < got; ++i, ++r) {
      image.assign(buf, i * len, len);
      with_record(r, image, [&] {
        // Its entries are passed over whatever they are: a record left out
        // by the FOR has none, a record the tag lacks gets its own here.
        if (!for_of(o)) {
          out->passed.push_back(r);
          return;
        }
        Entry e{key_of(o), r};
        if (!out->whole && o.tag->holds(e)) return;
        ++lacking;
        out->passed.push_back(r);
        out->entries.push_back(std::move(e));
      });
    }
  }
  std::sort(out->entries.begin(), out->entries.end(), [](const Entry& a, const Entry& b) { return stored_cmp(a, b) < 0; });
  if (o.tag->info().unique) {
    // The lowest record holds a key, as a repair would leave it.
    out->entries.erase(std::unique(out->entries.begin(), out->entries.end(),
                                   [](const Entry& a, const Entry& b) { return a.key == b.key; }),
                       out->entries.end());
    std::vector<Entry> kept;
    for (Entry& e : out->entries) {
      const std::optional<Entry> held = out->whole ? std::nullopt : o.tag->seek(e.key);
      if (held && held->key == e.key && !out->passes(held->recno)) {
        if (held->recno < e.recno) continue;
        out->passed.push_back(held->recno);
      }
      kept.push_back(std::move(e));
    }
    out->entries.swap(kept);
  }
  std::sort(out->passed.begin(), out->passed.end());
  if (o.tag->info().descending) std::reverse(out->entries.begin(), out->entries.end());
  if (!marked_noticed_) {
    const uint32_t n = hi - lo + 1;
    if (lacking > 0) {
      marked_noticed_ = true;
      notice("Los índices de " + table_->path() + " no tienen al día las claves de " + std::to_string(n) +
             " registro(s) que dejó a medias otro proceso; las búsquedas y los recorridos en orden los leen del "
             "archivo hasta que la tabla se abra con permiso de escritura, que repara los índices");
    } else if (n > kStaleMarkNotice) {
      marked_noticed_ = true;
      notice("La cabecera de " + table_->path() + " marca " + std::to_string(n) +
             " registros como escritos a medias, más de los que deja una escritura interrumpida, y todos tienen "
             "sus claves: la cabecera está dañada; ábrala con permiso de escritura para quitar esa marca");
    }
  }
  return out;
}

// The order of a ReadAround's entries: stored order, reversed for a
// DESCENDING tag.
namespace {

bool earlier_in(const Entry& a, const Entry& b, bool desc) {
  const int c = stored_cmp(a, b);
  return desc ? c > 0 : c < 0;
}

// Of two candidates for the next entry of a walk, the one that comes
// first (`first`) or last in the order.
std::optional<Entry> pick(std::optional<Entry> a, std::optional<Entry> b, bool desc, bool first) {
  if (!a) return b;
  if (!b) return a;
  return earlier_in(*a, *b, desc) == first ? a : b;
}

// The next entry of an order read around marks, walking forward or
// backward: the tag's candidate `t` (its entries of records read around
// passed over in that direction) against the records' own entry that
// follows from `m` (forward: the one at `m`; backward: the one before it).
template <class Around>
std::optional<Entry> merged(Tag& tag, const Around& r, std::optional<Entry> t, bool forward,
                            typename std::vector<Entry>::const_iterator m) {
  while (t && r.passes(t->recno)) t = forward ? tag.after(*t) : tag.before(*t);
  std::optional<Entry> own;
  if (forward ? m != r.entries.end() : m != r.entries.begin()) own = forward ? *m : *std::prev(m);
  return pick(t, own, tag.info().descending, forward);
}

}  // namespace

std::optional<Entry> WorkArea::first_in(Order& o) {
  const ReadAround* r = around(o);
  if (!r) return o.tag->first();
  return merged(*o.tag, *r, r->whole ? std::nullopt : o.tag->first(), true, r->entries.begin());
}

std::optional<Entry> WorkArea::last_in(Order& o) {
  const ReadAround* r = around(o);
  if (!r) return o.tag->last();
  return merged(*o.tag, *r, r->whole ? std::nullopt : o.tag->last(), false, r->entries.end());
}

std::optional<Entry> WorkArea::after_in(Order& o, const Entry& e) {
  const ReadAround* r = around(o);
  if (!r) return o.tag->after(e);
  const bool desc = o.tag->info().descending;
  return merged(*o.tag, *r, r->whole ? std::nullopt : o.tag->after(e), true,
                std::upper_bound(r->entries.begin(), r->entries.end(), e,
                                 [desc](const Entry& a, const Entry& b) { return earlier_in(a, b, desc); }));
}

std::optional<Entry> WorkArea::before_in(Order& o, const Entry& e) {
  const ReadAround* r = around(o);
  if (!r) return o.tag->before(e);
  const bool desc = o.tag->info().descending;
  return merged(*o.tag, *r, r->whole ? std::nullopt : o.tag->before(e), false,
                std::lower_bound(r->entries.begin(), r->entries.end(), e,
                                 [desc](const Entry& a, const Entry& b) { return earlier_in(a, b, desc); }));
}

// Seeks: the first entry whose key starts with or follows the prefix in
// the order, and the last whose key starts with it or precedes it.
std::optional<Entry> WorkArea::seek_in(Order& o, const std::string& prefix) {
  const ReadAround* r = around(o);
  if (!r) return o.tag->seek(prefix);
  const bool desc = o.tag->info().descending;
  return merged(*o.tag, *r, r->whole ? std::nullopt : o.tag->seek(prefix), true,
                std::partition_point(r->entries.begin(), r->entries.end(), [&](const Entry& a) {
                  const int c = prefix_cmp(a.key, prefix);
                  return desc ? c > 0 : c < 0;
                }));
}

std::optional<Entry> WorkArea::seek_last_in(Order& o, const std::string& prefix) {
  const ReadAround* r = around(o);
  if (!r) return o.tag->seek_last(prefix);
  const bool desc = o.tag->info().descending;
  return merged(*o.tag, *r, r->whole ? std::nullopt : o.tag->seek_last(prefix), false,
                std::partition_point(r->entries.begin(), r->entries.end(), [&](const Entry& a) {
                  const int c = prefix_cmp(a.key, prefix);
                  return desc ? c >= 0 : c <= 0;
                }));
}

bool WorkArea::landed_key_holds(Order& o) {
  if (!placed_ || eof_) return true;
  if (image_pending_) {
    image_pending_ = false;
    if (!table_->read_one_record(recno_, image_)) {
      load_phantom();
      return true;
    }
    orig_ = image_;
  }
  const std::string k = key_of(o);
  if (k == placed_->entry.key) return true;
  // Another engine's bag may differ in the case of letters its UPPER()
  // leaves alone (accented ones): the same key for a reader.
  return o.tag->info().key_type == 'C' && xb::upper_text(k) == xb::upper_text(placed_->entry.key);
}

void WorkArea::check_landing(Order& o, const std::function<void()>& land) {
  if (landed_key_holds(o)) return;
  table_->await_keyed_writers();
  settle_keys();
  // A record read around the marks may have changed since it was read.
  o.around.reset();
  land();
  if (landed_key_holds(o)) return;
  const uint32_t r = recno_;
  load_phantom();
  throw DbfError("Índice dañado: la etiqueta " + o.tag->info().name + " de " + o.bag->path() +
                 " lleva al registro " + std::to_string(r) + " con una clave que no es la suya; reindexe la tabla " +
                 table_->path());
}

void WorkArea::top_natural() { scan_forward(1); }

// Finds the first visible record from `r` on, reading records in growing
// batches. A batch lives only inside this call: nothing read here is kept
// across a later move or lock.
void WorkArea::scan_forward(uint32_t r) {
  flush();
  const size_t len = table_->header().record_length;
  uint32_t batch = 1;
  std::string buf;
  for (;;) {
    uint32_t n = table_->record_count();
    if (r > n) n = table_->refresh_count();
    if (r == 0 || r > n) {
      load_phantom();
      return;
    }
    uint32_t got = table_->read_records(r, std::min(batch, n - r + 1), buf);
    if (got == 0) {
      load_phantom();
      return;
    }
    for (uint32_t i = 0; i < got; ++i) {
      image_.assign(buf, i * len, len);
      orig_ = image_;
      recno_ = r + i;
      eof_ = false;
      image_pending_ = false;
      if (visible()) return;
    }
    r += got;
    batch = std::min<uint32_t>(batch * 4, 256);
  }
}

void WorkArea::bottom_natural() {
  for (uint32_t r = table_->refresh_count(); r >= 1; --r) {
    load(r);
    if (visible()) return;
  }
  load_phantom();
}

void WorkArea::go_top() {
  flush();
  settle_keys();
  found_ = false;
  if (order_ == 0) {
    top_natural();
  } else {
    Order& o = orders_[static_cast<size_t>(order_ - 1)];
    std::optional<Entry> e = o.top.empty() ? first_in(o) : seek_in(o, o.top);
    place_on(e, true);
  }
  bof_ = eof_;
  sync_children();
}

void WorkArea::go_bottom() {
  flush();
  settle_keys();
  found_ = false;
  if (order_ == 0) {
    bottom_natural();
  } else {
    Order& o = orders_[static_cast<size_t>(order_ - 1)];
    std::optional<Entry> e = o.bottom.empty() ? last_in(o) : seek_last_in(o, o.bottom);
    place_on(e, false);
  }
  bof_ = eof_;
  sync_children();
}

void WorkArea::go_to(uint32_t r) {
  flush();
  found_ = false;
  bof_ = false;
  load(r);
  sync_children();
}

void WorkArea::skip_one(bool forward) {
  if (order_ == 0 && forward) {
    scan_forward(recno_ + 1);
    return;
  }
  if (order_ == 0) {
    uint32_t r = recno_;
    for (;;) {
      if (forward) {
        ++r;
      } else {
        if (r <= 1) {
          load_phantom();
          return;
        }
        --r;
      }
      load(r);
      if (eof_) return;
      if (visible()) return;
    }
  }
  Order& o = orders_[static_cast<size_t>(order_ - 1)];
  // Steps go from the entry the area landed on while it is still the
  // record's place: each step then moves strictly along the tag, so even a
  // tag out of step with its table cannot send a walk round in a circle.
  Entry cur = placed_ && placed_->order == order_ && placed_->entry.recno == recno_ ? placed_->entry
                                                                                     : Entry{key_of(o), recno_};
  std::optional<Entry> e = forward ? after_in(o, cur) : before_in(o, cur);
  place_on(e, forward);
}

void WorkArea::skip(long n) {
  flush();
  found_ = false;
  if (n == 0) {
    // SKIP 0 re-reads the current record.
    if (!eof_) load(recno_);
    sync_children();
    return;
  }
  bof_ = false;
  settle_keys();
  if (n > 0) {
    while (n-- > 0 && !eof_) skip_one(true);
  } else {
    if (eof_) {
      go_bottom();
      ++n;
      if (eof_) {
        bof_ = true;
        return;
      }
    }
    while (n++ < 0) {
      uint32_t here = recno_;
      skip_one(false);
      if (eof_) {
        // Past the top: stay on the first record with BOF set.
        load(here);
        bof_ = true;
        break;
      }
    }
  }
  sync_children();
}

bool WorkArea::seek(const xb::Value& key, bool soft, bool last) {
  flush();
  need_order_for("DBSEEK");
  Order& o = orders_[static_cast<size_t>(order_ - 1)];
  // A shared open with appended records still unkeyed need not ask who
  // owns them when the seek lands, as the first entry it meets, on the
  // whole key in a record below the appended mark: every record that may
  // lack its keys lies at or past the mark, so with an equal key it comes
  // after that one in an ascending tag, and the answer stands. Otherwise
  // the seek settles the keys and looks again, whether or not it settled
  // any itself: another process may have keyed a dead appender's record
  // (and moved the mark on) since the first look, which then missed it.
  // (The appended mark first: it is 0 at once for an exclusive open, which
  // must not pay a read of the keys mark on every seek.)
  const uint32_t mark = !last && !o.tag->info().descending ? table_->appended_mark() : 0;
  const uint32_t appended = mark != 0 && table_->keys_mark() == 0 ? mark : 0;
  if (appended == 0) settle_keys();
  std::string prefix = encode_prefix(o, key);
  std::optional<Entry> e;
  bool ok = false;
  auto land = [&](bool settled) {
    for (;;) {
      e = last ? seek_last_in(o, prefix) : seek_in(o, prefix);
      ok = place_on(e, !last);
      const bool stands = ok && e && placed_->entry.recno == e->recno && e->recno < appended &&
                          prefix.size() == static_cast<size_t>(o.tag->info().key_length) && e->key == prefix;
      if (settled || stands) break;
      if (FaultInjection* faults = fault_injection()) faults->seek_settling();
      settle_keys();
      settled = true;
    }
  };
  land(appended == 0);
  if (ok) check_landing(o, [&] { land(true); });
  // The entry landed on holds the record's key as the tag has it.
  found_ = ok && prefix_cmp(placed_->entry.key, prefix) == 0;
  if (!found_ && !(soft && ok)) load_phantom();
  bof_ = false;
  sync_children();
  return found_;
}

// ---------------------------------------------------------------- filter, relations

void WorkArea::set_filter(xb::BlockPtr cond, std::string text) {
  filter_ = std::move(cond);
  filter_text_ = std::move(text);
  if (filter_ && filter_text_.empty()) filter_text_ = filter_->text();
}

void WorkArea::add_relation(int child, xb::BlockPtr key, std::string text) {
  relations_.push_back(Relation{child, std::move(key), std::move(text)});
  sync_children();
}

void WorkArea::sync_children() {
  for (auto& rel : relations_) {
    WorkArea* c = owner_.area(rel.child);
    if (!c || c == this) continue;
    xb::Value k = eval_here(rel.key);
    if (c->order_ > 0) {
      c->seek(k, false);
    } else if (k.is_num()) {
      c->go_to(static_cast<uint32_t>(k.n()));
    } else {
      c->go_to(0);
    }
  }
}

// ---------------------------------------------------------------- scoped processing

void WorkArea::for_each(const Scope& s, const std::function<bool()>& fn) {
  flush();
  long remaining = s.next;
  if (s.record > 0) {
    go_to(s.record);
    if (!eof_ && (!s.while_cond || eval_here(s.while_cond).l()) && (!s.for_cond || eval_here(s.for_cond).l())) fn();
    return;
  }
  if (s.next <= 0 && !s.rest && !s.while_cond) go_top();
  while (!eof_) {
    if (s.next > 0 && remaining-- <= 0) break;
    if (s.while_cond && !eval_here(s.while_cond).l()) break;
    if (!s.for_cond || eval_here(s.for_cond).l()) {
      if (!fn()) return;
    }
    skip(1);
  }
}

bool WorkArea::locate(const Scope& s) {
  locate_ = s;
  found_ = false;
  bool hit = false;
  for_each(s, [&] {
    hit = true;
    return false;
  });
  if (!hit && !eof_) load_phantom();
  found_ = hit;
  return hit;
}

bool WorkArea::continue_locate() {
  if (!locate_.for_cond) return found_ = false;
  Scope s = locate_;
  s.record = 0;
  s.next = 0;
  s.rest = true;
  s.while_cond = nullptr;
  skip(1);
  bool hit = false;
  for_each(s, [&] {
    hit = true;
    return false;
  });
  found_ = hit;
  return hit;
}

}  // namespace dbf
