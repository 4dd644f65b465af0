#include "data/new_tables.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "dbf/index_bag.h"
#include "dbf/os_file.h"
#include "dbf/os_reason.h"

namespace data {

std::string work_name(const std::string& path) {
  const std::filesystem::path p(path);
  return (p.parent_path() / (".~" + std::to_string(::getpid()) + "." + p.filename().string())).string();
}

void remove_leftover_work_files(const std::string& path) {
  const std::filesystem::path p(path);
  const std::string tail = "." + p.filename().string();
  std::error_code ec;
  for (std::filesystem::directory_iterator it(p.parent_path().empty() ? "." : p.parent_path(), ec), end;
       !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(".~", 0) == 0 && name.size() > tail.size() &&
        name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
      ::unlink(it->path().c_str());
  }
}

void rename_into_place(const std::string& work, const std::string& final_name) {
  if (std::rename(work.c_str(), final_name.c_str()) != 0) {
    const int e = errno;
    ::unlink(work.c_str());
    throw dbf::DbfError("No se puede crear " + final_name + ": " + dbf::os_reason(e), e);
  }
  dbf::sync_folder_of(final_name);
}

NewTables::~NewTables() {
  for (const auto& t : tables_)
    if (!t.first.empty()) ::unlink(t.first.c_str());
}

void NewTables::put_in_place() {
  for (auto& [work, final_name] : tables_) {
    rename_into_place(work, final_name);
    work.clear();
  }
}

}  // namespace data
