#include "dbf/key_slices.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "xbase/dates.h"
#include "xbase/memvars.h"

namespace dbf {

namespace {

// A byte range of the record, and the date field it lies in (-1: text).
struct Part {
  size_t offset = 0;
  size_t length = 0;
  int date_field = -1;
};

// Recognizes the shapes of key_slices.h; anything else fails.
class Reader {
 public:
  Reader(std::string_view text, const std::vector<FieldDesc>& fields) : text_(text), fields_(fields) {}

  bool key(std::vector<Part>& parts, std::vector<int>& read) {
    do {
      Part p;
      if (!term(p, read)) return false;
      parts.push_back(p);
    } while (punct('+'));
    skip_blanks();
    return at_ == text_.size();
  }

 private:
  void skip_blanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
  }
  bool punct(char c) {
    skip_blanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  std::string name() {
    skip_blanks();
    std::string n;
    const auto is_first = [](unsigned char c) { return std::isalpha(c) || c == '_'; };
    if (at_ >= text_.size() || !is_first(static_cast<unsigned char>(text_[at_]))) return n;
    while (at_ < text_.size() &&
           (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_'))
      n += text_[at_++];
    return xb::upper_name(n);
  }
  // A plain count: digits only, so that it means to SUBSTR what it means here.
  bool count(size_t& n) {
    skip_blanks();
    const size_t from = at_;
    n = 0;
    while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_])) && at_ - from < 6)
      n = n * 10 + static_cast<size_t>(text_[at_++] - '0');
    return at_ > from && (at_ == text_.size() || !std::isalnum(static_cast<unsigned char>(text_[at_])));
  }
  int field(const std::string& n) const {
    for (size_t i = 0; i < fields_.size(); ++i)
      if (fields_[i].name == n) return static_cast<int>(i);
    return -1;
  }
  static void cut(Part& p, size_t skip, size_t keep) {
    skip = std::min(skip, p.length);
    p.offset += skip;
    p.length = std::min(keep, p.length - skip);
  }

  bool term(Part& p, std::vector<int>& read) {
    const std::string n = name();
    if (n.empty()) return false;
    if (!punct('(')) {
      const int f = field(n);
      if (f < 0 || fields_[static_cast<size_t>(f)].type != 'C') return false;
      p = {static_cast<size_t>(fields_[static_cast<size_t>(f)].offset),
           static_cast<size_t>(fields_[static_cast<size_t>(f)].width), -1};
      read.push_back(f);
      return true;
    }
    if (n == "DTOS") {
      const int f = field(name());
      if (f < 0 || fields_[static_cast<size_t>(f)].type != 'D' || fields_[static_cast<size_t>(f)].width != 8)
        return false;
      p = {static_cast<size_t>(fields_[static_cast<size_t>(f)].offset), 8, f};
      read.push_back(f);
      return punct(')');
    }
    size_t start = 1, keep = 0;
    if (n == "SUBSTR") {
      if (!term(p, read) || !punct(',') || !count(start) || start < 1) return false;
      keep = p.length;
      if (punct(',') && !count(keep)) return false;
      cut(p, start - 1, keep);
      return punct(')');
    }
    if (n == "LEFT") {
      if (!term(p, read) || !punct(',') || !count(keep)) return false;
      cut(p, 0, keep);
      return punct(')');
    }
    return false;
  }

  std::string_view text_;
  const std::vector<FieldDesc>& fields_;
  size_t at_ = 0;
};

}  // namespace

std::optional<SliceKey> SliceKey::of(std::string_view text, const std::vector<FieldDesc>& fields) {
  if (text.find('&') != std::string_view::npos) return std::nullopt;
  std::vector<Part> parts;
  std::vector<int> read;
  if (!Reader(text, fields).key(parts, read)) return std::nullopt;
  SliceKey k;
  for (const Part& p : parts) k.ranges_.push_back({p.offset, p.length});
  std::sort(read.begin(), read.end());
  read.erase(std::unique(read.begin(), read.end()), read.end());
  for (int f : read) {
    const FieldDesc& d = fields[static_cast<size_t>(f)];
    k.names_.push_back(d.name);
    if (d.type == 'D') k.date_offsets_.push_back(static_cast<size_t>(d.offset));
  }
  return k;
}

std::optional<std::string> SliceKey::build(const std::string& image) {
  if (checked_generation_ != xb::memvar_generation()) {
    checked_generation_ = xb::memvar_generation();
    hidden_ = std::any_of(names_.begin(), names_.end(), [](const std::string& n) { return xb::var_exists(n); });
  }
  if (hidden_) return std::nullopt;
  for (size_t at : date_offsets_) {
    if (at + 8 > image.size()) return std::nullopt;
    const std::string_view bytes(image.data() + at, 8);
    if (bytes == "        ") continue;
    char back[8];
    if (!xb::day_to_dtos(xb::dtos_to_day(bytes), back) || std::memcmp(back, bytes.data(), 8) != 0)
      return std::nullopt;
  }
  std::string key;
  for (const Range& r : ranges_) {
    if (r.offset + r.length > image.size()) return std::nullopt;
    key.append(image, r.offset, r.length);
  }
  return key;
}

}  // namespace dbf
