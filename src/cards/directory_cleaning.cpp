/*
 * Rewrites the identity fields of a directory table in place. cleaned_identity works out the
 * cleaned form of one record's four fields. clean_directory walks every record from the top, takes
 * each under its lock, compares before and after by trimmed text and writes back only the two
 * fields that can differ: name structure and number. Changed records are flushed one by one, and
 * the table is committed once at the end, only when something changed. The caller's record is
 * restored afterwards.
 */
#include "cards/directory_cleaning.h"

#include "cards/tax_identity.h"
#include "common/lock_wait.h"
#include "xbase/std_strings.h"

namespace cards {

// The person type is trimmed and upper-cased, so " j" counts as "J". The number gets its check
// digit only for a "J" person whose document type is 31. The digit is added to the already cleaned
// number, and only if the result fits. For example, with width 12 a 12-character result is kept,
// but a 13-character one is dropped and the cleaned number stays.
Identity cleaned_identity(const Identity& id, size_t number_width) {
  Identity out = id;
  const std::string type = xb::upper_text(xb::alltrim_text(id.person_type));
  if (type == "J") out.name_structure = "0000";
  out.number = QUITABOBADAS(id.number);
  if (type == "J" && xb::alltrim_text(out.name_structure) == "0000" && xb::alltrim_text(id.document_type) == "31" &&
      !number_without_suffix(out.number).empty()) {
    const std::string with_digit = number_with_check_digit(out.number);
    if (with_digit.size() <= number_width) out.number = with_digit;
  }
  return out;
}

namespace {

struct Fields {
  int tp_p, estr_nomb, tp_n, direc4;
};

std::string text_of(dbf::WorkArea& a, int field) {
  const xb::Value v = a.get(field);
  return v.is_str() ? v.s() : std::string();
}

// Compares trimmed texts: the table pads what it stores.
bool same_text(const std::string& a, const std::string& b) { return xb::alltrim_text(a) == xb::alltrim_text(b); }

}  // namespace

CleaningOutcome clean_directory(dbf::WorkArea& dir) {
  const Fields f{dir.field_index("TP_P"), dir.field_index("ESTR_NOMB"), dir.field_index("TP_N"),
                 dir.field_index("DIREC4")};
  CleaningOutcome outcome;
  // If any of the four fields is missing, nothing is read or written: the outcome shows zero
  // changes and is not cancelled.
  if (f.tp_p < 0 || f.estr_nomb < 0 || f.tp_n < 0 || f.direc4 < 0) return outcome;
  // The number column's stored width bounds the number together with its check digit.
  const size_t width = static_cast<size_t>(dir.fields()[static_cast<size_t>(f.direc4)].width);
  // Saved so the pointer can be put back after the scan moves it.
  const uint32_t shown = dir.recno();
  for (dir.go_top(); !dir.eof(); dir.skip(1)) {
    const uint32_t rec = dir.recno();
    // Each record is taken under its own lock. Giving up the wait stops the loop, but records
    // already written stay written and the commit below still runs when any changed.
    if (!common::wait_for_lock([&] { return dir.go_to_locked(rec); }, dir.table().path())) {
      outcome.cancelled = true;
      break;
    }
    const Identity before{text_of(dir, f.tp_p), text_of(dir, f.estr_nomb), text_of(dir, f.tp_n),
                          text_of(dir, f.direc4)};
    const Identity after = cleaned_identity(before, width);
    // Comparing trimmed text keeps padding alone from causing a write; this is why a second pass
    // finds nothing to change.
    if (!same_text(before.name_structure, after.name_structure) || !same_text(before.number, after.number)) {
      dir.put(f.estr_nomb, xb::Value::str(after.name_structure));
      dir.put(f.direc4, xb::Value::str(after.number));
      // The record and its keys now; the header and bags once at the end:
      // a pass cut short is finished by running it again.
      dir.flush_record();
      ++outcome.changed;
    }
    // The lock is released whether or not the record was written.
    dir.unlock_record(rec);
  }
  if (outcome.changed > 0) dir.commit();
  dir.go_to(shown);
  return outcome;
}

}  // namespace cards
