#include "accounting/statement_print.h"

#include <algorithm>
#include <map>

#include "accounting/report_text.h"
#include "xbase/std_strings.h"

namespace accounting {

namespace {

char sign_of(const std::string& code) {
  const std::string c = xb::rtrim_text(code);
  return !c.empty() && (c.back() == '-' || c.back() == '+') ? c.back() : ' ';
}

// An open group: its heading row and what the leaves under it added.
struct Group {
  const FormatLine* row = nullptr;
  char sign = ' ';
  CentsSum total;
};

class Layout {
 public:
  Layout(int levels, bool balance_sheet) : levels_(std::max(1, levels)), balance_sheet_(balance_sheet) {}

  void leaf(const FormatLine& row, std::optional<Cents> amount) {
    const char sign = sign_of(row.code);
    CentsSum signed_amount;
    signed_amount.add(amount);
    // The "-" reaches the groups whether or not the row itself prints: a
    // deeper leaf left out of the print still counts with its sign.
    if (sign == '-' && !signed_amount.overflow()) signed_amount = negated(signed_amount.value());
    if (row.level <= levels_) {
      CentsSum shown = signed_amount;
      if (sign == '+') shown = absolute(shown);
      note_value(row.record, shown);
      out_.lines.push_back(blanks(5) + row.text + " " + shown.column());
    }
    for (auto& [level, group] : open_)
      if (level < row.level) group.total.add(signed_amount);
    spoil_if(signed_amount);
  }

  void heading(const FormatLine& row) {
    open_[row.level] = Group{&row, sign_of(row.code), {}};
    if (row.level <= levels_ && (balance_sheet_ || row.level > 1)) {
      out_.lines.push_back(blanks(5) + row.text);
      out_.lines.push_back("");
    }
  }

  // Closes the open groups from `from` down to `to`, deepest first.
  void close(int from, int to) {
    for (int level = from; level >= to; --level) {
      auto it = open_.find(level);
      if (it == open_.end()) continue;
      const Group g = it->second;
      open_.erase(it);
      CentsSum shown = g.total;
      if (!shown.overflow() && g.sign == '-') shown = negated(shown.value());
      if (g.sign == '+') shown = absolute(shown);
      if (level > levels_) continue;
      const int depth = levels_ - level;
      const std::string label = !balance_sheet_ && level == 1 ? blanks(6) : std::string("TOTAL ");
      out_.lines.push_back(blanks(5) + label + g.row->text + blanks(33 / levels_ * depth) + shown.column());
      out_.lines.push_back(blanks(52 + 36 / levels_ * depth) + std::string(18, '-'));
      note_value(g.row->record, shown);
    }
  }

  StatementLayout done() { return std::move(out_); }

 private:
  static CentsSum negated(Cents c) {
    CentsSum s;
    s.add(-c);
    return s;
  }
  static CentsSum absolute(const CentsSum& v) { return v.overflow() || v.value() >= 0 ? v : negated(v.value()); }
  void note_value(uint32_t record, const CentsSum& v) {
    if (!v.overflow()) out_.values.emplace_back(record, v.value());
    spoil_if(v);
  }
  void spoil_if(const CentsSum& v) { out_.overflow = out_.overflow || v.overflow(); }

  int levels_;
  bool balance_sheet_;
  std::map<int, Group> open_;
  StatementLayout out_;
};

}  // namespace

std::string format_code(const std::string& code) {
  std::string c = xb::alltrim_text(code);
  if (sign_of(c) != ' ') c.pop_back();
  return xb::alltrim_text(c);
}

StatementLayout lay_out_statement(const std::vector<FormatLine>& rows, int levels, bool balance_sheet,
                                  const LeafAmount& amount_of) {
  // A level below 1 (a row typed without one) counts as 1.
  std::vector<FormatLine> lines = rows;
  for (FormatLine& l : lines) l.level = std::max(1, l.level);
  Layout layout(levels, balance_sheet);
  for (size_t i = 0; i < lines.size(); ++i) {
    const FormatLine& row = lines[i];
    const int next = i + 1 < lines.size() ? lines[i + 1].level : 1;
    const int level = row.level;
    if (next > level) {
      layout.heading(row);
      continue;
    }
    layout.leaf(row, amount_of(row, format_code(row.code)));
    if (next < level) layout.close(level - 1, next);
  }
  return layout.done();
}

}  // namespace accounting
