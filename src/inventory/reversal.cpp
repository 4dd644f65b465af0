/*
 * Reverses archived inventory documents. The lines of each given type and number in the period's
 * movement file are copied back to the pending file, and their warehouse stock is returned through
 * the script ZQrevbod. Production lines also run ZQProPB4 and lose their adjustment rows, final
 * productions give their consumption back to the components, and then the lines are deleted from
 * the movement file, which is packed. reverse_documents opens the pending and movement files
 * alone, plans the lines and writes the plan as an intent record (the pending file's path with
 * .REV) before carrying it out, appending a note after each step that must not happen twice.
 * settle_dead_reversal finishes a killed run from that record, using the notes, the pending
 * records appended past the counted ones and the stock per warehouse to skip what was done; the
 * record is removed only when every step is done.
 */
#include "inventory/reversal.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "accounting/pending_run_guard.h"
#include "accounting/record_file.h"
#include "common/company_table.h"
#include "common/core_tables.h"
#include "common/failure_report.h"
#include "common/messages.h"
#include "common/variables.h"
#include "dbf/workareas.h"
#include "forms/prompt_dialog.h"
#include "inventory/archive.h"
#include "inventory/archive_document.h"
#include "inventory/archive_intent.h"
#include "inventory/item_tables.h"
#include "kit/msgbox.h"
#include "runner/dbuse.h"
#include "runner/net.h"
#include "runner/script_runner.h"
#include "ui/option_rights.h"
#include "xbase/functions.h"
#include "xbase/keyboard.h"
#include "xbase/keys.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/paths.h"
#include "xbase/std_strings.h"

namespace inventory {

namespace {

using accounting::put_number;
using xb::Value;

constexpr const char* kPending = "PENDIENTE";
constexpr const char* kMovements = "TRAINV";
constexpr const char* kStock = "DAABOD";
constexpr const char* kTitle = "Atención.....";

dbf::WorkAreas& W() { return dbf::workareas(); }
dbf::WorkArea& area(const char* alias) {
  const int n = W().find_alias(alias);
  // Throws an xBase error under ZQINV64 when the alias is not open, so every step needs open_files
  // to have run first.
  if (!n) xb::throw_error(xb::EG_NOALIAS, std::string("Alias no definido: ") + alias, "ZQINV64");
  return *W().area(n);
}
// These readers give "", 0, false or 0 for a value of another type, so the comparisons that use
// them never meet a wrong type.
std::string text(dbf::WorkArea& w, const char* f) {
  const Value v = common::field_value(w, f);
  return v.is_str() ? xb::rtrim_text(v.s()) : std::string();
}
double number(dbf::WorkArea& w, const char* f) {
  const Value v = common::field_value(w, f);
  return v.is_num() ? v.n() : 0;
}
bool logical(dbf::WorkArea& w, const char* f) {
  const Value v = common::field_value(w, f);
  return v.is_logical() && v.l();
}
int32_t date(dbf::WorkArea& w, const char* f) {
  const Value v = common::field_value(w, f);
  return v.is_date() ? v.d() : 0;
}
// Quantities are compared and stored in thousandths: 2.0004 and 2.0 both give 2000, so same calls
// them equal.
int64_t milli(double v) { return std::llround(v * 1000.0); }
bool same(double a, double b) { return milli(a) == milli(b); }

// A line's identity, to find its copy in the pending file.
std::string identity(dbf::WorkArea& w) {
  // The quantity goes in as thousandths, so the key does not depend on how the double prints.
  // Lines with equal fields give equal keys, which carry_out counts.
  return text(w, "TIPO") + "|" + text(w, "NUMERO") + "|" + text(w, "NO_PARTE") + "|" + text(w, "FECHA") + "|" +
         text(w, "HORA") + "|" + text(w, "BODEGA") + "|" + std::to_string(milli(number(w, "CANTIDAD")));
}

// What the script "ZQrevbod" takes from the line's warehouse column.
double stock_delta(const std::string& kind, double quantity, double bultos) {
  // Entries (any kind starting with E, plus AJ, CC, CE and CD) give minus the quantity. Exits (SA,
  // FA, and the listed F kinds with no bultos) give plus the quantity. Reversing an EN of 5 on a
  // stock of 12 must therefore leave 7. Other kinds give 0, and carry_out then neither runs the
  // script nor checks the stock.
  const bool entry = (!kind.empty() && kind[0] == 'E') || kind == "AJ" || kind == "CC" || kind == "CE" || kind == "CD";
  const bool exit = kind == "SA" || kind == "FA" ||
                    ((kind == "FE" || kind == "FC" || kind == "FH" || kind == "FT" || kind == "FL" || kind == "FD") &&
                     bultos == 0);
  return xb::round_decimal(entry ? -quantity : exit ? quantity : 0, kQuantityDecimals);
}

struct ReversalIntent {
  std::string period, pending, movements;
  // The pending file's record count before any copy, so a settling run knows that records past it
  // were appended by the killed run.
  uint32_t pending_before = 0;
  struct Line {
    // The movement file's record number, valid only until that file is packed.
    uint32_t recno = 0;
    bool production = false;  // the script "ZQProPB4" runs for it
  };
  std::vector<Line> lines;
  // Final productions whose adjustment consumption comes back: number,
  // date, ART_AJUST, item, quantity.
  struct Final {
    std::string number, order, item;
    int32_t date = 0;
    double quantity = 0;
  };
  std::vector<Final> finals;
  // Production documents that leave the pending file: number and date.
  std::vector<std::pair<std::string, int32_t>> production_documents;
  // Notes of a run cut short, by line.
  std::set<size_t> copied;
  // The stock per warehouse noted just before the script ran for a line, keyed by the line's index
  // in lines.
  std::map<size_t, double> stock_before;
  std::set<size_t> script_ran, production_ran;
};

std::string record_path() {
  std::filesystem::path p(xb::resolve_path(dbf::resolve_file(pending_path(), ".dbf")));
  // The record sits beside the pending file, with the same name and the extension .REV.
  p.replace_extension(".REV");
  return p.string();
}

bool write_intent(const std::string& path, const ReversalIntent& a) {
  // Quantities are written in thousandths and the plan ends with END; the notes that carry_out
  // appends later follow that line.
  std::string t = "ZQREV1\nP ";
  for (const std::string* s : {&a.period, &a.pending, &a.movements}) put_text_word(t, *s);
  put_number(t, a.pending_before, '\n');
  t += "N ";
  put_number(t, static_cast<int64_t>(a.lines.size()), ' ');
  put_number(t, static_cast<int64_t>(a.finals.size()), ' ');
  put_number(t, static_cast<int64_t>(a.production_documents.size()), '\n');
  for (const auto& l : a.lines) {
    t += "L ";
    put_number(t, l.recno, ' ');
    put_number(t, l.production ? 1 : 0, '\n');
  }
  for (const auto& f : a.finals) {
    t += "F ";
    for (const std::string* s : {&f.number, &f.order, &f.item}) put_text_word(t, *s);
    put_number(t, f.date, ' ');
    put_number(t, milli(f.quantity), '\n');
  }
  for (const auto& [n, d] : a.production_documents) {
    t += "D ";
    put_text_word(t, n);
    put_number(t, d, '\n');
  }
  t += "END\n";
  // False when the record could not be written, and at that point nothing has been changed yet.
  return accounting::write_record_file(path, t);
}

std::optional<ReversalIntent> read_intent(const std::string& path, bool& damaged) {
  // damaged stays false only when there is no record; from here it stays true until the whole plan
  // has been read.
  damaged = false;
  if (!accounting::record_file_exists(path)) return std::nullopt;
  damaged = true;
  std::ifstream in(path, std::ios::binary);
  accounting::RecordReader w(in);
  ReversalIntent a;
  w.expect("ZQREV1");
  w.expect("P");
  for (std::string* s : {&a.period, &a.pending, &a.movements}) *s = w.text();
  a.pending_before = static_cast<uint32_t>(w.number());
  w.expect("N");
  const int64_t nl = w.number(), nf = w.number(), nd = w.number();
  // Counts below zero or above ten million are taken as damage before anything is read for them.
  if (!w.ok() || nl < 0 || nf < 0 || nd < 0 || nl > 10'000'000 || nf > 10'000'000 || nd > 10'000'000)
    return std::nullopt;
  for (int64_t k = 0; k < nl && w.ok(); ++k) {
    w.expect("L");
    ReversalIntent::Line l;
    l.recno = static_cast<uint32_t>(w.number());
    l.production = w.number() != 0;
    a.lines.push_back(l);
  }
  for (int64_t k = 0; k < nf && w.ok(); ++k) {
    w.expect("F");
    ReversalIntent::Final f;
    for (std::string* s : {&f.number, &f.order, &f.item}) *s = w.text();
    f.date = static_cast<int32_t>(w.number());
    f.quantity = static_cast<double>(w.number()) / 1000.0;
    a.finals.push_back(f);
  }
  for (int64_t k = 0; k < nd && w.ok(); ++k) {
    w.expect("D");
    const std::string n = w.text();
    a.production_documents.emplace_back(n, static_cast<int32_t>(w.number()));
  }
  // A plan cut short by a failed read also fails here, so a partly read plan is never used.
  w.expect("END");
  if (!w.ok()) return std::nullopt;
  std::string line;
  // The notes come after END; a note that is not whole, or has no number, is ignored, so its step
  // counts as not done and is checked again.
  while (std::getline(in, line)) {
    const accounting::NoteLine note = accounting::read_note_line(line);
    if (!note.whole || note.numbers.empty()) continue;
    const size_t at = static_cast<size_t>(note.numbers[0]);
    // P marks a line copied to pending, S0 the stock before the script in thousandths, S a
    // finished stock script and X a finished ZQProPB4.
    if (note.tag == "P") a.copied.insert(at);
    else if (note.tag == "S0" && note.numbers.size() == 2) a.stock_before[at] = static_cast<double>(note.numbers[1]) / 1000.0;
    else if (note.tag == "S") a.script_ran.insert(at);
    else if (note.tag == "X") a.production_ran.insert(at);
  }
  damaged = false;
  return a;
}

void note(accounting::NoteAppender& notes, const char* tag, size_t at, std::optional<double> value = std::nullopt) {
  std::string t = std::string(tag) + " ";
  put_number(t, static_cast<int64_t>(at), ' ');
  // The optional value is written in thousandths, as read_intent expects for S0.
  if (value) put_number(t, milli(*value), ' ');
  notes.append(t + ";\n");
}

// Used when the files no longer match the plan; told reports the error, and carry_out stops before
// the record is removed, so the record stays.
[[noreturn]] void damaged(const std::string& what) {
  throw dbf::DbfError("La reversión interrumpida no se puede terminar: " + what +
                      ".\nNo se reversa nada; revise los movimientos del período y los pendientes.");
}

// The pending and movement files held alone, the stock per warehouse open.
bool open_files(const std::string& period) {
  // Each file is opened exclusively in a free area (select 0) with its first order set, and the
  // previous selection is restored. If the pending file fails, neither of the others is opened.
  auto open = [](const std::string& file, const char* alias, const std::vector<std::string>& bags,
                 const std::vector<std::string>& keys) {
    close_alias(alias);
    runner::DbUseArgs a;
    a.file = file;
    a.alias = alias;
    std::vector<Value> b, k;
    for (const auto& s : bags) b.push_back(Value::str(s));
    for (const auto& s : keys) k.push_back(Value::str(s));
    a.bags = Value::array(b);
    a.keys = Value::array(k);
    a.shared = false;
    const int previous = W().selected();
    W().select(0);
    const bool ok = runner::DBUSE(a);
    if (ok) W().current()->set_order(1);
    W().select(previous);
    return ok;
  };
  std::vector<std::string> bags, keys;
  // The movement file's index bags depend on the period.
  for (const BagKey& b : kMovementBags) {
    bags.push_back(movements_bag_path(b.bag, period));
    keys.push_back(b.key);
  }
  return open(pending_path(), kPending, {common::company_table("ZQPDINX1", "ZQPDINX1.CDX")}, {"TIPO+NUMERO"}) &&
         open(movements_path(period), kMovements, bags, keys) && open_stock();
}

void close_files() {
  // AjProd and COMINV are included because a production step that throws leaves them open.
  for (const char* alias : {kPending, kMovements, kStock, "AjProd", "COMINV"}) close_alias(alias);
}

// The copies of earlier lines a killed run appended to the pending file.
std::multiset<std::string> copies_after(uint32_t before) {
  // A multiset, because identical lines can have identical copies.
  dbf::WorkArea& p = area(kPending);
  dbf::AreaSelect here(W(), p.number());
  std::multiset<std::string> keys;
  for (uint32_t r = before + 1; r <= p.record_count(); ++r) {
    p.go_to(r);
    if (!p.deleted()) keys.insert(identity(p));
  }
  return keys;
}

void copy_to_pending(dbf::WorkArea& t) {
  dbf::WorkArea& p = area(kPending);
  dbf::AreaSelect here(W(), p.number());
  if (!p.append_blank()) throw dbf::DbfError("No se pudo agregar al pendiente de inventarios");
  // Fields are copied by name; a movement field the pending file lacks is dropped.
  for (size_t i = 0; i < t.fields().size(); ++i)
    if (const int to = p.field_index(t.fields()[i].name); to >= 0) p.put_from(to, t, static_cast<int>(i));
  // On the disk, count included, before the intent record notes it.
  p.commit();
}

// The consumption rows a production adjustment recorded for the line.
void delete_adjustment_rows(dbf::WorkArea& t) {
  // Rows match on the first 8 characters of NUMERO as COMPROBA, ORDEN_PROD as AJ_OP, the item, and
  // ART_AJUST as CODART. Rows already deleted are skipped, so a second pass deletes nothing more.
  const std::string number = text(t, "NUMERO").substr(0, 8), order = text(t, "ORDEN_PROD");
  const std::string item = text(t, "NO_PARTE"), art = text(t, "ART_AJUST");
  auto remove_from = [&](const char* alias, const std::function<bool()>& open) {
    // Each table is closed and opened again, searched whole and closed after; a failed open
    // throws.
    close_alias(alias);
    if (!open()) throw dbf::DbfError(std::string("No se pudo abrir ") + alias);
    dbf::WorkArea& w = area(alias);
    dbf::AreaSelect here(W(), w.number());
    for (uint32_t r = 1; r <= w.record_count(); ++r) {
      w.go_to(r);
      if (w.deleted() || text(w, "COMPROBA") != number || text(w, "AJ_OP") != order || text(w, "NO_PARTE") != item ||
          text(w, "CODART") != art)
        continue;
      // Each matching record is locked, waiting if needed, deleted and unlocked.
      runner::lock_record_waiting(w, r);
      w.delete_record();
      w.unlock_all();
    }
    w.commit();
    close_alias(alias);
  };
  remove_from("AjProd", [] {
    return open_table(common::company_table("ZQAJPROD", "ZQAJPROD.DBF"), "AjProd",
                      {common::company_table("ZQAJPRX1", "ZQAJPRX1.CDX")}, {"AJ_OP+CODART"});
  });
  remove_from("COMINV", open_components);
}

// A final production's adjustment consumption goes back to the
// components, unless an identical row is there already.
void give_back_consumption(const ReversalIntent::Final& f) {
  if (!open_table(common::company_table("ZQAJPROD", "ZQAJPROD.DBF"), "AjProd",
                  {common::company_table("ZQAJPRX1", "ZQAJPRX1.CDX")}, {"AJ_OP+CODART"}) ||
      !open_components())
    throw dbf::DbfError("No se pudieron abrir las tablas de producción");
  dbf::WorkArea& a = area("AjProd");
  dbf::WorkArea& c = area("COMINV");
  char quantity[16];
  // CAN_PROD and the final's quantity are compared as printed with two decimals, so 10.004 and
  // 10.0 both give "  10.00" and match.
  std::snprintf(quantity, sizeof quantity, "%7.2f", f.quantity);
  for (uint32_t r = 1; r <= a.record_count(); ++r) {
    dbf::AreaSelect here(W(), a.number());
    a.go_to(r);
    char own[16];
    std::snprintf(own, sizeof own, "%7.2f", number(a, "CAN_PROD"));
    if (a.deleted() || text(a, "NUM_PROD") != f.number || date(a, "FECH_PROD") != f.date ||
        xb::alltrim_text(text(a, "AJ_OP")) != xb::alltrim_text(f.order) || text(a, "CODART") != f.item ||
        std::string(own) != quantity)
      continue;
    bool there = false;
    {
      dbf::AreaSelect in_c(W(), c.number());
      // An identical component row, quantities compared in thousandths, means this row was already
      // given back, so it is not added twice.
      for (uint32_t k = 1; k <= c.record_count() && !there; ++k) {
        c.go_to(k);
        there = !c.deleted() && text(c, "NO_PARTE") == text(a, "NO_PARTE") && text(c, "CODART") == text(a, "CODART") &&
                text(c, "AJ_OP") == text(a, "AJ_OP") && text(c, "COMPROBA") == text(a, "COMPROBA") &&
                date(c, "FECH_COMP") == date(a, "FECH_COMP") && same(number(c, "CANTIDAD"), number(a, "CAN_PROPR")) &&
                same(number(c, "CANT_TOT"), number(a, "CAN_AJUST"));
      }
      if (!there) {
        // The component row is added and committed before the AjProd row is deleted, so a kill
        // between the two leaves a row that the check above finds on the next pass.
        if (!c.append_blank()) throw dbf::DbfError("No se pudo agregar a los componentes");
        common::put_field(c, "NO_PARTE", common::field_value(a, "NO_PARTE"));
        common::put_field(c, "CANTIDAD", common::field_value(a, "CAN_PROPR"));
        common::put_field(c, "CODART", common::field_value(a, "CODART"));
        common::put_field(c, "AJ_OP", common::field_value(a, "AJ_OP"));
        common::put_field(c, "COMPROBA", common::field_value(a, "COMPROBA"));
        common::put_field(c, "FECH_COMP", common::field_value(a, "FECH_COMP"));
        common::put_field(c, "CANT_TOT", common::field_value(a, "CAN_AJUST"));
        c.commit();
        c.unlock_all();
      }
    }
    runner::lock_record_waiting(a, r);
    a.delete_record();
    a.commit();
    a.unlock_all();
  }
  close_alias("AjProd");
  close_alias("COMINV");
}

// Stages 2 and 3 of the record; `a` carries the notes of a run cut short.
void carry_out(const ReversalIntent& a, bool settling) {
  // The notes are appended to the intent record itself.
  const std::string path = record_path();
  accounting::NoteAppender notes(path, "para anotar la reversión");
  dbf::WorkArea& t = area(kMovements);
  // Only a settling run looks at the records past pending_before.
  const std::multiset<std::string> copies = settling ? copies_after(a.pending_before) : std::multiset<std::string>();
  std::map<std::string, size_t> seen;
  const std::string script = runner::library_script_text("ZQrevbod");
  for (size_t k = 0; k < a.lines.size(); ++k) {
    W().select(t.number());
    // Natural order, because the lines are found by record number.
    t.set_order(0);
    t.go_to(a.lines[k].recno);
    // A plan line past the end of the movement file stops the run as damage.
    if (t.eof()) damaged("falta la línea " + std::to_string(a.lines[k].recno) + " del archivo de movimientos");
    const std::string key = identity(t);
    // seen counts how often this identity has come up so far, and the n-th identical line counts
    // as copied when more than n-1 copies exist. With two identical lines and one copy left by a
    // kill, the first line is not copied again and the second is.
    const size_t earlier = seen[key]++;
    if (!a.copied.count(k)) {
      if (!(settling && copies.count(key) > earlier)) copy_to_pending(t);
      // The note follows the committed copy; a kill between the two leaves a copy that the count
      // above finds.
      note(notes, "P", k);
    }
    const std::string item = text(t, "NO_PARTE"), warehouse = text(t, "BODEGA");
    const double delta = stock_delta(text(t, "TIPO"), number(t, "CANTIDAD"), number(t, "BULTOS"));
    // A zero delta or an S note skips the stock step.
    if (delta != 0 && !a.script_ran.count(k)) {
      const double now = stock_cell(item, warehouse);
      double before = now;
      bool run = true;
      // With an S0 note, the current stock decides: before plus delta means the script already
      // ran, before means it did not, and anything else stops the run. Without one, the stock is
      // noted before the script, so both cases can be told apart later.
      if (settling && a.stock_before.count(k)) {
        before = a.stock_before.at(k);
        if (same(now, before + delta)) run = false;
        else if (!same(now, before)) damaged("la existencia por bodega de " + item + " cambió");
      } else {
        note(notes, "S0", k, now);
      }
      if (run) {
        // After the script, the stock is committed and the line is selected and positioned again
        // for the later steps. A stock other than before plus delta stops the run before the S
        // note.
        runner::EJECUTAR("ZQrevbod", script.empty() ? Value() : Value::str(script));
        area(kStock).commit();
        W().select(t.number());
        t.go_to(a.lines[k].recno);
        if (!same(stock_cell(item, warehouse), before + delta))
          throw dbf::DbfError("La existencia de " + item + " en la bodega " + warehouse + " no se pudo devolver");
      }
      note(notes, "S", k);
    }
    // ZQProPB4 runs once per production line; its X note is written after it returns.
    if (a.lines[k].production && !a.production_ran.count(k)) {
      runner::EJECUTAR("ZQProPB4");
      W().select(t.number());
      t.go_to(a.lines[k].recno);
      note(notes, "X", k);
    }
    // Adjustment lines (EN, an AJP number, AJ_PRD and TRNSF set) lose their production rows. This
    // step has no note because a repeat finds no rows left to delete.
    if (text(t, "TIPO") == "EN" && logical(t, "AJ_PRD") && logical(t, "TRNSF") && text(t, "NUMERO").rfind("AJP", 0) == 0)
      delete_adjustment_rows(t);
    W().select(t.number());
    t.go_to(a.lines[k].recno);
    // A line already deleted by a killed run is not deleted again.
    if (!t.deleted()) t.delete_record();
    t.flush_record();
  }
  // Finals give back their consumption only after every line has been handled.
  for (const auto& f : a.finals) give_back_consumption(f);
  dbf::WorkArea& p = area(kPending);
  {
    dbf::AreaSelect here(W(), p.number());
    // Every undeleted pending record with a production document's number and date is deleted,
    // including the copies just made of its lines. This is why the closing message says such
    // transactions must be generated again.
    for (const auto& [number_, day] : a.production_documents)
      for (uint32_t r = 1; r <= p.record_count(); ++r) {
        p.go_to(r);
        if (!p.deleted() && text(p, "NUMERO") == number_ && date(p, "FECHA_TRA") == day) p.delete_record();
      }
    p.commit();
  }
  t.commit();
  // Removing the record last marks the run finished; any throw before this leaves the record for
  // settle_dead_reversal.
  accounting::remove_record_file(path);
}

// Runs `work`, telling a failure; false when it failed.
bool told(const std::function<void()>& work) {
  // Only DbfError is caught and reported under ZQINV64; any other exception goes on to the caller.
  try {
    work();
    return true;
  } catch (const dbf::DbfError& e) {
    common::report_failure("ZQINV64", std::string(e.what()));
  }
  return false;
}

// The plan for `documents`, the files open: their lines in the movement
// file, classified.
ReversalIntent plan(const std::vector<std::pair<std::string, std::string>>& documents, ReversalRun& out) {
  ReversalIntent a;
  // The period is "01" when G_PERIODO is empty.
  a.period = xb::var_text("G_PERIODO").empty() ? "01" : xb::var_text("G_PERIODO");
  a.pending = pending_path();
  a.movements = movements_path(a.period);
  // Counted before any copy is made, for settle_dead_reversal's search of appended copies.
  a.pending_before = area(kPending).record_count();
  dbf::WorkArea& t = area(kMovements);
  dbf::AreaSelect here(W(), t.number());
  t.set_order(1);
  std::set<std::pair<std::string, int32_t>> production_documents;
  for (const auto& [kind, number_] : documents) {
    // Numbers come from ZQINV64 zero-padded to 8, so EN with 123 seeks "EN00000123". The walk
    // stops at the first line of another type or number and skips deleted lines.
    const std::string key = kind + xb::padr_text(number_, 8);
    common::ZQMENSAJ("Reversando documento " + kind + number_);
    bool found = false;
    for (bool f = t.seek(Value::str(key), false); f && !t.eof(); t.skip(1)) {
      if (text(t, "TIPO") != kind || text(t, "NUMERO") != xb::rtrim_text(number_)) break;
      if (t.deleted()) continue;
      found = true;
      const std::string tipo = text(t, "TIPO"), num = text(t, "NUMERO"), prod_fin = text(t, "PROD_FIN");
      // Three kinds of line count as production. A final production is EN with PR in NUMERO and
      // PROD_FIN, a NO_ITM_PRD, and ART_AJUST starting with OP. An order transfer is EN with OP in
      // NUMERO and ORDEN_PROD, plus TRNSF. An adjustment is EN with an AJP number, AJ_PRD and
      // TRNSF.
      const bool final_production = tipo == "EN" && num.rfind("PR", 0) == 0 && prod_fin.rfind("PR", 0) == 0 &&
                                    !text(t, "NO_ITM_PRD").empty() && text(t, "ART_AJUST").rfind("OP", 0) == 0;
      const bool order_transfer =
          tipo == "EN" && num.rfind("OP", 0) == 0 && text(t, "ORDEN_PROD").rfind("OP", 0) == 0 && logical(t, "TRNSF");
      const bool adjustment = tipo == "EN" && num.rfind("AJP", 0) == 0 && logical(t, "AJ_PRD") && logical(t, "TRNSF");
      const bool production = final_production || order_transfer || adjustment;
      if (production) {
        production_documents.insert({num, date(t, "FECHA_TRA")});
        out.production = true;
      }
      if (final_production) {
        ReversalIntent::Final f{num, text(t, "ART_AJUST"), text(t, "NO_PARTE"), date(t, "FECHA_TRA"),
                                number(t, "CANTIDAD")};
        // A final repeated with the same number, date, item and order is kept once, so its
        // consumption is given back once.
        bool known = false;
        for (const auto& g : a.finals)
          known = known || (g.number == f.number && g.date == f.date && g.item == f.item && g.order == f.order);
        if (!known) a.finals.push_back(f);
      }
      a.lines.push_back({t.recno(), production});
    }
    // A document with no undeleted line is listed in not_found rather than treated as a failure.
    if (!found) out.not_found.push_back(kind + " " + xb::rtrim_text(number_));
  }
  // The set sorts the production documents and keeps each number and date pair once.
  a.production_documents.assign(production_documents.begin(), production_documents.end());
  return a;
}

std::string closing_message(bool production) {
  if (!production) return "Debe ejecutar el proceso de recálculo de costos, despues de archivar";
  return "\r\n\r\nDebe ejecutar el proceso de recálculo de costos para la correcta valoración de sus Inventarios."
         "\r\n\r\n" +
         std::string(23, ' ') +
         "***** I M P O R T A N T E *****\r\n\r\nHa reversado movimientos relacionados con Producción.\r\n\r\nPor "
         "la naturaleza del proceso, las transacciones reversadas de Producción\r\nse eliminarán definitivamente del "
         "pendiente.\r\n\r\nSi desea rehacerlas, deberá generarlas de nuevo.\r\n\r\n";
}

}  // namespace

bool settle_dead_reversal() {
  const std::string path = record_path();
  // No record means no dead run: true, with nothing done.
  if (!accounting::record_file_exists(path)) return true;
  accounting::PendingRun run;
  run.pending = dbf::resolve_file(pending_path(), ".dbf");
  run.record = path;
  run.running = "Otra terminal está reversando documentos de inventario; mientras tanto no se pueden ver ni cambiar "
                "los documentos pendientes.\nIntente más tarde.";
  run.waiting = "Una reversión de documentos de inventario quedó interrumpida y se terminará en cuanto ninguna otra "
                "terminal tenga abierto el pendiente de inventarios.\nSalga de las opciones de inventario en las otras "
                "terminales e intente de nuevo.";
  run.finish = [&] {
    bool broken = false;
    const auto a = read_intent(path, broken);
    // A damaged or unreadable record stops everything: false, reported as a read error.
    if (broken || !a) {
      common::report_failure("ZQINV64", "El registro de una reversión interrumpida (" + path +
                                            ") está dañado.\nNo se archiva ni se reversa nada; revise los pendientes.",
                             xb::EG_READ);
      return false;
    }
    std::vector<std::string> opened;
    for (const char* alias : {kPending, kMovements, kStock})
      if (!W().find_alias(alias)) opened.push_back(alias);
    const int previous = W().selected();
    // The files opened are those of the period the plan names, not the current G_PERIODO.
    bool done = open_files(a->period) && told([&] { carry_out(*a, true); });
    close_files();
    // The earlier selection is restored only if its area still exists after the files are closed.
    if (W().area(previous)) W().select(previous);
    if (done)
      kit::msg_alert("La reversión de documentos de inventario que había quedado interrumpida se terminó: sus "
                     "documentos están en el pendiente.",
                     kTitle);
    return done;
  };
  // The finish step runs through settle_dead_run with the texts above, and may_go_on turns its
  // outcome into the true or false on which callers stop.
  return accounting::may_go_on(accounting::settle_dead_run(run));
}

ReversalRun reverse_documents(const std::vector<std::pair<std::string, std::string>>& documents) {
  ReversalRun out;
  // A perpetual-inventory company gets a run with done false and nothing changed.
  if (perpetual_company()) return out;
  // A dead archive run is settled first; if it cannot be, nothing is reversed.
  if (!settle_dead_archive()) return out;
  const std::string period = xb::var_text("G_PERIODO").empty() ? "01" : xb::var_text("G_PERIODO");
  xb::PrivateFrame frame("ZQINV64");
  // However it ends (a runtime error included): files left open here would
  // keep the run that finishes this one out.
  struct Closing {
    ~Closing() { close_files(); }
  } closing;
  // If the files cannot be held alone, the run ends with done false.
  if (!open_files(period)) return out;
  ReversalIntent a;
  const bool planned = told([&] { a = plan(documents, out); });
  // Nothing in the files changes until the intent record is on disk.
  if (planned && !a.lines.empty()) {
    if (!write_intent(record_path(), a)) {
      common::report_failure("ZQINV64", "No se pudo escribir el registro de la reversión " + record_path() + ".");
    } else if (told([&] { carry_out(a, false); })) {
      out.done = true;
      out.lines = a.lines.size();
      const common::StatusText status("Compactando archivo. Por favor espere ...");
      dbf::WorkArea& t = area(kMovements);
      dbf::AreaSelect here(W(), t.number());
      // Packing renumbers the movement records, so it comes only after carry_out has removed the
      // record that points into them by record number.
      if (runner::pack_allowed(t)) t.pack();
    }
  } else if (planned) {
    // A run where every document was missing still counts as finished; not_found then lists all of
    // them.
    out.done = true;
  }
  close_files();
  return out;
}

bool OK_TIPO(const std::string& row) {
  // The type for row n is read from TIPMOV n. With Esc as the last key anything passes; otherwise
  // only an empty type, EN, SA or AJ passes.
  if (xb::last_key() == xb::K_ESC) return true;
  const std::string kind = xb::alltrim_text(xb::upper_text(xb::var_text(("TIPMOV" + xb::alltrim_text(row)).c_str())));
  return kind.empty() || kind == "EN" || kind == "SA" || kind == "AJ";
}

void ZQINV64() {
  if (!ui::may_run("ZQINV64")) return;
  if (perpetual_company()) {
    kit::msg_alert("La reversión de documentos no está disponible en una empresa de inventario permanente.", kTitle);
    return;
  }
  if (!settle_dead_archive()) return;
  xb::PrivateFrame frame("ZQINV64");
  const common::StatusText status("Indique documentos a reversar");
  std::vector<Value> rows;
  // Four rows, each a pair of private variables TIPMOV n and NUMMOV n; the type's entry calls
  // OK_TIPO with its row number.
  for (int i = 1; i <= 4; ++i) {
    const std::string n = std::to_string(i);
    frame.declare("TIPMOV" + n, Value::str("  "));
    frame.declare("NUMMOV" + n, Value::str(std::string(8, ' ')));
    rows.push_back(Value::array({Value::str("Mov." + n + "      "),
                                 Value::array({Value::str("TIPMOV" + n + ",@! XX;OK_TIPO(\"" + n + "\")"),
                                               Value::str("NUMMOV" + n + ",@K 99999999")})}));
  }
  if (!common::LEER_DATOS(Value::array(rows), std::string(20, ' ') + "Tipo     Número")) return;
  std::vector<std::pair<std::string, std::string>> documents;
  for (int i = 1; i <= 4; ++i) {
    const std::string n = std::to_string(i);
    const std::string kind = xb::alltrim_text(xb::upper_text(xb::var_text(("TIPMOV" + n).c_str())));
    // Rows are read up to the first empty type, so any row after an empty one is ignored.
    if (kind.empty()) break;
    const std::string number_ = xb::alltrim_text(xb::var_text(("NUMMOV" + n).c_str()));
    // Numbers are left-padded with zeros to 8, so "123" becomes "00000123".
    documents.emplace_back(kind, xb::padl_text(number_, 8, '0'));
  }
  if (documents.empty()) return;
  const ReversalRun run = reverse_documents(documents);
  common::ZQABRE();
  if (!run.done) return;
  common::ZQBELL();
  if (!run.not_found.empty()) {
    std::string list;
    for (const auto& d : run.not_found) list += "\n" + d;
    kit::msg_alert("Estos documentos no están archivados en el período:" + list, kTitle);
  }
  // The closing message appears only when some line was reversed; reversals that touched
  // production get the long warning.
  if (run.lines) kit::msg_alert(closing_message(run.production), "Atención....");
}

void register_reversal_functions() {
  xb::register_functions({
      {"ZQINV64", [](xb::Args&) { return ZQINV64(), Value(); }},
      {"OK_TIPO",
       [](xb::Args& a) {
         const Value row = xb::arg(a, 0);
         // The row may come as text or as a number, which becomes its integer text; any other
         // value gives an empty row.
         return Value::logical(OK_TIPO(row.is_str() ? row.s() : row.is_num() ? std::to_string(static_cast<int>(row.n())) : ""));
       }},
  });
}

}  // namespace inventory
