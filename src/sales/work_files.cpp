/*
 * Prepares, opens and removes the tables a sales document works on: the per-terminal work buffer
 * and document record, the pending lines, the pending headers and other commercial tables. Each
 * table is first made from its template through from_template; a failure there is reported and
 * stops the open. Opens run in a free or new area and then reselect the caller's area when it
 * still exists, so the caller's current table stays current. The pending lines pass through
 * settle_document_save_on_open before any use, so a save another terminal cut short is finished or
 * undone first.
 */
#include "sales/work_files.h"

#include <filesystem>
#include <system_error>

#include "accounting/work_files.h"
#include "common/company_table.h"
#include "common/failure_report.h"
#include "dbf/engine_error.h"
#include "dbf/workareas.h"
#include "migration/migration.h"
#include "runner/dbuse.h"
#include "runner/net.h"
#include "sales/document_save_record.h"
#include "sales/payment_form.h"
#include "xbase/eval.h"
#include "xbase/memvars.h"

namespace sales {

namespace {

using xb::Value;

dbf::WorkAreas& W() { return dbf::workareas(); }

// Does nothing when the alias is not open.
void close_alias(const char* alias) {
  if (const int n = W().find_alias(alias)) W().close(n);
}

std::string pending_lines_path() { return common::company_table("ZQPDTGIN", "ZQPDTGIN.DBF"); }
std::string pending_lines_bag() { return common::company_table("ZQPDGIX1", "ZQPDGIX1.CDX"); }
std::string pending_headers_path() { return common::company_table("ZQPDTFAC", "ZQPDTFAC.DBF"); }
std::string pending_headers_bag() { return common::company_table("ZQPDFAX1", "ZQPDFAX1.CDX"); }

// A company made before the commercial tables existed gets them from their
// templates; an error here went to the handler, whose answer decides.
bool from_template(const char* templ, const std::string& path, const char* routine) {
  try {
    common::CREA_FIC(Value::str(templ), path);
    return true;
  } catch (const std::exception& e) {
    // Any exception becomes a report under `routine` with EG_CREATE, and false is returned.
    common::report_failure(routine, "No se pudo preparar la tabla " + path + ".\n" + e.what(), xb::EG_CREATE);
    return false;
  }
}

runner::DbUseArgs pending_lines_open() {
  runner::DbUseArgs a;
  a.file = pending_lines_path();
  a.alias = kPendingLinesAlias;
  a.bags = Value::str(pending_lines_bag());
  a.keys = Value::str("TIPO+NUMERO");
  return a;
}

// DBUSE opens in the current area: a free one keeps the caller's tables.
bool dbuse_in_free_area(const runner::DbUseArgs& a) {
  const int previous = W().selected();
  // Selecting area 0 picks a free area, so DBUSE does not replace the caller's table. The first
  // order is set only on a successful open that is not a close.
  W().select(0);
  const bool ok = runner::DBUSE(a);
  if (ok && !a.close) W().current()->set_order(1);
  if (W().area(previous)) W().select(previous);
  return ok;
}

}  // namespace

std::string work_table_path() { return accounting::terminal_file("ZQwo1ges.dbf"); }
std::string document_record_path() { return accounting::terminal_file("ZQRecEnc.dbf"); }

bool prepare_work_table() { return from_template("ZQwo1ges.ORG", work_table_path(), "ZQGESFAC"); }

bool open_work_buffer() {
  close_alias(kBufferAlias);
  if (!prepare_work_table()) return false;
  dbf::OpenOptions o;
  o.new_area = true;
  // The buffer is opened exclusively, which the zap below needs; the zap clears the previous
  // document's lines.
  o.shared = false;
  const int previous = W().selected();
  try {
    dbf::WorkArea& b = W().open(work_table_path(), kBufferAlias, o);
    b.zap();
  } catch (const dbf::DbfError& e) {
    // On failure, any partly opened buffer is closed and the caller's area reselected before the
    // report under DLGASTFAC.
    close_alias(kBufferAlias);
    if (W().area(previous)) W().select(previous);
    common::report_failure("DLGASTFAC", "No se pudo abrir el archivo de trabajo " + work_table_path() + ".\n" + e.what(),
                           xb::EG_OPEN);
    return false;
  }
  // The payments typed for the terminal's last document go with it: a
  // session killed in its finish or in its save left them behind, and the
  // next document may take the very number they carry.
  discard_payment_scratch();
  // Reselection happens after the scratch is discarded, whatever area that call leaves selected.
  if (W().area(previous)) W().select(previous);
  return true;
}

void close_work_buffer() {
  close_alias(kBufferAlias);
  const std::string path = work_table_path();
  accounting::remove_work_table(path);
  std::error_code ec;
  std::filesystem::path index(path);
  // Both spellings of the index extension are removed. The error_code keeps a missing file from
  // throwing; for example, ZQwo1ges.dbf becomes ZQwo1ges.CDX, then ZQwo1ges.cdx.
  for (const char* ext : {".CDX", ".cdx"}) {
    index.replace_extension(ext);
    std::filesystem::remove(index, ec);
  }
}

common::Done write_document_record(const std::string& kind, const std::string& number, const std::string& family) {
  const std::string path = document_record_path();
  const int previous = W().selected();
  int area = 0;
  try {
    // The record table is rebuilt from its template and zapped, so it always holds exactly one
    // record: kind, number and family.
    common::CREA_FIC(Value::str("ZQRecEnc.org"), path);
    dbf::OpenOptions o;
    o.new_area = true;
    o.shared = false;
    dbf::WorkArea& r = W().open(path, "ZQRECENC", o);
    area = r.number();
    r.zap();
    common::append_record(r);
    common::put_field(r, "TIPO", Value::str(kind));
    common::put_field(r, "NUMERO", Value::str(number));
    common::put_field(r, "GES", Value::str(family));
    r.commit();
    W().close(area);
  } catch (const std::exception& e) {
    // area is set only once the open succeeds, so a failure in CREA_FIC or the open leaves nothing
    // to close.
    if (area && W().area(area)) W().close(area);
    if (W().area(previous)) W().select(previous);
    return common::Done::failed("No se pudo escribir " + path + ": " + e.what());
  }
  if (W().area(previous)) W().select(previous);
  return {};
}

void erase_document_record() {
  // The table is closed first so that its file can be removed.
  close_alias("ZQRECENC");
  accounting::remove_work_table(document_record_path());
}

namespace {

// A document save another terminal left cut short is finished or undone
// before anything reads the pending lines (and before a pack, which its
// record would forbid).
bool pending_lines_settled() {
  const int n = W().find_alias(kPendingLinesAlias);
  // If the alias is not open, the result is false and nothing is settled.
  return n && settle_document_save_on_open(*W().area(n));
}

}  // namespace

bool open_pending_lines_packed() {
  close_alias(kPendingLinesAlias);
  if (!from_template("ZQpdtgin.org", pending_lines_path(), "ZQGESFAC")) return false;
  if (!dbuse_in_free_area(pending_lines_open())) return false;
  // Settling runs on a normal open and then the table is closed. Only after that is it reopened
  // with mode 0, the mode a CommercialTable with pack set uses, so the pack never meets an
  // unsettled save's record.
  const bool settled = pending_lines_settled();
  close_alias(kPendingLinesAlias);
  // If settling fails, the table stays closed.
  if (!settled) return false;
  runner::DbUseArgs a = pending_lines_open();
  a.mode = 0;
  return dbuse_in_free_area(a);
}

bool open_pending_lines(bool exclusive_moment) {
  close_alias(kPendingLinesAlias);
  if (!from_template("ZQpdtgin.org", pending_lines_path(), "ZQGESFAC")) return false;
  if (!exclusive_moment) return dbuse_in_free_area(pending_lines_open()) && pending_lines_settled();
  // The exclusive moment: a point of sale or another dialog holding the
  // table makes this pass wait (the retry layer asks the user).
  runner::NetUseOptions exclusive;
  exclusive.shared = false;
  const int previous = W().selected();
  // This exclusive open only tests that no one else holds the table. It is closed right away and
  // reopened through the usual shared path.
  if (!runner::NETUSE(pending_lines_path(), kPendingLinesAlias, exclusive)) {
    if (W().area(previous)) W().select(previous);
    return false;
  }
  close_alias(kPendingLinesAlias);
  if (W().area(previous)) W().select(previous);
  return dbuse_in_free_area(pending_lines_open()) && pending_lines_settled();
}

bool open_commercial_table(const CommercialTable& t) {
  close_alias(t.alias.c_str());
  if (!from_template(t.templ, t.path, t.routine)) return false;
  runner::DbUseArgs a;
  a.file = t.path;
  a.alias = t.alias;
  std::vector<Value> bags, keys;
  // Bags and keys are built as parallel arrays in the order of t.bags.
  for (const auto& [bag, key] : t.bags) {
    bags.push_back(Value::str(bag));
    keys.push_back(Value::str(key));
  }
  a.bags = Value::array(std::move(bags));
  a.keys = Value::array(std::move(keys));
  if (t.pack) a.mode = 0;
  if (t.exclusive) a.shared = false;
  if (!dbuse_in_free_area(a)) return false;
  dbf::WorkArea& h = *W().area(W().find_alias(t.alias));
  // The order and filter are set before go_top, so the record made current is the first one the
  // filter lets through.
  h.set_order(t.order);
  // The filter text is compiled into a block, and both the block and its text are kept on the
  // area.
  if (!t.filter.empty()) h.set_filter(xb::compile_block(t.filter), t.filter);
  h.go_top();
  return true;
}

bool open_pending_headers(const std::string& filter) {
  CommercialTable t;
  t.templ = "ZQtrafac.org";
  t.path = pending_headers_path();
  t.alias = kPendingHeadersAlias;
  // A single index bag keyed on NUMERO; the caller's filter decides which headers show.
  t.bags = {{pending_headers_bag(), "NUMERO"}};
  t.filter = filter;
  t.routine = "ZQGESFAC";
  return open_commercial_table(t);
}

}  // namespace sales
