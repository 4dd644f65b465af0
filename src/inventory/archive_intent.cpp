/*
 * Reads and writes the intent record of an inventory archive batch. The head is built whole as
 * text and handed to write_record_file, and ArchiveNotes later appends one note line per finished
 * step after it. Figures travel as integer thousandths and texts as single hex words, so every
 * value is one space-separated word. read_archive_intent parses the head strictly up to END. It
 * then passes the rest of the stream to read_notes, which fills the intent's maps and sets, keyed
 * by a line's place in the batch or a document's.
 */
#include "inventory/archive_intent.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "accounting/record_file.h"
#include "dbf/index_bag.h"
#include "dbf/os_file.h"
#include "dbf/workareas.h"
#include "inventory/item_tables.h"
#include "xbase/paths.h"

namespace inventory {

namespace {

using accounting::put_hex;
using accounting::put_number;

// Figures travel in thousandths: every field holds 3 decimals at most.
int64_t milli(double v) { return std::llround(v * 1000.0); }
// The inverse of milli. For example, 12.3456 goes out as 12346 and comes back as 12.346, because
// llround rounds to the nearest thousandth.
double from_milli(int64_t n) { return static_cast<double>(n) / 1000.0; }

// The nine ItemBalance figures, in the order shared by put_balance_words and balance_of. A "B"
// note therefore carries 1 + 2*9 + 1 = 20 numbers.
constexpr size_t kFigures = 9;

void put_balance(std::string& out, const ItemBalance& b) { put_balance_words(out, b); }

// Takes nine numbers starting at `at`, so the caller must have checked that `n` holds at least at
// + 9 entries.
ItemBalance balance_of(const std::vector<int64_t>& n, size_t at) {
  ItemBalance b;
  double* f[kFigures] = {&b.entra_act, &b.salid_act, &b.costo_act, &b.ult_copac, &b.ult_costo,
                         &b.venta_act, &b.alba_act,  &b.pedact_cmp, &b.pedact_vta};
  for (size_t i = 0; i < kFigures; ++i) *f[i] = from_milli(n[at + i]);
  return b;
}

void put_text(std::string& out, const std::string& s) { put_text_word(out, s); }

// The notes after the record, one a line ended by ";"; a line cut short
// counts for nothing.
void read_notes(std::istream& in, ArchiveIntent& r) {
  std::string line;
  while (std::getline(in, line)) {
    const accounting::NoteLine note = accounting::read_note_line(line);
    if (!note.whole) continue;
    const std::string& tag = note.tag;
    const std::vector<int64_t>& n = note.numbers;
    // The first number is the line or document index. An empty note gives 0, but every tag below
    // needs at least one number, so that value is never used.
    const size_t at = n.empty() ? 0 : static_cast<size_t>(n[0]);
    // Each tag counts only with its exact number count, and any other shape is skipped. A repeated
    // index overwrites the map entry with the later note. A "B" note is the index, then before in
    // n[1..9], after in n[10..18] and the line cost in n[19].
    if (tag == "S0" && n.size() == 2)
      r.stock_before[at] = from_milli(n[1]);
    else if (tag == "S" && n.size() == 1)
      r.script_ran.insert(at);
    else if (tag == "B" && n.size() == 2 + 2 * kFigures)
      r.balance[at] = {balance_of(n, 1), balance_of(n, 1 + kFigures), from_milli(n[1 + 2 * kFigures])};
    else if (tag == "M" && n.size() == 1)
      r.moved.insert(at);
    else if (tag == "J0" && n.size() == 2)
      r.journal_before[at] = static_cast<uint32_t>(n[1]);
    else if (tag == "J" && n.size() == 1)
      r.journal_done.insert(at);
  }
}

}  // namespace

// Each figure goes out as thousandths followed by a space, in the order balance_of and
// read_balance_words read them back.
void put_balance_words(std::string& out, const ItemBalance& b) {
  for (double v : {b.entra_act, b.salid_act, b.costo_act, b.ult_copac, b.ult_costo, b.venta_act, b.alba_act,
                   b.pedact_cmp, b.pedact_vta})
    put_number(out, milli(v), ' ');
}

ItemBalance read_balance_words(accounting::RecordReader& words) {
  std::vector<int64_t> n;
  for (size_t i = 0; i < kFigures; ++i) n.push_back(words.number());
  return balance_of(n, 0);
}

// Hex keeps a text with spaces or line breaks as a single word, and the trailing space separates
// it from the next word.
void put_text_word(std::string& out, const std::string& s) {
  put_hex(out, s);
  out += ' ';
}

// The pending file's name is resolved with ".dbf" added when missing, then its extension is
// swapped for ".ARC", so the record lives beside it.
std::string archive_intent_path() {
  std::filesystem::path p(xb::resolve_path(dbf::resolve_file(pending_path(), ".dbf")));
  p.replace_extension(".ARC");
  return p.string();
}

// Writes the header word and a "P" line with the five file texts and the movement count. Then come
// an "N" line with the document count and, for each document, a "D" line with kind, number and the
// counts of its "L" and "V" lines, followed by those lines. "END" closes the head, and the notes
// are appended after it.
bool write_archive_intent(const std::string& path, const ArchiveIntent& a) {
  std::string text = "ZQARC2\nP ";
  for (const std::string* s : {&a.period, &a.balances, &a.stock, &a.movements, &a.journal}) put_text(text, *s);
  put_number(text, a.movements_before, '\n');
  text += "N ";
  put_number(text, static_cast<int64_t>(a.documents.size()), '\n');
  for (const ArchiveDocument& d : a.documents) {
    text += "D ";
    put_text(text, d.kind);
    put_text(text, d.number);
    put_number(text, static_cast<int64_t>(d.lines.size()), ' ');
    put_number(text, static_cast<int64_t>(d.voucher.size()), '\n');
    for (uint32_t r : d.lines) {
      text += "L ";
      put_number(text, r, '\n');
    }
    for (const VoucherLine& v : d.voucher) {
      text += "V ";
      for (const std::string* s : {&v.code, &v.kind, &v.voucher, &v.number, &v.third, &v.detail}) put_text(text, *s);
      put_number(text, v.date, ' ');
      put_number(text, v.amount, '\n');
    }
  }
  text += "END\n";
  return accounting::write_record_file(path, text);
}

// A missing file, or one whose existence cannot be checked, gives nullopt with damaged false.
std::optional<ArchiveIntent> read_archive_intent(const std::string& path, bool& damaged) {
  damaged = false;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  // From here, any early return reports damaged. Only a head parsed through END clears it below.
  damaged = true;
  std::ifstream in(path, std::ios::binary);
  accounting::RecordReader words(in);
  ArchiveIntent a;
  words.expect("ZQARC2");
  words.expect("P");
  for (std::string* s : {&a.period, &a.balances, &a.stock, &a.movements, &a.journal}) *s = words.text();
  a.movements_before = static_cast<uint32_t>(words.number());
  words.expect("N");
  const int64_t nd = words.number();
  // A negative count or one above ten million is refused before the loops run.
  if (!words.ok() || nd < 0 || nd > 10'000'000) return std::nullopt;
  // Each loop also stops as soon as the reader fails, and the END check below then rejects the
  // record.
  for (int64_t d = 0; d < nd && words.ok(); ++d) {
    ArchiveDocument doc;
    words.expect("D");
    doc.kind = words.text();
    doc.number = words.text();
    const int64_t nl = words.number(), nv = words.number();
    if (!words.ok() || nl < 0 || nv < 0 || nl > 10'000'000 || nv > 10'000'000) return std::nullopt;
    for (int64_t i = 0; i < nl && words.ok(); ++i) {
      words.expect("L");
      doc.lines.push_back(static_cast<uint32_t>(words.number()));
    }
    for (int64_t i = 0; i < nv && words.ok(); ++i) {
      words.expect("V");
      VoucherLine v;
      for (std::string* s : {&v.code, &v.kind, &v.voucher, &v.number, &v.third, &v.detail}) *s = words.text();
      v.date = static_cast<int32_t>(words.number());
      v.amount = words.number();
      doc.voucher.push_back(v);
    }
    a.documents.push_back(std::move(doc));
  }
  words.expect("END");
  if (!words.ok()) return std::nullopt;
  // The notes are read line by line from whatever remains of the stream after END.
  read_notes(in, a);
  damaged = false;
  return a;
}

void remove_archive_intent(const std::string& path) { accounting::remove_record_file(path); }

// Every note is a tag, its numbers and a closing ";", one per line. The stock value goes out in
// thousandths.
void ArchiveNotes::stock_before(size_t line, double value) {
  std::string t = "S0 ";
  put_number(t, static_cast<int64_t>(line), ' ');
  put_number(t, milli(value), ' ');
  append(t + ";\n");
}

void ArchiveNotes::script_ran(size_t line) {
  std::string t = "S ";
  put_number(t, static_cast<int64_t>(line), ' ');
  append(t + ";\n");
}

// The index, nine figures before, nine after and the line cost make the 20 numbers that read_notes
// requires of a "B" note.
void ArchiveNotes::balance(size_t line, const ArchiveIntent::BalanceNote& b) {
  std::string t = "B ";
  put_number(t, static_cast<int64_t>(line), ' ');
  put_balance(t, b.before);
  put_balance(t, b.after);
  put_number(t, milli(b.line_cost), ' ');
  append(t + ";\n");
}

void ArchiveNotes::moved(size_t line) {
  std::string t = "M ";
  put_number(t, static_cast<int64_t>(line), ' ');
  append(t + ";\n");
}

// Indexed by the document's place in the batch. `count` is the pending journal's record count
// before the voucher's lines go in.
void ArchiveNotes::journal_before(size_t document, uint32_t count) {
  std::string t = "J0 ";
  put_number(t, static_cast<int64_t>(document), ' ');
  put_number(t, count, ' ');
  append(t + ";\n");
}

void ArchiveNotes::journal_done(size_t document) {
  std::string t = "J ";
  put_number(t, static_cast<int64_t>(document), ' ');
  append(t + ";\n");
}

void ArchiveNotes::append(const std::string& text) {
  // No sync: a note speaks for writes the system holds as it does the note,
  // which a killed program cannot lose.
  notes_.append(text);
}

}  // namespace inventory
