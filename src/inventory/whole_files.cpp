/*
 * Gives an inventory run sole use of a table and a way to rewrite it whole. hold_alone opens the
 * table exclusively and turns another terminal's use into in_use. WholeFileCopy copies the file to
 * a work name and writes record images at offsets computed from the header. put_in_place then
 * syncs the copy, erases the named bags and renames the copy over the original. The expected order
 * is: construct, write_record as often as needed, then put_in_place once. Destroying the copy
 * before that removes the work file and leaves the original as it was.
 */
#include "inventory/whole_files.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "data/new_tables.h"
#include "dbf/index_bag.h"
#include "dbf/little_endian.h"
#include "dbf/os_reason.h"

namespace inventory {

HeldFile hold_alone(const std::string& path) {
  HeldFile h;
  try {
    h.table = dbf::Table::open(path, false, false);
  } catch (const dbf::DbfError& e) {
    // Only a sharing violation becomes in_use, with table left null; every other error propagates.
    if (e.os_code() != dbf::kSharingViolation) throw;
    h.in_use = true;
  }
  return h;
}

WholeFileCopy::WholeFileCopy(dbf::Table& source)
    : path_(source.path()), work_(data::work_name(source.path())), header_(source.header()) {
  // Work files left behind by an earlier run are removed before the new copy is made.
  data::remove_leftover_work_files(path_);
  std::error_code ec;
  std::filesystem::copy_file(path_, work_, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    ::unlink(work_.c_str());
    throw dbf::DbfError("No se puede copiar " + path_ + ": " + dbf::os_reason(ec.value()), ec.value());
  }
  if (!file_.open(work_, false))
    throw dbf::DbfError("No se puede abrir " + work_ + ": " + dbf::os_reason(errno), errno);
  count_ = source.refresh_count();
}

WholeFileCopy::~WholeFileCopy() {
  if (placed_) return;
  file_.close();
  ::unlink(work_.c_str());
}

void WholeFileCopy::write_record(uint32_t recno, const std::string& image) {
  // Record count_ + 1 appends: with a count of 10, records 1 to 11 are accepted and 12 throws. The
  // image must be exactly one record long.
  if (recno == 0 || recno > count_ + 1 || image.size() != header_.record_length)
    throw dbf::DbfError("Registro fuera de la copia de " + path_);
  // The offset is header_length + (recno - 1) * record_length, computed in 64 bits.
  file_.write_at(header_.header_length + static_cast<uint64_t>(recno - 1) * header_.record_length, image);
  if (recno > count_) {
    count_ = recno;
    grown_ = true;
  }
}

void WholeFileCopy::put_in_place(const std::vector<std::string>& stale_bags) {
  if (grown_) {
    // Only a grown copy gets the end-of-file byte after its last record and the new count written
    // little-endian into the header.
    file_.write_at(header_.header_length + static_cast<uint64_t>(count_) * header_.record_length, "\x1A", 1);
    char n[4];
    dbf::put_le32(n, count_);
    file_.write_at(dbf::kRecordCountOffset, n, 4);
  }
  file_.sync();
  file_.close();
  // The stale bags are erased before the rename.
  for (const std::string& bag : stale_bags) ::unlink(bag.c_str());
  data::rename_into_place(work_, path_);
  // Marks the copy as placed so the destructor leaves the renamed file alone.
  placed_ = true;
}

}  // namespace inventory
