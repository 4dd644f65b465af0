#include "pos/price_search.h"

#include <algorithm>
#include <cstring>

#include "dbf/work_area.h"
#include "xbase/std_strings.h"

namespace pos {

PriceSearch::PriceSearch(dbf::WorkArea& area, const std::vector<std::string>& fields) {
  const bool was_eof = area.eof();
  const uint32_t was = area.recno();
  std::vector<int> index;
  for (const std::string& f : fields) index.push_back(area.field_index(f));
  std::vector<std::vector<std::string>> texts(fields.size());
  for (area.go_top(); !area.eof(); area.skip(1)) {
    records_.push_back(area.recno());
    for (size_t c = 0; c < fields.size(); ++c) {
      std::string t;
      if (index[c] >= 0) {
        const xb::Value v = area.get(index[c]);
        if (v.is_str()) t = xb::upper_text(v.s());
      }
      texts[c].push_back(std::move(t));
    }
  }
  if (was_eof) {
    area.go_bottom();
    if (!area.eof()) area.skip(1);
  } else {
    area.go_to(was);
  }
  const uint32_t last = records_.empty() ? 0 : *std::max_element(records_.begin(), records_.end());
  row_of_.assign(static_cast<size_t>(last) + 1, 0);
  for (size_t r = 0; r < records_.size(); ++r) row_of_[records_[r]] = static_cast<uint32_t>(r + 1);
  // A NUL ends every slot: no typed text holds one, so a match never runs
  // from one row into the next.
  for (const auto& column : texts) {
    Column c;
    for (const auto& t : column) c.width = std::max(c.width, t.size() + 1);
    c.slots.assign(c.width * column.size(), '\0');
    for (size_t r = 0; r < column.size(); ++r) std::memcpy(c.slots.data() + r * c.width, column[r].data(), column[r].size());
    columns_.push_back(std::move(c));
  }
}

long PriceSearch::find_in(const Column& c, const std::string& text, size_t first, size_t last) const {
  if (first >= last) return -1;
  const char* begin = c.slots.data() + first * c.width;
  const size_t length = (last - first) * c.width;
  const void* hit = ::memmem(begin, length, text.data(), text.size());
  if (!hit) return -1;
  return static_cast<long>(first + static_cast<size_t>(static_cast<const char*>(hit) - begin) / c.width);
}

uint32_t PriceSearch::find(size_t column, const std::string& upper_text, uint32_t from, long limit) const {
  if (column >= columns_.size() || upper_text.empty() || upper_text.find('\0') != std::string::npos) return 0;
  const Column& c = columns_[column];
  const size_t start = from < row_of_.size() && row_of_[from] ? row_of_[from] - 1 : 0;
  const size_t forward_end = std::min(records_.size(), start + static_cast<size_t>(std::max(limit, 0L)));
  long row = find_in(c, upper_text, start, forward_end);
  if (row < 0) row = find_in(c, upper_text, 0, records_.size());
  return row < 0 ? 0 : records_[static_cast<size_t>(row)];
}

}  // namespace pos
