#include "accounting/work_files.h"

#include <filesystem>
#include <system_error>

#include "common/company_table.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"

namespace accounting {

namespace fs = std::filesystem;

std::string terminal_file(const std::string& name) {
  const xb::Value camino = xb::get_var("G_CAMINO");
  const xb::Value user = xb::get_var("USER");
  const std::string folder = (camino.is_str() ? camino.s() : std::string()) + (user.is_str() ? user.s() : std::string());
  const std::string path = xb::resolve_path(folder + name);
  std::error_code ec;
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
  return path;
}

void remove_work_table(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
  fs::path memo(path);
  memo.replace_extension(".FPT");
  fs::remove(memo, ec);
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

}  // namespace accounting
