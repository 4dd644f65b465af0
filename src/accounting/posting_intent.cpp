#include "accounting/posting_intent.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "accounting/record_file.h"
#include "dbf/index_bag.h"
#include "dbf/os_file.h"
#include "xbase/paths.h"

namespace accounting {

std::string intent_path(const std::string& pending_journal) {
  std::filesystem::path p(xb::resolve_path(pending_journal));
  p.replace_extension(".PST");
  return p.string();
}

namespace {

// A balance record's figures as the intent's balance lines and its notes
// both write them: record, debits, credits, date of the last line.
void put_balance(std::string& text, const BalanceImage& b, char after) {
  put_number(text, b.recno, ' ');
  put_number(text, b.debits, ' ');
  put_number(text, b.credits, ' ');
  put_number(text, b.last_date, after);
}

// The notes after the record, each line ended by ";": a line cut short by
// a kill or a full disk lacks it and is not one, and a note of stage 3
// counts only whole, up to its closing line.
void read_notes(std::istream& in, PostingIntent& r) {
  std::vector<BalanceWrite> open;
  int64_t expected = -1;
  std::string line;
  while (std::getline(in, line)) {
    const NoteLine note = read_note_line(line);
    const std::string& tag = note.tag;
    const std::vector<int64_t>& n = note.numbers;
    if (!note.whole) {
      if (tag == "I") expected = -1;  // a torn note of stage 3 counts for nothing
      continue;
    }
    if (tag == "A" && n.size() == 4) {
      r.written.push_back({static_cast<uint32_t>(n[0]), n[1], n[2], static_cast<int32_t>(n[3])});
    } else if (tag == "S" && n.size() == 1) {
      open.clear();
      expected = n[0];
    } else if (tag == "I" && n.size() == 7 && expected >= 0) {
      const auto recno = static_cast<uint32_t>(n[0]);
      open.push_back({{recno, n[1], n[2], static_cast<int32_t>(n[3])}, {recno, n[4], n[5], static_cast<int32_t>(n[6])}});
    } else if (tag == "W" && n.size() == 1 && expected == n[0] && static_cast<int64_t>(open.size()) == n[0]) {
      if (r.writes.empty()) r.writes.swap(open);
      expected = -1;
    } else if (tag == "R" && n.size() == 1) {
      r.settled.insert(static_cast<uint32_t>(n[0]));
    }
  }
}

}  // namespace

bool write_intent(const std::string& path, const PostingIntent& intent) {
  // The record is built whole and written at once.
  std::string text = "ZQPST5 ";
  text.reserve(64 * (intent.lines.size() + intent.balances.size() + 2));
  put_number(text, static_cast<int64_t>(intent.lines.size()), ' ');
  put_number(text, static_cast<int64_t>(intent.balances.size()), '\n');
  text += "P ";
  for (const std::string* s : {&intent.where.period, &intent.where.journal, &intent.where.journal_by_code,
                               &intent.where.journal_by_voucher, &intent.where.balances}) {
    put_hex(text, *s);
    text += ' ';
  }
  text += '\n';
  for (const auto& l : intent.lines) {
    text += "L ";
    put_number(text, l.recno, ' ');
    put_hex(text, l.key);
    text += ' ';
    put_hex(text, l.code);
    text += ' ';
    put_number(text, l.amount, ' ');
    text += l.to_journal ? "1\n" : "0\n";
  }
  for (const auto& b : intent.balances) {
    text += "B ";
    put_balance(text, b, '\n');
  }
  text += "END\n";
  return write_record_file(path, text);
}

std::optional<PostingIntent> read_intent(const std::string& path, bool& damaged) {
  damaged = false;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::string magic, end;
  size_t nl = 0, nb = 0;
  PostingIntent r;
  damaged = true;
  // Records of the version before name no period: they finish in the open
  // one, as they did. Those before ZQPST5 noted whole sums record by record.
  if (!(in >> magic >> nl >> nb) || (magic != "ZQPST5" && magic != "ZQPST4" && magic != "ZQPST3") ||
      nl > 10'000'000 || nb > 10'000'000)
    return std::nullopt;
  if (magic != "ZQPST3") {
    RecordReader words(in);
    words.expect("P");
    for (std::string* s : {&r.where.period, &r.where.journal, &r.where.journal_by_code, &r.where.journal_by_voucher,
                           &r.where.balances})
      *s = words.text();
    if (!words.ok()) return std::nullopt;
  }
  for (size_t i = 0; i < nl; ++i) {
    std::string tag, key, code;
    IntentLine l;
    int to_journal = 0;
    if (!(in >> tag >> l.recno >> key >> code >> l.amount >> to_journal) || tag != "L") return std::nullopt;
    const auto k = unhex(key);
    const auto c = unhex(code);
    if (!k || !c) return std::nullopt;
    l.key = *k;
    l.code = *c;
    l.to_journal = to_journal != 0;
    r.lines.push_back(l);
  }
  for (size_t i = 0; i < nb; ++i) {
    std::string tag;
    BalanceImage b;
    if (!(in >> tag >> b.recno >> b.debits >> b.credits >> b.last_date) || tag != "B") return std::nullopt;
    r.balances.push_back(b);
  }
  if (!(in >> end) || end != "END") return std::nullopt;
  read_notes(in, r);
  damaged = false;
  return r;
}

void remove_intent(const std::string& path) { remove_record_file(path); }

std::vector<std::string> interrupted_keys(const std::string& pending_journal) {
  bool damaged = false;
  const auto intent = read_intent(intent_path(pending_journal), damaged);
  std::vector<std::string> keys;
  if (!intent) return keys;
  for (const auto& l : intent->lines)
    if (keys.empty() || keys.back() != l.key) keys.push_back(l.key);
  return keys;
}

void IntentNotes::note_writes(const std::vector<BalanceWrite>& writes) {
  std::string text = "S ";
  text.reserve(96 * (writes.size() + 2));
  put_number(text, static_cast<int64_t>(writes.size()), ' ');
  text += ";\n";
  for (const BalanceWrite& w : writes) {
    text += "I ";
    put_balance(text, w.before, ' ');
    put_number(text, w.after.debits, ' ');
    put_number(text, w.after.credits, ' ');
    put_number(text, w.after.last_date, ' ');
    text += ";\n";
  }
  text += "W ";
  put_number(text, static_cast<int64_t>(writes.size()), ' ');
  text += ";\n";
  append(std::move(text));
}

void IntentNotes::note_settled(uint32_t recno) {
  std::string text = "R ";
  put_number(text, recno, ' ');
  text += ";\n";
  append(std::move(text));
}

void IntentNotes::append(std::string text) {
  notes_.append(std::move(text));
  // The note is on the disk before the writes it speaks for.
  notes_.sync();
}

}  // namespace accounting
