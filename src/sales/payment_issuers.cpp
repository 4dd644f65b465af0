/*
 * Maintains the company's table of payment issuers (TIPO, EMISOR) that SELECEMIS lists, through
 * the shared code-table editor. EMISORES checks the option right and creates the table when it is
 * missing. It then opens the table alone to pack it and rebuild the EMISX1 order in a fresh bag,
 * and reopens it shared for the editor. After editing it drops rows left blank and closes the
 * area. The editor's cells call VALTIPEMIS and VALNOMEMIS by name; these check the kind and reject
 * a kind-and-issuer pair another row already holds, comparing in trimmed upper case.
 */
#include "sales/payment_issuers.h"

#include <filesystem>

#include "common/company_table.h"
#include "common/failure_report.h"
#include "common/messages.h"
#include "common/variables.h"
#include "dbf/engine_error.h"
#include "dbf/os_reason.h"
#include "dbf/table.h"
#include "dbf/work_area.h"
#include "dbf/workareas.h"
#include "kit/app.h"
#include "kit/msgbox.h"
#include "runner/dbuse.h"
#include "ui/code_table_editor.h"
#include "ui/option_rights.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace sales {

using xb::Value;

namespace {

constexpr const char* kAlias = "EMISORES";
constexpr const char* kKey = "TIPO+EMISOR";

// Keys compare trimmed and upper-cased, so " bc" and "BC" match.
std::string key_text(const std::string& s) { return xb::upper_text(xb::alltrim_text(s)); }


// One editor column as an array: a leading 0, then the heading, field, width, picture and the name
// of its cell check.
Value column(const char* heading, const char* field, int width, const char* picture, const char* valid) {
  return Value::array({Value::integer(0), Value::str(heading), Value::str(field), Value::integer(width),
                       Value::str(picture), Value::str(valid)});
}

// Opens the table alone; 0 after telling why when it cannot.
int open_alone() {
  try {
    dbf::OpenOptions o;
    o.new_area = true;
    // Opened exclusively, because the pack and the new order need the table alone.
    o.shared = false;
    return dbf::workareas().open(xb::resolve_path(issuers_table()), kAlias, o).number();
  } catch (const dbf::DbfError& e) {
    // A sharing violation means another terminal has the table open. Any other OS code is
    // explained by os_reason; without one, the engine's message is shown.
    const bool shared = e.os_code() == dbf::kSharingViolation;
    const std::string why = shared ? "Otra terminal la tiene abierta; intente de nuevo cuando la deje."
                            : e.os_code() ? dbf::os_reason(e.os_code())
                                          : std::string(e.what());
    common::report_failure("EMISORES", "No se puede abrir la tabla de emisores " + issuers_table() + ".\r\n" + why,
                           shared ? xb::EG_SHARED : xb::EG_OPEN);
  }
  return 0;
}

// Packs the table held alone and builds its order anew, then opens it
// shared for the editor; the area, or 0 after telling why.
int reorganized_and_shared() {
  dbf::WorkAreas& w = dbf::workareas();
  const int alone = open_alone();
  if (alone == 0) return 0;
  try {
    dbf::WorkArea& t = *w.area(alone);
    // pack_allowed decides whether the pack runs; the order is rebuilt either way.
    if (runner::pack_allowed(t)) t.pack();
    std::error_code ignored;
    const std::string bag = xb::resolve_path(issuers_bag());
    // The old bag is removed first, with errors ignored, so order_create builds it from scratch.
    std::filesystem::remove(bag, ignored);
    t.order_create(bag, "EMISX1", kKey, "", false);
    // The editor appends below a row: an empty table starts with a blank
    // row to fill (dropped after the editor when left blank).
    if (t.record_count() == 0) {
      common::append_record(t);
      t.commit();
    }
    // Closed and reopened shared, so other terminals can open the table while the editor runs.
    w.close(alone);
    dbf::OpenOptions o;
    o.new_area = true;
    dbf::WorkArea& shared = w.open(xb::resolve_path(issuers_table()), kAlias, o);
    shared.order_list_add(bag);
    // The bag was just built with EMISX1 alone, so order 1 is the TIPO+EMISOR order.
    shared.set_order(1);
    shared.go_top();
    return shared.number();
  } catch (const std::exception& e) {
    // On any failure the alias is closed, whichever of the two opens holds it.
    if (const int n = w.find_alias(kAlias)) w.close(n);
    common::report_failure("EMISORES", std::string("No se pudo reorganizar la tabla de emisores.\r\n") + e.what());
  }
  return 0;
}

}  // namespace

std::string issuers_table() { return common::company_table("ZQEMISOR", "ZQemisor.dbf"); }
std::string issuers_bag() { return common::company_table("ZQEMISX1", "ZQemisx1.cdx"); }

bool ensure_issuers_table() {
  if (xb::is_file(xb::resolve_path(issuers_table()))) return true;
  try {
    // Two character fields: TIPO of 2 and EMISOR of 12, the width MEMISOR is padded to.
    dbf::Table::create(xb::resolve_path(issuers_table()), {{"TIPO", 'C', 2, 0, 0}, {"EMISOR", 'C', 12, 0, 0}});
    return true;
  } catch (const std::exception& e) {
    common::report_failure("EMISORES", "No se pudo crear la tabla de emisores " + issuers_table() + ".\r\n" + e.what());
  }
  return false;
}

bool valid_issuer_kind(const std::string& kind) {
  const std::string k = key_text(kind);
  // Only BC and TC pass, after trimming and upper case.
  if (k == "BC" || k == "TC") return true;
  kit::beep();
  kit::msg_stop("Tipos Válidos => BC=Banco  TC=Tarjeta de Crédito", "Atención.....");
  return false;
}

bool issuer_is_new(const std::string& kind, const std::string& issuer) {
  const std::string k = key_text(kind), e = key_text(issuer);
  dbf::WorkArea* t = dbf::workareas().current();
  // A missing area, or a blank kind or issuer, counts as new, so an incomplete row is not
  // rejected.
  if (!t || e.empty() || k.empty()) return true;
  const uint32_t here = t->recno();
  // Remembers whether the editor was at the append position, so the pointer can be put back there.
  const bool was_eof = t->eof();
  const int kind_field = t->field_index("TIPO"), issuer_field = t->field_index("EMISOR");
  if (kind_field < 0 || issuer_field < 0) return true;
  // Few rows: a plain pass sees them all, whatever order is set.
  bool taken = false;
  for (t->go_top(); !t->eof() && !taken; t->skip(1))
    taken = t->recno() != here && key_text(t->get(kind_field).s()) == k && key_text(t->get(issuer_field).s()) == e;
  // record_count() + 1 is past the last record, which puts the table back at end of file.
  if (was_eof) t->go_to(t->record_count() + 1);
  else t->go_to(here);
  if (taken) {
    kit::beep();
    common::ZQMENSAJ("Entidad ya Existe ");
  }
  return !taken;
}

namespace {

// The field of the row being edited that the cell does not change.
std::string current_field(const char* name) {
  dbf::WorkArea* t = dbf::workareas().current();
  // At end of file, on a new row, the other field reads empty.
  if (!t || t->eof()) return {};
  const int i = t->field_index(name);
  return i < 0 ? std::string() : t->get(i).s();
}

// Rows left with neither kind nor issuer name nothing: they go.
void drop_blank_rows(dbf::WorkArea& t) {
  for (t.go_top(); !t.eof(); t.skip(1)) {
    if (!key_text(t.get(t.field_index("TIPO")).s()).empty() || !key_text(t.get(t.field_index("EMISOR")).s()).empty())
      continue;
    const uint32_t r = t.recno();
    // A row that cannot be locked is left in place.
    if (!t.lock_record(r)) continue;
    t.delete_record();
    t.commit();
    t.unlock_record(r);
  }
}

}  // namespace

void EMISORES() {
  // Returns at once when may_run refuses this option.
  if (!ui::may_run("EMISORES")) return;
  if (!ensure_issuers_table()) return;
  dbf::WorkAreas& w = dbf::workareas();
  const int area = reorganized_and_shared();
  if (area == 0) return;
  // Closes the editor's area and reselects the previous area on every return path after this
  // point.
  struct CloseAfter {
    int area;
    int previous;
    ~CloseAfter() {
      dbf::workareas().close(area);
      dbf::workareas().select(previous);
    }
  } close_after{area, w.selected()};
  w.select(area);
  // The editor's settings are passed in variables: the columns with their cell checks, then two
  // arrays of search field names and their headings.
  common::assign_or_publish("EDC", Value::array({column("Tipo", "TIPO", 4, "@K!", "VALTIPEMIS()"),
                                                 column("Emisor", "EMISOR", 14, "@K!", "VALNOMEMIS()")}));
  common::assign_or_publish("AFLBUSEDT3", Value::array({Value::str("TIPO"), Value::str("EMISOR")}));
  common::assign_or_publish("ATFLBSEDT3", Value::array({Value::str("Tipo"), Value::str("Emisor")}));
  // The status text lasts as long as this object, which is the editor's run.
  common::StatusText kinds("Tipos Validos =>  BC=Banco TC=Tarjeta de Credito");
  ui::ZQEDCTRA3("Emisores de Pago");
  // Runs before close_after closes the area, so a blank row a fresh table started with goes if it
  // was left unfilled.
  drop_blank_rows(*w.area(area));
}

void register_issuer_functions() {
  xb::register_functions({
      {"EMISORES", [](xb::Args&) { return EMISORES(), Value(); }},
      // The editor's cell checks: MTIPO / MEMISOR hold the typed value.
      {"VALTIPEMIS",
       [](xb::Args&) {
         // MTIPO holds the typed kind; the row's issuer is read from the record, because this cell
         // does not change it.
         const std::string kind = xb::var_text("MTIPO");
         return Value::logical(valid_issuer_kind(kind) && issuer_is_new(kind, current_field("EMISOR")));
       }},
      {"VALNOMEMIS",
       [](xb::Args&) { return Value::logical(issuer_is_new(current_field("TIPO"), xb::var_text("MEMISOR"))); }},
  });
}

}  // namespace sales
