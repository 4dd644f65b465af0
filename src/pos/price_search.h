// The price list's search: the texts of the columns it searches, read once
// from the item master in the order the list shows it and kept upper-cased
// in memory, so that each key typed in the search box finds its row without
// reading the table again (a store of hundreds of thousands of items
// answers at once).
//
// The rule is the pick lists' (contained_search.h): the first row whose
// text holds the typed text anywhere, from the current row on over at most
// `limit` rows, then from the top; nothing found moves nothing. Rows added
// to the table after the texts were read are not searched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dbf {
class WorkArea;
}

namespace pos {

class PriceSearch {
 public:
  // Reads the fields named of every row of `area` in its controlling order
  // (its position is kept); a field the table lacks reads as empty.
  PriceSearch(dbf::WorkArea& area, const std::vector<std::string>& fields);

  // The record whose field `column` (from 0) holds `upper_text`, looking
  // from the row of record `from` (the top when it is not a row), at most
  // `limit` rows forward, then from the top; 0 when none holds it.
  uint32_t find(size_t column, const std::string& upper_text, uint32_t from, long limit) const;

  size_t rows() const { return records_.size(); }

 private:
  struct Column {
    size_t width = 1;   // each row's slot: its text, then NULs
    std::string slots;  // row i at i * width
  };
  // The first row in [first, last) whose slot holds the text; -1 when none.
  long find_in(const Column& c, const std::string& text, size_t first, size_t last) const;

  std::vector<uint32_t> records_;  // the record of each row
  std::vector<uint32_t> row_of_;   // the row of each record, + 1 (0: none)
  std::vector<Column> columns_;
};

}  // namespace pos
