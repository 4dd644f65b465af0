#include "inventory/archive_document.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "accounting/journal_line.h"
#include "accounting/voucher_save.h"
#include "common/company_table.h"
#include "common/failure_report.h"
#include "common/variables.h"
#include "dbf/engine_error.h"
#include "dbf/workareas.h"
#include "inventory/archive_intent.h"
#include "inventory/archive_voucher.h"
#include "inventory/balance_record.h"
#include "inventory/item_tables.h"
#include "runner/dbuse.h"
#include "runner/net.h"
#include "runner/script_runner.h"
#include "ui/option_rights.h"
#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/mem_file.h"
#include "xbase/memvars.h"
#include "xbase/number_format.h"
#include "xbase/std_strings.h"

namespace inventory {

namespace {

using xb::Value;

constexpr const char* kPending = "PENDIENTE";
constexpr const char* kBalances = "DAAINV";
constexpr const char* kStock = "DAABOD";
constexpr const char* kMovements = "TRAINV";
constexpr const char* kMaster = "DFAINV";
constexpr const char* kJournal = "PENCON";

dbf::WorkAreas& W() { return dbf::workareas(); }
dbf::WorkArea& area(const char* alias) {
  const int n = W().find_alias(alias);
  if (!n) xb::throw_error(xb::EG_NOALIAS, std::string("Alias no definido: ") + alias, "GENPNCNTI");
  return *W().area(n);
}

std::string text(dbf::WorkArea& w, const char* field) {
  const Value v = common::field_value(w, field);
  return v.is_str() ? v.s() : std::string();
}
double number(dbf::WorkArea& w, const char* field) {
  const Value v = common::field_value(w, field);
  return v.is_num() ? v.n() : 0;
}
bool logical(dbf::WorkArea& w, const char* field) {
  const Value v = common::field_value(w, field);
  return v.is_logical() && v.l();
}

bool moves_stock(const std::string& kind) { return (!kind.empty() && kind[0] == 'E') || kind == "SA" || kind == "AJ"; }
// What the script "ZQinbod" adds to the line's warehouse column.
double stock_delta(const std::string& kind, double quantity) {
  if (!moves_stock(kind)) return 0;
  return xb::round_decimal(kind == "SA" ? -quantity : quantity, kQuantityDecimals);
}
// The account sum the line's cost goes to, and with which sign.
const char* voucher_kind(const std::string& kind) {
  if (!kind.empty() && kind[0] == 'E') return "EN";
  if (kind == "SA") return "SA";
  if (kind == "AJ") return "AJ";
  return nullptr;
}

bool same(double a, double b) { return std::llround(a * 1000.0) == std::llround(b * 1000.0); }
bool same(const ItemBalance& a, const ItemBalance& b) {
  return same(a.entra_act, b.entra_act) && same(a.salid_act, b.salid_act) && same(a.costo_act, b.costo_act) &&
         same(a.ult_copac, b.ult_copac) && same(a.ult_costo, b.ult_costo) && same(a.venta_act, b.venta_act) &&
         same(a.alba_act, b.alba_act) && same(a.pedact_cmp, b.pedact_cmp) && same(a.pedact_vta, b.pedact_vta);
}

std::string padded(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

// The pending line as the cost rule reads it.
CostLine cost_line(dbf::WorkArea& p) {
  CostLine l;
  l.kind = text(p, "TIPO");
  l.quantity = number(p, "CANTIDAD");
  l.cost = number(p, "COSTO_TOT");
  l.price = number(p, "PRECI_TOT");
  l.bultos = number(p, "BULTOS");
  l.transfer = logical(p, "TRNSF");
  return l;
}

// The transfer lines of side `kind` of the transfer `number` with the
// stamp `stamp` and the item `item`, in record order.
std::vector<uint32_t> transfer_lines_of_item(dbf::WorkArea& p, const std::string& kind, const std::string& number,
                                             const std::string& stamp, const std::string& item) {
  std::vector<uint32_t> out;
  const uint32_t at = p.recno();
  const int order = p.order();
  p.set_order(1);
  for (bool found = p.seek(Value::str(kind + number), false); found && !p.eof(); p.skip(1)) {
    if (text(p, "TIPO") != kind || text(p, "NUMERO") != number) break;
    if (!p.deleted() && logical(p, "TRNSF") && text(p, "FECHA") + text(p, "HORA") == stamp &&
        text(p, "NO_PARTE") == item)
      out.push_back(p.recno());
  }
  p.set_order(order);
  p.go_to(at);
  return out;
}

// The pending exit line a transfer's entry line (the current record) was
// made from: the exit of the same transfer, item and place among that
// item's lines; 0 for any other line, or when the exit side is gone.
uint32_t matched_exit(dbf::WorkArea& p) {
  if (text(p, "TIPO") != "EN" || !logical(p, "TRNSF")) return 0;
  const std::string number = text(p, "NUMERO"), item = text(p, "NO_PARTE");
  const std::string stamp = text(p, "FECHA") + text(p, "HORA");
  const auto entries = transfer_lines_of_item(p, "EN", number, stamp, item);
  const auto at = std::find(entries.begin(), entries.end(), p.recno());
  const auto exits = transfer_lines_of_item(p, "SA", number, stamp, item);
  const size_t place = static_cast<size_t>(at - entries.begin());
  return at == entries.end() || place >= exits.size() ? 0 : exits[place];
}

double cost_of_record(dbf::WorkArea& p, uint32_t recno) {
  const uint32_t at = p.recno();
  p.go_to(recno);
  const double cost = number(p, "COSTO_TOT");
  p.go_to(at);
  return cost;
}

// The line's voucher number: none for a transfer without accounting.
std::string voucher_number(dbf::WorkArea& p) {
  return logical(p, "TRNSF") && !logical(p, "LCONTB") ? std::string(8, ' ') : text(p, "NUMERO");
}

// The memvars of the line being archived, as scripts and REEM_SA read them.
void publish_line(dbf::WorkArea& p) {
  common::assign_or_publish("XTIPO", Value::str(text(p, "TIPO")));
  common::assign_or_publish("XNUMERO", Value::str(text(p, "NUMERO")));
  common::assign_or_publish("XCOMPROBA", Value::str(voucher_number(p)));
  common::assign_or_publish("XPROV_CLI", Value::str(text(p, "PROV_CLI")));
}

bool has_column(const std::string& warehouse) {
  return area(kStock).field_index("BOD" + xb::rtrim_text(warehouse)) >= 0;
}

// Lines of the year-end import carry "CIERRE" in their stamp.
bool year_end_line(dbf::WorkArea& p) {
  return text(p, "FECHA").find("CIERRE") != std::string::npos && text(p, "HORA").find("CIERRE") != std::string::npos;
}

[[noreturn]] void damaged(const std::string& what) {
  throw dbf::DbfError("El archivo interrumpido del documento no se puede terminar: " + what +
                      ".\nNo se archiva nada; revise los movimientos pendientes.");
}

// The identity of a movement line, to find it in the movement file.
std::string movement_key(dbf::WorkArea& w) {
  return text(w, "TIPO") + text(w, "NUMERO") + text(w, "NO_PARTE") + text(w, "FECHA") + text(w, "HORA") +
         text(w, "BODEGA") + std::to_string(std::llround(number(w, "CANTIDAD") * 1000.0));
}

// The movement records appended after the count the record kept, by key;
// records a killed append left blank are taken out.
std::multiset<std::string> appended_movements(const ArchiveIntent& a) {
  dbf::WorkArea& t = area(kMovements);
  dbf::AreaSelect here(W(), t.number());
  std::multiset<std::string> keys;
  const uint32_t count = t.record_count();
  for (uint32_t r = a.movements_before + 1; r <= count; ++r) {
    t.go_to(r);
    if (t.deleted()) continue;
    if (xb::alltrim_text(text(t, "TIPO") + text(t, "NO_PARTE")).empty()) {
      runner::lock_record_waiting(t, r);
      t.delete_record();
      t.unlock_all();
      continue;
    }
    keys.insert(movement_key(t));
  }
  return keys;
}

// Copies the pending line into the movement file, field by field by name.
void append_movement(dbf::WorkArea& p) {
  dbf::WorkArea& t = area(kMovements);
  dbf::AreaSelect here(W(), t.number());
  if (!t.append_blank()) throw dbf::DbfError("No se pudo agregar al archivo de movimientos " + t.alias());
  for (size_t i = 0; i < p.fields().size(); ++i)
    if (const int to = t.field_index(p.fields()[i].name); to >= 0) t.put_from(to, p, static_cast<int>(i));
  t.flush_record();
  t.unlock_all();
}

// The production adjustment's consumption rows of an exit line (the
// production tables opened for it, closed again).
// `settling`: rows a killed run already appended for the line are not
// appended again.
void record_production_adjustment(dbf::WorkArea& p, const std::string& document, bool settling) {
  const bool in_dialog = xb::get_var("LESAJUSPRD").is_logical() && xb::get_var("LESAJUSPRD").l();
  if (!in_dialog && !logical(p, "AJ_PRD")) return;
  if (text(p, "TIPO") != "SA" || text(p, "NUMERO") != document) return;
  if (!in_dialog && xb::function_exists("BUSCAROP2")) {
    common::assign_or_publish("XORDEN_PROD", Value::str(text(p, "ORDEN_PROD")));
    xb::call_function("BUSCAROP2");
  }
  const Value open_balance = xb::get_var("NSALDOOP");
  const double balance = open_balance.is_num() ? open_balance.n() : 0;
  const double quantity = number(p, "CANTIDAD");
  // An order with nothing open left gives no share per unit.
  const double per_unit = xb::round_decimal(DIV_ZERO(quantity, balance), 8);
  const Value first = xb::get_var("NCANORIGOP");
  const Value order = Value::str(text(p, "ORDEN_PROD"));
  const Value date = common::field_value(p, "FECHA_TRA");
  // Opened with their bags, which the components' screens read by.
  auto append_to = [&](const char* file, const char* alias, const std::function<bool()>& open,
                       const char* quantity_field, auto fill) {
    close_alias(alias);
    if (!open()) throw dbf::DbfError(std::string("No se pudo abrir ") + file);
    dbf::WorkArea& w = area(alias);
    dbf::AreaSelect here(W(), w.number());
    if (settling)
      for (uint32_t r = 1; r <= w.record_count(); ++r) {
        w.go_to(r);
        if (!w.deleted() && text(w, "NO_PARTE") == text(p, "NO_PARTE") && text(w, "COMPROBA") == document &&
            text(w, "AJ_OP") == xb::rtrim_text(order.s()) && same(number(w, quantity_field), quantity)) {
          close_alias(alias);
          return;
        }
      }
    if (!w.append_blank()) throw dbf::DbfError(std::string("No se pudo agregar a ") + file);
    fill(w);
    w.commit();
    w.unlock_all();
    close_alias(alias);
  };
  append_to("ZQCOMINV", "COMINV", open_components, "CANT_TOT", [&](dbf::WorkArea& w) {
    common::put_field(w, "NO_PARTE", Value::str(text(p, "NO_PARTE")));
    common::put_field(w, "CANTIDAD", Value::num(per_unit, -1, 8));
    common::put_field(w, "CODART", Value::str(text(p, "ART_AJUST")));
    common::put_field(w, "COMP", Value::logical(false));
    common::put_field(w, "AJ_OP", order);
    common::put_field(w, "COMPROBA", Value::str(document));
    common::put_field(w, "FECH_COMP", date);
    common::put_field(w, "CANT_TOT", Value::num(quantity, -1, 2));
  });
  const auto open_adjustments = [] {
    return open_table(common::company_table("ZQAJPROD", "ZQAJPROD.DBF"), "AjProd",
                      {common::company_table("ZQAJPRX1", "ZQAJPRX1.CDX")}, {"AJ_OP+CODART"});
  };
  append_to("ZQAJPROD", "AjProd", open_adjustments, "CAN_AJUST", [&](dbf::WorkArea& w) {
    common::put_field(w, "NO_PARTE", Value::str(text(p, "NO_PARTE")));
    common::put_field(w, "CAN_PROPR", Value::num(per_unit, -1, 8));
    common::put_field(w, "CAN_AJUST", Value::num(quantity, -1, 2));
    common::put_field(w, "CAN_ORIGOP", first.is_num() ? first : Value::num(0));
    common::put_field(w, "CODART", Value::str(text(p, "ART_AJUST")));
    common::put_field(w, "AJ_OP", order);
    common::put_field(w, "COMPROBA", Value::str(document));
    common::put_field(w, "FECH_COMP", date);
  });
}

// The warehouse script's text from the library, read once a batch.
std::optional<Value>& stock_script_text() {
  static std::optional<Value> text;
  return text;
}
Value stock_script() {
  auto& t = stock_script_text();
  if (!t) {
    const std::string s = runner::library_script_text("ZQinbod");
    t = s.empty() ? Value() : Value::str(s);
  }
  return *t;
}

// Final production: the sum of the exits' voucher (kind "SA" and the
// production's number _NUM) on accounts other than its two counter-accounts
// CODEN and CODSA, in the pending journal and in `doc`'s voucher, moved
// between those two accounts ("Ajuste a la produccion"), as part of the
// document's voucher.
void add_production_pair(ArchiveDocument& doc) {
  const std::string production = padded(xb::var_text("_NUM"), 8);
  const std::string in = padded(xb::var_text("CODEN"), 20), out = padded(xb::var_text("CODSA"), 20);
  accounting::Cents co = 0;
  auto count = [&](const std::string& code, accounting::Cents amount) {
    if (code != in && code != out) co += amount;
  };
  if (!W().find_alias(kJournal)) open_voucher_journal();
  dbf::WorkArea& j = area(kJournal);
  {
    dbf::AreaSelect here(W(), j.number());
    const std::string key = "SA" + production;
    for (bool found = j.seek(Value::str(key), false); found && !j.eof(); j.skip(1)) {
      if (text(j, "TIPO_COMP") + text(j, "COMPROBA") != key) break;
      count(padded(text(j, "CODIGO"), 20), accounting::to_cents(number(j, "MONTO")).value_or(0));
    }
  }
  for (const VoucherLine& v : doc.voucher)
    if (v.kind == "SA" && padded(v.voucher, 8) == production) count(padded(v.code, 20), v.amount);
  if (co == 0) return;
  const Value date = xb::get_var("_FEC");
  const int32_t day = date.is_date() ? date.d() : 0;
  doc.voucher.push_back({in, "NC", production, day, production, "00000", "Ajuste a la produccion", -co, ""});
  doc.voucher.push_back({out, "NC", production, day, production, "00000", "Ajuste a la produccion", co, ""});
}

// Stage 2 for line `i` of the batch (the pending line `recno`), `earlier`
// lines of the same identity gone before it; `a` carries the notes of a
// run cut short when `settling`.
// `taken`: what each transfer exit line archived so far took from its
// item's value, by pending record.
void archive_line(const ArchiveIntent& a, size_t i, uint32_t recno, size_t earlier, bool settling,
                  const std::multiset<std::string>& appended, ArchiveNotes& notes, const std::string& document,
                  std::map<uint32_t, double>& taken) {
  dbf::WorkArea& p = area(kPending);
  dbf::WorkArea& b = area(kBalances);
  W().select(p.number());
  p.go_to(recno);
  const std::string key = movement_key(p);
  if (settling && p.deleted()) damaged("una línea del documento ya no está en el pendiente");
  publish_line(p);
  const std::string item = text(p, "NO_PARTE");
  const uint32_t item_record = find_item(item);
  if (!item_record) damaged("el artículo " + xb::rtrim_text(item) + " ya no está en el maestro");
  dbf::WorkArea& m = area(kMaster);
  m.go_to(item_record);
  common::assign_or_publish("XCODIGO", Value::str(text(m, "CODIGO")));
  common::assign_or_publish("XCOSTO_TOT", common::field_value(p, "COSTO_TOT"));
  W().select(b.number());
  b.go_to(item_record);
  runner::lock_record_waiting(b, item_record);
  W().select(p.number());

  CostLine line = cost_line(p);
  // A transfer's entry side comes in at what its exit line left at, archived
  // just before it: the item's value and average stay as they were.
  if (const uint32_t exit = matched_exit(p); exit && taken.count(exit)) {
    line.cost = cost_of_record(p, exit);
    line.value_taken_by_exit = taken.at(exit);
  }
  const std::string warehouse = text(p, "BODEGA");
  const double delta = stock_delta(line.kind, line.quantity);
  if (moves_stock(line.kind) && !a.script_ran.count(i)) {
    const double now = stock_cell(item, warehouse);
    double before = now;
    bool run = true;
    if (settling && a.stock_before.count(i)) {
      before = a.stock_before.at(i);
      if (delta != 0 && same(now, before + delta))
        run = false;
      else if (!same(now, before))
        damaged("la existencia por bodega de " + xb::rtrim_text(item) + " cambió");
    } else {
      notes.stock_before(i, now);
    }
    if (run) {
      // The stock script runs in the middle of the line: the pending lines
      // and the balances stay open under it.
      const dbf::AreaHold pending(p, "GENPNCNTI"), balances(b, "GENPNCNTI");
      runner::EJECUTAR("ZQinbod", stock_script());
      W().select(p.number());
      p.go_to(recno);
      if (!same(stock_cell(item, warehouse), before + delta))
        throw dbf::DbfError("La existencia de " + xb::rtrim_text(item) + " en la bodega " + warehouse +
                            " no se pudo actualizar");
    }
    notes.script_ran(i);
  }

  ArchiveIntent::BalanceNote note;
  const ItemBalance now = read_balance(b);
  if (settling && a.balance.count(i)) {
    note = a.balance.at(i);
    if (same(now, note.before))
      write_balance(b, note.after);
    else if (!same(now, note.after))
      damaged("el saldo de " + xb::rtrim_text(item) + " cambió");
  } else {
    note.before = now;
    note.after = now;
    const CostResult r = apply_cost_line(CostWriter::Archive, note.after, line);
    if (!r.within_limits)
      throw dbf::DbfError("El saldo de " + xb::rtrim_text(item) + " pasaría la capacidad de sus campos");
    note.line_cost = r.line_cost;
    notes.balance(i, note);
    write_balance(b, note.after);
  }
  b.unlock_all();
  if (line.kind == "SA" && line.transfer) taken[recno] = note.before.costo_act - note.after.costo_act;

  W().select(p.number());
  p.go_to(recno);
  common::put_field(p, "COSTO_TOT", Value::num(note.line_cost, -1, kValueDecimals));
  // On disk before the line counts as moved: a transfer's entry side, met
  // after a kill, reads its exit's cost from here.
  p.flush_record();
  if (!(settling && appended.count(key) > earlier)) append_movement(p);
  record_production_adjustment(p, document, settling);
  notes.moved(i);
}

// Stage 3 for document `d`: its voucher into the pending journal, and the
// voucher-number memory.
void write_document_voucher(const ArchiveIntent& a, size_t d, ArchiveNotes& notes) {
  const ArchiveDocument& doc = a.documents[d];
  if (doc.voucher.empty()) return;
  if (!a.journal_done.count(d)) {
    if (!W().find_alias(kJournal)) open_voucher_journal();
    const auto before = a.journal_before.find(d);
    if (before != a.journal_before.end())
      take_back_voucher(doc.voucher, before->second);
    else
      notes.journal_before(d, area(kJournal).record_count());
    append_voucher(doc.voucher);
    notes.journal_done(d);
  }
  const std::string memory = xb::alltrim_text(xb::var_text("XFNUMCOM"));
  if (!memory.empty()) {
    common::assign_or_publish("XCOMPROBA", Value::str(doc.voucher.front().voucher));
    xb::save_memvars(memory, "XCOMPROBA");
  }
}

// Stages 2 to 5 of the record (archive_intent.h); `a` carries the notes of
// a run cut short when `settling`.
void carry_out(const ArchiveIntent& a, bool settling, const std::function<void(const std::string&)>& progress) {
  const std::string path = archive_intent_path();
  ArchiveNotes notes(path);
  stock_script_text().reset();
  dbf::WorkArea& p = area(kPending);
  std::multiset<std::string> appended;
  if (settling) appended = appended_movements(a);
  std::map<std::string, size_t> seen;  // lines of each identity gone through
  std::map<uint32_t, double> taken;
  size_t i = 0;
  // What the exits a killed run archived took, as its notes keep it.
  for (const ArchiveDocument& doc : a.documents)
    for (uint32_t recno : doc.lines) {
      if (const auto n = a.balance.find(i++); n != a.balance.end())
        taken[recno] = n->second.before.costo_act - n->second.after.costo_act;
    }
  i = 0;
  for (size_t d = 0; d < a.documents.size(); ++d) {
    const ArchiveDocument& doc = a.documents[d];
    if (progress) progress(doc.number);
    for (uint32_t recno : doc.lines) {
      W().select(p.number());
      p.go_to(recno);
      const size_t earlier = seen[movement_key(p)]++;
      if (!a.moved.count(i)) archive_line(a, i, recno, earlier, settling, appended, notes, doc.number, taken);
      ++i;
    }
    write_document_voucher(a, d, notes);
  }
  W().select(p.number());
  for (const ArchiveDocument& doc : a.documents)
    for (uint32_t r : doc.lines) {
      p.go_to(r);
      if (!p.deleted()) p.delete_record();
    }
  // The marks and the vouchers reach the files before the record that
  // would archive the lines again goes.
  p.commit();
  if (W().find_alias(kJournal)) {
    area(kJournal).commit();
    close_alias(kJournal);
  }
  remove_archive_intent(path);
}

// Runs `work`, telling a failure: nothing is reported as done that is not.
bool told(const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (const dbf::DbfError& e) {
    common::report_failure("GENPNCNTI", std::string(e.what()));
  } catch (const xb::XbError& e) {
    xb::raise(*e.error());
  }
  return false;
}

}  // namespace

bool perpetual_company() { return xb::var_text("G_TIPINV") == "p"; }

double stock_cell(const std::string& item, const std::string& warehouse) {
  dbf::WorkArea& s = area(kStock);
  const int field = s.field_index("BOD" + xb::rtrim_text(warehouse));
  if (field < 0) return 0;
  dbf::AreaSelect here(W(), s.number());
  if (s.order() != 1) s.set_order(1);
  if (!s.seek(Value::str(padded(item, 15)), false)) return 0;
  const Value v = common::field_value(s, field);
  return v.is_num() ? v.n() : 0;
}

ArchiveBatch::ArchiveBatch() {
  intent_.period = xb::var_text("G_PERIODO");
  intent_.balances = balances_path();
  intent_.stock = stock_path();
  intent_.movements = movements_path(intent_.period.empty() ? "01" : intent_.period);
  intent_.journal = accounting::pending_journal_path();
  intent_.movements_before = area(kMovements).record_count();
}

bool ArchiveBatch::add_document(DocumentArchive& result) {
  dbf::WorkArea& p = area(kPending);
  dbf::AreaSelect here(W(), p.number());
  if (p.eof()) return true;
  PendingDocument doc;
  doc.archive.kind = text(p, "TIPO");
  doc.archive.number = text(p, "NUMERO");
  for (; !p.eof() && text(p, "TIPO") == doc.archive.kind && text(p, "NUMERO") == doc.archive.number; p.skip(1)) {
    if (p.deleted()) continue;
    // Taken with its exit side, at the exit's place in the run.
    if (matched_exit(p)) continue;
    if (!take_line(doc, std::nullopt, result)) return false;
  }
  const uint32_t after = p.recno();
  const bool was_eof = p.eof();
  const std::vector<uint32_t> exits = doc.archive.lines;
  const std::string kind = doc.archive.kind, number = doc.archive.number;
  finish(doc, result);
  // A transfer's two sides are one step: its entry lines, whose exits were
  // just taken, follow them in the same batch.
  if (kind == "SA") {
    PendingDocument entry;
    entry.archive.kind = "EN";
    entry.archive.number = number;
    const int order = p.order();
    p.set_order(1);
    std::vector<std::pair<uint32_t, uint32_t>> pairs;  // entry line, its exit line
    for (bool found = p.seek(Value::str("EN" + number), false); found && !p.eof(); p.skip(1)) {
      if (text(p, "TIPO") != "EN" || text(p, "NUMERO") != number) break;
      if (p.deleted()) continue;
      const uint32_t exit = matched_exit(p);
      if (exit && std::find(exits.begin(), exits.end(), exit) != exits.end()) pairs.emplace_back(p.recno(), exit);
    }
    if (!pairs.empty()) {
      document_sums().clear();
      for (const auto& [line, exit] : pairs) {
        p.go_to(line);
        // Its voucher carries what its exit's does, so the two sides match.
        if (!take_line(entry, cost_of_record(p, exit), result)) return false;
      }
      finish(entry, result);
    }
    // Left after the exit side, as the caller's walk expects.
    p.set_order(order);
    if (was_eof) {
      p.go_bottom();
      p.skip(1);
    } else {
      p.go_to(after);
    }
  }
  return true;
}

bool ArchiveBatch::take_line(PendingDocument& doc, std::optional<double> voucher_cost, DocumentArchive& result) {
  dbf::WorkArea& p = area(kPending);
  publish_line(p);
  const std::string item = text(p, "NO_PARTE");
  const uint32_t recno = find_item(item);
  const CostLine line = cost_line(p);
  if (!recno || (moves_stock(line.kind) && line.quantity != 0 && !has_column(text(p, "BODEGA")))) {
    common::assign_or_publish("ESTA_TODO", Value::logical(false));
    ++result.left;
    return true;
  }
  doc.archive.lines.push_back(p.recno());
  doc.year_end = doc.year_end || year_end_line(p);
  VoucherHeader& h = doc.header;
  h.voucher = voucher_number(p);
  h.number = doc.archive.number;
  h.third = text(p, "PROV_CLI");
  const char* sum = voucher_kind(line.kind);
  if (perpetual_company() && sum && !xb::alltrim_text(h.voucher).empty()) {
    dbf::WorkArea& m = area(kMaster);
    m.go_to(recno);
    const double cost = voucher_cost.value_or(line.cost);
    const double amount = std::string(sum) == "SA" ? -cost : cost;
    if (!document_sums().add(text(m, "CODIGO"), sum, amount)) {
      common::report_failure("GENPNCNTI", "El total contable del documento " + doc.archive.kind +
                                              doc.archive.number + " pasa la capacidad de un importe.");
      result.failed = true;
      return false;
    }
  }
  return true;
}

void ArchiveBatch::finish(PendingDocument& pending, DocumentArchive& result) {
  ArchiveDocument& doc = pending.archive;
  if (doc.lines.empty()) return;
  VoucherHeader& h = pending.header;
  if (!pending.year_end && !xb::alltrim_text(h.voucher).empty()) {
    const Value date = xb::get_var("XFECHA_COM");
    h.date = date.is_date() ? date.d() : 0;
    h.detail = voucher_detail();
    h.counter_en = xb::var_text("XCTA_EN");
    h.counter_sa = xb::var_text("XCTA_SA");
    h.counter_aj = xb::var_text("XCTA_AJ");
    doc.voucher = voucher_lines(document_sums(), h);
    const Value final_production = xb::get_var("LESPRODFIN");
    if (final_production.is_logical() && final_production.l()) add_production_pair(doc);
  }
  result.archived += doc.lines.size();
  for (const VoucherLine& v : doc.voucher) {
    const std::string key = padded(v.kind, 2) + padded(v.voucher, 8);
    if (std::find(result.vouchers.begin(), result.vouchers.end(), key) == result.vouchers.end())
      result.vouchers.push_back(key);
  }
  lines_ += doc.lines.size();
  intent_.documents.push_back(std::move(doc));
}

bool ArchiveBatch::archive(const std::function<void(const std::string&)>& progress) {
  if (intent_.documents.empty()) return true;
  dbf::WorkArea& p = area(kPending);
  const uint32_t at = p.recno();
  if (!write_archive_intent(archive_intent_path(), intent_)) {
    common::report_failure("GENPNCNTI", "No se pudo escribir el registro de archivo " + archive_intent_path() + ".");
    return false;
  }
  const bool done = told([&] { carry_out(intent_, false, progress); });
  p.go_to(at);
  return done;
}

DocumentArchive archive_document() {
  DocumentArchive result;
  // Archiving writes the books: the archive option's right, whoever calls.
  if (!ui::may_run("ZQINV45")) {
    result.failed = true;
    return result;
  }
  // Callers by name (production) open the tables the archive always did;
  // the stock per warehouse is opened here for the script when they did not.
  const bool own_stock = !W().find_alias(kStock);
  if (own_stock && !open_stock()) {
    result.failed = true;
    return result;
  }
  if (!settle_interrupted_archive()) {
    result.failed = true;
  } else {
    ArchiveBatch batch;
    if (!batch.add_document(result) || !batch.archive()) {
      result.failed = true;
      result.archived = 0;
    }
  }
  if (own_stock) close_alias(kStock);
  return result;
}

bool settle_interrupted_archive() {
  const std::string path = archive_intent_path();
  bool broken = false;
  const auto a = read_archive_intent(path, broken);
  if (broken) {
    common::report_failure("GENPNCNTI", "El registro de archivo interrumpido (" + path +
                                            ") está dañado.\nNo se archiva nada; revise los movimientos pendientes.",
                           xb::EG_READ);
    return false;
  }
  if (!a) return true;
  if (a->period != xb::var_text("G_PERIODO")) {
    common::report_failure("GENPNCNTI", "Un archivo de movimientos del período " + a->period +
                                            " quedó interrumpido.\nEntre a ese período y archive de nuevo para "
                                            "terminarlo.",
                           xb::EG_READ);
    return false;
  }
  const uint32_t at = area(kPending).recno();
  const bool done = told([&] { carry_out(*a, true, {}); });
  area(kPending).go_to(at);
  return done;
}

void register_archive_document() {
  // Packing renumbers the pending lines a record names: never while one is
  // there (only the pending inventory file has one beside it).
  static bool guarded = false;
  if (!guarded) {
    guarded = true;
    runner::add_pack_guard([](dbf::WorkArea& t) {
      std::filesystem::path record(t.table().path());
      record.replace_extension(".ARC");
      std::error_code ec;
      return !std::filesystem::exists(record, ec);
    });
  }
  xb::register_functions({
      {"GENPNCNTI", [](xb::Args&) { return Value::logical(!archive_document().failed); }},
  });
  register_voucher_routines();
}

}  // namespace inventory
