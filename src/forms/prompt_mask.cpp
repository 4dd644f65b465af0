#include "forms/prompt_mask.h"

#include <algorithm>
#include <cmath>

#include "kit/app.h"
#include "ui/oem.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace common {

using xb::Value;

MaskField parse_field_spec(const std::string& spec) {
  MaskField f;
  const size_t semi = spec.find(';');
  const size_t comma = spec.find(',');
  const std::string head = spec.substr(0, semi);
  if (semi != std::string::npos) f.valid = xb::alltrim_text(spec.substr(semi + 1));
  if (comma != std::string::npos && comma < semi) {
    f.var = head.substr(0, comma);
    f.picture = xb::alltrim_text(head.substr(comma + 1));
  } else {
    f.var = head;
  }
  f.var = xb::upper_name(xb::alltrim_text(f.var));
  return f;
}

std::vector<MaskRow> parse_mask(const Value& mask) {
  std::vector<MaskRow> rows;
  if (!mask.is_array()) return rows;
  for (const Value& item : mask.a()->items) {
    if (!item.is_array() || item.a()->items.size() < 2) continue;
    const auto& it = item.a()->items;
    MaskRow r;
    r.label = it[0].is_str() ? ui::OEMTOANSI(it[0].s()) : std::string();  // old masks hold DOS text
    if (it[1].is_str()) {
      r.fields.push_back(parse_field_spec(it[1].s()));
    } else if (it[1].is_array()) {
      for (const Value& s : it[1].a()->items)
        if (s.is_str()) r.fields.push_back(parse_field_spec(s.s()));
    }
    if (it.size() > 2 && it[2].is_str()) r.group = xb::upper_name(xb::alltrim_text(it[2].s()));
    if (!r.fields.empty()) rows.push_back(std::move(r));
  }
  return rows;
}

std::string default_numeric_picture() {
  const Value pic = xb::get_var("PICTURE");
  if (pic.is_str() && !xb::alltrim_text(pic.s()).empty()) return pic.s();
  const Value dec = xb::get_var("DECIMALES");
  const int d = dec.is_num() ? std::clamp(static_cast<int>(dec.n()), 0, 18) : 2;
  if (d == 0) return std::string(20, '9');
  return std::string(static_cast<size_t>(20 - d - 1), '9') + "." + std::string(static_cast<size_t>(d), '9');
}

int LON(const Value& v) {
  if (v.is_str()) return std::min(static_cast<int>(v.s().size()), 35);
  if (v.is_num()) {
    const Value pic = xb::get_var("PICTURE");
    return pic.is_str() ? static_cast<int>(pic.s().size()) : 20;
  }
  return 10;
}

int CALCULANCHO(const std::string& var) {
  const Value v = xb::get_var(var);
  double w;
  if (v.is_str()) {
    w = 0.39177489 * kit::text_width("M") * static_cast<double>(v.s().size()) + 4.1515112;
  } else if (v.is_num()) {
    w = 0.39177489 * kit::text_width("9") * static_cast<double>(std::to_string(static_cast<long long>(v.n())).size()) +
        4.1515112;
  } else if (v.is_date()) {
    w = 31;
  } else {
    w = 10;
  }
  const Value pic = xb::get_var("PICTURE");
  if (pic.is_str() && pic.s().find('S') != std::string::npos) w = std::min(w / 2, 305.0);
  return static_cast<int>(std::lround(w));
}

std::string mask_group(const std::vector<MaskRow>& rows, const std::string& var) {
  const std::string v = xb::upper_name(var);
  for (const auto& r : rows)
    for (const auto& f : r.fields)
      if (f.var == v) return r.group;
  return {};
}

}  // namespace common
