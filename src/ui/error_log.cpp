/*
 * Keeps the shared error log table and the trace file. error_log_folder finds or makes the folder.
 * ABREERROR creates the table and then its index before opening it shared under alias ERROR.
 * append_error_log writes one record while a throwing handler replaces the runtime's, then
 * restores the work area selection. The trace file takes lines until it reaches its size limit.
 */
#include "ui/error_log.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "dbf/index_bag.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "xbase/codepage.h"
#include "xbase/dates.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/paths.h"

namespace ui {

namespace {

namespace fs = std::filesystem;
using xb::Value;

// The alias, tag and key are shared by build_index and ABREERROR, so the tag that is created is
// the one selected.
constexpr const char* kAlias = "ERROR";
constexpr const char* kTag = "Err_DDHH";
constexpr const char* kKey = "( DtoS( Fecha ) + Hora )";

// Thrown by the handler that is in place while the log is written: it ends
// the write, whatever failed.
struct AbandonLogging {};

// Installs h and keeps the old handler; the destructor puts it back on any exit, exceptions
// included.
class HandlerSwap {
 public:
  explicit HandlerSwap(xb::ErrorHandler h) : old_(xb::set_error_handler(std::move(h))) {}
  ~HandlerSwap() { xb::set_error_handler(std::move(old_)); }
  HandlerSwap(const HandlerSwap&) = delete;
  HandlerSwap& operator=(const HandlerSwap&) = delete;

 private:
  xb::ErrorHandler old_;
};

// Opens the table exclusively in a new area under its own alias. On failure it closes that area
// and restores the selection before rethrowing.
void build_index(const std::string& table, const std::string& bag) {
  dbf::OpenOptions opt;
  opt.new_area = true;
  opt.shared = false;
  dbf::WorkAreas& w = dbf::workareas();
  const int before = w.selected();
  dbf::WorkArea& a = w.open(table, "ERRORIDX", opt);
  const int n = a.number();
  try {
    a.order_create(bag, kTag, kKey, "", false);
  } catch (...) {
    w.close(n);
    w.select(before);
    throw;
  }
  w.close(n);
  w.select(before);
}

}  // namespace

std::string error_log_folder() {
  const std::string here = fs::current_path().string();
  std::string folder = xb::resolve_path("Error");
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return folder;
  // create_directories is true only when it made the folder; otherwise the user is alerted and the
  // current folder is used.
  if (fs::create_directories(folder, ec) && !ec) return folder;
  xb::call_function("ALERT", {Value::str("NO se pudo crear " + here + "/Error\r\nse usará el directorio " + here)});
  return here;
}

bool ABREERROR() {
  dbf::WorkAreas& w = dbf::workareas();
  // find_alias gives 0 when no area has the alias; an open area is reused and selected, not
  // reopened.
  if (int n = w.find_alias(kAlias)) {
    w.select(n);
    return true;
  }
  const std::string folder = error_log_folder();
  const std::string table = xb::confine_name(folder, "Error.Dbf");
  const std::string bag = xb::confine_name(folder, "Error.cdx");
  try {
    // The table must exist before build_index can open it. The index is built exclusively only
    // when the bag is missing, before the shared open.
    if (!fs::exists(table))
      dbf::Table::create(table, {{"FECHA", 'D', 8, 0, 0}, {"HORA", 'C', 8, 0, 0}, {"ERROR", 'C', 50, 0, 0},
                                 {"TEXTO", 'M', 10, 0, 0}});
    if (!fs::exists(bag)) build_index(table, bag);
    dbf::OpenOptions opt;
    opt.new_area = true;
    opt.shared = true;
    dbf::WorkArea& a = w.open(table, kAlias, opt);
    a.order_list_add(bag);
    a.set_order(a.order_number(kTag));
    w.select(a.number());
    return true;
  } catch (const dbf::DbfError&) {
    return false;
  }
}

bool append_error_log(const std::string& name, const std::string& text) {
  // Any runtime error while writing throws AbandonLogging, which the catch below takes. The old
  // handler returns when `abandon` goes out of scope at the end.
  HandlerSwap abandon([](xb::Error&) -> xb::ErrorAction { throw AbandonLogging{}; });
  dbf::WorkAreas& w = dbf::workareas();
  const int before = w.selected();
  const bool was_open = w.find_alias(kAlias) != 0;
  bool ok = false;
  try {
    if (ABREERROR()) {
      dbf::WorkArea* a = w.current();
      if (a && a->append_blank()) {
        a->put(a->field_index("FECHA"), Value::date(xb::today()));
        a->put(a->field_index("HORA"), Value::str(xb::time_text()));
        // The name is cut to 50 characters, the width of the field ERROR.
        a->put(a->field_index("ERROR"), Value::str(name.substr(0, 50)));
        a->put(a->field_index("TEXTO"), Value::memo(text));
        a->commit();
        a->unlock_record(a->recno());
        ok = true;
      }
    }
  } catch (...) {
    ok = false;
  }
  // The cleanup has its own try, so a failure while closing cannot change the result already
  // found. The log is closed only when this call opened it.
  try {
    if (!was_open)
      if (int n = w.find_alias(kAlias)) w.close(n);
    w.select(before);
  } catch (...) {
  }
  return ok;
}

bool trace_full() {
  std::error_code ec;
  const auto size = fs::file_size(kTraceFile, ec);
  // When the size cannot be read (no file yet, for instance), the log counts as not full.
  return !ec && static_cast<long long>(size) >= kTraceLimit;
}

void append_trace_line(const std::string& line) {
  if (trace_full()) return;
  // Binary mode writes the CR LF unchanged. If the file cannot be opened, the stream fails and the
  // write does nothing.
  std::ofstream out(kTraceFile, std::ios::binary | std::ios::app);
  out << xb::cp1252_to_utf8(line) << "\r\n";
}

}  // namespace ui
