/*
 * Writes a posting run's plan to a text record and reads it back together with the notes appended
 * while the run works. write_posting_record writes the header: table names and counts, accounts,
 * rates and rounding, then each planned document with its index lists, ending with END.
 * PostingNotes then appends one line per finished step, each ended by ";". read_posting_record
 * parses the plan and merges every whole note after END, ignoring a note cut short. Numbers travel
 * as scaled integers, and texts are written with put_hex and read back with text().
 */
#include "posting/posting_record.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "xbase/paths.h"

namespace posting {

namespace {

using accounting::put_hex;
using accounting::put_number;
using accounting::RecordReader;

constexpr const char* kForm = "ZQCTB1";
// Caps every count read back, so a damaged count can neither run a loop nor grow a vector without
// limit.
constexpr int64_t kMaxCount = 10'000'000;

// Quantities and figures travel in thousandths (every field holds 3
// decimals at most), rates in millionths.
int64_t milli(double v) { return std::llround(v * 1000.0); }
double from_milli(int64_t n) { return static_cast<double>(n) / 1000.0; }
// Rates keep six decimals: 0.19 becomes 190000.
int64_t micro(double v) { return std::llround(v * 1'000'000.0); }
double from_micro(int64_t n) { return static_cast<double>(n) / 1'000'000.0; }

void put_text(std::string& out, const std::string& s) {
  put_hex(out, s);
  out += ' ';
}

void put_list(std::string& out, const char* tag, const std::vector<uint32_t>& v) {
  out += tag;
  out += ' ';
  // A list is its tag, its size and its elements, with the line ending after the last value: {4,
  // 9} under L gives "L 2 4 9" and a newline, and an empty list gives "L 0" and a newline.
  put_number(out, static_cast<int64_t>(v.size()), v.empty() ? '\n' : ' ');
  for (size_t i = 0; i < v.size(); ++i) put_number(out, v[i], i + 1 == v.size() ? '\n' : ' ');
}

// nullopt when the list is malformed.
std::optional<std::vector<uint32_t>> read_list(RecordReader& r, const char* tag) {
  std::vector<uint32_t> v;
  // A negative or oversized count gives nullopt; a bad element leaves the list short with r.ok()
  // false, which the caller sees before END.
  r.expect(tag);
  const int64_t n = r.number();
  if (!r.ok() || n < 0 || n > kMaxCount) return std::nullopt;
  for (int64_t i = 0; i < n && r.ok(); ++i) v.push_back(static_cast<uint32_t>(r.number()));
  return v;
}

// put_balance and read_balance must list the nine figures in the same order, or every later field
// shifts.
constexpr size_t kFigures = 9;

void put_balance(std::string& out, const inventory::ItemBalance& b) {
  for (double v : {b.entra_act, b.salid_act, b.costo_act, b.ult_copac, b.ult_costo, b.venta_act, b.alba_act,
                   b.pedact_cmp, b.pedact_vta})
    put_number(out, milli(v), ' ');
}

inventory::ItemBalance read_balance(RecordReader& r) {
  inventory::ItemBalance b;
  double* f[kFigures] = {&b.entra_act, &b.salid_act, &b.costo_act, &b.ult_copac, &b.ult_costo,
                         &b.venta_act, &b.alba_act,  &b.pedact_cmp, &b.pedact_vta};
  for (double* x : f) *x = from_milli(r.number());
  return b;
}

void put_totals(std::string& out, const SalespersonTotals& t) {
  // The totals are already integer cents and are written unscaled.
  for (accounting::Cents c : {t.year_sales, t.year_commission, t.period_sales, t.period_commission})
    put_number(out, c, ' ');
}

SalespersonTotals read_totals(RecordReader& r) {
  SalespersonTotals t;
  t.year_sales = r.number();
  t.year_commission = r.number();
  t.period_sales = r.number();
  t.period_commission = r.number();
  return t;
}

void put_line(std::string& out, const JournalLine& l) {
  // Seven texts, then date, due and amount; read_line reads them in the same order.
  for (const std::string* s : {&l.code, &l.voucher_kind, &l.voucher, &l.kind, &l.number, &l.third, &l.detail})
    put_text(out, *s);
  put_number(out, l.date, ' ');
  put_number(out, l.due, ' ');
  put_number(out, l.amount, ' ');
}

JournalLine read_line(RecordReader& r) {
  JournalLine l;
  for (std::string* s : {&l.code, &l.voucher_kind, &l.voucher, &l.kind, &l.number, &l.third, &l.detail}) *s = r.text();
  l.date = static_cast<int32_t>(r.number());
  l.due = static_cast<int32_t>(r.number());
  l.amount = r.number();
  return l;
}

// One note: a tag and its words, ended by ";" on the same line; a note cut
// short by a kill counts for nothing.
void read_note(const std::string& line, PostingRecord& p) {
  // Each note is parsed from its own line, so a damaged note cannot spill into the next.
  std::istringstream in(line);
  RecordReader r(in);
  const std::string tag = r.word();
  PostingRecord n;  // what the note says, merged only when it is whole
  size_t at = 0;
  std::string table;
  // The tags tied to a document or line read that index first; J0, J, H0, H and D carry none.
  if (tag == "A" || tag == "R" || tag == "S0" || tag == "S" || tag == "B" || tag == "M" || tag == "G" || tag == "V") {
    at = static_cast<size_t>(r.number());
  }
  if (tag == "A") {
    n.accepted.insert(at);
  } else if (tag == "R") {
    Refusal x;
    x.key = r.text();
    x.item = r.text();
    x.warehouse = r.text();
    x.quantity = from_milli(r.number());
    x.available = from_milli(r.number());
    x.reason = r.text();
    n.refused[at] = x;
  } else if (tag == "S0") {
    n.stock_before[at] = from_milli(r.number());
  } else if (tag == "S") {
    n.script_ran.insert(at);
  } else if (tag == "B") {
    PostingRecord::BalanceNote b;
    b.before = read_balance(r);
    b.after = read_balance(r);
    b.cost_before = from_milli(r.number());
    b.cost_after = from_milli(r.number());
    b.shortage = r.number() != 0;
    n.balance[at] = b;
  } else if (tag == "M") {
    n.moved.insert(at);
  } else if (tag == "G") {
    PostingRecord::SalespersonNote g;
    g.record = static_cast<uint32_t>(r.number());
    g.before = read_totals(r);
    g.after = read_totals(r);
    n.salesperson[at] = g;
  } else if (tag == "V") {
    const int64_t count = r.number();
    // A bad voucher count drops the whole note.
    if (!r.ok() || count < 0 || count > kMaxCount) return;
    auto& lines = n.vouchers[at];
    for (int64_t i = 0; i < count && r.ok(); ++i) lines.push_back(read_line(r));
  } else if (tag == "J0") {
    n.journal_before = static_cast<uint32_t>(r.number());
  } else if (tag == "J") {
    n.journal_done = true;
  } else if (tag == "H0") {
    table = r.text();
    n.history_before[table] = static_cast<uint32_t>(r.number());
  } else if (tag == "H") {
    n.history_done.insert(r.text());
  } else if (tag == "D") {
    n.deleted = true;
  } else {
    // An unknown tag drops the line.
    return;
  }
  // A note counts only when ";" follows its words and nothing more is on the line, so a note a
  // kill cut short before its ";" is ignored.
  r.expect(";");
  if (!r.ok() || !r.word().empty()) return;
  // merge moves only keys not yet present, so when a document or line index repeats, the first
  // whole note wins.
  p.accepted.merge(n.accepted);
  p.refused.merge(n.refused);
  p.stock_before.merge(n.stock_before);
  p.script_ran.merge(n.script_ran);
  p.balance.merge(n.balance);
  p.moved.merge(n.moved);
  p.salesperson.merge(n.salesperson);
  p.vouchers.merge(n.vouchers);
  if (n.journal_before) p.journal_before = n.journal_before;
  p.journal_done = p.journal_done || n.journal_done;
  // Unlike the maps above, a later H0 note for the same table replaces the earlier count.
  for (const auto& [t, c] : n.history_before) p.history_before[t] = c;
  p.history_done.merge(n.history_done);
  p.deleted = p.deleted || n.deleted;
}

}  // namespace

// The record sits beside the resolved lines table with the extension .CTB: dir/x.dbf gives
// dir/x.CTB.
std::string posting_record_path(const std::string& lines_path) {
  std::filesystem::path p(xb::resolve_path(lines_path));
  p.replace_extension(".CTB");
  return p.string();
}

bool write_posting_record(const std::string& path, const PostingRecord& r) {
  // The plan is written in one piece by write_record_file; notes are added afterwards only through
  // PostingNotes.
  std::string t = std::string(kForm) + "\nP ";
  for (const std::string* s : {&r.period, &r.lines, &r.balances, &r.stock, &r.movements, &r.orders, &r.journal})
    put_text(t, *s);
  put_number(t, r.movements_before, ' ');
  put_number(t, r.orders_before, '\n');
  t += "C ";
  // No count precedes the codes, so the reader relies on accounts.codes having the same size on
  // both sides; the same holds for vat_rates.
  for (const std::string& c : r.accounts.codes) put_text(t, c);
  put_number(t, r.perpetual ? 1 : 0, ' ');
  for (double v : r.vat_rates) put_number(t, micro(v), ' ');
  put_text(t, r.working_date);
  put_number(t, r.rounding, '\n');
  t += "N ";
  put_number(t, static_cast<int64_t>(r.documents.size()), '\n');
  for (const PlannedDocument& d : r.documents) {
    t += "D ";
    put_text(t, d.kind);
    put_text(t, d.number);
    put_number(t, d.header, '\n');
    put_list(t, "L", d.lines);
    put_list(t, "T", d.ticket_payments);
    put_list(t, "I", d.invoice_payments);
    put_list(t, "E", d.receipts);
    put_list(t, "F", d.conversions);
  }
  t += "END\n";
  return accounting::write_record_file(path, t);
}

std::optional<PostingRecord> read_posting_record(const std::string& path, bool& damaged) {
  // damaged is false when no record exists, true for any parse failure, and turns false only once
  // the plan has been read whole.
  damaged = false;
  if (!accounting::record_file_exists(path)) return std::nullopt;
  damaged = true;
  std::ifstream in(path, std::ios::binary);
  RecordReader r(in);
  PostingRecord p;
  r.expect(kForm);
  r.expect("P");
  for (std::string* s : {&p.period, &p.lines, &p.balances, &p.stock, &p.movements, &p.orders, &p.journal})
    *s = r.text();
  p.movements_before = static_cast<uint32_t>(r.number());
  p.orders_before = static_cast<uint32_t>(r.number());
  r.expect("C");
  for (std::string& c : p.accounts.codes) c = r.text();
  p.perpetual = r.number() != 0;
  for (double& v : p.vat_rates) v = from_micro(r.number());
  p.working_date = r.text();
  p.rounding = static_cast<int>(r.number());
  r.expect("N");
  const int64_t n = r.number();
  // A negative or oversized document count is taken as damage.
  if (!r.ok() || n < 0 || n > kMaxCount) return std::nullopt;
  for (int64_t i = 0; i < n && r.ok(); ++i) {
    PlannedDocument d;
    r.expect("D");
    d.kind = r.text();
    d.number = r.text();
    d.header = static_cast<uint32_t>(r.number());
    for (auto [tag, list] : {std::pair{"L", &d.lines}, {"T", &d.ticket_payments}, {"I", &d.invoice_payments},
                             {"E", &d.receipts}, {"F", &d.conversions}}) {
      auto v = read_list(r, tag);
      // One malformed list makes the whole record damaged.
      if (!v) return std::nullopt;
      *list = std::move(*v);
    }
    p.documents.push_back(std::move(d));
  }
  r.expect("END");
  // A token missed before END marks the record damaged; a bad note after it never does.
  if (!r.ok()) return std::nullopt;
  std::string line;
  // Skips the rest of the END line, so each later getline yields exactly one note.
  std::getline(in, line);  // the rest of the END line
  while (std::getline(in, line)) read_note(line, p);
  damaged = false;
  return p;
}

void remove_posting_record(const std::string& path) { accounting::remove_record_file(path); }

void PostingNotes::accepted(size_t document) {
  std::string t = "A ";
  // The index is written right after the tag, where read_note reads it.
  put_number(t, static_cast<int64_t>(document), ' ');
  append(t);
}

void PostingNotes::refused(size_t document, const Refusal& x) {
  std::string t = "R ";
  put_number(t, static_cast<int64_t>(document), ' ');
  // The fields follow the order in which read_note reads a refusal back.
  for (const std::string* s : {&x.key, &x.item, &x.warehouse}) put_text(t, *s);
  put_number(t, milli(x.quantity), ' ');
  put_number(t, milli(x.available), ' ');
  put_text(t, x.reason);
  append(t);
}

void PostingNotes::stock_before(size_t line, double value) {
  std::string t = "S0 ";
  put_number(t, static_cast<int64_t>(line), ' ');
  put_number(t, milli(value), ' ');
  append(t);
}

void PostingNotes::script_ran(size_t line) {
  std::string t = "S ";
  put_number(t, static_cast<int64_t>(line), ' ');
  append(t);
}

void PostingNotes::balance(size_t line, const PostingRecord::BalanceNote& b) {
  std::string t = "B ";
  put_number(t, static_cast<int64_t>(line), ' ');
  put_balance(t, b.before);
  put_balance(t, b.after);
  put_number(t, milli(b.cost_before), ' ');
  put_number(t, milli(b.cost_after), ' ');
  put_number(t, b.shortage ? 1 : 0, ' ');
  append(t);
}

void PostingNotes::moved(size_t line) {
  std::string t = "M ";
  put_number(t, static_cast<int64_t>(line), ' ');
  append(t);
}

void PostingNotes::salesperson(size_t document, const PostingRecord::SalespersonNote& g) {
  std::string t = "G ";
  put_number(t, static_cast<int64_t>(document), ' ');
  put_number(t, g.record, ' ');
  put_totals(t, g.before);
  put_totals(t, g.after);
  append(t);
}

void PostingNotes::voucher(size_t document, const std::vector<JournalLine>& lines) {
  std::string t = "V ";
  put_number(t, static_cast<int64_t>(document), ' ');
  put_number(t, static_cast<int64_t>(lines.size()), ' ');
  for (const JournalLine& l : lines) put_line(t, l);
  append(t);
}

void PostingNotes::journal_before(uint32_t count) {
  std::string t = "J0 ";
  put_number(t, count, ' ');
  append(t);
}

void PostingNotes::journal_done() { append("J "); }

void PostingNotes::history_before(const std::string& table, uint32_t count) {
  std::string t = "H0 ";
  put_text(t, table);
  put_number(t, count, ' ');
  append(t);
}

void PostingNotes::history_done(const std::string& table) {
  std::string t = "H ";
  put_text(t, table);
  append(t);
}

void PostingNotes::deleted() { append("D "); }

// Every note is one line ended by ";", the mark read_note needs before it merges the note.
void PostingNotes::append(const std::string& text) {
  // No sync: a note speaks for writes the system holds as it does the
  // note, which a killed program cannot lose.
  notes_.append(text + ";\n");
}

}  // namespace posting
