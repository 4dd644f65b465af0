#include "reports/viewer/printer_codes.h"

#include "xbase/eval.h"
#include "xbase/memvars.h"
#include "xbase/std_strings.h"

namespace viewer {

namespace {

bool is_font_code(const Segment& s) {
  return s.kind == Segment::Kind::Code && (s.type == "FNT" || s.type == "AT1" || s.type == "AT0");
}

}  // namespace

std::vector<PrinterCode> printer_codes() {
  std::vector<PrinterCode> codes;
  const xb::Value table = xb::get_var("ACODIGOS");
  if (!table.is_array()) return codes;
  for (const xb::Value& row : table.a()->items) {
    if (!row.is_array() || row.a()->items.size() < 2) continue;
    const xb::Value& text = row.a()->items[0];
    const xb::Value& type = row.a()->items[1];
    if (!text.is_str() || !type.is_str()) continue;
    PrinterCode code{xb::alltrim_text(text.s()), xb::upper_text(xb::alltrim_text(type.s())), {}};
    if (code.text.empty()) continue;
    const xb::Value bytes = xb::eval(code.text);
    if (!bytes.is_str() || bytes.s().empty()) continue;
    code.bytes = bytes.s();
    codes.push_back(std::move(code));
  }
  return codes;
}

std::string LIMPIA(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (char c : line)
    if (c != '\x1A') out += c;
  return out;
}

size_t SALTOS(std::string_view text, int width) {
  const size_t limit = static_cast<size_t>(width < 0 ? 0 : width) + 4;
  const size_t brk = text.find_first_of("\f\n");
  if (brk != std::string_view::npos && brk < limit) return brk + 1;
  return text.size() > limit ? limit : 0;
}

std::vector<Segment> decode_line(std::string_view line, const std::vector<PrinterCode>& codes) {
  std::vector<Segment> segs;
  if (!line.empty()) segs.push_back({Segment::Kind::Text, std::string(line), {}, {}});
  for (;;) {
    bool replaced = false;
    for (const PrinterCode& code : codes) {
      for (size_t i = 0; i < segs.size(); ++i) {
        if (segs[i].kind != Segment::Kind::Text) continue;
        const size_t at = segs[i].text.find(code.bytes);
        if (at == std::string::npos) continue;
        Segment before{Segment::Kind::Text, segs[i].text.substr(0, at), {}, {}};
        Segment after{Segment::Kind::Text, segs[i].text.substr(at + code.bytes.size()), {}, {}};
        Segment marker{Segment::Kind::Code, code.text, code.type, code.bytes};
        segs.erase(segs.begin() + static_cast<long>(i));
        auto pos = segs.begin() + static_cast<long>(i);
        if (!after.text.empty()) pos = segs.insert(pos, std::move(after));
        pos = segs.insert(pos, std::move(marker));
        if (!before.text.empty()) segs.insert(pos, std::move(before));
        replaced = true;
        break;
      }
      if (replaced) break;
    }
    if (!replaced) return segs;
  }
}

std::string marker_of(const Segment& s) {
  switch (s.kind) {
    case Segment::Kind::Text: return s.text;
    case Segment::Kind::Code: return "|*#" + s.text + s.type + "|";
    case Segment::Kind::LineEnd: return std::string(kLineEndMarker);
  }
  return {};
}

std::string markers_of(const std::vector<Segment>& segments) {
  std::string out;
  for (const Segment& s : segments) out += marker_of(s);
  return out;
}

std::string text_only(const std::vector<Segment>& segments) {
  std::string out;
  for (const Segment& s : segments)
    if (s.kind == Segment::Kind::Text)
      for (char c : s.text)
        if (static_cast<unsigned char>(c) >= 32) out += c;
  return out;
}

std::string DECODE(std::string_view line, const std::vector<PrinterCode>& codes) {
  return markers_of(decode_line(line, codes));
}

std::vector<Segment> HACECONTROL(std::string_view marked, const std::vector<PrinterCode>& codes) {
  std::vector<Segment> segs;
  std::string text;
  auto flush = [&] {
    if (!text.empty()) segs.push_back({Segment::Kind::Text, std::move(text), {}, {}});
    text.clear();
  };
  size_t i = 0;
  while (i < marked.size()) {
    const std::string_view rest = marked.substr(i);
    if (rest.substr(0, kLineEndMarker.size()) == kLineEndMarker) {
      flush();
      segs.push_back({Segment::Kind::LineEnd, {}, {}, {}});
      i += kLineEndMarker.size();
      continue;
    }
    const PrinterCode* found = nullptr;
    if (rest.substr(0, 3) == "|*#") {
      for (const PrinterCode& c : codes) {
        const std::string m = "|*#" + c.text + c.type + "|";
        if (rest.substr(0, m.size()) == m && (!found || m.size() > found->text.size() + found->type.size() + 4))
          found = &c;
      }
    }
    if (!found) {
      text += marked[i++];
      continue;
    }
    flush();
    segs.push_back({Segment::Kind::Code, found->text, found->type, found->bytes});
    i += found->text.size() + found->type.size() + 4;
  }
  flush();
  return segs;
}

std::vector<Segment> UNEACONT(std::vector<Segment> segments) {
  std::vector<Segment> out;
  out.reserve(segments.size());
  for (Segment& s : segments) {
    if (s.kind == Segment::Kind::Code && s.type == "CNT" && s.bytes == "\r\n") {
      out.push_back({Segment::Kind::LineEnd, {}, {}, {}});
      continue;
    }
    if (is_font_code(s) && !out.empty() && is_font_code(out.back())) {
      Segment& run = out.back();
      run.text += "+" + s.text;
      run.bytes += s.bytes;
      if (s.type == "FNT") run.type = "FNT";
      continue;
    }
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace viewer
