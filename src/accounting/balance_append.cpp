#include "accounting/balance_append.h"

#include <cstdlib>
#include <filesystem>

#include "accounting/journal_line.h"
#include "common/company_table.h"
#include "common/messages.h"
#include "data/dbuse.h"
#include "data/net.h"
#include "dbf/workareas.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace accounting {

namespace {

using xb::Value;

dbf::WorkAreas& W() { return dbf::workareas(); }

std::string current_period() {
  const Value p = xb::get_var("G_PERIODO");
  const std::string t = p.is_str() ? xb::alltrim_text(p.s()) : "";
  return t.empty() ? "01" : t;
}

std::string two_digits(int n) { return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10); }

bool exists(const std::string& path) { return std::filesystem::exists(dbf::resolve_file(path, ".dbf")); }

bool same_file(const std::string& open_path, const std::string& path) {
  std::error_code ec;
  return std::filesystem::equivalent(open_path, dbf::resolve_file(path, ".dbf"), ec);
}

}  // namespace

std::string balance_file_of(const std::string& period) {
  std::string path = balance_file_path();
  const size_t dot = path.find_last_of('.');
  const size_t sep = path.find_last_of("\\/");
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return path + "." + period;
  return path.substr(0, dot + 1) + period;
}

// One balance file: held open (unless the caller's area is used) and
// file-locked while the appender lives.
bool open_current_balances(const char* alias) {
  if (const int n = W().find_alias(alias)) W().close(n);
  const int previous = W().selected();
  W().select(0);
  data::DbUseArgs a;
  a.file = balance_file_path();
  a.alias = alias;
  a.bags = Value::array({Value::str(balance_index_path())});
  a.keys = Value::array({Value::str("STR(RECNO(),5,0)")});
  const bool ok = data::DBUSE(a);
  W().select(previous);
  return ok;
}

struct BalanceAppender::File {
  std::string period;
  std::string path;
  std::unique_ptr<common::OpenedTable> opened;
  int area = 0;
  bool locked = false;

  dbf::WorkArea& w() const { return *W().area(area); }
  ~File() {
    if (locked && W().area(area)) w().unlock_all();
  }
};

BalanceAppender::BalanceAppender(std::string current_alias) : current_alias_(std::move(current_alias)) {}
BalanceAppender::~BalanceAppender() = default;

bool BalanceAppender::prepare() {
  const std::string now = current_period();
  const int last = std::atoi(now.c_str());
  for (int p = 0; p <= last; ++p) {
    auto f = std::make_unique<File>();
    f->period = two_digits(p);
    f->path = balance_file_of(f->period);
    const bool is_current = f->period == now;
    if (!exists(f->path)) {
      if (!is_current) continue;  // an earlier period the company never had
      error_ = "Archivo de datos actualizables no encontrado: " + f->path;
      return false;
    }
    // The caller's area serves only when it holds this very file: a second
    // open of it would conflict with its own locks.
    int held = is_current && !current_alias_.empty() ? W().find_alias(current_alias_) : 0;
    if (held && !same_file(W().area(held)->table().path(), f->path)) held = 0;
    if (held) {
      f->area = held;
    } else {
      f->opened = std::make_unique<common::OpenedTable>(f->path, "DAA" + f->period);
      if (!f->opened->ok()) {
        error_ = "No se pudo abrir " + f->path + ". No se incluyó la cuenta.";
        return false;
      }
      f->area = f->opened->area().number();
    }
    {
      dbf::AreaSelect here(W(), f->area);
      if (!data::LOCKF()) {
        error_ = "No se pudo bloquear " + f->path + ". No se incluyó la cuenta.";
        return false;
      }
    }
    f->locked = true;
    files_.push_back(std::move(f));
  }
  // Counted under the locks: no terminal can append now.
  std::string counts;
  bool parallel = true;
  for (const auto& f : files_) {
    const uint32_t n = f->w().record_count();
    if (f == files_.front()) count_ = n;
    parallel = parallel && n == count_;
    counts += "\n" + f->path + ": " + std::to_string(n) + " registros";
  }
  if (!parallel) {
    error_ = "Los archivos de saldos no tienen el mismo número de registros:" + counts +
             "\nNo se incluyó la cuenta; los saldos deben reconstruirse.";
    return false;
  }
  return true;
}

bool BalanceAppender::append(const std::string& code) {
  const std::string now = current_period();
  for (const auto& f : files_) {
    if (f->period != now) common::ZQMENSAJ("Incluyendo cuenta en período " + f->period);
    dbf::AreaSelect here(W(), f->area);
    dbf::WorkArea& w = f->w();
    if (!w.append_blank(false)) {
      error_ = "No se pudo agregar el registro de saldos en " + f->path + ".";
      return false;
    }
    common::put_field(w, "ID", Value::str(code));
    w.commit();
  }
  for (const auto& f : files_) {
    if (f->w().record_count() != next_record()) {
      error_ = "El archivo de saldos " + f->path + " no quedó paralelo a los demás (" +
               std::to_string(f->w().record_count()) + " registros, se esperaban " + std::to_string(next_record()) +
               ").";
      return false;
    }
  }
  return true;
}

}  // namespace accounting
