// Index keys read straight from a record's bytes.
//
// A key expression that only joins character and date fields of its own
// table, whole or in part, is a list of byte ranges of the record:
//   term := FIELD | DTOS(DATEFIELD) | SUBSTR(term, start[, count]) | LEFT(term, count)
//   key  := term { + term }
// with FIELD a character or date field named by itself (no alias, no
// macro) and start, count plain numbers. Such a key is built by copying
// those ranges, without the evaluator; any other text is not a slice key
// and is left to the evaluator.
//
// The copy gives exactly what the evaluator gives, or nothing:
// - a variable of a field's name hides the field from the evaluator, so
//   while one exists (checked again whenever a variable is created or
//   dropped) the key is not built here;
// - a date field's bytes are used only when they are a valid "YYYYMMDD" or
//   blank, which is what DTOS of the field would return; any other bytes
//   leave the key to the evaluator.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/dbf_header.h"

namespace dbf {

class SliceKey {
 public:
  // The slice key of `text` over a table of `fields`, or nullopt when the
  // text is of any other shape.
  static std::optional<SliceKey> of(std::string_view text, const std::vector<FieldDesc>& fields);

  // The key of the record `image` (as the evaluator's text value, before
  // it is fitted to the tag's length), or nullopt when the evaluator must
  // compute it (see above).
  std::optional<std::string> build(const std::string& image);

 private:
  struct Range {
    size_t offset;  // in the record (byte 0 is the deleted mark)
    size_t length;
  };
  std::vector<Range> ranges_;
  std::vector<std::string> names_;    // the fields read, for the variable check
  std::vector<size_t> date_offsets_;  // whole date fields to validate
  uint64_t checked_generation_ = ~uint64_t{0};
  bool hidden_ = false;  // a variable hides one of the fields
};

}  // namespace dbf
