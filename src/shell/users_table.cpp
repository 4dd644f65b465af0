#include "shell/users_table.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "dbf/disk_sync.h"
#include "dbf/os_reason.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "shell/password.h"
#include "xbase/error.h"
#include "xbase/std_strings.h"
#include "xbase/paths.h"

namespace shell {

namespace {

std::string rights_name(int i) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "V%02d", i + 1);
  return buf;
}

std::vector<dbf::FieldDesc> users_structure() {
  std::vector<dbf::FieldDesc> f = {{"NOMBRE", 'C', kUserNameWidth, 0, 0},
                                   {"CLAVE", 'C', kPasswordHashWidth, 0, 0},
                                   {"CAMINO", 'C', kUserPathWidth, 0, 0}};
  for (int i = 0; i < kRightsFields; ++i) f.push_back({rights_name(i), 'C', kRightsWidth, 0, 0});
  return f;
}

// The reason as a sentence of its own.
std::string capitalised(std::string text) {
  if (!text.empty()) text[0] = xb::cp1252_upper(text[0]);
  return text;
}

[[noreturn]] void fail(const std::string& what, const std::string& path) {
  xb::throw_error(0, what + ": " + path, "USUARIOS");
}

// Syncs a file or folder to disk; a failure (the data not known to be on
// the disk) throws, so the save is not told as done.
void sync_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) fail("No se pudo abrir para asegurar en el disco", path);
  const bool synced = dbf::sync_all(fd) == 0;
  ::close(fd);
  if (!synced) fail("No se pudo asegurar en el disco la tabla de usuarios", path);
}

}  // namespace

UserRecord new_user(const std::string& name) {
  UserRecord u;
  u.name = user_key(name);
  for (auto& r : u.rights) r = std::string(kRightsWidth, '1');
  return u;
}

std::string user_key(const std::string& name) { return xb::upper_text(xb::alltrim_text(name)); }

std::string users_table_path() { return xb::resolve_path(kUsersTable); }

void ensure_users_table(const std::string& path) {
  if (std::filesystem::exists(path)) return;
  try {
    dbf::Table::create(path, users_structure());
  } catch (const std::exception&) {
    fail("No se pudo crear la tabla de usuarios", path);
  }
}

std::string users_work_copy(const std::string& path) {
  const std::filesystem::path target(path);
  return (target.parent_path() / ("BuffPsw" + std::to_string(::getpid()) + ".dbf")).string();
}

namespace {

std::vector<UserRecord> read_users(dbf::WorkArea& wa) {
  std::vector<UserRecord> out;
  const int name = wa.field_index("NOMBRE"), hash = wa.field_index("CLAVE"), camino = wa.field_index("CAMINO");
  std::array<int, kRightsFields> rights{};
  for (int i = 0; i < kRightsFields; ++i) rights[i] = wa.field_index(rights_name(i));
  for (wa.go_top(); !wa.eof(); wa.skip(1)) {
    if (wa.deleted()) continue;
    UserRecord u;
    if (name >= 0) u.name = user_key(wa.get(name).s());
    // A hash field too narrow for a hash (an older table) holds nothing
    // that can match a password.
    if (hash >= 0 && wa.fields()[hash].width >= kPasswordHashWidth) u.hash = xb::alltrim_text(wa.get(hash).s());
    if (camino >= 0) u.camino = xb::alltrim_text(wa.get(camino).s());
    for (int i = 0; i < kRightsFields; ++i) {
      std::string r = rights[i] >= 0 ? wa.get(rights[i]).s() : std::string();
      r.resize(kRightsWidth, ' ');
      u.rights[i] = r;
    }
    out.push_back(std::move(u));
  }
  return out;
}

// Writes the users into a new work copy at `work`, synced to disk, and
// returns it still open exclusively (area 1). On failure the work copy is
// gone and an xb::XbError says why.
std::unique_ptr<dbf::WorkAreas> write_work_copy(const std::vector<UserRecord>& users, const std::string& work) {
  std::error_code ec;
  auto areas = std::make_unique<dbf::WorkAreas>();
  try {
    std::filesystem::remove(work, ec);  // left by a process that died mid-save
    dbf::Table::create(work, users_structure());
    dbf::WorkArea& wa = areas->open(work, "BUFFPSW", {false, false, false});
    for (const UserRecord& u : users) {
      if (!wa.append_blank()) fail("No se pudo grabar la tabla de usuarios", work);
      wa.put(0, xb::Value::str(u.name));
      wa.put(1, xb::Value::str(u.hash));
      wa.put(2, xb::Value::str(u.camino));
      for (int i = 0; i < kRightsFields; ++i) wa.put(3 + i, xb::Value::str(u.rights[i]));
      wa.commit();
    }
    sync_file(work);
  } catch (const xb::XbError&) {
    areas.reset();
    std::filesystem::remove(work, ec);
    throw;
  } catch (const std::exception&) {
    areas.reset();
    std::filesystem::remove(work, ec);
    fail("No se pudo grabar la tabla de usuarios", work);
  }
  return areas;
}

// Renames the work copy over the table; on failure the work copy is gone,
// the table untouched, and an xb::XbError says so.
void replace_table(const std::string& work, const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::rename(work, path, ec);
  if (ec) {
    fs::remove(work, ec);
    fail("No se pudo reemplazar la tabla de usuarios", path);
  }
  const fs::path folder = fs::path(path).parent_path();
  sync_file(folder.empty() ? "." : folder.string());
}

}  // namespace

std::vector<UserRecord> load_users(const std::string& path) {
  try {
    dbf::WorkAreas areas;
    return read_users(areas.open(path, "USERS", {false, true, true}));
  } catch (const xb::XbError&) {
    throw;
  } catch (const std::exception&) {
    fail("No se pudo leer la tabla de usuarios", path);
  }
}

void save_users(const std::vector<UserRecord>& users, const std::string& path) {
  const std::string work = users_work_copy(path);
  auto written = write_work_copy(users, work);
  written.reset();
  replace_table(work, path);
}

UsersTableHold::UsersTableHold(std::string path, std::unique_ptr<dbf::WorkAreas> held)
    : path_(std::move(path)), held_(std::move(held)) {}

UsersTableHold::~UsersTableHold() = default;

std::unique_ptr<UsersTableHold> UsersTableHold::take(const std::string& path) {
  ensure_users_table(path);
  auto areas = std::make_unique<dbf::WorkAreas>();
  try {
    areas->open(path, "SACLAVES", {false, false, false});
  } catch (const dbf::DbfError& e) {
    if (e.os_code() == dbf::kSharingViolation) return nullptr;
    // The administrator needs the reason (a read-only file, a full disk)
    // to put it right.
    const std::string why = e.os_code() != 0 ? dbf::os_reason(e.os_code()) : std::string(e.what());
    fail("No se pudo abrir la tabla de usuarios", path + ".\n" + capitalised(why) + ".");
  }
  return std::unique_ptr<UsersTableHold>(new UsersTableHold(path, std::move(areas)));
}

std::vector<UserRecord> UsersTableHold::load() const {
  try {
    return read_users(*held_->area(1));
  } catch (const xb::XbError&) {
    throw;
  } catch (const std::exception&) {
    fail("No se pudo leer la tabla de usuarios", path_);
  }
}

void UsersTableHold::save(const std::vector<UserRecord>& users) {
  const std::string work = users_work_copy(path_);
  auto written = write_work_copy(users, work);
  // Renamed while open exclusively: the hold is on the new table from the
  // moment it bears the name. The old table's handle then goes.
  replace_table(work, path_);
  held_ = std::move(written);
}

int find_user(const std::vector<UserRecord>& users, const std::string& name) {
  const std::string key = user_key(name);
  if (key.empty()) return -1;
  for (size_t i = 0; i < users.size(); ++i)
    if (users[i].name == key) return static_cast<int>(i);
  return -1;
}

std::vector<std::pair<std::string, std::string>> user_fields(const UserRecord& u) {
  std::vector<std::pair<std::string, std::string>> out = {
      {"NOMBRE", u.name}, {"CLAVE", std::string()}, {"CAMINO", u.camino}};
  for (int i = 0; i < kRightsFields; ++i) out.emplace_back(rights_name(i), u.rights[i]);
  return out;
}

}  // namespace shell
