#include "pos/price_search.h"

#include <algorithm>
#include <cstring>

#include "dbf/dbf_header.h"
#include "dbf/table.h"
#include "dbf/work_area.h"
#include "xbase/std_strings.h"

namespace pos {

namespace {

constexpr uint32_t kChunk = 4096;  // records read at once

}  // namespace

PriceSearch::PriceSearch(dbf::WorkArea& area, const std::vector<std::string>& fields) {
  // The rows in the controlling order (what navigation shows: deleted
  // records and the filter are left out).
  const bool was_eof = area.eof();
  const uint32_t was = area.recno();
  for (area.go_top(); !area.eof(); area.skip(1)) records_.push_back(area.recno());
  if (was_eof) {
    area.go_bottom();
    if (!area.eof()) area.skip(1);
  } else {
    area.go_to(was);
  }
  const uint32_t last = records_.empty() ? 0 : *std::max_element(records_.begin(), records_.end());
  row_of_.assign(static_cast<size_t>(last) + 1, 0);
  for (size_t r = 0; r < records_.size(); ++r) row_of_[records_[r]] = static_cast<uint32_t>(r + 1);

  // The texts straight from the records, read in blocks: a field read
  // through the area one record at a time would take seconds over a large
  // master. A NUL ends every slot: no typed text holds one, so a match
  // never runs from one row into the next.
  dbf::Table& t = area.table();
  std::vector<const dbf::FieldDesc*> desc;
  for (const std::string& f : fields) {
    const int i = area.field_index(f);
    desc.push_back(i >= 0 ? &t.fields()[static_cast<size_t>(i)] : nullptr);
    Column c;
    c.width = (desc.back() ? static_cast<size_t>(desc.back()->width) : 0) + 1;
    c.slots.assign(c.width * records_.size(), '\0');
    columns_.push_back(std::move(c));
  }
  area.flush_record();  // the file holds what the area shows
  const size_t length = t.header().record_length;
  std::string images;
  for (uint32_t first = 1; first <= last; first += kChunk) {
    const uint32_t got = t.read_records(first, std::min(kChunk, last - first + 1), images);
    for (uint32_t i = 0; i < got; ++i) {
      const uint32_t row = row_of_[first + i];
      if (!row) continue;
      const char* record = images.data() + i * length;
      for (size_t c = 0; c < desc.size(); ++c) {
        if (!desc[c]) continue;
        std::string text;
        if (desc[c]->type == 'C') {
          text = xb::upper_text(std::string_view(record + desc[c]->offset, static_cast<size_t>(desc[c]->width)));
        } else {
          const xb::Value v = dbf::decode_field(*desc[c], record, nullptr);
          if (v.is_str()) text = xb::upper_text(v.s());
        }
        text.resize(std::min(text.size(), columns_[c].width - 1));
        std::memcpy(columns_[c].slots.data() + (row - 1) * columns_[c].width, text.data(), text.size());
      }
    }
    if (got < std::min(kChunk, last - first + 1)) break;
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
