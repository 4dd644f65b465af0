/*
 * Keeps F4Direc's rows in step with the cards. find_lookup_row scans records in physical order for
 * the live row matching kind, account and key by trimmed text. append_lookup_row and
 * rewrite_lookup_row write for callers that already hold the table and its locks. ACTUDIRF4INC,
 * ACTUDIRF4MOD and ACTUDIRF4ELI open the table themselves through OpenLookup, lock, write, commit
 * and unlock, reporting failures under the operation name F4Direc. put_row is the single place the
 * five row fields are written.
 */
#include "cards/lookup_rows.h"

#include <exception>

#include "common/card_picker.h"
#include "common/company_table.h"
#include "common/field_reads.h"
#include "common/failure_report.h"
#include "common/routine_args.h"
#include "dbf/workareas.h"
#include "runner/net.h"
#include "xbase/functions.h"
#include "xbase/std_strings.h"

namespace cards {

namespace {

using xb::Value;

// Operation name under which write failures are reported.
constexpr const char* kOperation = "F4Direc";

dbf::WorkAreas& W() { return dbf::workareas(); }

void put_row(dbf::WorkArea& f, char kind, const std::string& account, const std::string& key,
             const std::string& name, const std::string& nit) {
  // Kind is stored as one character; account and key are stored trimmed, and name and tax number
  // as given.
  common::put_field(f, "APLICA", Value::str(std::string(1, kind)));
  common::put_field(f, "CODCONT", Value::str(xb::alltrim_text(account)));
  common::put_field(f, "CLAVE", Value::str(xb::alltrim_text(key)));
  common::put_field(f, "NOMBRE", Value::str(name));
  common::put_field(f, "NIT", Value::str(nit));
}

// F4Direc opened (created when missing) for one by-name call, closed after.
class OpenLookup {
 public:
  // The constructor opens the table and hands its area to AreaSelect. The destructor closes the
  // area only if it is still open.
  OpenLookup() : area_(common::open_card_lookup_table()), here_(W(), area_) {}
  ~OpenLookup() {
    if (W().area(area_)) W().close(area_);
  }
  OpenLookup(const OpenLookup&) = delete;
  OpenLookup& operator=(const OpenLookup&) = delete;
  dbf::WorkArea& table() { return *W().area(area_); }

 private:
  // Declared before here_, so it is already set when here_ is built from it.
  int area_;
  dbf::AreaSelect here_;
};

// Returns the first character of the trimmed, upper-cased argument, e.g. " c " gives 'C'; an empty
// argument gives a blank.
char kind_arg(const xb::Args& a, size_t i) {
  const std::string k = xb::upper_text(xb::alltrim_text(common::text_arg(a, i)));
  return k.empty() ? ' ' : k[0];
}

}  // namespace

OpenLookupTable::~OpenLookupTable() {
  // Area 0 means the table was never opened.
  if (area && W().area(area)) W().close(area);
}

uint32_t find_lookup_row(dbf::WorkArea& f, char kind, const std::string& account, const std::string& key) {
  dbf::AreaSelect here(W(), f.number());
  const std::string a = xb::alltrim_text(account), k = xb::alltrim_text(key);
  // A linear scan by record number that ignores any index; the first live match wins. The pointer
  // is left on the match or on the last record read.
  for (uint32_t r = 1; r <= f.record_count(); ++r) {
    f.go_to(r);
    if (!f.deleted() && common::field_trimmed(f, "APLICA") == std::string(1, kind) && common::field_trimmed(f, "CODCONT") == a &&
        common::field_trimmed(f, "CLAVE") == k)
      return r;
  }
  return 0;
}

std::string append_lookup_row(dbf::WorkArea& f, char kind, const std::string& account, const std::string& key,
                              const std::string& name, const std::string& nit) {
  dbf::AreaSelect here(W(), f.number());
  // A failed append is returned as text, and no field is written.
  if (!f.append_blank(false)) return "No se agregó la fila de la ficha en F4Direc.";
  put_row(f, kind, account, key, name, nit);
  // A new row gets a zero balance; a rewrite leaves SALDO as it was.
  common::put_field(f, "SALDO", Value::integer(0));
  f.commit();
  return {};
}

std::string rewrite_lookup_row(dbf::WorkArea& f, uint32_t row, char kind, const std::string& account,
                               const std::string& key, const std::string& name, const std::string& nit) {
  dbf::AreaSelect here(W(), f.number());
  f.go_to(row);
  // Past end of file after go_to means the row number is out of range.
  if (f.eof()) return "No está la fila de la ficha en F4Direc.";
  put_row(f, kind, account, key, name, nit);
  f.commit();
  return {};
}

bool ACTUDIRF4INC(char kind, const std::string& account, const std::string& key, const std::string& name,
                  const std::string& nit) {
  // An add is a modify whose old and new account and key are equal, so an existing row is
  // rewritten rather than duplicated.
  return ACTUDIRF4MOD(kind, account, key, account, key, name, nit);
}

bool ACTUDIRF4MOD(char kind, const std::string& old_account, const std::string& old_key, const std::string& account,
                  const std::string& key, const std::string& name, const std::string& nit) {
  OpenLookup lookup;
  dbf::WorkArea& f = lookup.table();
  // The row is found by the old account and key, so a key change rewrites the same row.
  const uint32_t row = find_lookup_row(f, kind, old_account, old_key);
  if (row) f.go_to(row);
  // An existing row is locked as a record; a missing one is appended under lock. A refused lock
  // returns false without a report.
  if (!(row ? runner::LOCKR() : runner::APPENDLOCK())) return false;
  std::string failure;
  // Write errors are caught so the locks are released below in every case.
  try {
    put_row(f, kind, account, key, name, nit);
    // The zero balance is set only on an appended row.
    if (!row) common::put_field(f, "SALDO", Value::integer(0));
    f.commit();
  } catch (const std::exception& e) {
    failure = e.what();
  }
  f.unlock_all();
  if (failure.empty()) return true;
  common::report_failure(kOperation, "No se pudo grabar la fila de la ficha en F4Direc:\n" + failure);
  return false;
}

bool ACTUDIRF4ELI(char kind, const std::string& account, const std::string& key) {
  OpenLookup lookup;
  dbf::WorkArea& f = lookup.table();
  // Every live row of the card goes, should an older fault have left two.
  while (const uint32_t row = find_lookup_row(f, kind, account, key)) {
    f.go_to(row);
    if (!runner::LOCKR()) return false;
    std::string failure;
    try {
      f.delete_record();
      f.commit();
    } catch (const std::exception& e) {
      failure = e.what();
    }
    // The record lock is released before any failure is reported.
    f.unlock_record(row);
    if (!failure.empty()) {
      common::report_failure(kOperation, "No se pudo retirar la fila de la ficha de F4Direc:\n" + failure);
      return false;
    }
  }
  return true;
}

void register_lookup_row_routines() {
  using common::text_arg;
  xb::register_functions({
      {"ACTUDIRF4INC",
       [](xb::Args& a) {
         return Value::logical(
             ACTUDIRF4INC(kind_arg(a, 0), text_arg(a, 1), text_arg(a, 2), text_arg(a, 3), text_arg(a, 4)));
       }},
      {"ACTUDIRF4MOD",
       [](xb::Args& a) {
         return Value::logical(ACTUDIRF4MOD(kind_arg(a, 0), text_arg(a, 1), text_arg(a, 2), text_arg(a, 3),
                                            text_arg(a, 4), text_arg(a, 5), text_arg(a, 6)));
       }},
      {"ACTUDIRF4ELI",
       [](xb::Args& a) { return Value::logical(ACTUDIRF4ELI(kind_arg(a, 0), text_arg(a, 1), text_arg(a, 2))); }},
  });
}

}  // namespace cards
