#include "dbf/table_pack.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "dbf/little_endian.h"
#include "dbf/os_reason.h"
#include "dbf/table.h"
#include "xbase/file_lock.h"

namespace dbf {

namespace {

bool memo_field(const FieldDesc& f) { return f.type == 'M' || f.type == 'G' || f.type == 'P'; }

// Removes PACK's work files unless the pack got as far as replacing the
// table.
struct WorkFiles {
  std::vector<std::string> paths;
  bool done = false;
  ~WorkFiles() {
    if (!done)
      for (auto& p : paths) ::unlink(p.c_str());
  }
};

void rename_over(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    int e = errno;
    throw DbfError("No se puede reemplazar " + to + ": " + os_reason(e), e);
  }
}

}  // namespace

std::string pack_work_path(const std::string& path) { return path + ".pack.tmp"; }

PackedFiles pack_table(Table& t, std::string hb, const std::function<void(OsFile&)>& take_presence) {
  // The memo file is renamed first: from that moment the new table file,
  // complete and synced, is the only one that matches it, and an open that
  // finds it left behind finishes the rename (finish_interrupted_pack). A
  // crash before leaves the old pair whole.
  const Header& header = t.header();
  const std::string tmp = pack_work_path(t.path());
  WorkFiles work;
  PackedFiles packed;
  MemoFile* old_memo = t.memo();
  std::string memo_tmp, memo_path;
  if (old_memo) {
    memo_path = old_memo->file().path();
    memo_tmp = pack_work_path(memo_path);
    work.paths.push_back(memo_tmp);
    packed.memo = header.memo_kind() == MemoKind::Dbt ? create_dbt(memo_tmp) : create_fpt(memo_tmp, old_memo->block_size());
    take_presence(packed.memo->file());
  }
  OsFile& out = packed.table;
  work.paths.push_back(tmp);
  if (!out.create(tmp)) {
    int e = errno;
    throw DbfError("No se puede crear " + tmp + ": " + os_reason(e), e);
  }
  take_presence(out);
  uint32_t kept = 0;
  std::string rec;
  const size_t batch = 4096;
  std::string buf;
  uint64_t out_pos = header.header_length;
  const uint32_t count = t.record_count();
  for (uint32_t r = 1; r <= count; ++r) {
    if (!t.read_record(r, rec)) break;
    if (rec[0] == '*') continue;
    if (packed.memo) {
      for (const FieldDesc& f : header.fields) {
        if (!memo_field(f)) continue;
        uint32_t block = memo_block_of(f, rec.data());
        if (block != 0) set_memo_block(f, rec.data(), packed.memo->write(old_memo->read(block), 0));
      }
    }
    buf += rec;
    ++kept;
    if (buf.size() >= batch * header.record_length) {
      out.write_at(out_pos, buf);
      out_pos += buf.size();
      buf.clear();
    }
  }
  buf += '\x1A';
  out.write_at(out_pos, buf);
  put_le32(hb.data() + kRecordCountOffset, kept);
  // The bags still key the old records until the work area has rebuilt
  // them: the new table carries a mark over every record, which goes once
  // they are written (keys_written_back). Killed in between, the next
  // writer or ordered read sets every key right from the new records.
  put_le32(hb.data() + kKeysMarkOffset, 1);
  put_le32(hb.data() + kKeysMarkOffset + 4, kMarkThroughEnd);
  put_le32(hb.data() + kAppendedMarkOffset, 0);
  out.write_at(0, hb);
  out.sync();
  if (packed.memo) {
    packed.memo->file().sync();
    rename_over(memo_tmp, memo_path);
    work.paths.erase(work.paths.begin());  // the old memo file is gone: the table must follow
  }
  rename_over(tmp, t.path());
  work.done = true;
  out.set_path(t.path());
  if (packed.memo) packed.memo->file().set_path(memo_path);
  packed.count = kept;
  packed.header = std::move(hb);
  return packed;
}

void finish_interrupted_pack(const std::string& path) {
  const std::string tmp = pack_work_path(path);
  const std::string memo_tmps[] = {pack_work_path(memo_path_for(path, MemoKind::Fpt)),
                                   pack_work_path(memo_path_for(path, MemoKind::Dbt))};
  struct stat st {};
  const bool table_left = ::stat(tmp.c_str(), &st) == 0;
  bool memo_left = false;
  for (const std::string& m : memo_tmps) memo_left = memo_left || ::stat(m.c_str(), &st) == 0;
  if (!table_left && !memo_left) return;
  // A pack still running holds the table and its work files; anyone
  // else's are leftovers.
  if (xb::file_in_use(path) || (table_left && xb::file_in_use(tmp))) return;
  MemoKind kind = MemoKind::None;
  if (table_left) {
    OsFile f;
    if (f.open(tmp, true)) {
      std::string first = f.read_at(0, kMinHeader);
      try {
        std::string hb = f.read_at(0, header_length_of(first));
        kind = parse_header(hb, f.size()).memo_kind();
      } catch (const DbfError&) {
        kind = MemoKind::None;  // unfinished: it never got its header
      }
    }
  }
  // The new memo file already replaced the old one: only the new table
  // matches it.
  if (kind != MemoKind::None && ::stat(pack_work_path(memo_path_for(path, kind)).c_str(), &st) != 0) {
    rename_over(tmp, path);
    return;
  }
  // Killed before: the old pair is whole, the work files go (a memo work
  // file too when the table's never got its header, or was not made yet).
  if (table_left) ::unlink(tmp.c_str());
  for (const std::string& m : memo_tmps)
    if (::stat(m.c_str(), &st) == 0 && !xb::file_in_use(m)) ::unlink(m.c_str());
}

}  // namespace dbf
