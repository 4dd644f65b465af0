/*
 * Rewrites a table's memo file so that one memo field is laid out in lines of a given width, while
 * the other memo fields are copied as they are. rewrite_memos holds the table alone and skips
 * tables whose memo file is small. rewrite builds a new memo file and a new table image under work
 * names, then renames the memo file into place first and the table second. RECDBT exposes this to
 * scripts, taking the table from argument 0, the field from 3 (default TEXTO) and the width from 4
 * (default 40).
 */
#include "inventory/memo_rewrite.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "common/failure_report.h"
#include "data/new_tables.h"
#include "dbf/memo_file.h"
#include "dbf/os_reason.h"
#include "dbf/table.h"
#include "dbf/table_pack.h"
#include "dbf/workareas.h"
#include "inventory/whole_files.h"
#include "xbase/functions.h"
#include "xbase/std_strings.h"

namespace inventory {

namespace {

using xb::Value;

constexpr uint64_t kSmallMemo = 512;

bool memo_type(const dbf::FieldDesc& f) { return f.type == 'M' || f.type == 'G' || f.type == 'P'; }

// The text laid out in lines of `width`, joined by CR LF.
std::string laid_out(const std::string& text, int width) {
  std::string out;
  for (const std::string& line : xb::memo_lines(text, width, 4, true)) {
    // Each line loses its trailing spaces and the lines are joined with CR LF: lines "ab  " and
    // "c" give "ab\r\nc".
    if (!out.empty()) out += "\r\n";
    out += xb::rtrim_text(line);
  }
  return out;
}

void rewrite(dbf::Table& t, const std::string& memo_field, int width) {
  const dbf::Header& h = t.header();
  dbf::MemoFile* old_memo = t.memo();
  const std::string memo_path = old_memo->file().path();
  const std::string table_work = dbf::pack_work_path(t.path()), memo_work = dbf::pack_work_path(memo_path);
  struct Work {
    std::vector<std::string> paths;
    bool done = false;
    // Until `done` is set, leaving this scope, including by a throw, deletes both work files.
    ~Work() {
      if (!done)
        for (const auto& p : paths) ::unlink(p.c_str());
    }
  } work{{memo_work, table_work}};
  auto memo = h.memo_kind() == dbf::MemoKind::Dbt ? dbf::create_dbt(memo_work)
                                                  : dbf::create_fpt(memo_work, old_memo->block_size());
  dbf::OsFile source, out;
  if (!source.open(t.path(), true)) throw dbf::DbfError("No se puede leer " + t.path() + ": " + dbf::os_reason(errno), errno);
  if (!out.create(table_work)) throw dbf::DbfError("No se puede crear " + table_work + ": " + dbf::os_reason(errno), errno);
  const int field = h.field_index(memo_field);
  // The new table starts with the old header bytes unchanged; the records follow them.
  std::string records = source.read_at(0, h.header_length);
  std::string image;
  const uint32_t count = t.refresh_count();
  // Every record is copied in order, including deleted ones, and each memo it points to gets a new
  // block in the new file.
  for (uint32_t r = 1; r <= count; ++r) {
    if (!t.read_record(r, image)) throw dbf::DbfError("Registro ilegible en " + t.path());
    for (size_t i = 0; i < h.fields.size(); ++i) {
      const dbf::FieldDesc& f = h.fields[i];
      if (!memo_type(f)) continue;
      const uint32_t block = dbf::memo_block_of(f, image.data());
      // Block 0 means the field has no memo, so it is left as it is.
      if (block == 0) continue;
      std::string text = old_memo->read(block);
      // Only the chosen field is reflowed, and not in records whose first byte marks them deleted.
      if (static_cast<int>(i) == field && image[0] != '*') text = laid_out(text, width);
      // An empty text gets block 0 rather than a block of its own.
      dbf::set_memo_block(f, image.data(), text.empty() ? 0 : memo->write(text, 0));
    }
    records += image;
  }
  // 0x1A ends the table file.
  records += '\x1A';
  out.write_at(0, records);
  out.sync();
  memo->file().sync();
  memo.reset();
  out.close();
  // The memo file first: from then on only the new table file matches it,
  // and an open that finds it left behind finishes the rename.
  data::rename_into_place(memo_work, memo_path);
  // The old memo file is gone: the new table file must stay for its open.
  work.done = true;
  if (std::rename(table_work.c_str(), t.path().c_str()) != 0)
    throw dbf::DbfError("No se puede reemplazar " + t.path() + ": " + dbf::os_reason(errno), errno);
  // Syncing the folder makes both renames durable.
  dbf::sync_folder_of(t.path());
}

}  // namespace

common::Done rewrite_memos(const std::string& table, const std::string& memo_field, int width) {
  const std::string path = dbf::resolve_file(table, ".dbf");
  // A missing table is not an error and reports success.
  if (!std::filesystem::exists(path)) return {};
  try {
    HeldFile held = hold_alone(path);
    if (held.in_use) {
      const std::string why = "La tabla " + path + " está en uso en otra terminal: no se reescribieron sus notas.";
      common::tell_in_use(why);
      return common::Done::failed(why);
    }
    dbf::MemoFile* memo = held.table->memo();
    // A table with no memo file, or one of 512 bytes or less, is left as it is and reports
    // success.
    if (!memo || memo->file().size() <= kSmallMemo) return {};
    // A width of 0 or less means 40.
    rewrite(*held.table, memo_field, width > 0 ? width : 40);
  } catch (const dbf::DbfError& e) {
    const std::string why = std::string("No se reescribieron las notas de ") + path + ": " + e.what();
    common::report_failure("RECDBT", why);
    return common::Done::failed(why);
  }
  return {};
}

void register_memo_rewrite_functions() {
  xb::register_functions({
      {"RECDBT",
       [](xb::Args& a) {
         // Missing or non-text arguments read as empty, so the field and width fall back to their
         // defaults.
         auto text = [&](size_t i) { return i < a.size() && a[i].is_str() ? xb::alltrim_text(a[i].s()) : std::string(); };
         const std::string width = text(4);
         return Value::logical(rewrite_memos(text(0), text(3).empty() ? "TEXTO" : text(3),
                                             width.empty() ? 40 : std::atoi(width.c_str()))
                                   .ok);
       }},
  });
}

}  // namespace inventory
