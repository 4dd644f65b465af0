#include "data/terminal_registry.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "dbf/table.h"
#include "dbf/workareas.h"
#include "ui/alert.h"
#include "xbase/error.h"
#include "xbase/file_lock.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace data {

namespace {

using xb::Value;

constexpr int kRegistryLockTries = 200;

std::string key_of(const std::string& terminal) { return xb::alltrim_text(terminal.substr(0, 12)); }

std::string registry_path(const std::string& camino) { return dbf::resolve_file(camino + "zqUsers", ".dbf"); }

bool exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// The registry row of a terminal (0 when none).
struct Registry {
  std::unique_ptr<dbf::Table> t;
  int terminal = -1, activo = -1;
  std::string error;  // why it is not open (Spanish), when it is not

  explicit Registry(const std::string& camino, bool create) {
    if (!exists(registry_path(camino))) {
      if (!create || !xb::function_exists("CREA_FIC")) return;
      xb::call_function("CREA_FIC", {Value::str("ZQUsers.org"), Value::str(camino + "zqUsers.DBF")});
    }
    const std::string path = registry_path(camino);  // resolved again: it may have just been made
    try {
      t = dbf::Table::open(path, true, false);
    } catch (const dbf::DbfError& e) {
      t.reset();
      error = e.what();
      return;
    }
    terminal = t->header().field_index("TERMINAL");
    activo = t->header().field_index("ACTIVO");
    if (terminal < 0 || activo < 0) {
      t.reset();
      error = "El registro de terminales " + path + " no tiene los campos TERMINAL y ACTIVO";
    }
  }
  bool ok() const { return t != nullptr; }
  std::string get(const std::string& image, int field) const {
    return xb::alltrim_text(dbf::decode_field(t->fields()[static_cast<size_t>(field)], image.data(), nullptr).s());
  }
  uint32_t find(const std::string& key, std::string& image) const {
    for (uint32_t r = 1, n = t->refresh_count(); r <= n; ++r) {
      if (!t->read_record(r, image)) break;
      if (image[0] != '*' && get(image, terminal) == key) return r;
    }
    return 0;
  }
  bool lock(uint32_t r) {
    for (int i = 0; i < kRegistryLockTries; ++i) {
      if (t->lock_record(r)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
};

std::string semaphore_path() { return xb::resolve_path(xb::get_var("G_CAMINO").s() + "ZQSemaph"); }

}  // namespace

common::Done set_terminal_active(const std::string& camino, const std::string& terminal, bool active) {
  const std::string key = key_of(terminal);
  Registry reg(camino, active);
  if (!reg.ok()) return common::Done::failed(reg.error);
  std::string image;
  uint32_t r = reg.find(key, image);
  if (r == 0) {
    if (!active || key.empty()) return {};  // nothing to mark
    image = reg.t->blank_record();
    dbf::encode_field(reg.t->fields()[static_cast<size_t>(reg.terminal)], image.data(), Value::str(key));
    dbf::encode_field(reg.t->fields()[static_cast<size_t>(reg.activo)], image.data(), Value::str("S"));
    r = reg.t->append(image);  // appended locked
    if (r == 0) return common::Done::failed("No se pudo agregar la terminal al registro " + registry_path(camino));
    reg.t->unlock_record(r);
    return {};
  }
  if (!reg.lock(r)) return common::Done::failed("El registro de la terminal está bloqueado por otra terminal");
  if (!reg.t->read_record(r, image)) {  // re-read under the lock
    reg.t->unlock_record(r);
    return common::Done::failed("No se pudo leer el registro de la terminal");
  }
  dbf::encode_field(reg.t->fields()[static_cast<size_t>(reg.activo)], image.data(), Value::str(active ? "S" : "N"));
  reg.t->write_record(r, image);
  reg.t->unlock_record(r);
  return {};
}

std::string terminal_state(const std::string& camino, const std::string& terminal) {
  Registry reg(camino, false);
  if (!reg.ok()) return {};
  std::string image;
  return reg.find(key_of(terminal), image) ? reg.get(image, reg.activo) : std::string();
}

bool other_terminal_active(const std::string& camino, const std::string& terminal) {
  Registry reg(camino, false);
  if (!reg.ok()) return false;
  const std::string key = key_of(terminal);
  std::string image;
  for (uint32_t r = 1, n = reg.t->refresh_count(); r <= n; ++r) {
    if (!reg.t->read_record(r, image)) break;
    if (image[0] != '*' && reg.get(image, reg.terminal) != key && reg.get(image, reg.activo) == "S") return true;
  }
  return false;
}

void GNEXIT() {
  if (!xb::get_var("LSELEEMPRE").l() || xb::get_var("LERRORINIC").l()) return;
  // Leaving: a mark that cannot be cleared only shows the terminal active
  // until it enters again, and nothing is left to tell.
  (void)set_terminal_active(xb::get_var("G_CAMINO").s(), xb::get_var("USER").s(), false);
}

int SEMLOCK(int tries) {
  const std::string path = semaphore_path();
  for (;;) {
    for (int i = 0; i < tries; ++i) {
      int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
      if (fd < 0) continue;
      if (!xb::try_lock_range(fd, xb::kPresenceLockOffset, 1, true)) {
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      char c = 0;
      if (::pread(fd, &c, 1, 0) == 1 && c == '%') {
        ::close(fd);
        continue;
      }
      c = '%';
      if (::pwrite(fd, &c, 1, 0) == 1) return fd;
      ::close(fd);
    }
    ui::AlertOptions o;
    o.message = "El Semáforo está en rojo";
    o.buttons = {"Abandonar", "Seguir"};
    o.title = "n/bg";
    if (ui::ALERT(o) != 2) return -1;
  }
}

bool SEMSTATUS() {
  const std::string path = semaphore_path();
  if (!exists(path)) return true;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool free = xb::try_lock_range(fd, xb::kPresenceLockOffset, 1, false);
  char c = 0;
  if (free && ::pread(fd, &c, 1, 0) == 1 && c == '%') free = false;
  ::close(fd);
  return free;
}

void SEMUNLOCK(int handle) {
  if (handle < 0) return;
  char c = 0;
  if (::pwrite(handle, &c, 1, 0) != 1) {
    // Closing still frees it for the others' exclusive opens.
  }
  ::close(handle);
}

bool SEMCRASH() {
  const std::string path = semaphore_path();
  if (!exists(path)) return true;
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char c = 0;
  bool ok = ::pwrite(fd, &c, 1, 0) == 1;
  ::close(fd);
  return ok;
}

int VERIFUSUA() {
  const std::string camino = xb::get_var("G_CAMINO").s();
  if (other_terminal_active(camino, xb::get_var("USER").s())) {
    ui::AlertOptions o;
    o.message = "Por favor reintente más tarde.;En el momento hay Usuarios usando el Sistema.";
    o.title = "Atención.....";
    ui::ALERT(o);
    return 999999999;
  }
  return SEMLOCK(5);
}

void DELIMPRESOS() {
  const std::string mask = xb::get_var("G_CAMINO").s() + xb::get_var("USER").s() + "AI??????.txt";
  for (const auto& e : xb::list_matching(mask))
    if (!e.is_dir) std::filesystem::remove(e.path);
}

void register_terminal_registry_functions() {
  xb::register_functions({
      {"GNEXIT",
       [](xb::Args&) {
         GNEXIT();
         return Value();
       }},
      {"SEMLOCK",
       [](xb::Args& a) { return Value::integer(SEMLOCK(xb::arg(a, 0).is_num() ? static_cast<int>(a[0].n()) : 200)); }},
      {"SEMSTATUS", [](xb::Args&) { return Value::logical(SEMSTATUS()); }},
      {"SEMUNLOCK",
       [](xb::Args& a) {
         SEMUNLOCK(static_cast<int>(xb::arg(a, 0).n()));
         return Value();
       }},
      {"SEMCRASH", [](xb::Args&) { return Value::logical(SEMCRASH()); }},
      {"VERIFUSUA", [](xb::Args&) { return Value::integer(VERIFUSUA()); }},
      {"DELIMPRESOS",
       [](xb::Args&) {
         DELIMPRESOS();
         return Value();
       }},
  });
}

}  // namespace data
