/*
 * Builds and removes the terminal's own work tables. Paths are placed under G_CAMINO plus the
 * terminal's USER folder. A pick table is a fresh, exclusively opened copy of chosen records of
 * another table, with a tick field and the source record number added; RowCopier copies each row
 * by matching field names.
 */
#include "accounting/work_files.h"

#include <filesystem>
#include <system_error>

#include "common/company_table.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"

namespace accounting {

namespace fs = std::filesystem;

std::string terminal_file(const std::string& name) {
  const xb::Value camino = xb::get_var("G_CAMINO");
  const xb::Value user = xb::get_var("USER");
  // A variable that is not a string counts as empty, so with neither one set the name is resolved
  // on its own.
  const std::string folder = (camino.is_str() ? camino.s() : std::string()) + (user.is_str() ? user.s() : std::string());
  const std::string path = xb::resolve_path(folder + name);
  std::error_code ec;
  const fs::path parent = fs::path(path).parent_path();
  // An error while making the folder is kept in ec and is not reported here.
  if (!parent.empty()) fs::create_directories(parent, ec);
  return path;
}

void remove_work_table(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
  fs::path memo(path);
  memo.replace_extension(".FPT");
  fs::remove(memo, ec);
  // Both cases of the memo extension are tried, and a file that is missing only sets ec.
  memo.replace_extension(".fpt");
  fs::remove(memo, ec);
}

RowCopier::RowCopier(dbf::WorkArea& from, dbf::WorkArea& to) : from_(from), to_(to) {
  const auto& fields = to.fields();
  for (size_t i = 0; i < fields.size(); ++i)
    if (const int j = from.field_index(fields[i].name); j >= 0) shared_.emplace_back(static_cast<int>(i), j);
}

void RowCopier::append_current() {
  common::append_record(to_);
  for (const auto& [t, f] : shared_) to_.put_from(t, from_, f);
  to_.flush_record();
}

dbf::WorkArea& open_pick_table(dbf::WorkArea& from, const std::vector<uint32_t>& records, const std::string& name,
                               const std::string& alias) {
  dbf::WorkAreas& w = dbf::workareas();
  const std::string path = terminal_file(name);
  if (const int n = w.find_alias(alias)) w.close(n);
  // Any earlier table of the same name is closed and erased first, so the list holds only this
  // call's records.
  remove_work_table(path);
  std::vector<dbf::FieldDesc> fields = from.fields();
  fields.push_back({"SEL", 'L', 1, 0});
  fields.push_back({"REGISTRO", 'N', 7, 0});
  dbf::Table::create(path, fields);
  dbf::OpenOptions o;
  o.new_area = true;
  o.shared = false;
  dbf::WorkArea& list = w.open(path, alias, o);
  const int sel = list.field_index("SEL");
  const int registro = list.field_index("REGISTRO");
  const uint32_t was = from.recno();
  RowCopier copier(from, list);
  for (const uint32_t r : records) {
    from.go_to(r);
    copier.append_current();
    list.put(sel, xb::Value::logical(false));
    // REGISTRO keeps the source record number, so each row can be traced back to its record in
    // `from`.
    list.put(registro, xb::Value::num(r, 7, 0));
  }
  // One commit after the last row, and then `from` is put back where it was.
  list.commit();
  from.go_to(was);
  list.go_top();
  w.select(list.number());
  return list;
}

void drop_pick_table(const std::string& name, const std::string& alias) {
  dbf::WorkAreas& w = dbf::workareas();
  if (const int n = w.find_alias(alias)) w.close(n);
  remove_work_table(terminal_file(name));
}

}  // namespace accounting
