#include "migration/migration.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "common/messages.h"
#include "dbf/engine_error.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "xbase/dates.h"
#include "xbase/error.h"
#include "common/lock_wait.h"
#include "xbase/file_lock.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"

namespace common {

namespace {

using xb::Value;

std::string trim(std::string s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

bool exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// Runs `step` until it succeeds; a failure goes to the error handler, whose
// Retry runs it again and whose Default gives up (false).
bool with_retry(const std::function<void()>& step, int gen_code, const std::string& description,
                const std::string& file) {
  return dbf::retry_with_handler(step, gen_code, "CREA_FIC", file,
                                 [&](const dbf::DbfError&) { return description; });
}

// The company's migration guard, held for the whole call: the file names the
// holder, the exclusive lock on it is what really serialises. Taking the lock
// on a file that the previous holder already erased would give two holders,
// so the lock only counts when the locked file is still the one at the path.
class MigrationGuard {
 public:
  MigrationGuard(const std::string& line, const std::string& wait_text) {
    path_ = xb::resolve_path(xb::get_var("G_CAMINO").s() + kMigrationGuard);
    auto take = [this] {
      fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
      if (fd_ < 0) xb::throw_error(xb::EG_CREATE, "No se puede crear el archivo de control " + path_, "CREA_FIC");
      if (xb::try_lock_range(fd_, 0, 1, true) && still_at_path()) return true;
      ::close(fd_);
      fd_ = -1;
      return false;
    };
    if (!take()) {
      const StatusText status(wait_text);
      if (!wait_for_lock(take, path_, "Control de Actualización"))
        xb::throw_error(xb::EG_LOCK,
                        "Se canceló la espera: otra terminal está actualizando las tablas de la empresa (" + path_ +
                            ").",
                        "CREA_FIC");
    }
    if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, line.data(), line.size(), 0) != static_cast<ssize_t>(line.size())) {
      // The line only informs; the lock is what serialises.
    }
  }
  ~MigrationGuard() {
    ::unlink(path_.c_str());  // while still locked: a waiter then sees a new file
    ::close(fd_);
  }
  MigrationGuard(const MigrationGuard&) = delete;
  MigrationGuard& operator=(const MigrationGuard&) = delete;

 private:
  bool still_at_path() const {
    struct stat a, b;
    return ::fstat(fd_, &a) == 0 && ::stat(path_.c_str(), &b) == 0 && a.st_ino == b.st_ino && a.st_dev == b.st_dev;
  }
  std::string path_;
  int fd_ = -1;
};

bool compatible(char a, char b) {
  auto norm = [](char t) { return t == 'M' ? 'C' : (t == 'F' ? 'N' : t); };
  // A text that becomes a date keeps the values that read as dates.
  return norm(a) == norm(b) || (a == 'C' && b == 'D');
}

// A date kept as text ("yyyymmdd", or as SET DATE writes it); blank when
// it reads as none.
Value text_as_date(const std::string& text) {
  const std::string t = trim(text);
  int32_t day = t.size() == 8 && t.find_first_not_of("0123456789") == std::string::npos ? xb::dtos_to_day(t) : 0;
  if (day == 0 && !t.empty()) day = xb::text_to_day(t);
  return Value::date(day);
}

// Copies every record of `old` into the new table at `work`, each in its
// place and with its deletion mark.
void copy_records(dbf::Table& old, const std::string& work) {
  auto nw = dbf::Table::open(work, false, false);
  std::vector<std::pair<int, int>> map;  // (old field, new field)
  for (size_t j = 0; j < nw->fields().size(); ++j) {
    int i = old.header().field_index(nw->fields()[j].name);
    if (i >= 0 && compatible(old.fields()[static_cast<size_t>(i)].type, nw->fields()[j].type))
      map.emplace_back(i, static_cast<int>(j));
  }
  std::string image;
  const uint32_t count = old.refresh_count();
  for (uint32_t r = 1; r <= count; ++r) {
    if (!old.read_record(r, image)) throw dbf::DbfError("Registro " + std::to_string(r) + " ilegible en " + old.path());
    std::string rec = nw->blank_record();
    rec[0] = image[0];
    for (auto [i, j] : map) {
      const dbf::FieldDesc& from = old.fields()[static_cast<size_t>(i)];
      const dbf::FieldDesc& to = nw->fields()[static_cast<size_t>(j)];
      Value v = dbf::decode_field(from, image.data(), old.memo());
      if (to.type == 'M') {
        if (!v.s().empty()) dbf::set_memo_block(to, rec.data(), nw->memo()->write(v.s(), 0));
        continue;
      }
      if (v.type() == xb::Type::Memo) v = Value::str(v.s());
      if (to.type == 'D' && v.is_str()) v = text_as_date(v.s());
      try {
        dbf::encode_field(to, rec.data(), v);
      } catch (const xb::XbError&) {
        // A value the new field cannot hold starts blank, as in APPEND FROM.
      }
    }
    if (nw->append(rec) != r) throw dbf::DbfError("No se pudo copiar el registro " + std::to_string(r));
  }
  nw->flush_header();
}

void rebuild(const std::string& path, const std::string& target, const Structure& s) {
  std::unique_ptr<dbf::Table> old;
  if (!with_retry([&] { old = dbf::Table::open(path, false, false); }, xb::EG_OPEN,
                  "No se puede actualizar la estructura de " + target + ": está en uso", path))
    return;  // the table keeps its structure and its records
  const dbf::MemoKind new_kind = dbf::make_header(s).memo_kind();
  const dbf::MemoKind old_kind = old->header().memo_kind();
  const std::string old_memo = old_kind == dbf::MemoKind::None ? "" : dbf::memo_path_for(path, old_kind);
  const std::string work = migration_work_path(path);
  with_retry(
      [&] {
        std::remove(work.c_str());
        dbf::Table::create(work, s);
        copy_records(*old, work);
        // The memo first: while we hold the old table exclusively nobody can
        // open it, and the moment the table is renamed its memo is in place.
        std::string new_memo;
        if (new_kind != dbf::MemoKind::None) {
          new_memo = dbf::memo_path_for(path, new_kind);
          if (std::rename(dbf::memo_path_for(work, new_kind).c_str(), new_memo.c_str()) != 0)
            throw dbf::DbfError("No se puede reemplazar " + new_memo, errno);
        }
        if (std::rename(work.c_str(), path.c_str()) != 0) throw dbf::DbfError("No se puede reemplazar " + path, errno);
        if (!old_memo.empty() && old_memo != new_memo) std::remove(old_memo.c_str());
      },
      xb::EG_CREATE, "No se puede reconstruir " + target, path);
}

}  // namespace

bool erase_idle_migration_guard() {
  const std::string path = xb::resolve_path(xb::get_var("G_CAMINO").s() + kMigrationGuard);
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return true;
  bool idle = xb::try_lock_range(fd, 0, 1, true);
  if (idle) ::unlink(path.c_str());  // under the lock, as a holder erases it
  ::close(fd);
  return idle;
}

std::string migration_work_path(const std::string& target_path) {
  std::filesystem::path p(target_path);
  return (p.parent_path() / ("TEMPORAL" + std::to_string(::getpid()) + ".DBF")).string();
}

void CREA_FIC(const Value& templ, const std::string& target) {
  dbf::AreaSelect keep(dbf::workareas(), dbf::workareas().selected());
  const std::string tname = templ.is_array() ? std::string("{...}") : trim(templ.s());
  const std::string line = "ORI: " + tname + " ; DES: " + target + " ; TERMINAL: " + trim(xb::get_var("USER").s());
  MigrationGuard guard(line, "Por favor espere - " + tname + " ; DES: " + target);
  const Structure s = templ.is_array() ? normalise(structure_from_value(templ)) : CREARDBF(tname);
  const std::string path = dbf::resolve_file(trim(target), ".dbf");
  if (!exists(path)) {
    with_retry([&] { dbf::Table::create(path, s); }, xb::EG_CREATE, "No se puede crear " + target, path);
    return;
  }
  bool same = false;
  if (!with_retry([&] { same = same_structure(dbf::Table::open(path, true, true)->fields(), s); }, xb::EG_OPEN,
                  "No se puede abrir " + target, path))
    return;
  if (!same) rebuild(path, target, s);
}

void register_migration_functions() {
  xb::register_functions({
      {"CREA_FIC",
       [](xb::Args& a) {
         CREA_FIC(xb::arg(a, 0), xb::arg(a, 1).s());
         return Value();
       }},
  });
}

}  // namespace common
